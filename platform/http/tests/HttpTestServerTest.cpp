#include "platform/http/testing/HttpTestServer.h"

#include <gtest/gtest.h>

#include "platform/http/WebRequest.h"
#include "platform/http/testing/HttpEngineTest.h"

namespace platform::http::testing {
namespace {

class HttpTestServerTest : public HttpEngineTest {};

TEST_F(HttpTestServerTest, RecordsWhatItReceivedAndAnswersFromHandlers) {
    server.Route("POST", "/items", [](const RecordedRequest& r) {
        return Reply{
            201, "got " + r.body + " for " + r.Query("id").value_or("?"), "text/plain", {{"X-Reply", "1"}}};
    });
    auto request = std::make_unique<WebRequest>(server.Url("/items?id=a%20b"), "POST");
    request->AttachResponseBuffer();
    request->SetRequestHeader("X-App-Version", "1.0.0");
    request->SetRawBody("payload");
    request->Send();
    ASSERT_TRUE(PumpUntil([&] { return request->isDone(); }));
    EXPECT_EQ(request->responseCode(), 201);
    EXPECT_EQ(*request->text(), "got payload for a b");
    EXPECT_EQ(request->GetResponseHeader("X-Reply"), "1");

    ASSERT_EQ(server.RequestCount("/items"), 1u);
    RecordedRequest seen = server.Requests().at(0);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, "/items");
    EXPECT_EQ(seen.target, "/items?id=a%20b");
    EXPECT_EQ(seen.Header("x-app-version"), "1.0.0");
    EXPECT_FALSE(seen.Header("REMOTE_ADDR").has_value());
    EXPECT_EQ(seen.body, "payload");
    server.ClearRequests();
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(HttpTestServerTest, StoppingEndsADelayedAnswer) {
    server.Route("GET", "/slow", Reply{200, "late", "text/plain", {}});
    server.SetFaults("GET", "/slow", {.delaySeconds = 60});
    auto request = WebRequest::Get(server.Url("/slow"));
    request->Send();
    ASSERT_TRUE(PumpUntil([&] { return server.RequestCount("/slow") == 1; }));
    server.Stop();  // returns without waiting the minute out
    ASSERT_TRUE(PumpUntil([&] { return request->isDone(); }));
    EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
}

// The back end's server has no faults of its own: a switch over it lends them for a while.
TEST_F(HttpTestServerTest, ASwitchFaultsAPlainServersRoutesWhileItLives) {
    server::HttpServer plain;
    plain.Route("GET", "/x", Reply{200, "fine", "text/plain", {}});
    auto status = [&] {
        auto request = WebRequest::Get(plain.Url("/x"));
        request->Send();
        EXPECT_TRUE(PumpUntil([&] { return request->isDone(); }));
        return request->responseCode();
    };
    {
        RouteFaultSwitch faults(plain);
        faults.SetFaults("GET", "/x", {.status = 503});
        EXPECT_EQ(status(), 503);
    }
    EXPECT_EQ(status(), 200) << "the switch gone, the route behaves";
}

TEST_F(HttpTestServerTest, ADelayASwitchAddsEndsWhenItsServerStops) {
    server::HttpServer plain({.recordRequests = true});
    RouteFaultSwitch faults(plain);
    faults.SetFaults("GET", "/slow", {.delaySeconds = 60});
    auto request = WebRequest::Get(plain.Url("/slow"));
    request->Send();
    ASSERT_TRUE(PumpUntil([&] { return plain.RequestCount("/slow") == 1; }));
    plain.Stop();  // returns without waiting the minute out
    ASSERT_TRUE(PumpUntil([&] { return request->isDone(); }));
    EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
}

TEST(HttpTestServerPorts, EachServerGetsItsOwnFreePort) {
    HttpTestServer a;
    HttpTestServer b;
    EXPECT_GT(a.port(), 0);
    EXPECT_NE(a.port(), b.port());
    EXPECT_EQ(a.BaseUrl(), "http://127.0.0.1:" + std::to_string(a.port()));
}

}  // namespace
}  // namespace platform::http::testing
