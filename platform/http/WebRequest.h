#pragma once
// One HTTP request, driven by the engine's frame loop.
//
//   auto request = std::make_unique<WebRequest>("https://example.org/x", "GET");
//   request->AttachResponseBuffer();
//   request->Send();                 // returns at once
//   co_await *request;               // inside a routine: goes on the frame after it finished
//   if (request->result() == WebRequestResult::Success) use(*request->text());
//
// A request is built unsent, configured, then sent once; it never blocks the main thread.
// Transfers are advanced by HttpClient at the frame's input and again before its routines.
// Everything here is main-thread only.
//
// Outcome:
//   Success              the exchange completed with a status below 400 and the body (if a
//                        response processor is set) was accepted
//   ConnectionError      no complete answer: refused, unreachable, dropped, truncated, aborted or
//                        timed out (error() is "Request timeout" for both time-outs)
//   ProtocolError        the server answered with a status of 400 or more
//   DataProcessingError  the answer arrived but the response processor refused it, or it was
//                        larger than the set limit
//
// Time-outs, both in real seconds, 0 meaning none:
//   SetTimeout       the whole exchange, from Send to the last byte.
//   SetStallTimeout  the longest time without a single byte received; each byte that arrives
//                    restarts it, so a slow but moving download never trips it.
//   SetLowSpeedLimit the fewest bytes a second, on average over the given seconds, below
//                    which the exchange ends: a peer that drips a byte now and then.
//
// Redirects are followed (up to redirectLimit, http and https only), hop by hop, under the one
// time-out of the request. The headers set travel with them, except that a hop leaving the
// request's origin (scheme, host and port) drops the secrets: Authorization, Cookie, the X-App-Key
// headers and any header whose name holds "Token". 303, and 301/302 after a POST, go on as a GET without a
// body, as browsers do. TLS peers are verified.
// The layer adds no content type of its own: a raw body goes out with exactly the headers set.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Routine.h"

namespace platform::http {

enum class WebRequestResult : std::uint8_t {
    InProgress,
    Success,
    ConnectionError,
    ProtocolError,
    DataProcessingError,
};

std::string_view ToString(WebRequestResult result);

class HttpClient;
struct CurlCallbacks;

class WebRequest {
public:
    using Header = std::pair<std::string, std::string>;
    // Checks a finished body; returns an error text to refuse it, an empty one to accept it.
    using ResponseProcessor = std::function<std::string(std::span<const std::uint8_t> body)>;

    // Throws engine::ArgumentException for a method that is not a plain HTTP token.
    explicit WebRequest(std::string url, std::string method = "GET");
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // A GET whose body is kept.
    static std::unique_ptr<WebRequest> Get(std::string url);

    // ---- set before Send (engine::InvalidOperationException afterwards) -------------------
    // Headers go out in the order they were set. A name must be an HTTP token and a value may
    // hold no line break (engine::ArgumentException otherwise).
    void SetRequestHeader(std::string name, std::string value);
    void SetRawBody(std::string bytes);
    void AttachResponseBuffer();
    void SetResponseProcessor(ResponseProcessor processor);
    void SetTimeout(double seconds);
    void SetStallTimeout(double seconds);
    void SetLowSpeedLimit(std::uint64_t bytesPerSecond, int seconds);
    void SetRedirectLimit(int limit);
    // Answers larger than this end as DataProcessingError; 0 means no limit.
    void SetMaxResponseBytes(std::uint64_t bytes);

    // ---- life -----------------------------------------------------------------------------
    // Starts the transfer; throws engine::InvalidOperationException when already sent, aborted
    // or disposed.
    void Send();
    // Stops a transfer in flight (ConnectionError, "Request aborted"); marks an unsent request
    // done the same way. Does nothing to a finished request.
    void Abort();
    // Aborts if needed and lets go of the transfer and the response buffer.
    void Dispose();

    bool isSent() const { return sent_; }
    bool isDone() const { return done_; }
    bool isDisposed() const { return disposed_; }
    // Frame (engine frame count) in which the request finished; 0 while it has not.
    std::uint64_t doneFrame() const { return doneFrame_; }

    // ---- request as built -------------------------------------------------------------------
    const std::string& url() const { return url_; }
    const std::string& method() const { return method_; }
    const std::vector<Header>& requestHeaders() const { return headers_; }
    const std::optional<std::string>& rawBody() const { return body_; }
    bool hasResponseBuffer() const { return keepBody_; }
    double timeout() const { return timeout_; }
    double stallTimeout() const { return stallTimeout_; }
    int redirectLimit() const { return redirectLimit_; }

    // ---- outcome ----------------------------------------------------------------------------
    WebRequestResult result() const { return result_; }
    // The last HTTP status received, 0 when none.
    std::int64_t responseCode() const { return responseCode_; }
    // The client's error text; empty on success.
    const std::string& error() const { return error_; }
    // The body; nullopt when no response buffer is attached (or after Dispose).
    std::optional<std::string_view> text() const;
    std::optional<std::span<const std::uint8_t>> data() const;
    // Response headers of the last answer, in arrival order, names as sent.
    const std::vector<Header>& responseHeaders() const { return responseHeaders_; }
    std::optional<std::string> GetResponseHeader(std::string_view name) const;
    // Where the request ended after redirects; the request URL until then.
    const std::string& finalUrl() const { return finalUrl_; }
    int redirectCount() const { return redirectCount_; }

    // ---- progress ---------------------------------------------------------------------------
    // Body bytes received so far (kept or not).
    std::uint64_t downloadedBytes() const { return downloadedBytes_; }
    // The announced length of the body, -1 while unknown.
    std::int64_t expectedContentLength() const { return expectedLength_; }
    // 0 to 1 when the length is known; 0 before and 1 after when it is not.
    float downloadProgress() const;

    // co_await *request: goes on in the frame after the one in which it finished (at once when
    // it finished in an earlier frame). The request must outlive the wait.
    engine::WaitUntil operator co_await() const;

private:
    friend class HttpClient;
    friend struct CurlCallbacks;

    void RequireUnsent(const char* what) const;
    void Finish(WebRequestResult result, std::string error);
    void Release();

    std::string url_;
    std::string method_;
    std::vector<Header> headers_;
    std::optional<std::string> body_;
    bool keepBody_ = false;
    ResponseProcessor processor_;
    double timeout_ = 0.0;
    double stallTimeout_ = 0.0;
    std::uint64_t lowSpeedBytes_ = 0;
    int lowSpeedSeconds_ = 0;
    int redirectLimit_ = 32;
    std::uint64_t maxResponseBytes_ = 0;

    bool sent_ = false;
    bool done_ = false;
    bool disposed_ = false;
    std::uint64_t doneFrame_ = 0;

    WebRequestResult result_ = WebRequestResult::InProgress;
    std::int64_t responseCode_ = 0;
    std::string error_;
    std::string statusLine_;
    std::string response_;
    std::vector<Header> responseHeaders_;
    std::string finalUrl_;
    int redirectCount_ = 0;
    std::uint64_t downloadedBytes_ = 0;
    std::int64_t expectedLength_ = -1;
    bool tooLarge_ = false;

    // Transfer state, owned by HttpClient while in flight.
    std::string hopUrl_;  // what the current hop asks, after redirects
    std::string hopMethod_;
    std::vector<Header> hopHeaders_;
    bool hopBody_ = false;
    double sentAt_ = 0.0;  // steady seconds of Send
    void* easy_ = nullptr;
    void* headerList_ = nullptr;
    double lastActivity_ = 0.0;  // steady seconds of the last byte received (or of Send)
    char errorBuffer_[256] = {};
};

}  // namespace platform::http
