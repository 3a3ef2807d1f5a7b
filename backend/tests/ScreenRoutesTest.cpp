/*
 * Starts a backend on a temporary folder with one project, one A/B variation and one patch file,
 * then talks to it over HTTP. SetUp writes the files before it creates the server, and Send makes
 * a request and waits for its answer. The test first walks through the three calls that succeed,
 * then through requests that must be refused, and finally counts the rows stored in the database.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "backend/Backend.h"
#include "engine/testing/EngineTest.h"
#include "platform/http/WebRequest.h"

namespace {

using platform::http::WebRequest;

class ScreenRoutesTest : public engine::testing::EngineTest {
protected:
    // The base class is constructed before this member, so its folders are ready for use here.
    std::filesystem::path data = folders.root() / "backend";
    std::unique_ptr<backend::Backend> server;

    void SetUp() override {
        std::filesystem::create_directories(data / "screens");
        // The stream is a temporary that closes at the end of the statement, so the script is on
        // disk before the server is created. The "escape" patch names a path above the screens
        // folder for the refusal case below.
        std::ofstream(data / "screens" / "screens.json")
            << R"({"projects":["stompwell"],"abtest_id":"ab-1","variations":[{"abtest_variation":"A","patch_id":"p-1"}],)"
               R"("patches":{"p-1":"p1.zip","escape":"../p1.zip"}})";
        std::ofstream(data / "screens" / "p1.zip") << "PK-package";
        server = std::make_unique<backend::Backend>(backend::BackendOptions{data.string(), 0, {"app-token"}});
    }

    // Status and body of a request with the kit's headers.
    std::pair<std::int64_t, std::string> Send(const std::string& method, const std::string& path,
                                              const std::string& body = "",
                                              const std::string& key = "app-token") {
        auto r = std::make_unique<WebRequest>(server->BaseUrl() + path, method);
        for (const char* name :
             {"X-App-Version", "X-Device-Type", "X-Os-Version", "X-Device-Name", "X-Sdk-Version", "X-App-Id"})
            r->SetRequestHeader(name, "v");
        r->SetRequestHeader("X-App-Key", key);
        if (!body.empty()) r->SetRawBody(body);
        r->AttachResponseBuffer();
        r->SetTimeout(10);
        r->Send();
        // EXPECT is used because gtest's fatal ASSERT macros need a function returning void, and
        // this one returns the answer.
        EXPECT_TRUE(PumpUntil([&] { return r->isDone(); }));
        return {r->responseCode(), std::string(r->text().value_or(""))};
    }
};

TEST_F(ScreenRoutesTest, AnswersTheScriptAndRefusesWhatDoesNotFit) {
    const std::string base = "/screens/stompwell/v4/";
    const std::string variation = R"({"abtest_id":"ab-1","installation_id":"i-1","device_language":"fr-FR"})";
    EXPECT_EQ(Send("GET", base + "abtest"),
              (std::pair<std::int64_t, std::string>{200, R"({"abtest_id":"ab-1"})"}));
    EXPECT_EQ(Send("POST", base + "dynamic-screen", variation),
              (std::pair<std::int64_t, std::string>{200, R"({"abtest_variation":"A","patch_id":"p-1"})"}));
    EXPECT_EQ(Send("POST", base + "download", R"({"patch_id":"p-1"})"),
              (std::pair<std::int64_t, std::string>{200, "PK-package"}));
    // Rows pair a request with the status it must get: 401 for a wrong key, 400 for a body that
    // cannot be read or lacks members, 404 for names or files that are not served.
    const struct {
        const char* what;
        std::string method, path, body, key;
        std::int64_t status;
    } refused[] = {
        {"unknown key", "GET", base + "abtest", "", "other", 401},
        {"not JSON", "POST", base + "dynamic-screen", "<html>", "app-token", 400},
        {"missing member", "POST", base + "dynamic-screen", R"({"abtest_id":"ab-1"})", "app-token", 400},
        {"unknown A/B test", "POST", base + "dynamic-screen",
         R"({"abtest_id":"ab-0","installation_id":"i","device_language":"en-US"})", "app-token", 404},
        {"unknown patch", "POST", base + "download", R"({"patch_id":"p-9"})", "app-token", 404},
        {"a patch file outside the folder", "POST", base + "download", R"({"patch_id":"escape"})",
         "app-token", 404},
        {"unknown project", "GET", "/screens/other/v4/abtest", "", "app-token", 404},
    };
    for (const auto& c : refused) EXPECT_EQ(Send(c.method, c.path, c.body, c.key).first, c.status) << c.what;
    // Ten requests were sent; the count of 3 matches the three that were answered with 200.
    EXPECT_EQ(backend::DbInt(server->database().Query("SELECT count(*) FROM screen_requests")[0][0]), 3);
}

}  // namespace
