#include "foundation/base/WebRequestRetryWrapper.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "foundation/base/NetworkUtils.h"
#include "platform/http/HttpClient.h"
#include "platform/http/NetworkReachability.h"
#include "platform/http/testing/HttpEngineTest.h"

namespace Orvix::Kit::BaseKit::Network {
namespace {

using platform::http::HttpClient;
using platform::http::ScopedReachability;
using platform::http::WebRequest;
using platform::http::testing::HttpEngineTest;
using platform::http::testing::Reply;
using platform::http::testing::RouteFaults;
using S = RequestErrorStatus;

class WebRequestRetryWrapperTest : public HttpEngineTest {
protected:
    ScopedReachability network{true};
    std::vector<float> created;  // frame time of each request the creator built

    void SetUp() override {
        // Long frames must move the frame clock by their whole length.
        engine->mutableTime().maximumDeltaTime = 1000.0;
        server.Route("GET", "/ok", Reply{200, "fine", "text/plain", {}});
        server.Route("GET", "/missing", Reply{404, "no such thing", "text/plain", {}});
        server.Route("GET", "/busy", Reply{503, "busy", "text/plain", {}});
        server.Route("GET", "/slow", Reply{200, "late", "text/plain", {}});
        server.SetFaults("GET", "/slow", {.delaySeconds = 60});
        server.Route("GET", "/drop", Reply{200, "never", "text/plain", {}});
        server.SetFaults("GET", "/drop", {.dropConnection = true});
    }

    std::shared_ptr<WebRequestRetryWrapper> Make(const std::string& path, int perTry, int total, int maxRetry,
                                                 std::function<void(WebRequest&)> tweak = {}) {
        std::string url = server.Url(path);
        return std::make_shared<WebRequestRetryWrapper>(
            [this, url, tweak] {
                created.push_back(engine::Time::time());
                auto request = WebRequest::Get(url);
                if (tweak) tweak(*request);
                return request;
            },
            nullptr, perTry, total, maxRetry);
    }

    engine::RoutineHandle Start(WebRequestRetryWrapper& wrapper) {
        return MakeHost().StartRoutine(wrapper.SendWebRequest());
    }
};

enum class Drive { Pump, LateSuccess, AbortInWait, AbortInPause, Unreachable };

struct Row {
    const char* name;
    const char* path;
    int perTry, total, maxRetry;
    Drive drive;
    double frameSeconds;
    S status;
    bool timedOut;
    int tries;
    int sends;  // -1: not checked
    std::int64_t code;
    std::string detail;
    std::optional<std::string> serverDetail;
    std::function<void(WebRequest&)> tweak = {};
};

TEST_F(WebRequestRetryWrapperTest, DecisionOrder) {
    const double f = 1.0 / 60.0;
    std::vector<Row> rows = {
        {"success", "/ok", 15, 30, 0, Drive::Pump, f, S::None, false, 1, 1, 200, "", "fine"},
        {"http error is not retried", "/missing", 15, 30, 3, Drive::Pump, f, S::HttpError, false, 1, 1, 404,
         "HTTP/1.1 404 Not Found", "no such thing"},
        {"5xx retried up to the try limit", "/busy", 15, 30, 2, Drive::Pump, f, S::HttpError, false, 2, 2,
         503, "HTTP/1.1 503 Service Unavailable", "busy"},
        {"5xx without retries", "/busy", 15, 30, 0, Drive::Pump, f, S::HttpError, false, 1, 1, 503,
         "HTTP/1.1 503 Service Unavailable", "busy"},
        {"per-try time-out while in progress", "/slow", 15, 30, 3, Drive::Pump, 1.0, S::TimeOut, true, 1, 1,
         0, "the request has timed out", ""},
        {"total time-out during a try", "/slow", 15, 10, 3, Drive::Pump, 1.0, S::TimeOut, true, 1, 1, 0,
         "the request has timed out", ""},
        {"success after the per-try time", "/ok", 15, 30, 0, Drive::LateSuccess, f, S::TimeOut, true, 1, 1,
         200, "the request has timed out", ""},
        {"a timed-out try that stopped is retried", "/ok", 15, 30, 2, Drive::LateSuccess, f, S::None, false,
         2, 2, 200, "", "fine"},
        {"abort during the wait", "/slow", 15, 30, 3, Drive::AbortInWait, f, S::Canceled, false, 1, 1, 0,
         "request has been cancel", ""},
        {"abort during the pause before a retry", "/busy", 15, 30, 3, Drive::AbortInPause, f, S::Canceled,
         false, 1, 1, 503, "request has been cancel", ""},
        {"unreachable beats a completed request", "/ok", 15, 30, 0, Drive::Unreachable, f,
         S::NoInternetConnection, false, 1, 1, 0, "not internet connection", ""},
        {"dropped connection", "/drop", 15, 30, 0, Drive::Pump, f, S::NetworkError, false, 1, -1, 0, "", ""},
        {"answer the client refuses is a failure", "/ok", 15, 30, 0, Drive::Pump, f, S::NetworkError, false,
         1, 1, 200, "not a picture", "fine",
         [](WebRequest& r) {
             r.SetResponseProcessor(
                 [](std::span<const std::uint8_t>) { return std::string("not a picture"); });
         }},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.ClearRequests();
        created.clear();
        network.Set(row.drive != Drive::Unreachable);
        auto wrapper = Make(row.path, row.perTry, row.total, row.maxRetry, row.tweak);
        engine::RoutineHandle routine = Start(*wrapper);
        auto ended = [&] { return !routine.IsRunning(); };

        switch (row.drive) {
            case Drive::Pump:
            case Drive::Unreachable:
                ASSERT_TRUE(PumpUntil(ended, row.frameSeconds));
                break;
            case Drive::LateSuccess:
                // The answer completes within the frame in which the per-try time runs out.
                for (int i = 0; i < 2000 && !wrapper->Request()->isDone(); ++i) {
                    HttpClient::Instance().WaitForActivity(std::chrono::milliseconds(5));
                    HttpClient::Instance().Poll();
                }
                ASSERT_TRUE(wrapper->Request()->isDone());
                Frame(20.0);
                ASSERT_TRUE(PumpUntil(ended, row.frameSeconds));
                break;
            case Drive::AbortInWait:
                ASSERT_TRUE(PumpUntil([&] { return server.RequestCount(row.path) == 1; }));
                wrapper->Abort();
                EXPECT_EQ(wrapper->requestStatus(), S::Canceled);
                Frame();
                EXPECT_TRUE(ended());
                break;
            case Drive::AbortInPause:
                ASSERT_TRUE(PumpUntil([&] { return wrapper->Request()->isDone(); }));
                Frame();  // the wait ends and the pause before the retry begins
                ASSERT_FALSE(ended());
                wrapper->Abort();
                Frames(70);
                EXPECT_TRUE(ended());
                break;
        }

        EXPECT_EQ(wrapper->requestStatus(), row.status);
        EXPECT_EQ(wrapper->TimedOut(), row.timedOut);
        EXPECT_EQ(wrapper->currentNumberOfTry(), row.tries);
        EXPECT_EQ(static_cast<int>(created.size()), row.tries);
        if (row.sends >= 0) {
            EXPECT_EQ(static_cast<int>(server.RequestCount(row.path)), row.sends);
        }
        if (created.size() == 2) {
            EXPECT_GE(created[1] - created[0], 1.0f);
        }

        RequestError error = NetworkUtils::GetErrorFromFailedRequest(*wrapper);
        EXPECT_EQ(error.errorStatus, row.status);
        EXPECT_EQ(error.httpError, row.code);
        if (!row.detail.empty()) {
            EXPECT_EQ(error.detail, row.detail);
        }
        if (row.status == S::NetworkError) {
            EXPECT_FALSE(error.detail.empty());
        }
        EXPECT_EQ(error.serverDetail, row.serverDetail);
    }
}

TEST_F(WebRequestRetryWrapperTest, ResendAfterRetryEndsWithTheNewTry) {
    auto wrapper = Make("/missing", 15, 30, 0);
    engine::RoutineHandle first = Start(*wrapper);
    ASSERT_TRUE(PumpUntil([&] { return !first.IsRunning(); }));
    EXPECT_EQ(wrapper->requestStatus(), S::HttpError);

    server.Route("GET", "/missing", Reply{200, "found now", "text/plain", {}});
    wrapper->Retry();
    engine::RoutineHandle second = Start(*wrapper);
    ASSERT_TRUE(PumpUntil([&] { return !second.IsRunning(); }));
    EXPECT_EQ(wrapper->requestStatus(), S::None);
    EXPECT_EQ(wrapper->currentNumberOfTry(), 2);
    EXPECT_EQ(std::string(*wrapper->Request()->text()), "found now");

    // Sent again without Retry: a fresh request goes out rather than the finished one.
    engine::RoutineHandle third = Start(*wrapper);
    ASSERT_TRUE(PumpUntil([&] { return !third.IsRunning(); }));
    EXPECT_EQ(wrapper->requestStatus(), S::None);
    EXPECT_EQ(server.RequestCount("/missing"), 3u);
}

TEST(RequestErrorTest, TextAndFailureRecords) {
    RequestError e(S::HttpError, 404, "HTTP/1.1 404 Not Found", std::string("{\"e\":1}"));
    EXPECT_EQ(e.ToString(),
              "Request error :\nstatus : HttpError\nhttpError : 404\ndetail : HTTP/1.1 404 Not Found\n"
              "server detail : {\"e\":1}");
    RequestError none(S::None, 0, "x", std::nullopt);
    EXPECT_EQ(none.ToString(), "Request error :\nstatus : None\nhttpError : 0\ndetail : x\nserver detail : ");
}

TEST(NetworkUtilsTest, JsonPostRequest) {
    auto request = NetworkUtils::CreateJsonPostRequest("http://127.0.0.1:1/x", "{\"a\":1}");
    EXPECT_EQ(request->method(), "POST");
    EXPECT_EQ(request->rawBody(), "{\"a\":1}");
    ASSERT_EQ(request->requestHeaders().size(), 1u);
    EXPECT_EQ(request->requestHeaders()[0], (WebRequest::Header{"Content-Type", "application/json"}));
    EXPECT_FALSE(request->hasResponseBuffer());
}

TEST(NetworkUtilsTest, UrlForLogHidesCredentials) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://api.example.org/v1/items", "https://api.example.org/v1/items"},
        {"https://user:pw@api.example.org/x", "https://***@api.example.org/x"},
        {"https://h/x?token=abc&lang=en", "https://h/x?token=***&lang=***"},
        {"https://h/x?abc#frag", "https://h/x?***#***"},
        {"https://h/x?a=&b", "https://h/x?a=***&***"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(NetworkUtils::UrlForLog(in), out) << in;
}

}  // namespace
}  // namespace Orvix::Kit::BaseKit::Network
