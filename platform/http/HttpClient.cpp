/*
 * Runs web requests over one shared curl multi handle, without a thread or a lock of its own, so
 * its calls belong on one thread. Start copies the request into its hop fields and StartHop gives
 * each hop a fresh easy handle; curl's callbacks then fill the request as data arrives. Poll
 * collects ended transfers for Complete, which either starts the next hop of a redirect or
 * detaches the handle and finishes the request. active_ holds plain pointers to requests in
 * flight, so a request must be detached before it goes away.
 */
#include "platform/http/HttpClient.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "platform/http/Curl.h"
#include "platform/http/WebRequest.h"

namespace platform::http {

namespace {
// Seconds on a clock that is never set back, so only differences mean something and a change of
// the system time cannot upset a timeout.
double SteadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // curl hands over header lines with their line ends, so CR and LF go as well.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters of b as a has. The
    // casts matter because tolower is undefined for negative values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool HasHeader(const std::vector<WebRequest::Header>& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return EqualsIgnoreCase(h.first, name); });
}

// Picks the headers that must not follow a redirect to another origin: two exact names, one
// prefix, and every name containing "token", such as X-Auth-Token.
bool IsSecretHeader(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower == "authorization" || lower == "cookie" || lower.starts_with("x-app-key") ||
           lower.find("token") != std::string::npos;
}

// "scheme://host:port" with the scheme's default port filled in; empty when the URL does not parse.
std::string OriginOf(const std::string& url) {
    CURLU* parsed = ORVIX_CURL(curl_url)();
    std::string origin;
    if (ORVIX_CURL(curl_url_set)(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char *scheme = nullptr, *host = nullptr, *port = nullptr;
        // Each string is allocated by curl and freed below; one not reached because an earlier
        // part failed stays null, which curl_free accepts. The host is lowered because case does
        // not matter in it, and an https URL without a port equals one that spells out 443.
        if (ORVIX_CURL(curl_url_get)(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            ORVIX_CURL(curl_url_get)(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
            ORVIX_CURL(curl_url_get)(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
            std::string lowerHost(host);
            std::transform(lowerHost.begin(), lowerHost.end(), lowerHost.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            origin = std::string(scheme) + "://" + lowerHost + ":" + port;
        }
        ORVIX_CURL(curl_free)(scheme);
        ORVIX_CURL(curl_free)(host);
        ORVIX_CURL(curl_free)(port);
    }
    ORVIX_CURL(curl_url_cleanup)(parsed);
    return origin;
}

// Other 3xx answers, such as 304, are not followed and end the request as they are.
bool IsRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}
}  // namespace

// curl calls these from within curl_multi_perform, so they run inside StartHop or Poll. user is
// the request that StartHop registered. Returning a count other than the one received makes curl
// end the transfer.
struct CurlCallbacks {
    static size_t Write(char* data, size_t size, size_t count, void* user) {
        auto& r = *static_cast<WebRequest*>(user);
        const size_t n = size * count;
        r.downloadedBytes_ += n;
        r.lastActivity_ = SteadyNow();
        // Zero means no limit. With a limit of 100, chunks of 60 and 50 make 110 and the second is
        // refused unstored; a body of exactly 100 passes.
        if (r.maxResponseBytes_ != 0 && r.downloadedBytes_ > r.maxResponseBytes_) {
            r.tooLarge_ = true;
            return 0;  // ends the transfer with a write error
        }
        // A processor needs the whole body at the end, so it is gathered for one even when the
        // caller does not keep it; otherwise the bytes are only counted.
        if (r.keepBody_ || r.processor_) r.response_.append(data, n);
        return n;
    }

    static size_t Header(char* data, size_t size, size_t count, void* user) {
        auto& r = *static_cast<WebRequest*>(user);
        const size_t n = size * count;
        r.lastActivity_ = SteadyNow();
        std::string_view line = Trim(std::string_view(data, n));
        if (line.starts_with("HTTP/")) {
            // A new answer (after a redirect or an interim one) replaces the previous headers.
            r.statusLine_ = std::string(line);
            r.responseHeaders_.clear();
            r.expectedLength_ = -1;
            return n;
        }
        const auto colon = line.find(':');
        // Also passes over the blank line that ends the headers.
        if (colon == std::string_view::npos) return n;
        std::string_view name = Trim(line.substr(0, colon));
        std::string_view value = Trim(line.substr(colon + 1));
        // A repeated name, as with Set-Cookie, stays as separate entries in the order received.
        r.responseHeaders_.emplace_back(std::string(name), std::string(value));
        if (EqualsIgnoreCase(name, "Content-Length")) {
            std::int64_t length = -1;
            auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
            // The number must fill the whole value: "12x" is ignored and leaves the length as it
            // was.
            if (ec == std::errc() && p == value.data() + value.size()) r.expectedLength_ = length;
        }
        return n;
    }
};

HttpClient& HttpClient::Instance() {
    // Never destroyed: requests may be disposed during static destruction.
    static HttpClient* client = new HttpClient();
    return *client;
}

HttpClient::HttpClient() {
    multi_ = ORVIX_CURL(curl_multi_init)();
}

HttpClient::~HttpClient() {
    ORVIX_CURL(curl_multi_cleanup)(static_cast<CURLM*>(multi_));
}

void HttpClient::HookCurrentEngine() {
    // Only the hooks below keep the shared pointer alive once this returns. When an engine drops
    // its hooks the weak one expires, and the next hop hooks into the engine then current. Without
    // an engine nothing is hooked, and Poll has to be called by other means.
    if (!engine::Engine::HasCurrent() || !hookAlive_.expired()) return;
    auto alive = std::make_shared<int>(0);
    hookAlive_ = alive;
    // Again before the routines: an answer that came during the frame's input and updates
    // reaches the routines waiting on it in this frame, not the next.
    for (const auto hook : {engine::FrameHook::Input, engine::FrameHook::Routines})
        engine::Engine::Current().AddHook(hook, [alive] { HttpClient::Instance().Poll(); });
    // A host waking for work runs the next frame as soon as an answer arrives.
    engine::Engine::Current().AddWakeCheck(
        [alive] { return HttpClient::Instance().WaitForActivity(std::chrono::milliseconds(0)); });
}

// Redirects change the hop fields and leave the caller's own settings alone. The body is not
// copied, only whether this hop sends it. sentAt_ is set here once, so the timeout covers all hops
// together.
void HttpClient::Start(WebRequest& r) {
    r.hopUrl_ = r.url_;
    r.hopMethod_ = r.method_;
    r.hopHeaders_ = r.headers_;
    r.hopBody_ = r.body_.has_value();
    r.sentAt_ = SteadyNow();
    StartHop(r, r.timeout_);
}

void HttpClient::StartHop(WebRequest& r, double timeout) {
    HookCurrentEngine();
    CURL* easy = ORVIX_CURL(curl_easy_init)();
    // Finish is called before Start returns here, so a caller can meet a request that is already
    // over.
    if (!easy) {
        r.Finish(WebRequestResult::ConnectionError, "could not start the request");
        return;
    }
    r.easy_ = easy;
    r.lastActivity_ = SteadyNow();
    r.errorBuffer_[0] = '\0';

    ORVIX_CURL(curl_easy_setopt)(easy, CURLOPT_URL, r.hopUrl_.c_str());
    ORVIX_CURL(curl_easy_setopt)(easy, CURLOPT_PRIVATE, &r);
    // curl keeps this buffer's address and the request's own, so the request must not move while
    // the handle exists.
    ORVIX_CURL(curl_easy_setopt)(easy, CURLOPT_ERRORBUFFER, r.errorBuffer_);
    ORVIX_CURL(curl_easy_setopt)(easy, CURLOPT_NOSIGNAL, 1L);
    // Keeps other schemes curl knows, such as file, from being opened through a URL.
    ORVIX_CURL(curl_easy_setopt)(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    ORVIX_CURL(curl_easy_setopt)(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    ORVIX_CURL(curl_easy_setopt)(easy, CURLOPT_FOLLOWLOCATION, 0L);  // followed here, hop by hop
    ORVIX_CURL(curl_easy_setopt)(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 requires the certificate to name the host that was asked for.
    ORVIX_CURL(curl_easy_setopt)(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    ORVIX_CURL(curl_easy_setopt)(easy, CURLOPT_WRITEFUNCTION, &CurlCallbacks::Write);
    ORVIX_CURL(curl_easy_setopt)(easy, CURLOPT_WRITEDATA, &r);
    ORVIX_CURL(curl_easy_setopt)(easy, CURLOPT_HEADERFUNCTION, &CurlCallbacks::Header);
    ORVIX_CURL(curl_easy_setopt)(easy, CURLOPT_HEADERDATA, &r);
    // Seconds become whole milliseconds. 0.0004 s would turn into 0, which curl takes as no limit,
    // so 1 is the least.
    if (timeout > 0) ORVIX_CURL(curl_easy_setopt)
    (easy, CURLOPT_TIMEOUT_MS, std::max(1L, static_cast<long>(timeout * 1000.0)));
    if (r.lowSpeedBytes_ > 0 && r.lowSpeedSeconds_ > 0) {
        ORVIX_CURL(curl_easy_setopt)(easy, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(r.lowSpeedBytes_));
        ORVIX_CURL(curl_easy_setopt)(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(r.lowSpeedSeconds_));
    }

    const std::string& m = r.hopMethod_;
    if (r.body_ && r.hopBody_) {
        // The size is given explicitly so that the body may contain zero bytes. curl does not copy
        // the data: the body must stay unchanged until Detach.
        ORVIX_CURL(curl_easy_setopt)
        (easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body_->size()));
        ORVIX_CURL(curl_easy_setopt)(easy, CURLOPT_POSTFIELDS, r.body_->data());
        // Setting post fields makes the request a POST; this replaces just the method's word, as
        // for a PUT.
        if (m != "POST") ORVIX_CURL(curl_easy_setopt)(easy, CURLOPT_CUSTOMREQUEST, m.c_str());
    } else if (m == "GET") {
        ORVIX_CURL(curl_easy_setopt)(easy, CURLOPT_HTTPGET, 1L);
    } else if (m == "HEAD") {
        // Tells curl that no body follows, so it does not wait for one that the headers announce.
        ORVIX_CURL(curl_easy_setopt)(easy, CURLOPT_NOBODY, 1L);
    } else if (m == "POST") {
        // A POST without a body needs an explicit empty one, or curl would try to read it from its
        // input callback.
        ORVIX_CURL(curl_easy_setopt)(easy, CURLOPT_POSTFIELDSIZE, 0L);
        ORVIX_CURL(curl_easy_setopt)(easy, CURLOPT_POSTFIELDS, "");
    } else {
        ORVIX_CURL(curl_easy_setopt)(easy, CURLOPT_CUSTOMREQUEST, m.c_str());
    }

    curl_slist* list = nullptr;
    for (const auto& [name, value] : r.hopHeaders_) {
        // "Name;" is curl's spelling of a header sent with an empty value.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        list = ORVIX_CURL(curl_slist_append)(list, line.c_str());
    }
    // curl would add a form content type to a body and an Expect to a large one.
    if (r.body_ && r.hopBody_ && !HasHeader(r.hopHeaders_, "Content-Type"))
        list = ORVIX_CURL(curl_slist_append)(list, "Content-Type:");
    // A name with a colon and nothing after it makes curl leave out its own header of that name.
    if (!HasHeader(r.hopHeaders_, "Expect")) list = ORVIX_CURL(curl_slist_append)(list, "Expect:");
    // curl uses the list without copying it, so the request keeps it until Detach frees it.
    r.headerList_ = list;
    ORVIX_CURL(curl_easy_setopt)(easy, CURLOPT_HTTPHEADER, list);

    if (ORVIX_CURL(curl_multi_add_handle)(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
        // The handle is not in active_ yet, but Detach still frees it together with the header
        // list.
        Detach(r);
        r.Finish(WebRequestResult::ConnectionError, "could not start the request");
        return;
    }
    active_[easy] = &r;
    // The transfer starts now rather than at the next frame's poll, so that an answer that
    // comes at once is taken in the next frame. The first pass only opens the connection; the
    // second finds it made (a loopback or reused one is) and writes the request. Finished
    // transfers wait for Poll.
    int running = 0;
    // The callbacks may already run in here, before Start returns.
    ORVIX_CURL(curl_multi_perform)(static_cast<CURLM*>(multi_), &running);
    ORVIX_CURL(curl_multi_perform)(static_cast<CURLM*>(multi_), &running);
}

// Does nothing without a handle, so a second call does no harm. The handle leaves the multi handle
// before it is cleaned up, and the header list it points to is freed last.
void HttpClient::Detach(WebRequest& r) {
    if (!r.easy_) return;
    CURL* easy = static_cast<CURL*>(r.easy_);
    active_.erase(easy);
    ORVIX_CURL(curl_multi_remove_handle)(static_cast<CURLM*>(multi_), easy);
    ORVIX_CURL(curl_easy_cleanup)(easy);
    ORVIX_CURL(curl_slist_free_all)(static_cast<curl_slist*>(r.headerList_));
    r.easy_ = nullptr;
    r.headerList_ = nullptr;
}

// Returns true once it has dealt with the request, by starting the next hop or by finishing it
// with an error. False leaves the handle attached and the answer to Complete; with a redirect
// limit of 0 the redirect itself is thus the result.
bool HttpClient::FollowRedirect(WebRequest& r, long status) {
    char* location = nullptr;
    if (!IsRedirect(status) || r.redirectLimit_ == 0 ||
        ORVIX_CURL(curl_easy_getinfo)(static_cast<CURL*>(r.easy_), CURLINFO_REDIRECT_URL, &location) !=
            CURLE_OK ||
        !location)
        return false;
    // The text belongs to the easy handle, so it is copied before Detach frees that.
    const std::string next = location;
    Detach(r);
    // With a limit of 3 the count is 0, 1 and 2 at the first three redirects, and the fourth is
    // refused.
    if (r.redirectCount_ >= r.redirectLimit_) {
        r.Finish(WebRequestResult::ConnectionError,
                 "Maximum (" + std::to_string(r.redirectLimit_) + ") redirects followed");
        return true;
    }
    double timeout = 0.0;
    if (r.timeout_ > 0) {
        // The next hop gets what is left: of 10 s with 4 s gone, 6 s. No time left must end the
        // request here, since StartHop reads 0 as no timeout.
        timeout = r.timeout_ - (SteadyNow() - r.sentAt_);
        if (timeout <= 0) {
            r.Finish(WebRequestResult::ConnectionError, "Request timeout");
            return true;
        }
    }
    // A URL that does not parse counts as another origin. The headers stay removed for the rest of
    // the chain, even if a later hop leads back.
    if (OriginOf(next).empty() || OriginOf(next) != OriginOf(r.hopUrl_))
        std::erase_if(r.hopHeaders_, [](const auto& h) { return IsSecretHeader(h.first); });
    // 303 turns every method but HEAD into GET, while 301 and 302 do so only for POST. 307 and 308
    // repeat the method and the body, as does a PUT answered with 301.
    if (status == 303 || ((status == 301 || status == 302) && r.hopMethod_ == "POST")) {
        if (r.hopMethod_ != "HEAD") r.hopMethod_ = "GET";
        r.hopBody_ = false;
        std::erase_if(r.hopHeaders_, [](const auto& h) { return EqualsIgnoreCase(h.first, "Content-Type"); });
    }
    ++r.redirectCount_;
    r.hopUrl_ = next;
    r.finalUrl_ = next;
    // The redirect's own body is not part of the answer, and the size limit counts afresh for the
    // next hop.
    r.response_.clear();
    r.downloadedBytes_ = 0;
    StartHop(r, timeout);
    return true;
}

// Everything read from the easy handle must be read before Detach, which frees it; only then is
// the request finished.
void HttpClient::Complete(WebRequest& r, int curlCode) {
    CURL* easy = static_cast<CURL*>(r.easy_);
    long status = 0;
    ORVIX_CURL(curl_easy_getinfo)(easy, CURLINFO_RESPONSE_CODE, &status);
    r.responseCode_ = status;
    // When this returns true the request is on its next hop or already finished, so nothing below
    // may touch it.
    if (static_cast<CURLcode>(curlCode) == CURLE_OK && FollowRedirect(r, status)) return;
    char* effective = nullptr;
    if (ORVIX_CURL(curl_easy_getinfo)(easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        r.finalUrl_ = effective;
    // curl's own message is more specific when it wrote one; otherwise the general text for the
    // code is used.
    const std::string clientError =
        r.errorBuffer_[0] ? std::string(r.errorBuffer_)
                          : std::string(ORVIX_CURL(curl_easy_strerror)(static_cast<CURLcode>(curlCode)));
    Detach(r);

    const auto code = static_cast<CURLcode>(curlCode);
    if (code == CURLE_OK) {
        // An error status ends the request before the processor is run.
        if (status >= 400) {
            r.Finish(WebRequestResult::ProtocolError,
                     r.statusLine_.empty() ? "HTTP/1.1 " + std::to_string(status) : r.statusLine_);
            return;
        }
        if (r.processor_) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(r.response_.data());
            // An empty text accepts the body; anything else is the reason for refusing it.
            std::string refused = r.processor_(std::span<const std::uint8_t>(bytes, r.response_.size()));
            if (!refused.empty()) {
                r.Finish(WebRequestResult::DataProcessingError, std::move(refused));
                return;
            }
        }
        r.Finish(WebRequestResult::Success, {});
    } else if (code == CURLE_WRITE_ERROR && r.tooLarge_) {
        // Write stopped the transfer itself; the flag tells this apart from other write errors.
        r.Finish(WebRequestResult::DataProcessingError,
                 "response larger than " + std::to_string(r.maxResponseBytes_) + " bytes");
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        r.Finish(WebRequestResult::ConnectionError, "Request timeout");
    } else {
        r.Finish(WebRequestResult::ConnectionError, clientError);
    }
}

void HttpClient::Poll() {
    // A completion can run the caller's code, and a Poll made from there returns at once instead
    // of starting over in the middle of this one.
    if (polling_ || active_.empty()) return;
    polling_ = true;
    auto* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    ORVIX_CURL(curl_multi_perform)(multi, &running);

    // Gathered first, because completing a request removes its handle from the multi handle, after
    // which curl's message is no longer valid.
    std::vector<std::pair<CURL*, CURLcode>> finished;
    int left = 0;
    while (CURLMsg* msg = ORVIX_CURL(curl_multi_info_read)(multi, &left))
        if (msg->msg == CURLMSG_DONE) finished.emplace_back(msg->easy_handle, msg->data.result);
    for (auto [easy, code] : finished) {
        // Looked up again, since completing an earlier request may have detached this one.
        auto it = active_.find(easy);
        if (it != active_.end()) Complete(*it->second, code);
    }

    const double now = SteadyNow();
    // A stall is a time without a header or body byte, counted from the last callback or the hop's
    // start. The requests are collected first because Detach erases from active_, which would
    // upset the loop over it.
    std::vector<WebRequest*> stalled;
    for (auto& [easy, r] : active_)
        if (r->stallTimeout_ > 0 && now - r->lastActivity_ >= r->stallTimeout_) stalled.push_back(r);
    for (WebRequest* r : stalled) {
        Detach(*r);
        r->Finish(WebRequestResult::ConnectionError, "Request timeout");
    }
    polling_ = false;
}

void HttpClient::AbortAll() {
    std::vector<WebRequest*> inFlight;
    // Copied first, so that the loop does not depend on active_ while requests are being aborted.
    for (auto& [easy, r] : active_) inFlight.push_back(r);
    for (WebRequest* r : inFlight) r->Abort();
}

// Waits for at most the given time and moves no data itself; true means that a Poll has something
// to do. With 0 ms it only looks, and without requests it returns at once.
bool HttpClient::WaitForActivity(std::chrono::milliseconds atMost) {
    if (active_.empty()) return false;
    int fds = 0;
    ORVIX_CURL(curl_multi_poll)
    (static_cast<CURLM*>(multi_), nullptr, 0, static_cast<int>(atMost.count()), &fds);
    return fds > 0;
}

}  // namespace platform::http
