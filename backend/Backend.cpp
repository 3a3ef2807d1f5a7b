/*
 * Joins an HTTP server, an SQLite store and a set of route modules into one back end, and itself
 * answers the A/B-test, remote-config and file requests. The constructor builds the parts in
 * dependency order: server, store, route table, modules, and last the file routes through
 * Reload(). A kit request passes the key check, then the body check, then a lookup in a JSON file
 * of the data folder. Those JSON files are read on each request, so an edit shows at once, while a
 * new file gets its routes only when Reload() runs.
 */
#include "backend/Backend.h"

#include "backend/AdTrackingRoutes.h"
#include "backend/AnalyticsRoutes.h"
#include "backend/ScreenRoutes.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/File.h"

namespace backend {

namespace fs = std::filesystem;
using engine::io::File;

using Reply = platform::http::server::Reply;

namespace {

const engine::Logger kLog("Backend");

Reply Text(int status, std::string body) {
    return {status, std::move(body), "text/plain", {}};
}

// A file that cannot be read, does not parse or holds no object comes back as an empty object, so
// callers only have to handle a key that is not found.
nlohmann::json ReadJson(const std::string& path) {
    auto text = File::ReadAllText(path);
    if (!text) return nlohmann::json::object();
    try {
        auto doc = nlohmann::json::parse(*text);
        if (doc.is_object()) return doc;
        kLog.Error(path + " is not a JSON object");
    } catch (const std::exception& e) {
        kLog.Error(path + " does not parse: " + e.what());
    }
    return nlohmann::json::object();
}

// Mixes in each byte by xor, then a multiplication that wraps at 64 bits. The result depends on
// the text alone, so it survives restarts; changing a constant would move installations to other
// variations.
std::uint64_t Fnv1a(const std::string& text) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

Reply Json(int status, const nlohmann::json& body) {
    return {status, body.dump(), "application/json", {}};
}

// The body of a kit request: {"installation_id": "...", "<field>": "..."}.
std::optional<std::pair<std::string, std::string>> ParseKitBody(const std::string& body, const char* field) {
    // Malformed JSON, a non-object and a missing or non-string member all end as nullopt, which
    // the callers answer with 400.
    try {
        auto doc = nlohmann::json::parse(body);
        if (!doc.is_object()) return std::nullopt;
        auto id = doc.find("installation_id");
        auto key = doc.find(field);
        if (id == doc.end() || key == doc.end() || !id->is_string() || !key->is_string()) return std::nullopt;
        return std::make_pair(id->get<std::string>(), key->get<std::string>());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

Backend::Backend(BackendOptions options, std::string databasePath) : options_(std::move(options)) {
    platform::http::server::HttpServer::Options serverOptions;
    serverOptions.port = options_.port;
    serverOptions.recordRequests = options_.recordRequests;
    server_ = std::make_unique<platform::http::server::HttpServer>(serverOptions);
    database_ = std::make_unique<Database>(databasePath.empty() ? options_.dataDir + "/backend.sqlite3"
                                                                : databasePath);
    routes_ = std::make_unique<Routes>(*server_, *database_, options_.appKeys);
    routes_->Post("/v1", [this](const Request& r) { return AbTest(r); });
    routes_->Post("/remote-config", [this](const Request& r) { return RemoteConfig(r); });
    // Route modules over the database, one line each.
    Add<EventRoutes>();
    Add<PingRoutes>();
    Add<ProductAnalyticsRoutes>();
    Add<SocialRoutes>();
    Add<ScreenRoutes>(options_.dataDir);
    Add<AdTrackingRoutes>();
    Add<AccountRoutes>();
    // Takes the module added last, so this must directly follow Add<AccountRoutes>(), or the cast
    // would name the wrong type.
    accounts_ = static_cast<AccountRoutes*>(modules_.back().get());
    Reload();
    kLog.Info("serving " + options_.dataDir + " on " + BaseUrl());
}

Backend::~Backend() {
    // Members are destroyed in reverse order, so the modules, routes and store go before server_;
    // stopping comes first because the handlers use them.
    server_->Stop();
}

bool Backend::KeyAccepted(const Request& request) const {
    if (options_.appKeys.empty()) return true;
    auto key = request.Header("X-App-Key");
    return key && std::find(options_.appKeys.begin(), options_.appKeys.end(), *key) != options_.appKeys.end();
}

void Backend::Reload() {
    std::lock_guard lock(mutex_);
    const std::string folder = options_.dataDir + "/files";
    for (const std::string& name : File::ListFiles(folder)) {
        if (!File::IsPlainName(name)) continue;
        const std::string path = folder + "/" + name;
        routes_->Add("GET", "/v1/file/" + name + "/redirect", [this, name](const Request& r) {
            if (!KeyAccepted(r)) return Text(401, "unknown application key");
            return Reply{302, "", "text/plain", {{"Location", BaseUrl() + "/files/" + name}}};
        });
        routes_->Add("GET", "/files/" + name, [path](const Request&) {
            // Read per request, so changed contents need no Reload(), and a file deleted since
            // then answers 404.
            auto bytes = File::ReadAllText(path);
            if (!bytes) return Text(404, "not found");
            return Reply{200, std::move(*bytes), "application/octet-stream", {}};
        });
    }
}

Reply Backend::AbTest(const Request& request) {
    if (!KeyAccepted(request)) return Text(401, "unknown application key");
    auto body = ParseKitBody(request.body, "abtest_key");
    if (!body) return Text(400, "expected {\"installation_id\", \"abtest_key\"}");
    const auto& [installationId, key] = *body;
    auto tests = ReadJson(options_.dataDir + "/abtest.json");
    auto it = tests.find(key);
    if (it == tests.end()) return Text(404, "unknown A/B test " + key);
    if (it->is_string()) return Json(200, {{"key", *it}});
    // The hash covers installation and test key, so an installation keeps its variation while the
    // list is unchanged, yet may fall differently in another test. With three names, a hash of 7
    // picks 7 % 3 = 1, the second. The emptiness test also keeps the modulo from dividing by zero.
    if (it->is_array() && !it->empty() &&
        std::all_of(it->begin(), it->end(), [](auto& v) { return v.is_string(); }))
        return Json(200, {{"key", (*it)[Fnv1a(installationId + ":" + key) % it->size()]}});
    return Text(500, "A/B test " + key + " is misconfigured");
}

Reply Backend::RemoteConfig(const Request& request) {
    if (!KeyAccepted(request)) return Text(401, "unknown application key");
    auto body = ParseKitBody(request.body, "remote_key");
    if (!body) return Text(400, "expected {\"installation_id\", \"remote_key\"}");
    auto values = ReadJson(options_.dataDir + "/remote-config.json");
    auto it = values.find(body->second);
    // A value that is not a string counts as unknown here.
    if (it == values.end() || !it->is_string()) return Text(404, "unknown remote key " + body->second);
    return Json(200, {{"value", *it}});
}

}  // namespace backend
