#pragma once
// The tests' loopback server: the back end's server (platform/http/server) whose routes can be
// switched to misbehave (delay, forced status, truncated body, dropped connection, slow trickle),
// and the same switches over any server, the back end's among them.
//
//   HttpTestServer server({.recordRequests = true});
//   server.Route("GET", "/hello", {200, "hi"});
//   server.SetFaults("GET", "/hello", {.delaySeconds = 2});
//   auto request = WebRequest::Get(server.Url("/hello"));
//
//   RouteFaultSwitch faults(backend.server());
//   faults.SetFaults("POST", "/v1", {.dropConnection = true});
//
// Thread-safe: faults may be changed while requests are served.
#include <cstddef>
#include <memory>
#include <string>

#include "platform/http/server/HttpServer.h"

namespace platform::http::testing {

using server::HeaderList;
using server::RecordedRequest;
using server::Reply;

// Switches of one route. Zero values mean "behave".
struct RouteFaults {
    double delaySeconds = 0.0;     // wait before answering (cut short when the server stops)
    int status = 0;                // answer with this status instead of the route's
    bool truncateBody = false;     // announce the full length, send half the body, close
    bool dropConnection = false;   // close the connection without answering
    double trickleInterval = 0.0;  // send the body in pieces, this long apart
    std::size_t trickleBytes = 1024;
};

// The faults of one server's routes, applied while the switch lives; the server must outlive it.
class RouteFaultSwitch {
public:
    explicit RouteFaultSwitch(server::HttpServer& server);
    ~RouteFaultSwitch();
    RouteFaultSwitch(const RouteFaultSwitch&) = delete;
    RouteFaultSwitch& operator=(const RouteFaultSwitch&) = delete;

    void SetFaults(const std::string& method, const std::string& path, RouteFaults faults);
    void ClearFaults();

private:
    struct Table;
    server::HttpServer& server_;
    std::shared_ptr<Table> table_;
};

class HttpTestServer final : public server::HttpServer {
public:
    HttpTestServer() : HttpTestServer(Options{}) {}
    explicit HttpTestServer(Options options) : server::HttpServer(std::move(options)) {}

    void SetFaults(const std::string& method, const std::string& path, RouteFaults faults) {
        faults_.SetFaults(method, path, faults);
    }
    void ClearFaults() { faults_.ClearFaults(); }

private:
    RouteFaultSwitch faults_{*this};
};

}  // namespace platform::http::testing
