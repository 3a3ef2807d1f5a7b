/*
 * Posts JSON through libcurl on the calling thread, with transfers that another thread can cut
 * short. PostJson sends and discards the reply, FetchJson keeps it; both prepare the request with
 * NewPost and run it with Perform. Uploads share one process-wide cancel flag, looked at between
 * waits of at most 100 ms. Each fetch has a FetchStop, which also wakes the wait at once.
 */
#include "platform/sdk/SdkUpload.h"

#include <atomic>

#include "engine/core/Log.h"
#include "platform/http/Curl.h"

namespace platform::sdk {

namespace {
const engine::Logger kLog("SdkUpload");
std::atomic<bool> gCancelled{false};

// libcurl would print the reply to standard output without a write function. Returning less than
// the size given would fail the transfer.
std::size_t Discard(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

// Called once per piece received, so it appends.
std::size_t Keep(char* data, std::size_t size, std::size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// Runs the transfer, looking at the stop flag at least every 100 ms whatever the peer does;
// `wake` is called with the multi handle before the transfer starts and with null once it ends,
// and false from it refuses the transfer.
template <typename Wake>
CURLcode Perform(CURL* curl, const std::atomic<bool>& stop, Wake&& wake) {
    CURLM* multi = ORVIX_CURL(curl_multi_init)();
    if (!multi) return CURLE_OUT_OF_MEMORY;
    ORVIX_CURL(curl_multi_add_handle)(multi, curl);
    // The result unless a finished transfer replaces it: a refusal by `wake` or a raised stop flag
    // is reported as an abort.
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    // Starts at 1 so that the loop runs a first time; afterwards curl_multi_perform sets it to the
    // number of transfers still going, 0 at the end.
    for (int running = wake(multi) ? 1 : 0; running && !stop;) {
        if (ORVIX_CURL(curl_multi_perform)(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int left = 0;
        while (CURLMsg* msg = ORVIX_CURL(curl_multi_info_read)(multi, &left))
            if (msg->msg == CURLMSG_DONE) result = msg->data.result;
        if (running) ORVIX_CURL(curl_multi_poll)(multi, nullptr, 0, 100, nullptr);
    }
    // Before the cleanup, so that FetchStop::Stop can no longer wake a handle that is being freed.
    wake(nullptr);
    ORVIX_CURL(curl_multi_remove_handle)(multi, curl);
    ORVIX_CURL(curl_multi_cleanup)(multi);
    return result;
}

CURLcode Perform(CURL* curl, const std::atomic<bool>& stop) {
    return Perform(curl, stop, [](CURLM*) { return true; });
}

// A POST of a JSON body with the given headers; the caller owns the list and the handle.
CURL* NewPost(const std::string& url, const std::string& body, curl_slist* headers) {
    CURL* curl = ORVIX_CURL(curl_easy_init)();
    if (!curl) return nullptr;
    ORVIX_CURL(curl_easy_setopt)(curl, CURLOPT_URL, url.c_str());
    ORVIX_CURL(curl_easy_setopt)(curl, CURLOPT_POST, 1L);
    // libcurl keeps the pointer, not a copy, so the body must live until the transfer ends; the
    // same holds for the header list. The explicit size spares libcurl from looking for a
    // terminating zero.
    ORVIX_CURL(curl_easy_setopt)(curl, CURLOPT_POSTFIELDS, body.data());
    ORVIX_CURL(curl_easy_setopt)(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    ORVIX_CURL(curl_easy_setopt)(curl, CURLOPT_HTTPHEADER, headers);
    // Keeps libcurl from using signals for its timeouts, which does not suit a process with
    // several threads.
    ORVIX_CURL(curl_easy_setopt)(curl, CURLOPT_NOSIGNAL, 1L);
    return curl;
}
}  // namespace

struct FetchStopAccess {
    // Makes `multi` the fetch that Stop wakes; false when stopped already.
    static bool Attach(FetchStop& stop, void* multi) {
        // Check and store happen under the lock Stop takes: a Stop either comes first and the
        // fetch is refused, or comes later and finds the handle to wake.
        std::lock_guard lock(stop.mutex_);
        if (stop.stopped_) return false;
        stop.inFlight_ = multi;
        return true;
    }
    static void Detach(FetchStop& stop) {
        std::lock_guard lock(stop.mutex_);
        stop.inFlight_ = nullptr;
    }
    static const std::atomic<bool>& Flag(const FetchStop& stop) { return stop.stopped_; }
};

// The flag stays up until Rearm, so fetches begun after this are refused too. Holding the lock
// keeps the handle alive during the wake-up, since Detach needs the same lock.
void FetchStop::Stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    if (inFlight_) ORVIX_CURL(curl_multi_wakeup)(static_cast<CURLM*>(inFlight_));
}

void FetchStop::Rearm() {
    std::lock_guard lock(mutex_);
    stopped_ = false;
}

// Affects uploads only. One in flight ends at its next look at the flag; later ones return 0 at
// once until ResumeUploads.
void CancelUploads() {
    gCancelled = true;
}

void ResumeUploads() {
    gCancelled = false;
}

// Returns the HTTP status, or 0 when the transfer failed or was cancelled. A 404 is a completed
// transfer: it is logged and returned as 404. The timeout covers the whole transfer, connecting
// included.
long PostJson(const std::string& url, const std::string& body,
              const std::vector<std::pair<std::string, std::string>>& headers, long timeoutSeconds) {
    if (gCancelled) return 0;
    curl_slist* list = ORVIX_CURL(curl_slist_append)(nullptr, "Content-Type: application/json");
    for (const auto& [name, value] : headers)
        list = ORVIX_CURL(curl_slist_append)(list, (name + ": " + value).c_str());
    CURL* curl = NewPost(url, body, list);
    if (!curl) {
        ORVIX_CURL(curl_slist_free_all)(list);
        return 0;
    }
    ORVIX_CURL(curl_easy_setopt)(curl, CURLOPT_TIMEOUT, timeoutSeconds);
    ORVIX_CURL(curl_easy_setopt)(curl, CURLOPT_WRITEFUNCTION, Discard);
    long status = 0;
    const CURLcode code = Perform(curl, gCancelled);
    if (code == CURLE_OK) ORVIX_CURL(curl_easy_getinfo)(curl, CURLINFO_RESPONSE_CODE, &status);
    ORVIX_CURL(curl_slist_free_all)(list);
    ORVIX_CURL(curl_easy_cleanup)(curl);
    // Tested before the general failure, so that a cancelled upload is logged as information
    // rather than as a warning.
    if (code != CURLE_OK && gCancelled) {
        kLog.Info("upload to " + url + " cancelled: the process quits");
    } else if (code != CURLE_OK) {
        kLog.Warning(std::string("upload to ") + url + " failed: " + ORVIX_CURL(curl_easy_strerror)(code));
    } else if (status >= 400) {
        kLog.Warning("upload to " + url + " answered " + std::to_string(status));
    }
    return status;
}

// Has no limit on the total time, only on connecting and on silence. With 2 and 5, a peer gets 2 s
// to accept the connection and may then take long, provided data keeps coming. An HTTP error still
// returns its status and body, so the caller must check the status.
JsonAnswer FetchJson(const std::string& url, const std::string& body, long connectSeconds, long idleSeconds,
                     FetchStop& stop) {
    JsonAnswer answer;
    if (stop.stopped()) return answer;
    curl_slist* list = ORVIX_CURL(curl_slist_append)(nullptr, "Content-Type: application/json");
    CURL* curl = NewPost(url, body, list);
    if (!curl) {
        ORVIX_CURL(curl_slist_free_all)(list);
        return answer;
    }
    // As the client it stands in for: a web service, nothing else a URL could name.
    ORVIX_CURL(curl_easy_setopt)(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    ORVIX_CURL(curl_easy_setopt)(curl, CURLOPT_CONNECTTIMEOUT, connectSeconds);
    // Under a byte a second for idleSeconds: the peer has stopped answering.
    ORVIX_CURL(curl_easy_setopt)(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    ORVIX_CURL(curl_easy_setopt)(curl, CURLOPT_LOW_SPEED_TIME, idleSeconds);
    ORVIX_CURL(curl_easy_setopt)(curl, CURLOPT_WRITEFUNCTION, Keep);
    ORVIX_CURL(curl_easy_setopt)(curl, CURLOPT_WRITEDATA, &answer.body);
    const CURLcode code = Perform(curl, FetchStopAccess::Flag(stop), [&stop](CURLM* multi) {
        if (!multi) {
            FetchStopAccess::Detach(stop);
            return true;
        }
        return FetchStopAccess::Attach(stop, multi);
    });
    if (code == CURLE_OK)
        ORVIX_CURL(curl_easy_getinfo)(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    else
        answer.body.clear();
    ORVIX_CURL(curl_slist_free_all)(list);
    ORVIX_CURL(curl_easy_cleanup)(curl);
    return answer;
}

}  // namespace platform::sdk
