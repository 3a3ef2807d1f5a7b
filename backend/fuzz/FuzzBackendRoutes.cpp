// Every back-end route answers any body with a status of its own: never a failure of its own
// (5xx), a refusal (4xx) that writes nothing to the store, and JSON where it says JSON. What a
// route accepted can still be read by the store's views.
//
// The first byte picks the route among all of them, the second whether the request carries the
// headers the app sends (bit 0 clear) and a valid access token (bit 1 clear); the rest is the
// body.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/Backend.h"
#include "engine/core/Log.h"
#include "engine/testing/fuzz/FuzzCheck.h"
#include "engine/testing/fuzz/FuzzScratch.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Request = backend::Routes::Request;
using Reply = backend::Routes::Reply;

// A data folder with a screens project, a patch, a file, an A/B test and a remote key, so every
// kind of route is there.
void WriteDataFolder(const fs::path& data) {
    fs::create_directories(data / "screens");
    fs::create_directories(data / "files");
    std::ofstream(data / "screens" / "screens.json")
        << R"({"projects": ["fuzz"], "abtest_id": "ab1", "variations": [{"patch_id": "p1", "abtest_variation": "A"}],)"
           R"( "patches": {"p1": "p1.zip"}})";
    std::ofstream(data / "screens" / "p1.zip") << "PK";
    std::ofstream(data / "files" / "f1") << "file";
    std::ofstream(data / "abtest.json") << R"({"pads": "A", "split": ["A", "B"]})";
    std::ofstream(data / "remote-config.json") << R"({"greeting": "hi"})";
}

// One back end for a run of inputs, over a store in memory, with a signed-up user whose token
// the requests carry. Its store is emptied now and then, so it does not grow without end. The
// back end itself is made once: a new one's server threads would allocate while later inputs
// run, which the leak check takes for a leak of theirs.
struct Host {
    fs::path data;
    std::unique_ptr<backend::Backend> server;
    std::vector<std::pair<std::string, std::string>> routes;
    std::string accessToken;
    int runs = 0;

    Host() {
        engine::Log::SetPrintLevel(engine::LogSeverity::Breadcrumb);
        data = engine::testing::FuzzScratch("backend") / "data";
        WriteDataFolder(data);
        server = std::make_unique<backend::Backend>(backend::BackendOptions{data.string(), 0, {}, false},
                                                    ":memory:");
        server->accounts().UseFastPasswordHashes(true);
        routes = server->routes().List();
        SignUp();
    }

    void Empty() {
        backend::Database& db = server->database();
        for (const auto& row :
             db.Query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"))
            db.Run("DELETE FROM \"" + backend::DbText(row.at(0)) + "\"");  // the store's own table names
        SignUp();
    }

    void SignUp() {
        Request signUp{"POST",
                       "/auth/user/anonymous/register",
                       "/auth/user/anonymous/register",
                       {},
                       R"({"appKey": "k", "deviceType": "android", "installationId": "i1"})"};
        const Reply answer = server->routes().Serve(signUp);
        ORVIX_FUZZ_CHECK(answer.status == 200, "the fuzz user could not sign up");
        accessToken = json::parse(answer.body).at("accessToken").get<std::string>();
    }

    std::int64_t Changes() {
        return backend::DbInt(server->database().Query("SELECT total_changes()").at(0).at(0));
    }
};

Host& TheHost() {
    static Host* host = [] {
        auto* h = new Host();
        std::atexit([] { delete &TheHost(); });
        return h;
    }();
    return *host;
}

platform::http::server::HeaderList Headers(bool appHeaders, const std::string& token) {
    platform::http::server::HeaderList headers;
    if (appHeaders) {
        headers = {{"Content-Type", "application/json"},
                   {"X-App-Key", "k"},
                   {"X-APP-ID", "app"},
                   {"X-Device-Type", "android"},
                   {"X-App-Version", "1.0"},
                   {"User-Agent", "app-android-1.0"},
                   {"X-Installation-Id", "i1"},
                   {"X-Server-App-Key", "s"},
                   {"X-Sdk-Version", "cpp-1.00.00"},
                   {"X-Os-Version", "14"},
                   {"X-Device-Name", "fuzz"}};
    }
    if (!token.empty()) headers.emplace_back("Authorization", token);
    return headers;
}

// What the route kept can be read back through the views that decode it.
void CheckViews(backend::Database& db, const std::string& path) {
    try {
        if (path == "/ev") (void)db.Query("SELECT count(*), max(activity_report_kind) FROM events");
        if (path == "/amplitude/2/httpapi")
            (void)db.Query("SELECT count(*), max(event_type) FROM product_events");
    } catch (const backend::DatabaseError&) {
        ORVIX_FUZZ_CHECK(false, "an accepted body left a row the store's views cannot read");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    Host& host = TheHost();
    if (++host.runs % 2048 == 0) host.Empty();
    const auto& [method, path] = host.routes[data[0] % host.routes.size()];
    Request request{method, path, path,
                    Headers((data[1] & 1) == 0, (data[1] & 2) == 0 ? host.accessToken : "x"),
                    std::string(reinterpret_cast<const char*>(data) + 2, size - 2)};

    const std::int64_t before = host.Changes();
    const Reply reply = host.server->routes().Serve(request);
    ORVIX_FUZZ_CHECK(reply.status >= 200 && reply.status < 500,
                     "a route failed or gave no status of its own");
    if (reply.status >= 400) {
        ORVIX_FUZZ_CHECK(host.Changes() == before, "a refused request wrote to the store");
        return 0;
    }
    if (reply.contentType == "application/json")
        ORVIX_FUZZ_CHECK(json::accept(reply.body), "a JSON answer does not parse");
    CheckViews(host.server->database(), path);
    return 0;
}
