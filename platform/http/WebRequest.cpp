/*
 * Holds the settings and outcome of one HTTP request and enforces its life cycle, while HttpClient
 * runs the transfer. Setters work only until the request is sent, aborted or disposed; Send then
 * hands the object to the client by reference. Abort and Dispose take it back out with Detach and
 * record the end through Finish. The frame number Finish stores is what co_await compares against
 * to decide when a waiting routine goes on.
 */
#include "platform/http/WebRequest.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Engine.h"
#include "engine/core/Exception.h"
#include "platform/http/HttpClient.h"

namespace platform::http {

std::string_view ToString(WebRequestResult result) {
    switch (result) {
        case WebRequestResult::InProgress:
            return "InProgress";
        case WebRequestResult::Success:
            return "Success";
        case WebRequestResult::ConnectionError:
            return "ConnectionError";
        case WebRequestResult::ProtocolError:
            return "ProtocolError";
        case WebRequestResult::DataProcessingError:
            return "DataProcessingError";
    }
    // Reached only by a value that is none of the enumerators. Without a default label, the
    // compiler can warn when a new one is not handled.
    return "Unknown";
}

namespace {
// RFC 9110 token characters.
bool IsToken(std::string_view s) {
    // all_of is true for an empty range, so an empty name has to be refused here.
    if (s.empty()) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        // isalnum is undefined for negative values, which a plain char above 127 can be.
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u)) return true;
        return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    });
}

// A line break would end the header line early and turn the rest of the value into another header;
// a NUL would end it as a C string. An empty value passes.
bool IsFieldValue(std::string_view s) {
    return std::none_of(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

// finalUrl_ copies the member url_, not the parameter, which has been moved from by then. This
// relies on url_ being declared before finalUrl_ in the class.
WebRequest::WebRequest(std::string url, std::string method)
    : url_(std::move(url)), method_(std::move(method)), finalUrl_(url_) {
    if (!IsToken(method_)) throw engine::ArgumentException("invalid HTTP method", "method");
}

// Destroying a request in flight detaches it first, so the client is not left with a pointer to a
// dead object.
WebRequest::~WebRequest() {
    Dispose();
}

std::unique_ptr<WebRequest> WebRequest::Get(std::string url) {
    auto request = std::make_unique<WebRequest>(std::move(url), "GET");
    request->AttachResponseBuffer();
    return request;
}

// sent_ alone is not enough: Abort on an unsent request sets done_ without sent_, and Dispose may
// set only disposed_.
void WebRequest::RequireUnsent(const char* what) const {
    if (sent_ || done_ || disposed_)
        throw engine::InvalidOperationException(std::string("WebRequest: cannot ") + what +
                                                " once the request has been sent");
}

// Both checks run before anything is stored, so a refused header leaves the list unchanged.
// Setting the same name twice keeps both entries.
void WebRequest::SetRequestHeader(std::string name, std::string value) {
    RequireUnsent("set a header");
    if (!IsToken(name)) throw engine::ArgumentException("invalid header name", "name");
    if (!IsFieldValue(value)) throw engine::ArgumentException("invalid header value", "value");
    headers_.emplace_back(std::move(name), std::move(value));
}

void WebRequest::SetRawBody(std::string bytes) {
    RequireUnsent("set the body");
    body_ = std::move(bytes);
}

void WebRequest::AttachResponseBuffer() {
    RequireUnsent("attach a response buffer");
    keepBody_ = true;
}

void WebRequest::SetResponseProcessor(ResponseProcessor processor) {
    RequireUnsent("set a response processor");
    processor_ = std::move(processor);
}

void WebRequest::SetTimeout(double seconds) {
    RequireUnsent("set the time-out");
    // A negative time becomes 0, meaning none. With 0.0 as the first argument, NaN ends as 0 too,
    // since max returns its first argument when the comparison is false.
    timeout_ = std::max(0.0, seconds);
}

void WebRequest::SetStallTimeout(double seconds) {
    RequireUnsent("set the stall time-out");
    stallTimeout_ = std::max(0.0, seconds);
}

void WebRequest::SetLowSpeedLimit(std::uint64_t bytesPerSecond, int seconds) {
    RequireUnsent("set the low-speed limit");
    lowSpeedBytes_ = bytesPerSecond;
    lowSpeedSeconds_ = std::max(0, seconds);
}

void WebRequest::SetRedirectLimit(int limit) {
    RequireUnsent("set the redirect limit");
    redirectLimit_ = std::max(0, limit);
}

void WebRequest::SetMaxResponseBytes(std::uint64_t bytes) {
    RequireUnsent("set the response limit");
    maxResponseBytes_ = bytes;
}

void WebRequest::Send() {
    RequireUnsent("send");
    // Set before Start, so a request gets a single attempt: even if Start throws, a second Send is
    // refused.
    sent_ = true;
    HttpClient::Instance().Start(*this);
}

void WebRequest::Abort() {
    if (done_ || disposed_) return;
    // Detach leaves the request unfinished, so Finish has to follow. An unsent request has no
    // easy_ and is only marked done.
    if (easy_) HttpClient::Instance().Detach(*this);
    Finish(WebRequestResult::ConnectionError, "Request aborted");
}

// Calling it again does nothing. A request that was never sent is disposed without being marked
// done, so its result stays InProgress.
void WebRequest::Dispose() {
    if (disposed_) return;
    if (easy_) {
        HttpClient::Instance().Detach(*this);
        Finish(WebRequestResult::ConnectionError, "Request aborted");
    }
    disposed_ = true;
    // Swapping with an empty string gives the memory back, whereas clear() would usually keep the
    // capacity.
    std::string().swap(response_);
}

void WebRequest::Finish(WebRequestResult result, std::string error) {
    done_ = true;
    result_ = result;
    error_ = std::move(error);
    // Without an engine there is no frame to count, so 0 is stored and the wait below does not
    // look at it.
    doneFrame_ = engine::Engine::HasCurrent() ? engine::Engine::Current().time().frameCount : 0;
}

// The view points into response_, so it must not be used after Dispose. An empty body gives an
// empty view, not nullopt.
std::optional<std::string_view> WebRequest::text() const {
    if (!keepBody_ || disposed_) return std::nullopt;
    return std::string_view(response_);
}

std::optional<std::span<const std::uint8_t>> WebRequest::data() const {
    if (!keepBody_ || disposed_) return std::nullopt;
    return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(response_.data()),
                                         response_.size());
}

// Returns the first match in arrival order, ignoring case; for a header sent several times, go
// through responseHeaders().
std::optional<std::string> WebRequest::GetResponseHeader(std::string_view name) const {
    for (const auto& [n, v] : responseHeaders_)
        if (EqualsIgnoreCase(n, name)) return v;
    return std::nullopt;
}

// A finished request reports 1 even when it failed. A length of 0 or -1 gives 0, which also avoids
// dividing by zero; 300 of 1200 bytes gives 0.25. The cap covers more bytes arriving than were
// announced.
float WebRequest::downloadProgress() const {
    if (done_) return 1.0f;
    if (expectedLength_ <= 0) return 0.0f;
    return std::min(1.0f, static_cast<float>(static_cast<double>(downloadedBytes_) /
                                             static_cast<double>(expectedLength_)));
}

// The comparison is strict: a request that finishes in frame 10 lets its routine go on in frame
// 11, even if the poll just before the routines of frame 10 completed it. Without an engine, being
// done is enough. The lambda holds this, not a copy.
engine::WaitUntil WebRequest::operator co_await() const {
    return engine::WaitUntil([this] {
        if (!done_) return false;
        return !engine::Engine::HasCurrent() || engine::Engine::Current().time().frameCount > doneFrame_;
    });
}

}  // namespace platform::http
