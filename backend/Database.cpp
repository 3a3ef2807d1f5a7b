/*
 * Runs SQL for the route modules over one SQLite connection, and wraps their handlers with the
 * checks and logging that every route shares. Query() and Run() take the mutex, fetch a cached
 * statement from Prepared(), bind the values, step it and turn a failure code into a
 * DatabaseError. Routes::Add() stores the wrapped handler in its own table and hands the same one
 * to the server, so Serve() gives a request the same checks as the network does. An exception from
 * a handler, a DatabaseError included, ends in Answer() as a 500.
 */
#include "backend/Database.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "backend/JsonNesting.h"
#include "engine/core/Log.h"

namespace backend {

namespace {
const engine::Logger kLog("Backend");

void BindAll(sqlite3_stmt* statement, const std::vector<DbValue>& params) {
    for (std::size_t i = 0; i < params.size(); ++i) {
        // SQLite numbers parameters from 1, so params[0] goes to the first "?".
        const int index = static_cast<int>(i) + 1;
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::nullptr_t>) {
                    sqlite3_bind_null(statement, index);
                } else if constexpr (std::is_same_v<T, std::int64_t>) {
                    sqlite3_bind_int64(statement, index, v);
                } else if constexpr (std::is_same_v<T, double>) {
                    sqlite3_bind_double(statement, index, v);
                } else {
                    // SQLITE_TRANSIENT makes SQLite copy the text, so the statement does not
                    // depend on the caller's string afterwards. The explicit length keeps embedded
                    // zero bytes.
                    sqlite3_bind_text(statement, index, v.data(), static_cast<int>(v.size()),
                                      SQLITE_TRANSIENT);
                }
            },
            params[i]);
    }
}

DbValue ColumnValue(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            return static_cast<std::int64_t>(sqlite3_column_int64(statement, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(statement, column);
        case SQLITE_NULL:
            return nullptr;
        default: {
            // Blobs land here as well as text. The text call must precede the byte count, since it
            // may convert the value and so change its length; the copy is needed because the
            // pointer does not outlive the next step.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            return std::string(text ? text : "",
                               static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
        }
    }
}
}  // namespace

Database::Database(const std::string& path) : path_(path) {
    std::error_code ec;
    const auto parent = std::filesystem::path(path).parent_path();
    // A failure here is not reported by itself; it surfaces when the open below cannot create the
    // file.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails. The message is copied before
        // the close frees it, and the close happens here because a throwing constructor never runs
        // the destructor.
        std::string error = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw DatabaseError("cannot open " + path + ": " + error);
    }
    // Waits up to five seconds for a lock held by another connection, such as a person's sqlite3
    // shell, before failing as busy.
    sqlite3_busy_timeout(db_, 5000);
    // WAL lets others read while this connection writes. A ":memory:" database keeps its own
    // journal mode without raising an error.
    Execute("PRAGMA journal_mode=WAL");
    Execute("PRAGMA synchronous=NORMAL");
}

Database::~Database() {
    // Statements go first: sqlite3_close refuses to close a connection that still has some.
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close(db_);
}

// The message belongs to the connection's latest call, so check a code before making another call
// that could replace it.
void Database::Check(int code, std::string_view what) const {
    if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW)
        throw DatabaseError(std::string(what) + ": " + sqlite3_errmsg(db_));
}

void Database::Execute(std::string_view sql) {
    std::lock_guard lock(mutex_);
    char* error = nullptr;
    const int code = sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &error);
    if (code != SQLITE_OK) {
        std::string text = error ? error : sqlite3_errstr(code);
        sqlite3_free(error);
        throw DatabaseError(text);
    }
}

// The caller must hold mutex_. The statement is shared by all uses of the same SQL text and stays
// cached until the destructor, so values belong in parameters: each distinct text adds an entry.
sqlite3_stmt* Database::Prepared(std::string_view sql) {
    if (auto it = statements_.find(sql); it != statements_.end()) {
        sqlite3_reset(it->second);
        // A reset keeps the old bindings, so without this a parameter left unbound would carry the
        // previous call's value.
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt* statement = nullptr;
    Check(sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr), "prepare");
    statements_.emplace(std::string(sql), statement);
    return statement;
}

std::vector<DbRow> Database::Query(std::string_view sql, const std::vector<DbValue>& params) {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* statement = Prepared(sql);
    BindAll(statement, params);
    std::vector<DbRow> rows;
    int code;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        DbRow row;
        const int columns = sqlite3_column_count(statement);
        for (int c = 0; c < columns; ++c) row.push_back(ColumnValue(statement, c));
        rows.push_back(std::move(row));
    }
    // The loop ends on any code but SQLITE_ROW; SQLITE_DONE passes and a real error throws,
    // discarding the rows read so far.
    Check(code, "query");
    sqlite3_reset(statement);
    return rows;
}

std::int64_t Database::Run(std::string_view sql, const std::vector<DbValue>& params) {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* statement = Prepared(sql);
    BindAll(statement, params);
    const int code = sqlite3_step(statement);
    // Reset before the check, so that a failed statement is not left active when Check() throws;
    // the connection's message still describes the failure.
    sqlite3_reset(statement);
    Check(code, "statement");
    // Read under the same lock, so another thread's insert cannot slip in between. After a
    // statement that inserts nothing, this is the id of an earlier insert.
    return sqlite3_last_insert_rowid(db_);
}

void Database::Transaction(const std::function<void()>& work) {
    // The mutex is recursive so that `work` can call Run() and Query() on this thread, while other
    // threads wait and cannot write into this transaction. Transactions do not nest: an inner
    // BEGIN fails and the outer one rolls back.
    std::lock_guard lock(mutex_);
    // IMMEDIATE takes the write lock now, so waiting for another writer happens before `work` has
    // done anything.
    Execute("BEGIN IMMEDIATE");
    try {
        work();
    } catch (...) {
        Execute("ROLLBACK");
        throw;
    }
    Execute("COMMIT");
}

std::int64_t NowMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string DbText(const DbValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* number = std::get_if<std::int64_t>(&value)) return std::to_string(*number);
    // Six decimals are written: 1.5 becomes "1.500000".
    if (const auto* real = std::get_if<double>(&value)) return std::to_string(*real);
    return "";
}

std::int64_t DbInt(const DbValue& value) {
    if (const auto* number = std::get_if<std::int64_t>(&value)) return *number;
    // Truncates toward zero, 2.9 to 2 and -2.9 to -2. Null and text give 0, even the text "12".
    if (const auto* real = std::get_if<double>(&value)) return static_cast<std::int64_t>(*real);
    return 0;
}

namespace {
// A body nesting too deep, or naming a member twice, is refused before any route parses it.
Routes::Reply Answer(const Routes::Handler& handler, const Routes::Request& request) {
    // Depth comes first, so the check for repeated names parses only bodies of bounded nesting.
    if (NestsDeeperThan(request.body))
        return {400,
                "the body nests deeper than " + std::to_string(kMaxJsonNesting) + " levels",
                "text/plain",
                {}};
    if (NamesAMemberTwice(request.body))
        return {400, "an object of the body names a member twice", "text/plain", {}};
    try {
        return handler(request);
    } catch (const std::exception& e) {
        kLog.Error(request.method + " " + request.path + " failed: " + e.what());
        return {500, "internal error", "text/plain", {}};
    }
}

// One line per answered request: a failure (400 and up) as a warning, a success of a polled
// route at debug level, any other success as information.
void LogRequest(const Routes::Request& request, int status, bool polled) {
    const std::string line = request.method + " " + request.target + " -> " + std::to_string(status);
    if (status >= 400)
        kLog.Warning(line);
    else if (polled)
        kLog.Debug(line);
    else
        kLog.Info(line);
}
}  // namespace

void Routes::Add(std::string method, std::string path, Handler handler, bool polled) {
    Handler answer = [handler = std::move(handler), polled](const Request& request) {
        Reply reply = Answer(handler, request);
        LogRequest(request, reply.status, polled);
        return reply;
    };
    {
        std::lock_guard lock(tableMutex_);
        // Copies method and path, which are moved from below. Adding the same pair again replaces
        // its handler in this table.
        table_[{method, path}] = answer;
    }
    server_.Route(std::move(method), std::move(path), std::move(answer));
}

Routes::Reply Routes::Serve(const Request& request) const {
    Handler handler;
    {
        // The handler is copied out and called after the lock is released, so a slow one blocks no
        // other lookup and may itself call Add() or List(), which take this non-recursive mutex.
        std::lock_guard lock(tableMutex_);
        auto it = table_.find({request.method, request.path});
        if (it == table_.end()) return {404, "not found", "text/plain", {}};
        handler = it->second;
    }
    return handler(request);
}

std::vector<std::pair<std::string, std::string>> Routes::List() const {
    std::lock_guard lock(tableMutex_);
    std::vector<std::pair<std::string, std::string>> list;
    // The map sorts by method, then path, so GET routes precede POST ones whatever the order they
    // were added in.
    for (const auto& [route, handler] : table_) list.push_back(route);
    return list;
}

bool Routes::KeyAccepted(const Request& request, std::string_view header) const {
    if (appKeys_.empty()) return true;
    auto key = request.Header(header);
    return key && std::find(appKeys_.begin(), appKeys_.end(), *key) != appKeys_.end();
}

}  // namespace backend
