#pragma once
// What the SDK stand-ins send to their service (the local back end in development builds): one
// blocking JSON POST, made on the stand-in's own thread, with a total time-out of 30 s. The
// outcome is only logged; the body is never logged.
#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace platform::sdk {

// Returns the HTTP status, 0 when there was no answer or the upload was cancelled.
long PostJson(const std::string& url, const std::string& body,
              const std::vector<std::pair<std::string, std::string>>& headers, long timeoutSeconds = 30);

// The answer of a fetch: its HTTP status (0 when there was none) and its body.
struct JsonAnswer {
    long status = 0;
    std::string body;
};

// Stops fetches from another thread: the one in flight ends at once, whatever the peer does, and
// later ones are refused until Rearm.
class FetchStop {
public:
    void Stop();
    void Rearm();
    bool stopped() const { return stopped_; }

private:
    friend struct FetchStopAccess;
    std::mutex mutex_;
    std::atomic<bool> stopped_{false};
    void* inFlight_ = nullptr;  // the fetch's multi handle, woken by Stop
};

// A blocking JSON POST whose answer the caller reads, for a stand-in that fetches from its
// service: at most connectSeconds to connect, given up when the peer sends nothing for
// idleSeconds or when `stop` is stopped. Nothing is logged: the caller says what a failure means.
JsonAnswer FetchJson(const std::string& url, const std::string& body, long connectSeconds, long idleSeconds,
                     FetchStop& stop);

// Ends the uploads in flight within a tenth of a second and refuses later ones: the process
// calls it once when it quits, so that no stand-in thread keeps it waiting on the network.
void CancelUploads();
// For tests, which cancel and go on: a quitting process never resumes.
void ResumeUploads();

}  // namespace platform::sdk
