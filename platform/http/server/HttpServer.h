#pragma once
// An HTTP server on 127.0.0.1 and a free port, run in-process on its own threads: the local back
// end's, and the base of the tests' loopback server. Routes answer by method and exact path. A
// server asked to (Options::recordRequests) records every request before answering it.
// Over plain HTTP, request heads are awaited on one thread with a deadline, so slow clients hold
// no worker (the TLS server gives each connection a thread). Bodies above Options::maxBodyBytes
// are refused with 413 and the connection closed.
//
//   HttpServer server({.recordRequests = true});
//   server.Route("GET", "/hello", {200, "hi"});
//   auto request = WebRequest::Get(server.Url("/hello"));
//
// Thread-safe: routes and the record may be changed while requests are served.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::http::server {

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
    // Writes a piece of the body; false when the connection is gone.
    using Write = std::function<bool(std::string_view piece)>;
    // Sends the body from `offset` on, a piece at a time; false ends the connection there.
    using Stream = std::function<bool(std::string_view body, std::size_t offset, const Write& write)>;

    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    HeaderList headers;
    // The whole body's length is announced either way; unset, the body goes out at once.
    Stream stream{};
    bool closeWithoutAnswer = false;  // the connection is closed, nothing sent
};

class HttpServer {
public:
    using Handler = std::function<Reply(const RecordedRequest&)>;
    // Runs around every answer, routed or not, with the route's handler (404 when there is none).
    using Around = std::function<Reply(const RecordedRequest&, const Handler& answer)>;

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

    HttpServer();
    explicit HttpServer(Options options);
    virtual ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    int port() const { return port_; }
    std::string BaseUrl() const;                   // "http://127.0.0.1:<port>" (https with TLS)
    std::string Url(std::string_view path) const;  // BaseUrl() + path

    // Replaces the route for method and path. Unknown routes answer 404 "not found".
    void Route(std::string method, std::string path, Handler handler);
    void Route(std::string method, std::string path, Reply reply);
    // Marks a route whose requests run long on the CPU (password hashing): a few workers of their
    // own serve them, so a flood of them never holds the workers every other route needs. Plain
    // HTTP only.
    void SetHeavy(std::string method, std::string path);
    // Replaces what runs around every answer; an empty one answers from the routes alone.
    void SetAround(Around around);

    // Throw std::logic_error unless the server records requests.
    std::vector<RecordedRequest> Requests() const;
    std::size_t RequestCount(std::string_view path = {}) const;
    void ClearRequests();

    // Waits the given time unless the server stops first; false when it stopped.
    bool Pause(double seconds) const;
    // Stops serving; ends pauses early. Called by the destructor.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

}  // namespace platform::http::server
