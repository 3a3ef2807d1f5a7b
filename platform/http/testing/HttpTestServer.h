#pragma once
// An HTTP server on 127.0.0.1 and a free port, run in-process on its own threads, for tests,
// benchmarks and the local back end. Routes answer by method and exact path; each route can be
// switched to misbehave (delay, forced status, truncated body, dropped connection, slow trickle).
// A server asked to (Options::recordRequests) records every request before answering it.
// Over plain HTTP, request heads are awaited on one thread with a deadline, so slow clients hold
// no worker (the TLS server gives each connection a thread). Bodies above Options::maxBodyBytes
// are refused with 413 and the connection closed.
//
//   HttpTestServer server({.recordRequests = true});
//   server.Route("GET", "/hello", {200, "hi"});
//   server.SetFaults("GET", "/hello", {.delaySeconds = 2});
//   auto request = WebRequest::Get(server.Url("/hello"));
//
// Thread-safe: routes, faults and the record may be changed while requests are served.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace platform::http::testing {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct RecordedRequest {
    std::string method;
    std::string path;    // without the query
    std::string target;  // as sent, with the query
    HeaderList headers;  // names as sent; order is not kept
    std::string body;

    // First value of a header, by case-insensitive name.
    std::optional<std::string> Header(std::string_view name) const;
    // Value of a query parameter, decoded.
    std::optional<std::string> Query(std::string_view name) const;
};

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    HeaderList headers;
};

// Switches of one route. Zero values mean "behave".
struct RouteFaults {
    double delaySeconds = 0.0;     // wait before answering (cut short when the server stops)
    int status = 0;                // answer with this status instead of the route's
    bool truncateBody = false;     // announce the full length, send half the body, close
    bool dropConnection = false;   // close the connection without answering
    double trickleInterval = 0.0;  // send the body in pieces, this long apart
    std::size_t trickleBytes = 1024;
};

class HttpTestServer {
public:
    using Handler = std::function<Reply(const RecordedRequest&)>;

    struct Options {
        int threads = 32;      // requests served at once (with TLS, connections: each holds one)
        int heavyThreads = 4;  // requests to heavy routes (SetHeavy) served at once, apart
        // PEM files; when set the server speaks HTTPS.
        std::string certificateFile{};
        std::string privateKeyFile{};
        int port = 0;                 // 0: a free port
        bool recordRequests = false;  // for tests that look at what was sent
        std::size_t maxBodyBytes = 4 * 1024 * 1024;
    };

    HttpTestServer();
    explicit HttpTestServer(Options options);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int port() const { return port_; }
    std::string BaseUrl() const;                   // "http://127.0.0.1:<port>" (https with TLS)
    std::string Url(std::string_view path) const;  // BaseUrl() + path

    // Replaces the route for method and path. Unknown routes answer 404 "not found".
    void Route(std::string method, std::string path, Handler handler);
    void Route(std::string method, std::string path, Reply reply);
    void SetFaults(const std::string& method, const std::string& path, RouteFaults faults);
    // Marks a route whose requests run long on the CPU (password hashing): a few workers of their
    // own serve them, so a flood of them never holds the workers every other route needs. Plain
    // HTTP only.
    void SetHeavy(std::string method, std::string path);
    void ClearFaults();

    // Throw std::logic_error unless the server records requests.
    std::vector<RecordedRequest> Requests() const;
    std::size_t RequestCount(std::string_view path = {}) const;
    void ClearRequests();

    // Stops serving; ends delays and trickles early. Called by the destructor.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

}  // namespace platform::http::testing
