#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "foundation/base/AsyncJobExecutorBehaviour.h"
#include "foundation/base/BasicRequestSender.h"
#include "foundation/base/RefreshTokenRequestSender.h"
#include "platform/http/NetworkReachability.h"
#include "platform/http/testing/HttpEngineTest.h"

namespace Orvix::Kit::BaseKit::Network {
namespace {

using platform::http::ScopedReachability;
using platform::http::WebRequest;
using platform::http::testing::HttpEngineTest;
using platform::http::testing::RecordedRequest;
using platform::http::testing::Reply;

struct Pad {
    std::string name;
    int count = 0;
};
void from_json(const nlohmann::json& j, Pad& p) {
    j.at("name").get_to(p.name);
    j.at("count").get_to(p.count);
}

// What reached the caller's callbacks.
struct Outcome {
    int successes = 0;
    std::string text;
    std::optional<Pad> pad;
    std::vector<RequestError> failures;
};

class RequestSenderTest : public HttpEngineTest {
protected:
    ScopedReachability network{true};
    Async::AsyncJobExecutorBehaviour* executor =
        engine::GameObject::Create("jobs")->AddComponent<Async::AsyncJobExecutorBehaviour>();

    // The back end's idea of the valid token, and the client's current one.
    std::string validToken = "SECRET-OLD";
    std::string token = "SECRET-OLD";
    std::string refreshAnswer = R"({"access":"SECRET-NEW"})";
    int refreshStatus = 200;
    int tokenUpdates = 0;

    void SetUp() override {
        server.Route("GET", "/pad", [this](const RecordedRequest& r) {
            if (r.Header("Authorization") != "Bearer " + validToken)
                return Reply{401, "expired token SECRET-OLD", "text/plain", {}};
            return Reply{200, R"({"name":"pad","count":3})", "application/json", {}};
        });
        server.Route("GET", "/text", Reply{200, "plain words", "text/plain", {}});
        server.Route("GET", "/broken", Reply{200, "{not json", "application/json", {}});
        server.Route("GET", "/missing", Reply{404, "gone", "text/plain", {}});
        server.Route("POST", "/refresh", [this](const RecordedRequest&) {
            return Reply{refreshStatus, refreshAnswer, "application/json", {}};
        });
    }

    std::shared_ptr<WebRequestRetryWrapper> Wrapper(const std::string& path) {
        std::string url = server.Url(path);
        return std::make_shared<WebRequestRetryWrapper>(
            [this, url] {
                auto request = WebRequest::Get(url);
                request->SetRequestHeader("Authorization", "Bearer " + token);  // read at every build
                return request;
            },
            nullptr, WebRequestRetryWrapper::UnimportantRequestTimeout,
            WebRequestRetryWrapper::StandardRequestTimeout, 0);
    }

    std::unique_ptr<RefreshTokenRequestSender> Sender(LogLevel level) {
        auto sender = std::make_unique<RefreshTokenRequestSender>(executor, level, "Request Sender");
        sender->SetRefreshTokenCreatorFunction([this] {
            auto request = std::make_unique<WebRequest>(server.Url("/refresh"), "POST");
            request->AttachResponseBuffer();
            request->SetRawBody(R"({"refresh":"SECRET-REFRESH"})");
            return request;
        });
        sender->SetIsTokenErrorFunction(
            [](IWebRequestRetryWrapper& w) { return w.Request()->responseCode() == 401; });
        sender->SetOnTokenRequestSuccess([this](const std::string& body) {
            ++tokenUpdates;
            token = nlohmann::json::parse(body).at("access").get<std::string>();
        });
        return sender;
    }

    void SendPad(RequestSender& sender, const std::shared_ptr<WebRequestRetryWrapper>& wrapper, Outcome& out,
                 bool dispose = false) {
        sender.RequestJob<Pad>(
            wrapper, [&out](Pad p) { ++out.successes, out.pad = p; },
            [&out](const RequestError& e) { out.failures.push_back(e); }, dispose);
    }

    bool Settled(const Outcome& out) {
        return PumpUntil(
            [&] { return out.successes + out.failures.size() > 0 && executor->HeldJobCount() == 0; });
    }

    std::vector<std::string> InfoLines() { return log.Messages(engine::LogSeverity::Info); }
};

TEST_F(RequestSenderTest, EachVariantDeliversOnceOnSuccessOrFailure) {
    BasicRequestSender sender(executor, LogLevel::Production, "Basic");

    Outcome text;
    sender.RequestJob(
        Wrapper("/text"),
        RequestSender::OnText([&](const std::string& s) { ++text.successes, text.text = s; }),
        [&](const RequestError& e) { text.failures.push_back(e); }, false);
    ASSERT_TRUE(Settled(text));
    EXPECT_EQ(text.successes, 1);
    EXPECT_EQ(text.text, "plain words");

    Outcome done;
    sender.RequestJob(
        Wrapper("/text"), RequestSender::OnDone([&] { ++done.successes; }),
        [&](const RequestError& e) { done.failures.push_back(e); }, false);
    ASSERT_TRUE(Settled(done));
    EXPECT_EQ(done.successes, 1);

    Outcome typed;
    SendPad(sender, Wrapper("/pad"), typed);
    ASSERT_TRUE(Settled(typed));
    ASSERT_TRUE(typed.pad);
    EXPECT_EQ(typed.pad->name, "pad");
    EXPECT_EQ(typed.pad->count, 3);

    Outcome failed;
    SendPad(sender, Wrapper("/missing"), failed);
    ASSERT_TRUE(Settled(failed));
    EXPECT_EQ(failed.successes, 0);
    ASSERT_EQ(failed.failures.size(), 1u);
    EXPECT_EQ(failed.failures[0].errorStatus, RequestErrorStatus::HttpError);
    EXPECT_EQ(failed.failures[0].httpError, 404);
    EXPECT_EQ(failed.failures[0].serverDetail, "gone");

    for (const Outcome* o : {&text, &done, &typed}) EXPECT_TRUE(o->failures.empty());
}

TEST_F(RequestSenderTest, TypedAnswerThatIsNotJsonFailsWithStatusNone) {
    BasicRequestSender sender(executor, LogLevel::Production, "Basic");
    Outcome out;
    SendPad(sender, Wrapper("/broken"), out);
    ASSERT_TRUE(Settled(out));
    Frames(3);
    EXPECT_EQ(out.successes, 0);
    ASSERT_EQ(out.failures.size(), 1u);
    const RequestError& e = out.failures[0];
    EXPECT_EQ(e.errorStatus, RequestErrorStatus::None);
    EXPECT_EQ(e.httpError, 200);
    EXPECT_TRUE(e.detail.starts_with("data parsing error : ")) << e.detail;
    EXPECT_EQ(e.serverDetail, "{not json");
}

TEST_F(RequestSenderTest, DisposeAfterCallbackOnlyWhenAsked) {
    BasicRequestSender sender(executor, LogLevel::Production, "Basic");
    for (bool dispose : {true, false}) {
        Outcome out;
        auto wrapper = Wrapper("/text");
        sender.RequestJob(
            wrapper, RequestSender::OnDone([&] { ++out.successes; }),
            [&](const RequestError& e) { out.failures.push_back(e); }, dispose);
        ASSERT_TRUE(Settled(out));
        EXPECT_EQ(wrapper->Request()->isDisposed(), dispose);
    }
}

TEST_F(RequestSenderTest, ExpiredTokenIsRefreshedOnceAndTheRequestReplayedWithTheNewToken) {
    auto sender = Sender(LogLevel::Production);
    validToken = "SECRET-NEW";
    Outcome out;
    SendPad(*sender, Wrapper("/pad"), out, true);
    ASSERT_TRUE(Settled(out));
    EXPECT_EQ(tokenUpdates, 1);
    EXPECT_EQ(out.successes, 1);
    EXPECT_TRUE(out.failures.empty());
    EXPECT_EQ(server.RequestCount("/refresh"), 1u);
    auto requests = server.Requests();
    ASSERT_EQ(server.RequestCount("/pad"), 2u);
    EXPECT_EQ(requests.back().path, "/pad");
    EXPECT_EQ(requests.back().Header("Authorization"), "Bearer SECRET-NEW");
    EXPECT_EQ(InfoLines(), std::vector<std::string>{"[Request Sender] token Error -> Ask for refresh token"});
}

TEST_F(RequestSenderTest, RefreshIsBounded) {
    struct Case {
        const char* name;
        std::string backEndToken;  // what the back end accepts after the refresh
        int refreshStatus;
        std::int64_t failedCode;
        std::size_t padSends;
    };
    const std::vector<Case> cases = {
        // The replay fails with an expired token again: reported, no second refresh.
        {"replay expired again", "SECRET-OTHER", 200, 401, 2},
        // The refresh itself answers "expired": it never refreshes itself.
        {"refresh expired", "SECRET-NEW", 401, 401, 1},
        {"refresh fails", "SECRET-NEW", 500, 500, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.ClearRequests();
        log.Clear();
        token = validToken = "SECRET-OLD";
        tokenUpdates = 0;
        auto sender = Sender(LogLevel::Production);
        validToken = c.backEndToken;
        refreshStatus = c.refreshStatus;
        Outcome out;
        auto wrapper = Wrapper("/pad");
        SendPad(*sender, wrapper, out, true);
        ASSERT_TRUE(Settled(out));
        Frames(5);
        EXPECT_EQ(out.successes, 0);
        ASSERT_EQ(out.failures.size(), 1u);
        EXPECT_EQ(out.failures[0].httpError, c.failedCode);
        EXPECT_EQ(server.RequestCount("/refresh"), 1u);
        EXPECT_EQ(server.RequestCount("/pad"), c.padSends);
        EXPECT_TRUE(wrapper->Request()->isDisposed());
        EXPECT_EQ(InfoLines().size(), 1u);
    }
}

TEST_F(RequestSenderTest, DebugTracesAreExactAndCarryNoSecret) {
    auto sender = Sender(LogLevel::Debug);
    validToken = "SECRET-NEW";

    Outcome ok;
    std::string url = server.Url("/pad");
    SendPad(*sender, Wrapper("/pad"), ok);
    ASSERT_TRUE(Settled(ok));
    ASSERT_EQ(ok.successes, 1);
    const std::string h = "[Request Sender]";
    const std::string refreshUrl = server.Url("/refresh");
    // The expired try is not reported: it goes to the refresh instead.
    EXPECT_EQ(InfoLines(), (std::vector<std::string>{
                               h + " Send request : " + url,
                               h + " token Error -> Ask for refresh token",
                               h + " Send request : " + refreshUrl,
                               h + " Send request : " + url,
                               h + " request succeed :  " + url,
                           }));

    // A failure is traced, and neither the URL's credentials nor the server's answer (which
    // here repeats the token) reach the log.
    log.Clear();
    server.Route("GET", "/pad", Reply{403, "token SECRET-NEW is not allowed", "text/plain", {}});
    Outcome denied;
    std::string secretUrl =
        "http://user:SECRET-PW@127.0.0.1:" + std::to_string(server.port()) + "/pad?key=SECRET-KEY";
    auto wrapper = std::make_shared<WebRequestRetryWrapper>(
        [&] {
            auto r = WebRequest::Get(secretUrl);
            r->SetRequestHeader("Authorization", "Bearer " + token);
            return r;
        },
        nullptr, 15, 30, 0);
    SendPad(*sender, wrapper, denied);
    ASSERT_TRUE(Settled(denied));
    ASSERT_EQ(denied.failures.size(), 1u);
    EXPECT_EQ(denied.failures[0].serverDetail,
              "token SECRET-NEW is not allowed");  // the caller still gets it
    const std::string safeUrl = "http://***@127.0.0.1:" + std::to_string(server.port()) + "/pad?key=***";
    EXPECT_EQ(InfoLines(),
              (std::vector<std::string>{
                  h + " Send request : " + safeUrl,
                  engine::SafeLogText(h + " Fail request : " + safeUrl +
                                      "  Error :\nRequest error :\nstatus : HttpError\nhttpError : 403\n"
                                      "detail : HTTP/1.1 403 Forbidden\nserver detail : (not logged)"),
              }));
    for (const auto& entry : log.Entries())
        EXPECT_EQ(entry.message.find("SECRET"), std::string::npos) << entry.message;
}

TEST_F(RequestSenderTest, ProductionLogsOnlyTheTokenLine) {
    auto sender = Sender(LogLevel::Production);
    validToken = "SECRET-NEW";
    Outcome ok, failed;
    SendPad(*sender, Wrapper("/pad"), ok);
    ASSERT_TRUE(Settled(ok));
    SendPad(*sender, Wrapper("/missing"), failed);
    ASSERT_TRUE(Settled(failed));
    EXPECT_EQ(InfoLines(), std::vector<std::string>{"[Request Sender] token Error -> Ask for refresh token"});
    for (const auto& entry : log.Entries())
        EXPECT_EQ(entry.message.find("SECRET"), std::string::npos) << entry.message;
}

}  // namespace
}  // namespace Orvix::Kit::BaseKit::Network
