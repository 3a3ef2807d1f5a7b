/*
 * Scripts the server-driven screens: for each project it registers one GET and two POST routes
 * that lead an app from the A/B test id to its variation and then to the patch package. Register()
 * creates the table, loads the script once and shares it with the handlers, which only read it
 * afterwards. Each handler checks the key, the headers and then the body, and records the request
 * only once it has something to answer, so a refused request leaves no row. Package bytes are read
 * per request, but a changed script needs a new registration.
 */
#include "backend/ScreenRoutes.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/io/File.h"

namespace backend {

namespace {

using json = nlohmann::json;
using Reply = Routes::Reply;
using Request = Routes::Request;

Reply Json(const json& body) {
    return {200, body.dump(), "application/json", {}};
}
Reply Bad(int status, const std::string& why) {
    return {status, why, "text/plain", {}};
}

// Held through a shared_ptr by the handlers, so it outlives Register(). The script stays an empty
// object when the file is absent or unusable.
struct Table {
    json script = json::object();
    std::string folder;

    const json* Variation(const std::string& installationId) const {
        auto list = script.find("variations");
        if (list == script.end() || !list->is_array() || list->empty()) return nullptr;
        // The same id picks the same entry throughout a run: with two variations, a hash of 5
        // gives 5 % 2 = 1, the second. The pointer leads into the script and is valid as long as
        // the table; the check above keeps the modulo from dividing by zero.
        return &(*list)[std::hash<std::string>{}(installationId) % list->size()];
    }
};

// Tests presence only; the values are not looked at.
bool HasHeaders(const Request& r, bool withAppId) {
    for (const char* name :
         {"X-App-Version", "X-App-Key", "X-Device-Type", "X-Os-Version", "X-Device-Name", "X-Sdk-Version"})
        if (!r.Header(name)) return false;
    return !withAppId || r.Header("X-App-Id");
}

}  // namespace

void ScreenRoutes::Register(Routes& routes) {
    routes.database().Execute(
        "CREATE TABLE IF NOT EXISTS screen_requests (id INTEGER PRIMARY KEY, received_ms INTEGER, route "
        "TEXT, "
        "installation_id TEXT, body TEXT)");
    auto table = std::make_shared<Table>();
    table->folder = _dataDir + "/screens";
    if (auto text = engine::io::File::ReadAllText(table->folder + "/screens.json")) {
        // With exceptions off, a parse error yields a discarded value, which is not an object, so
        // the empty script is kept.
        json script = json::parse(*text, nullptr, false);
        if (script.is_object()) table->script = std::move(script);
    }
    auto projects = table->script.value("projects", json::array());
    // value() covers only an absent "projects"; one of another type arrives here and registers no
    // routes.
    if (!projects.is_array()) return;
    Database* db = &routes.database();
    Routes* all = &routes;
    auto record = [db](const char* route, const std::string& installationId, const std::string& body) {
        db->Run("INSERT INTO screen_requests (received_ms, route, installation_id, body) VALUES (?, ?, ?, ?)",
                {NowMillis(), std::string(route), installationId, body});
    };

    for (const json& project : projects) {
        if (!project.is_string()) continue;
        // A project "stompwell" gets "/screens/stompwell/v4/abtest" and its two siblings.
        const std::string base = "/screens/" + project.get<std::string>() + "/v4/";
        // Copying the captures matters: the locals are gone once Register() returns, and each
        // handler then holds its own share of the table.
        routes.Add("GET", base + "abtest", [=](const Request& r) {
            if (!all->KeyAccepted(r)) return Bad(401, "unknown application key");
            if (!HasHeaders(r, false)) return Bad(400, "missing device headers");
            record("abtest", "", "");
            return Json({{"abtest_id", table->script.value("abtest_id", "")}});
        });
        routes.Post(base + "dynamic-screen", [=](const Request& r) {
            if (!all->KeyAccepted(r)) return Bad(401, "unknown application key");
            if (!HasHeaders(r, true)) return Bad(400, "missing device headers");
            const json body = json::parse(r.body, nullptr, false);
            // contains() must come before each lookup, because operator[] on a const object
            // requires the key to exist. The string tests let the get<std::string>() calls below
            // succeed.
            if (!body.is_object() || !body.contains("abtest_id") || !body["abtest_id"].is_string() ||
                !body.contains("installation_id") || !body["installation_id"].is_string() ||
                !body.contains("device_language") || !body["device_language"].is_string())
                return Bad(400, "expected {\"abtest_id\", \"installation_id\", \"device_language\"}");
            if (body["abtest_id"] != table->script.value("abtest_id", ""))
                return Bad(404, "unknown A/B test");
            const json* variation = table->Variation(body["installation_id"].get<std::string>());
            if (!variation) return Bad(404, "no variation");
            record("dynamic-screen", body["installation_id"].get<std::string>(), r.body);
            return Json({{"patch_id", variation->value("patch_id", "")},
                         {"abtest_variation", variation->value("abtest_variation", "")}});
        });
        routes.Post(base + "download", [=](const Request& r) {
            if (!all->KeyAccepted(r)) return Bad(401, "unknown application key");
            if (!HasHeaders(r, true)) return Bad(400, "missing device headers");
            const json body = json::parse(r.body, nullptr, false);
            if (!body.is_object() || !body.contains("patch_id") || !body["patch_id"].is_string())
                return Bad(400, "expected {\"patch_id\"}");
            const auto patches = table->script.value("patches", json::object());
            auto file = patches.find(body["patch_id"].get<std::string>());
            // The request supplies only the key; the file name comes from the script and must be a
            // plain name before it is joined to the folder. For example, "onboarding-a" leads to
            // "onboarding-a.zip".
            if (file == patches.end() || !file->is_string() ||
                !engine::io::File::IsPlainName(file->get<std::string>()))
                return Bad(404, "unknown patch");
            auto bytes = engine::io::File::ReadAllBytes(table->folder + "/" + file->get<std::string>());
            if (!bytes) return Bad(404, "missing package");
            // No installation id is stored, since this body is only required to name a patch; the
            // raw body is kept whole.
            record("download", "", r.body);
            return Reply{200, std::string(bytes->begin(), bytes->end()), "application/zip", {}};
        });
    }
}

}  // namespace backend
