#pragma once
// The back end's SQLite store, "<data>/backend.sqlite3", shared by every route module. Each
// route keeps one table holding what it accepted, the raw body included, so that a person can
// query what the app sent:
//
//   sqlite3 <data>/backend.sqlite3 'SELECT event_type, value FROM events'
//
// A route module (see RouteModule below) creates its table in Register() and writes from its
// handlers; every call runs a prepared statement with bound values, so request text never
// becomes SQL:
//
//   class ThingRoutes : public RouteModule {
//       void Register(Routes& routes) override {
//           routes.database().Execute(
//               "CREATE TABLE IF NOT EXISTS things (id INTEGER PRIMARY KEY, received_ms INTEGER, body
//               TEXT)");
//           routes.Post("/things", [&db = routes.database()](const Request& r) {
//               db.Run("INSERT INTO things (received_ms, body) VALUES (?, ?)", {NowMillis(), r.body});
//               return Reply{200, "{}", "application/json", {}};
//           });
//       }
//   };
//
// and Backend.cpp adds it in one line: Add<ThingRoutes>();
//
// Thread-safe: the server's threads share one connection behind a mutex; Transaction() holds it
// for a group of statements.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/http/server/HttpServer.h"

struct sqlite3;
struct sqlite3_stmt;

namespace backend {

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A bound parameter or a column value.
using DbValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;
using DbRow = std::vector<DbValue>;

class Database {
public:
    // Opens (and creates) the file, its folder included. Throws DatabaseError.
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::string& path() const { return path_; }

    // Runs fixed SQL without parameters (schema statements; never request text).
    void Execute(std::string_view sql);
    // Runs one prepared statement with its parameters; returns the rows it produced.
    std::vector<DbRow> Query(std::string_view sql, const std::vector<DbValue>& params = {});
    // Runs one prepared statement that produces no rows; returns the last inserted row id.
    std::int64_t Run(std::string_view sql, const std::vector<DbValue>& params = {});
    // Runs `work` inside one transaction, rolled back when it throws.
    void Transaction(const std::function<void()>& work);

private:
    sqlite3_stmt* Prepared(std::string_view sql);
    void Check(int code, std::string_view what) const;

    std::string path_;
    sqlite3* db_ = nullptr;
    std::recursive_mutex mutex_;
    std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
};

std::int64_t NowMillis();
// Text of a column value, "" for null.
std::string DbText(const DbValue& value);
std::int64_t DbInt(const DbValue& value);

// The routes of one back-end service. Register() is called once, from the Backend constructor.
class Routes;
class RouteModule {
public:
    virtual ~RouteModule() = default;
    virtual void Register(Routes& routes) = 0;
};

// What a route module reaches of the back end.
class Routes {
public:
    using Request = platform::http::server::RecordedRequest;
    using Reply = platform::http::server::Reply;
    using Handler = std::function<Reply(const Request&)>;

    Routes(platform::http::server::HttpServer& server, Database& database,
           const std::vector<std::string>& appKeys)
        : server_(server), database_(database), appKeys_(appKeys) {}

    Database& database() { return database_; }
    platform::http::server::HttpServer& server() { return server_; }

    // Adds a logged route; a handler that throws answers 500. A body nesting deeper than
    // kMaxJsonNesting (JsonNesting.h), or with an object naming a member twice, is refused with
    // 400 before the handler sees it. The answers of a route the app polls are logged at debug
    // level unless they fail, so the poll does not drown the terminal.
    void Add(std::string method, std::string path, Handler handler, bool polled = false);
    void Post(std::string path, Handler handler, bool polled = false) {
        Add("POST", std::move(path), std::move(handler), polled);
    }

    // True when "X-App-Key" (or the named header) holds an accepted application key, or when any
    // key is accepted.
    bool KeyAccepted(const Request& request, std::string_view header = "X-App-Key") const;

    // Answers a request as the server would, without the network (the fuzz target drives the
    // routes so); a route never added answers 404.
    Reply Serve(const Request& request) const;
    // Every route added, as method and path, in that order.
    std::vector<std::pair<std::string, std::string>> List() const;

private:
    platform::http::server::HttpServer& server_;
    Database& database_;
    const std::vector<std::string>& appKeys_;
    mutable std::mutex tableMutex_;
    std::map<std::pair<std::string, std::string>, Handler> table_;
};

}  // namespace backend
