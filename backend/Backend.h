#pragma once
// The local back end: the files, A/B-test and remote-config back ends the app talks to, served
// on loopback from a data folder:
//
//   <data>/files/<id>            files by id ("GET /v1/file/<id>/redirect" redirects to them)
//   <data>/abtest.json           {"<abtest key>": "variation"} or {"<key>": ["A", "B", ...]},
//                                a list being split between installations by their id
//   <data>/remote-config.json    {"<remote key>": "value"}
//
//   <data>/backend.sqlite3       what the routes accepted, one table per route (Database.h)
//
// Every request is logged; tests switch its routes to misbehave (delays, forced statuses,
// truncated bodies, dropped connections) with a RouteFaultSwitch (platform/http/testing) over
// server(). Bodies over the server's bound, and bodies nesting deeper than kMaxJsonNesting, are
// refused.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "backend/AccountRoutes.h"
#include "backend/Database.h"
#include "platform/http/server/HttpServer.h"

namespace backend {

struct BackendOptions {
    std::string dataDir;
    int port = 0;  // 0: a free port
    // Application keys accepted in "X-App-Key"; empty accepts any. Requests with a key that is
    // not listed are refused with 401.
    std::vector<std::string> appKeys;
    // Keeps every request in memory, for tests that look at what was sent (server().Requests()).
    bool recordRequests = false;
};

class Backend {
public:
    // The SQLite store is `databasePath`, or <dataDir>/backend.sqlite3 when it is empty (tests
    // serving a shared data folder keep theirs in a folder of their own).
    explicit Backend(BackendOptions options, std::string databasePath = {});
    ~Backend();

    int port() const { return server_->port(); }
    std::string BaseUrl() const { return server_->BaseUrl(); }
    platform::http::server::HttpServer& server() { return *server_; }
    Database& database() { return *database_; }
    AccountRoutes& accounts() { return *accounts_; }
    Routes& routes() { return *routes_; }

    // Reads the data folder again (new files, changed JSON).
    void Reload();

private:
    template <class Module, class... Args>
    void Add(Args&&... args) {
        modules_.push_back(std::make_unique<Module>(std::forward<Args>(args)...));
        modules_.back()->Register(*routes_);
    }

    using Reply = platform::http::server::Reply;
    using Request = platform::http::server::RecordedRequest;

    bool KeyAccepted(const Request& request) const;
    Reply AbTest(const Request& request);
    Reply RemoteConfig(const Request& request);

    BackendOptions options_;
    std::unique_ptr<platform::http::server::HttpServer> server_;
    mutable std::mutex mutex_;
    std::vector<std::string> fileRoutes_;
    std::unique_ptr<Database> database_;
    std::unique_ptr<Routes> routes_;
    std::vector<std::unique_ptr<RouteModule>> modules_;
    AccountRoutes* accounts_ = nullptr;
};

}  // namespace backend
