#pragma once
// The process's one libcurl multi handle. Requests join it on Send and leave it when they
// finish, are aborted or disposed. Poll() advances every transfer without blocking; the client
// registers itself as an Input and a Routines hook of the current engine so that this happens
// twice a frame, the second time just before the routines are resumed.
// Main thread only.
#include <chrono>
#include <cstddef>
#include <memory>
#include <unordered_map>

namespace platform::http {

class WebRequest;

class HttpClient {
public:
    static HttpClient& Instance();

    // Advances transfers and completes the finished ones. Called by the frame hook; hosts
    // without an engine may call it themselves.
    void Poll();
    // Blocks for at most the given time until a transfer has something to do, and says whether
    // one has. For loops that pump frames while waiting on loopback I/O, so they do not spin;
    // with no time, it only looks.
    bool WaitForActivity(std::chrono::milliseconds atMost);

    std::size_t ActiveCount() const { return active_.size(); }
    // Aborts every transfer in flight ("Request aborted"): what the process does when it quits,
    // so that nothing waits on a peer that answers slowly or never.
    void AbortAll();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

private:
    friend class WebRequest;
    HttpClient();
    ~HttpClient();

    void Start(WebRequest& request);
    // One hop of a request, at hopUrl_, within what is left of its time-out.
    void StartHop(WebRequest& request, double timeout);
    // Starts the next hop when the answer is a redirect to follow; false when it is the answer.
    bool FollowRedirect(WebRequest& request, long status);
    // Takes a request out of the multi handle; it stays unfinished.
    void Detach(WebRequest& request);
    void HookCurrentEngine();
    void Complete(WebRequest& request, int curlCode);

    void* multi_ = nullptr;
    std::unordered_map<void*, WebRequest*> active_;
    // Alive as long as the hook registered on an engine: when that engine goes, so does the
    // hook's copy, and the next Send hooks the engine current then.
    std::weak_ptr<int> hookAlive_;
    bool polling_ = false;
};

}  // namespace platform::http
