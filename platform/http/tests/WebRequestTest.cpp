#include "platform/http/WebRequest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "engine/core/Exception.h"
#include "platform/http/HttpClient.h"
#include "platform/http/NetworkReachability.h"
#include "platform/http/testing/HttpEngineTest.h"

namespace platform::http::testing {
namespace {

using R = WebRequestResult;

class WebRequestTest : public HttpEngineTest {
protected:
    void SetUp() override {
        server.Route("GET", "/text", Reply{200, "hello body", "text/plain", {}});
        server.Route("GET", "/missing", Reply{404, "no such thing", "text/plain", {}});
        server.Route("GET", "/big", Reply{200, std::string(64 * 1024, 'x'), "application/octet-stream", {}});
        server.Route("GET", "/redirect", Reply{302, "", "text/plain", {{"Location", "/text"}}});
    }

    std::unique_ptr<WebRequest> Run(std::unique_ptr<WebRequest> request) {
        request->Send();
        EXPECT_TRUE(PumpUntil([&] { return request->isDone(); }));
        return request;
    }
};

TEST_F(WebRequestTest, GetKeepsBodyAsTextAndBytes) {
    auto r = Run(WebRequest::Get(server.Url("/text")));
    EXPECT_EQ(r->result(), R::Success);
    EXPECT_EQ(r->responseCode(), 200);
    EXPECT_EQ(r->error(), "");
    ASSERT_TRUE(r->text());
    EXPECT_EQ(*r->text(), "hello body");
    ASSERT_TRUE(r->data());
    EXPECT_EQ(r->data()->size(), 10u);
    EXPECT_EQ(r->downloadedBytes(), 10u);
    EXPECT_EQ(r->expectedContentLength(), 10);
    EXPECT_EQ(r->downloadProgress(), 1.0f);
    EXPECT_EQ(r->finalUrl(), server.Url("/text"));
    EXPECT_EQ(r->GetResponseHeader("content-type"), "text/plain");
    EXPECT_EQ(HttpClient::Instance().ActiveCount(), 0u);
}

TEST_F(WebRequestTest, WithoutResponseBufferTheBodyIsNull) {
    auto r = Run(std::make_unique<WebRequest>(server.Url("/text")));
    EXPECT_EQ(r->result(), R::Success);
    EXPECT_FALSE(r->text().has_value());
    EXPECT_FALSE(r->data().has_value());
    EXPECT_EQ(r->downloadedBytes(), 10u);
}

TEST_F(WebRequestTest, RawBodyGoesOutWithOnlyTheGivenHeadersInOrder) {
    server.Route("POST", "/echo", Reply{200, "ok", "text/plain", {}});
    auto request = std::make_unique<WebRequest>(server.Url("/echo"), "POST");
    request->SetRequestHeader("X-Second", "2");
    request->SetRequestHeader("X-First", "1");
    request->SetRawBody("{\"a\":1}");
    ASSERT_EQ(request->requestHeaders().size(), 2u);
    EXPECT_EQ(request->requestHeaders()[0].first, "X-Second");
    EXPECT_EQ(request->requestHeaders()[1].first, "X-First");
    auto r = Run(std::move(request));
    ASSERT_EQ(r->result(), R::Success);

    auto received = server.Requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].body, "{\"a\":1}");
    EXPECT_EQ(received[0].Header("X-Second"), "2");
    EXPECT_EQ(received[0].Header("X-First"), "1");
    EXPECT_FALSE(received[0].Header("Content-Type").has_value());
    EXPECT_FALSE(received[0].Header("Expect").has_value());
}

TEST_F(WebRequestTest, MethodsAndGivenContentType) {
    for (std::string method : {"PUT", "DELETE", "PATCH", "POST"}) {
        server.Route(method, "/m", Reply{200, method, "text/plain", {}});
        auto request = std::make_unique<WebRequest>(server.Url("/m"), method);
        request->AttachResponseBuffer();
        request->SetRequestHeader("Content-Type", "application/json");
        if (method != "DELETE") request->SetRawBody("[]");
        auto r = Run(std::move(request));
        EXPECT_EQ(r->result(), R::Success) << method;
        EXPECT_EQ(r->text().value_or(""), method);
        EXPECT_EQ(server.Requests().back().method, method);
        EXPECT_EQ(server.Requests().back().Header("Content-Type"), "application/json") << method;
    }
}

TEST_F(WebRequestTest, RedirectIsFollowed) {
    auto r = Run(WebRequest::Get(server.Url("/redirect")));
    EXPECT_EQ(r->result(), R::Success);
    EXPECT_EQ(r->responseCode(), 200);
    EXPECT_EQ(r->finalUrl(), server.Url("/text"));
    EXPECT_EQ(r->url(), server.Url("/redirect"));
    EXPECT_EQ(r->redirectCount(), 1);
    EXPECT_EQ(*r->text(), "hello body");
}

// The secrets of a request stay with its origin: a hop to another port (another origin on the
// same host) drops them, a hop within the origin keeps them; other headers travel everywhere.
TEST_F(WebRequestTest, RedirectLeavingTheOriginDropsTheSecrets) {
    HttpTestServer other({.recordRequests = true});
    other.Route("GET", "/landing", Reply{200, "landed", "text/plain", {}});
    other.Route("POST", "/landing", Reply{200, "posted", "text/plain", {}});
    server.Route("GET", "/away", Reply{302, "", "text/plain", {{"Location", other.Url("/hop")}}});
    server.Route("POST", "/away", Reply{303, "", "text/plain", {{"Location", other.Url("/landing")}}});
    other.Route("GET", "/hop", Reply{307, "", "text/plain", {{"Location", "/landing"}}});
    server.Route("GET", "/stay", Reply{301, "", "text/plain", {{"Location", "/text"}}});
    auto withSecrets = [](std::unique_ptr<WebRequest> r) {
        r->SetRequestHeader("X-App-Key", "app-secret");
        r->SetRequestHeader("X-App-Key-Backend", "backend-secret");
        r->SetRequestHeader("Authorization", "Bearer t0ken");
        r->SetRequestHeader("X-Refresh-Token", "r3fresh");
        r->SetRequestHeader("X-App-Version", "1.2.3");
        return r;
    };
    auto secretsOf = [](const RecordedRequest& received) {
        std::string held;
        for (const char* name : {"X-App-Key", "X-App-Key-Backend", "Authorization", "X-Refresh-Token"})
            if (received.Header(name)) held += std::string(name) + ";";
        return held;
    };

    auto away = Run(withSecrets(WebRequest::Get(server.Url("/away"))));
    EXPECT_EQ(away->result(), R::Success);
    EXPECT_EQ(*away->text(), "landed");
    EXPECT_EQ(away->redirectCount(), 2);
    EXPECT_EQ(away->finalUrl(), other.Url("/landing"));
    EXPECT_EQ(secretsOf(server.Requests().back()),
              "X-App-Key;X-App-Key-Backend;Authorization;X-Refresh-Token;");
    ASSERT_EQ(other.Requests().size(), 2u);
    for (const RecordedRequest& received : other.Requests()) {
        EXPECT_EQ(secretsOf(received), "") << received.path;
        EXPECT_EQ(received.Header("X-App-Version"), "1.2.3") << received.path;
    }
    EXPECT_EQ(away->requestHeaders().size(), 5u) << "the request as built keeps its headers";

    auto stay = Run(withSecrets(WebRequest::Get(server.Url("/stay"))));
    EXPECT_EQ(*stay->text(), "hello body");
    EXPECT_EQ(secretsOf(server.Requests().back()),
              "X-App-Key;X-App-Key-Backend;Authorization;X-Refresh-Token;");

    auto post = withSecrets(std::make_unique<WebRequest>(server.Url("/away"), "POST"));
    post->AttachResponseBuffer();
    post->SetRawBody("{\"installation_id\":\"x\"}");
    auto posted = Run(std::move(post));
    EXPECT_EQ(posted->text().value_or(""), "landed");
    EXPECT_EQ(other.Requests().back().method, "GET");
    EXPECT_EQ(other.Requests().back().body, "");
    EXPECT_EQ(secretsOf(other.Requests().back()), "");
}

TEST_F(WebRequestTest, RedirectLimitsHold) {
    server.Route("GET", "/loop", Reply{302, "", "text/plain", {{"Location", "/loop"}}});
    auto request = WebRequest::Get(server.Url("/loop"));
    request->SetRedirectLimit(3);
    auto looped = Run(std::move(request));
    EXPECT_EQ(looped->result(), R::ConnectionError);
    EXPECT_EQ(looped->error(), "Maximum (3) redirects followed");
    EXPECT_EQ(server.Requests().size(), 4u);

    auto unfollowed = WebRequest::Get(server.Url("/redirect"));
    unfollowed->SetRedirectLimit(0);
    auto answered = Run(std::move(unfollowed));
    EXPECT_EQ(answered->result(), R::Success);
    EXPECT_EQ(answered->responseCode(), 302);
    EXPECT_EQ(answered->GetResponseHeader("Location"), "/text");
}

struct OutcomeCase {
    const char* name;
    std::function<void(HttpTestServer&)> arrange;
    std::function<std::unique_ptr<WebRequest>(HttpTestServer&)> make;
    R result;
    std::int64_t code;
    std::string error;  // exact when it starts with '=', else a fragment
    std::optional<std::string> body;
};

TEST_F(WebRequestTest, OutcomeTable) {
    auto get = [](const char* path) {
        return [path](HttpTestServer& s) { return WebRequest::Get(s.Url(path)); };
    };
    std::vector<OutcomeCase> cases = {
        {"protocol error keeps body", nullptr, get("/missing"), R::ProtocolError, 404,
         "=HTTP/1.1 404 Not Found", "no such thing"},
        {"forced 503", [](HttpTestServer& s) { s.SetFaults("GET", "/text", {.status = 503}); }, get("/text"),
         R::ProtocolError, 503, "503", "hello body"},
        {"unknown route", nullptr, get("/nowhere"), R::ProtocolError, 404, "404", "not found"},
        {"truncated body", [](HttpTestServer& s) { s.SetFaults("GET", "/big", {.truncateBody = true}); },
         get("/big"), R::ConnectionError, 200, "", std::nullopt},
        {"dropped connection",
         [](HttpTestServer& s) { s.SetFaults("GET", "/text", {.dropConnection = true}); }, get("/text"),
         R::ConnectionError, 0, "", std::nullopt},
        {"refused", nullptr,
         [](HttpTestServer&) {
             HttpTestServer closed;
             std::string url = closed.Url("/text");
             closed.Stop();
             return WebRequest::Get(url);
         },
         R::ConnectionError, 0, "", std::nullopt},
        {"time-out", [](HttpTestServer& s) { s.SetFaults("GET", "/text", {.delaySeconds = 5}); },
         [](HttpTestServer& s) {
             auto r = WebRequest::Get(s.Url("/text"));
             r->SetTimeout(0.2);
             return r;
         },
         R::ConnectionError, 0, "=Request timeout", std::nullopt},
        {"stall", [](HttpTestServer& s) { s.SetFaults("GET", "/text", {.delaySeconds = 5}); },
         [](HttpTestServer& s) {
             auto r = WebRequest::Get(s.Url("/text"));
             r->SetStallTimeout(0.2);
             return r;
         },
         R::ConnectionError, 0, "=Request timeout", std::nullopt},
        {"slow but moving beats the stall limit",
         [](HttpTestServer& s) {
             s.SetFaults("GET", "/big", {.trickleInterval = 0.1, .trickleBytes = 16 * 1024});
         },
         [](HttpTestServer& s) {
             auto r = WebRequest::Get(s.Url("/big"));
             r->SetStallTimeout(0.6);
             return r;
         },
         R::Success, 200, "=", std::string(64 * 1024, 'x')},
        {"processor refuses", nullptr,
         [](HttpTestServer& s) {
             auto r = WebRequest::Get(s.Url("/text"));
             r->SetResponseProcessor(
                 [](std::span<const std::uint8_t>) { return std::string("not a picture"); });
             return r;
         },
         R::DataProcessingError, 200, "=not a picture", "hello body"},
        {"larger than allowed", nullptr,
         [](HttpTestServer& s) {
             auto r = WebRequest::Get(s.Url("/big"));
             r->SetMaxResponseBytes(1000);
             return r;
         },
         R::DataProcessingError, 200, "larger than 1000", std::nullopt},
        {"not http", nullptr, [](HttpTestServer&) { return WebRequest::Get("file:///etc/passwd"); },
         R::ConnectionError, 0, "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.ClearFaults();
        if (c.arrange) c.arrange(server);
        auto r = Run(c.make(server));
        EXPECT_EQ(r->result(), c.result);
        EXPECT_EQ(r->responseCode(), c.code);
        if (c.error.starts_with("=")) {
            EXPECT_EQ(r->error(), c.error.substr(1));
        } else
            EXPECT_NE(r->error().find(c.error), std::string::npos) << r->error();
        if (c.result != R::Success) {
            EXPECT_FALSE(r->error().empty());
        }
        if (c.body) {
            ASSERT_TRUE(r->text().has_value());
            EXPECT_EQ(std::string(*r->text()), *c.body);
        }
    }
    server.ClearFaults();
    EXPECT_EQ(HttpClient::Instance().ActiveCount(), 0u);
}

TEST_F(WebRequestTest, AbortAndDispose) {
    server.SetFaults("GET", "/text", {.delaySeconds = 5});
    auto r = WebRequest::Get(server.Url("/text"));
    r->Send();
    Frames(2);
    EXPECT_FALSE(r->isDone());
    EXPECT_EQ(HttpClient::Instance().ActiveCount(), 1u);
    r->Abort();
    EXPECT_TRUE(r->isDone());
    EXPECT_EQ(r->result(), R::ConnectionError);
    EXPECT_EQ(r->error(), "Request aborted");
    EXPECT_EQ(HttpClient::Instance().ActiveCount(), 0u);
    EXPECT_THROW(r->Send(), engine::InvalidOperationException);

    auto unsent = WebRequest::Get(server.Url("/text"));
    unsent->Abort();
    EXPECT_TRUE(unsent->isDone());
    EXPECT_THROW(unsent->Send(), engine::InvalidOperationException);

    auto inFlight = WebRequest::Get(server.Url("/text"));
    inFlight->Send();
    Frame();
    inFlight->Dispose();
    EXPECT_TRUE(inFlight->isDisposed());
    EXPECT_FALSE(inFlight->text().has_value());
    EXPECT_EQ(HttpClient::Instance().ActiveCount(), 0u);
    inFlight.reset();

    auto sent = WebRequest::Get(server.Url("/text"));
    sent->Send();
    sent.reset();  // destroying a request in flight lets go of its transfer
    EXPECT_EQ(HttpClient::Instance().ActiveCount(), 0u);
}

TEST_F(WebRequestTest, ConfigurationIsRefusedAfterSendAndBadHeadersAlways) {
    auto r = WebRequest::Get(server.Url("/text"));
    EXPECT_THROW(r->SetRequestHeader("X-Bad", "a\r\nInjected: 1"), engine::ArgumentException);
    EXPECT_THROW(r->SetRequestHeader("Bad Name", "v"), engine::ArgumentException);
    EXPECT_THROW(WebRequest(server.Url("/"), "GET /x"), engine::ArgumentException);
    r->Send();
    EXPECT_THROW(r->SetRequestHeader("X-Late", "1"), engine::InvalidOperationException);
    EXPECT_THROW(r->SetRawBody("x"), engine::InvalidOperationException);
    EXPECT_THROW(r->SetTimeout(1), engine::InvalidOperationException);
    EXPECT_TRUE(PumpUntil([&] { return r->isDone(); }));
}

TEST_F(WebRequestTest, RoutineWaitGoesOnTheFrameAfterTheRequestFinished) {
    auto r = WebRequest::Get(server.Url("/text"));
    std::uint64_t resumedAt = 0;
    auto wait = [](WebRequest& request, std::uint64_t& frame) -> engine::Routine {
        co_await request;
        frame = engine::Engine::Current().time().frameCount;
    };
    r->Send();
    MakeHost().StartRoutine(wait(*r, resumedAt));
    ASSERT_TRUE(PumpUntil([&] { return resumedAt != 0; }));
    ASSERT_TRUE(r->isDone());
    EXPECT_EQ(resumedAt, r->doneFrame() + 1);

    // Already finished in an earlier frame: goes on at once.
    std::uint64_t again = 0;
    MakeHost().StartRoutine(wait(*r, again));
    EXPECT_EQ(again, engine::Engine::Current().time().frameCount);
}

// A request sent by an update goes out at once, and its answer, come before the routines run,
// is taken by them in that frame: on the wire only at the next poll, or taken only at the next
// frame's input, it would reach them a frame later.
TEST_F(WebRequestTest, AnUpdatesRequestIsAnsweredToTheRoutinesOfItsFrame) {
    struct Sender : engine::Behaviour {
        HttpTestServer* server = nullptr;
        std::unique_ptr<WebRequest> request;
        bool reachedTheServer = false;
        void Update() override {
            if (request) return;
            request = WebRequest::Get(server->Url("/text"));
            request->Send();
            for (int i = 0; i < 500 && !reachedTheServer; ++i) {
                reachedTheServer = server->RequestCount("/text") == 1;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // The answer follows the recording at once; this leaves it ample time to arrive.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    };
    auto* sender = engine::GameObject::Create("sender")->AddComponent<Sender>();
    sender->server = &server;
    std::uint64_t resumedAt = 0;
    auto wait = [](Sender& s, std::uint64_t& frame) -> engine::Routine {
        co_await engine::WaitUntil([&s] { return s.request && s.request->isDone(); });
        frame = engine::Engine::Current().time().frameCount;
    };
    MakeHost().StartRoutine(wait(*sender, resumedAt));
    Frame();
    ASSERT_TRUE(sender->reachedTheServer) << "sent without waiting for a poll";
    EXPECT_EQ(resumedAt, engine::Engine::Current().time().frameCount);
    ASSERT_TRUE(sender->request->isDone());
    EXPECT_EQ(sender->request->result(), R::Success);
}

// What the process does as it quits: two answers dripping in, and a request not yet started
// that a slow peer holds back; all end at once.
TEST_F(WebRequestTest, AbortAllEndsEveryTransferADrippingPeerHoldsOpen) {
    server.SetFaults("GET", "/big", {.trickleInterval = 0.5, .trickleBytes = 1});
    server.SetFaults("GET", "/text", {.delaySeconds = 30});
    std::vector<std::unique_ptr<WebRequest>> requests;
    for (const char* path : {"/big", "/big", "/text"}) {
        requests.push_back(WebRequest::Get(server.Url(path)));
        requests.back()->Send();
    }
    ASSERT_TRUE(
        PumpUntil([&] { return requests[0]->downloadedBytes() > 0 && requests[1]->downloadedBytes() > 0; }));
    HttpClient::Instance().AbortAll();
    EXPECT_EQ(HttpClient::Instance().ActiveCount(), 0u);
    for (const auto& r : requests) {
        EXPECT_TRUE(r->isDone());
        EXPECT_EQ(r->result(), R::ConnectionError);
        EXPECT_EQ(r->error(), "Request aborted");
    }
    EXPECT_LT(requests[0]->downloadedBytes(), 64u * 1024u);
}

// A dripping peer never trips the stall time-out, as each byte restarts it: the low-speed
// limit ends the exchange, and spares a transfer that moves.
TEST_F(WebRequestTest, LowSpeedLimitEndsADripButNotAMovingTransfer) {
    server.SetFaults("GET", "/big", {.trickleInterval = 0.25, .trickleBytes = 1});
    auto drip = WebRequest::Get(server.Url("/big"));
    drip->SetStallTimeout(5);
    drip->SetLowSpeedLimit(1024, 1);
    drip->Send();
    ASSERT_TRUE(PumpUntil([&] { return drip->isDone(); }));
    EXPECT_EQ(drip->result(), R::ConnectionError);
    EXPECT_EQ(drip->error(), "Request timeout");
    EXPECT_LT(drip->downloadedBytes(), 64u * 1024u);

    server.SetFaults("GET", "/big", {.trickleInterval = 0.05, .trickleBytes = 16 * 1024});
    auto moving = WebRequest::Get(server.Url("/big"));
    moving->SetLowSpeedLimit(1024, 1);
    EXPECT_EQ(Run(std::move(moving))->result(), R::Success);
}

TEST_F(WebRequestTest, ProgressIsReportedWhileBytesArrive) {
    server.SetFaults("GET", "/big", {.trickleInterval = 0.05, .trickleBytes = 16 * 1024});
    auto r = WebRequest::Get(server.Url("/big"));
    r->Send();
    ASSERT_TRUE(PumpUntil([&] { return r->downloadedBytes() > 0; }));
    if (!r->isDone()) {
        EXPECT_LT(r->downloadedBytes(), 64u * 1024u);
        EXPECT_GT(r->downloadProgress(), 0.0f);
        EXPECT_LT(r->downloadProgress(), 1.0f);
    }
    EXPECT_EQ(r->expectedContentLength(), 64 * 1024);
    ASSERT_TRUE(PumpUntil([&] { return r->isDone(); }));
    EXPECT_EQ(r->downloadedBytes(), 64u * 1024u);
    EXPECT_EQ(r->downloadProgress(), 1.0f);
}

TEST_F(WebRequestTest, SixteenInFlight) {
    std::vector<std::unique_ptr<WebRequest>> requests;
    for (int i = 0; i < 16; ++i) {
        requests.push_back(WebRequest::Get(server.Url("/big")));
        requests.back()->Send();
    }
    EXPECT_TRUE(PumpUntil([&] {
        return std::all_of(requests.begin(), requests.end(), [](const auto& r) { return r->isDone(); });
    }));
    for (const auto& r : requests) {
        EXPECT_EQ(r->result(), R::Success);
        EXPECT_EQ(r->text()->size(), 64u * 1024u);
    }
}

// A self-signed certificate for 127.0.0.1, made for this test only.
constexpr const char* kSelfSignedCertificate = R"(-----BEGIN CERTIFICATE-----
MIIBkTCCATagAwIBAgIUYp7ZiVFoUnxd6Dz0zJurWiWdDRQwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIyNTIyMjYxMFoYDzIxMjYxMjAx
MjIyNjEwWjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAARi3/5/7mDyGiCNSzBArqLCtl/PmuMAQnh6RgSEBY4CoY1WoFbE1Gbw
/aFF5QCtnb/U/MroYBw6WlKOxY8ges1Uo2QwYjAdBgNVHQ4EFgQUN3/wsJibsIeg
yP/eFmS16evbHwowHwYDVR0jBBgwFoAUN3/wsJibsIegyP/eFmS16evbHwowDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0kAMEYC
IQCQOEbN/uPm5SLyU1ah5QRkMsu+ogFvSycWzSwztjHkfwIhALJvVwJ95vaPraVZ
cg0O3Vl7Q3ybSVN5ELfbqHlwug+b
-----END CERTIFICATE-----
)";
constexpr const char* kSelfSignedKey = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgkbi2bnZiqPvy1dLZ
VeHmfaw0qDL1n+AGPsWTY+TLCyWhRANCAARi3/5/7mDyGiCNSzBArqLCtl/PmuMA
Qnh6RgSEBY4CoY1WoFbE1Gbw/aFF5QCtnb/U/MroYBw6WlKOxY8ges1U
-----END PRIVATE KEY-----
)";

TEST_F(WebRequestTest, UntrustedTlsPeerIsRefused) {
    const auto certificate = folders.root() / "peer.crt";
    const auto key = folders.root() / "peer.key";
    std::ofstream(certificate) << kSelfSignedCertificate;
    std::ofstream(key) << kSelfSignedKey;
    HttpTestServer tls(HttpTestServer::Options{
        .certificateFile = certificate.string(), .privateKeyFile = key.string(), .recordRequests = true});
    tls.Route("GET", "/secret", Reply{200, "should not arrive", "text/plain", {}});
    ASSERT_TRUE(tls.BaseUrl().starts_with("https://"));

    auto r = Run(WebRequest::Get(tls.Url("/secret")));
    EXPECT_EQ(r->result(), R::ConnectionError);
    EXPECT_NE(r->error().find("certificate"), std::string::npos) << r->error();
    EXPECT_EQ(r->responseCode(), 0);
    EXPECT_EQ(tls.RequestCount(), 0u);
}

TEST(NetworkReachabilityTest, OverrideIsScopedAndRestored) {
    const auto before = NetworkReachability::Override();
    {
        ScopedReachability offline(false);
        EXPECT_FALSE(NetworkReachability::IsReachable());
        offline.Set(true);
        EXPECT_TRUE(NetworkReachability::IsReachable());
    }
    EXPECT_EQ(NetworkReachability::Override(), before);
}

// The system is asked on first use and again once its answer is a keep-time old, not between.
TEST(NetworkReachabilityTest, TheSystemsAnswerIsKeptForItsTime) {
    using namespace std::chrono_literals;
    bool system = true;
    int asked = 0;
    KeptAnswer kept(1000ms, [&] {
        ++asked;
        return system;
    });
    const KeptAnswer::Clock::time_point start{10s};
    struct Step {
        std::chrono::milliseconds at;
        bool system, expected;
        int asked;
    };
    for (const Step& s : {Step{0ms, true, true, 1}, Step{999ms, false, true, 1}, Step{1000ms, false, false, 2},
                          Step{1500ms, true, false, 2}, Step{2000ms, true, true, 3}}) {
        system = s.system;
        EXPECT_EQ(kept.Get(start + s.at), s.expected) << s.at.count() << " ms";
        EXPECT_EQ(asked, s.asked) << s.at.count() << " ms";
    }
}

}  // namespace
}  // namespace platform::http::testing
