/*
 * Checks the file, A/B test, remote configuration and push polling routes of a back end running in
 * the test process. The fixture writes the data files first and then builds the server on that
 * folder, so the answers can be traced to known contents. Requests go out through Post() or
 * Send(), which run engine frames until the answer is in. The last test reads the log rather than
 * the answers, to check the level each request is logged at.
 */
#include "backend/Backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/io/File.h"
#include "engine/testing/EngineTest.h"
#include "platform/http/WebRequest.h"

namespace {

using engine::io::File;
using platform::http::WebRequest;
using platform::http::WebRequestResult;

class BackendTest : public engine::testing::EngineTest {
protected:
    std::string data = folders.root().string() + "/backend";
    // Left empty until SetUp has written the data files, so the server finds them when it is
    // built.
    std::unique_ptr<backend::Backend> server;

    void SetUp() override {
        File::WriteAtomic(data + "/files/pack-1", std::string_view("zip bytes"));
        // "fixed" gives a single variation to everyone, while "split" lists two to choose from.
        File::WriteAtomic(data + "/abtest.json", std::string_view(R"({"fixed": "B", "split": ["A", "B"]})"));
        File::WriteAtomic(data + "/remote-config.json", std::string_view(R"({"catalog_file_id": "cat-1"})"));
        server = std::make_unique<backend::Backend>(backend::BackendOptions{data, 0, {"app-token"}});
    }

    // Sends and pumps frames until the answer is in (bounded).
    std::unique_ptr<WebRequest> Send(std::unique_ptr<WebRequest> request) {
        request->AttachResponseBuffer();
        request->SetTimeout(10);
        request->Send();
        // At most 2000 rounds with a pause of 2 ms each, so a request that never ends fails the
        // check below after a little over four seconds instead of hanging the run.
        for (int i = 0; i < 2000 && !request->isDone(); ++i) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(request->isDone());
        return request;
    }
    // The key defaults to the one the server was built with, so a case has to ask for a refused
    // key.
    std::unique_ptr<WebRequest> Post(const std::string& path, const std::string& body,
                                     const std::string& key = "app-token") {
        auto r = std::make_unique<WebRequest>(server->BaseUrl() + path, "POST");
        r->SetRequestHeader("X-App-Key", key);
        r->SetRawBody(body);
        return Send(std::move(r));
    }
};

TEST_F(BackendTest, FilesAreServedThroughTheirRedirect) {
    auto r = std::make_unique<WebRequest>(server->BaseUrl() + "/v1/file/pack-1/redirect");
    r->SetRequestHeader("X-App-Key", "app-token");
    r = Send(std::move(r));
    EXPECT_EQ(r->result(), WebRequestResult::Success);
    EXPECT_EQ(r->text(), "zip bytes");
    // The final address shows that the bytes came from the redirect's target and not from the
    // first route itself.
    EXPECT_EQ(r->finalUrl(), server->BaseUrl() + "/files/pack-1");

    auto unknown = Send(WebRequest::Get(server->BaseUrl() + "/v1/file/nope/redirect"));
    EXPECT_EQ(unknown->responseCode(), 404);
}

TEST_F(BackendTest, KitRoutesAnswerTheirBodies) {
    struct Case {
        const char* path;
        std::string body;
        std::string key;
        std::int64_t status;
        std::string answer;
    };
    // An unknown test or configuration key is 404, a body that is not JSON is 400, and a good body
    // with a wrong application key is 401.
    const Case cases[] = {
        {"/v1", R"({"installation_id":"i-1","abtest_key":"fixed"})", "app-token", 200, R"({"key":"B"})"},
        {"/remote-config", R"({"installation_id":"i-1","remote_key":"catalog_file_id"})", "app-token", 200,
         R"({"value":"cat-1"})"},
        {"/v1", R"({"installation_id":"i-1","abtest_key":"missing"})", "app-token", 404, ""},
        {"/remote-config", R"({"installation_id":"i-1","remote_key":"missing"})", "app-token", 404, ""},
        {"/v1", "not json", "app-token", 400, ""},
        {"/v1", R"({"installation_id":"i-1","abtest_key":"fixed"})", "wrong", 401, ""},
    };
    for (const auto& c : cases) {
        auto r = Post(c.path, c.body, c.key);
        EXPECT_EQ(r->responseCode(), c.status) << c.path << " " << c.body;
        // An empty expected answer means that only the status is checked.
        if (!c.answer.empty()) {
            EXPECT_EQ(r->text(), c.answer) << c.path;
        }
    }
    // A split test gives one installation the same variation every time.
    auto first = Post("/v1", R"({"installation_id":"i-42","abtest_key":"split"})");
    auto second = Post("/v1", R"({"installation_id":"i-42","abtest_key":"split"})");
    // Either variation would do, so the two answers are compared with each other and not with a
    // fixed name.
    EXPECT_EQ(first->text(), second->text());
    EXPECT_TRUE(log.Contains("[Backend] POST /v1 -> 200"));
}

// The push poll comes about once a second: its answers stay at debug level, under the terminal's
// default, while other requests and every failure still show.
TEST_F(BackendTest, ThePollIsLoggedAtDebugLevelAndFailuresAsWarnings) {
    // Finds the first log entry holding the text and returns its severity as a number. With no
    // such entry it returns -1, so a missing log line shows up as a failed comparison.
    auto severityOf = [&](const std::string& fragment) {
        for (const engine::LogEntry& e : log.Entries())
            if (e.message.find(fragment) != std::string::npos) return static_cast<int>(e.severity);
        return -1;
    };
    Post("/messaging/receive", R"({"token":"t-1"})");
    Post("/remote-config", R"({"installation_id":"i-1","remote_key":"catalog_file_id"})");
    Post("/v1", "not json");
    EXPECT_EQ(severityOf("POST /messaging/receive -> 200"), static_cast<int>(engine::LogSeverity::Debug));
    EXPECT_EQ(severityOf("POST /remote-config -> 200"), static_cast<int>(engine::LogSeverity::Info));
    EXPECT_EQ(severityOf("POST /v1 -> 400"), static_cast<int>(engine::LogSeverity::Warning));
    // An empty object lacks the token and is refused. The searched text includes the status, so
    // the successful poll logged earlier is not mistaken for this one.
    Post("/messaging/receive", "{}");
    EXPECT_EQ(severityOf("POST /messaging/receive -> 400"), static_cast<int>(engine::LogSeverity::Warning));
}

}  // namespace
