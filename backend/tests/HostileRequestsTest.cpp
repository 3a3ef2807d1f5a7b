// What a hostile or broken client can send the back end: deep and huge bodies, heads that never
// end, sign-ups in parallel. The back end refuses or cuts off each, keeps answering the others and
// loses nothing it accepted before.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "backend/Backend.h"
#include "engine/testing/EngineTest.h"
#include "platform/http/WebRequest.h"

namespace {

using backend::DbInt;
using platform::http::WebRequest;
using Headers = std::vector<std::pair<std::string, std::string>>;
using Clock = std::chrono::steady_clock;

// A client that sends what no well-behaved client sends.
class RawClient {
public:
    // Connects to the loopback address with a plain blocking socket. A failure is only recorded,
    // so a test must check connected() before it relies on the client.
    explicit RawClient(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() { ::close(fd_); }
    // The object owns its descriptor; a copy would close the same one a second time.
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return connected_; }
    bool Send(std::string_view bytes) {
        while (!bytes.empty()) {
            // One call may take only part of the bytes, hence the loop. Without MSG_NOSIGNAL,
            // writing to a connection the server has closed could end the whole test process with
            // SIGPIPE.
            const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }
    // Reads what has arrived; true once the server has closed (or reset) the connection.
    bool Drain() {
        char buffer[4096];
        for (;;) {
            // Never waits. Zero means the server closed the connection, and EAGAIN or EWOULDBLOCK
            // means it is open with nothing to read. Other errors, such as a reset, count as
            // closed.
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0)
                received_.append(buffer, static_cast<std::size_t>(n));
            else
                return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        }
    }
    // What the server sent until it closed, or until `seconds` passed.
    std::string ReadUntilClosed(double seconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        // Drains before looking at the clock, so even 0 seconds collects what has already arrived.
        // The poll waits 50 ms at most, which keeps the deadline honoured on a silent connection.
        while (!Drain() && Clock::now() < end) {
            pollfd p{fd_, POLLIN, 0};
            ::poll(&p, 1, 50);
        }
        return received_;
    }

private:
    int fd_;
    bool connected_ = false;
    // Grows across calls, so ReadUntilClosed also returns what an earlier Drain took in.
    std::string received_;
};

// Nested(2) gives "[[]]". At 100000 levels the text is 200000 bytes, far below the body bound
// tested later, so such a body is refused for its depth and not its size.
std::string Nested(std::size_t levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

class HostileRequestsTest : public engine::testing::EngineTest {
protected:
    std::unique_ptr<backend::Backend> server = std::make_unique<backend::Backend>(
        backend::BackendOptions{folders.root().string() + "/backend", 0, {"app-token"}});

    // Returns while the request is still running, so a test can have many open at once. The caller
    // keeps the object until the answer is in.
    std::unique_ptr<WebRequest> Start(const std::string& path, const Headers& headers,
                                      const std::string& body) {
        auto r = std::make_unique<WebRequest>(server->BaseUrl() + path, "POST");
        for (const auto& [k, v] : headers) r->SetRequestHeader(k, v);
        r->SetRawBody(body);
        r->AttachResponseBuffer();
        r->SetTimeout(10);
        r->Send();
        return r;
    }
    std::int64_t Post(const std::string& path, const Headers& headers, const std::string& body) {
        auto r = Start(path, headers, body);
        // Waits longer than the request's own 10 seconds, so a request that times out still ends
        // within the wait.
        EXPECT_TRUE(PumpUntil([&] { return r->isDone(); }, 15.0)) << path;
        return r->responseCode();
    }
    std::int64_t PostEvents(const std::string& body) { return Post("/ev", EventHeaders(), body); }

    static Headers EventHeaders() {
        return {{"Content-Type", "application/json"}, {"X-APP-ID", "com.orvix.pads"},
                {"X-Device-Type", "android"},         {"X-App-Version", "1.0"},
                {"X-App-Key", "app-token"},           {"User-Agent", "com.orvix.pads-android-1.0"}};
    }
    static std::string Event(const std::string& type, const std::string& value) {
        return R"({"event_type":")" + type + R"(","value":)" + nlohmann::json(value).dump() +
               R"(,"installation_id":"i","local_ts_millis":1,"online":true,"vendor_id":"v",)"
               R"("apps_flyer_id":"","os_version":"14"})";
    }
    // The extra text lands after the events array but inside the outer object, so it has to begin
    // with a comma to form another member.
    static std::string Batch(const std::string& extra = "") {
        return R"({"events":[)" + Event("application_start", "") + "]" + extra + "}";
    }
    std::int64_t Count(const std::string& table) {
        return DbInt(server->database().Query("SELECT count(*) FROM " + table)[0][0]);
    }
};

TEST_F(HostileRequestsTest, BodiesNestingTooDeepOrNamingAMemberTwiceAreRefusedAndLeaveTheStoreReadable) {
    // This batch must survive everything sent below; it is the single event counted at the end.
    ASSERT_EQ(PostEvents(Batch()), 200);
    const std::string key = "0123456789abcdef0123456789abcdef";
    auto product = [&](const std::string& properties) {
        return R"({"api_key":")" + key + R"(","events":[{"event_type":"t","event_properties":{"p":)" +
               properties + "}}]}";
    };
    nlohmann::json ad = {{"event_id", "0f8e2c4a-1b3d-4e5f-8a9b-0c1d2e3f4a5b"},
                         {"installation_id", "i"},
                         {"app_key", "stompwell"},
                         {"device_type", "android"},
                         {"event_type", "admediation_loaded"},
                         {"ad_type", "interstitial"},
                         {"ad_unit_id", "u"},
                         {"network_name", "Test"},
                         {"latency", 1},
                         {"sdk_version", "6"},
                         {"format_version", 1},
                         {"network_responses", nlohmann::json::array()}};
    const std::string adBody = ad.dump();
    // Drops the closing brace of a complete body and adds one deep member, so apart from that
    // member the body is a good one.
    const std::string deepAd = adBody.substr(0, adBody.size() - 1) + R"(,"extra":)" + Nested(100000) + "}";
    const std::string adPath = "/mediation/max/app/stompwell/device-type/android/event/admediation_loaded";
    // The report travels as text inside an event's value. The batch around it is shallow, so the
    // depth shows only when the report itself is parsed.
    const std::string deepReport =
        R"({"activity_report_kind":"k","activity_report_content":"c","x":)" + Nested(2000) + "}";
    struct Case {
        const char* name;
        std::string path;
        Headers headers;
        std::string body;
        std::int64_t status;
    };
    // Depth is tried in each kind of body, in a member the route does not otherwise read and in
    // the nested report. The accepted cases mark the other side: 20 levels are allowed, and
    // brackets within a text, even after an escaped quote, do not count as nesting.
    const Case cases[] = {
        {"product analytics", "/amplitude/2/httpapi", {}, product(Nested(100000)), 400},
        {"social",
         "/social/app-events",
         {},
         R"({"event":"e","parameters":{"p":)" + Nested(100000) + "}}",
         400},
        {"ad tracking", adPath, {{"Content-Type", "application/json"}}, deepAd, 400},
        {"event batch", "/ev", EventHeaders(), Batch(R"(,"x":)" + Nested(2000)), 400},
        {"activity report value", "/ev", EventHeaders(),
         R"({"events":[)" + Event("activity_report", deepReport) + "]}", 400},
        {"nesting a route may use", "/amplitude/2/httpapi", {}, product(Nested(20)), 200},
        // The route would check the last "value" and the events view read the first.
        {"an event naming its value twice", "/ev", EventHeaders(),
         R"({"events":[)" +
             Event("activity_report", R"({"activity_report_kind":"k","activity_report_content":"c"})")
                 .insert(1, R"("value":"{"activity_report_kind":"pads",x",)") +
             "]}",
         400},
        {"an activity report naming its kind twice", "/ev", EventHeaders(),
         R"({"events":[)" +
             Event("activity_report",
                   R"({"activity_report_kind":"k","activity_report_kind":1,"activity_report_content":"c"})") +
             "]}",
         400},
        {"brackets inside a text",
         "/social/app-events",
         {},
         R"({"event":"e","parameters":{"p":")" + std::string(100, '[') + R"(\"{"}})",
         200},
    };
    for (const auto& c : cases) EXPECT_EQ(Post(c.path, c.headers, c.body), c.status) << c.name;

    EXPECT_EQ(Count("events"), 1) << "the batch accepted first is still readable event by event";
    // Only the body with 20 levels was accepted here, and only the one with brackets in a text for
    // the social events.
    EXPECT_EQ(Count("product_events"), 1);
    EXPECT_EQ(Count("social_events"), 1);
    EXPECT_EQ(PostEvents(Batch()), 200);
}

TEST_F(HostileRequestsTest, BodiesOverTheBoundAreRefusedWithoutBeingRead) {
    ASSERT_EQ(PostEvents(Batch()), 200);
    // The bound is 4194304 bytes. The length declared below, 104857600, is 25 times that.
    constexpr std::size_t bound = 4 * 1024 * 1024;
    {
        // A declared length far over the bound, and no body at all: refused at once.
        RawClient client(server->port());
        ASSERT_TRUE(client.connected());
        client.Send(
            "POST /social/app-events HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
            "Content-Length: 104857600\r\n\r\n");
        // The first 12 characters are the protocol and the status. No body was sent, so the answer
        // can only rest on the declared length.
        EXPECT_EQ(client.ReadUntilClosed(15).substr(0, 12), "HTTP/1.1 413");
    }
    {
        // A chunked body, whose length nobody declares: read up to the bound, then refused.
        RawClient client(server->port());
        ASSERT_TRUE(client.connected());
        client.Send("POST /ev HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n");
        // The chunk size is written in hexadecimal: 10000 stands for 65536 bytes, so the 64 chunks
        // sent below reach the bound exactly.
        const std::string chunk = "10000\r\n" + std::string(0x10000, ' ') + "\r\n";
        for (std::size_t sent = 0; sent < bound; sent += 0x10000) ASSERT_TRUE(client.Send(chunk));
        // One byte more passes the bound. The body is never finished, so the refusal has to come
        // without waiting for its end.
        client.Send("1\r\n ");
        EXPECT_EQ(client.ReadUntilClosed(15).substr(0, 12), "HTTP/1.1 413");
    }
    // Spaces after the JSON change nothing in its meaning, so the batch can be padded to exactly
    // the bound and stay valid.
    const std::string spaces(bound - Batch().size(), ' ');
    EXPECT_EQ(PostEvents(Batch() + spaces + " "), 413) << "one byte over, from an ordinary client";
    EXPECT_EQ(PostEvents(Batch() + spaces), 200) << "the bound itself is accepted";
    // The first batch and the one exactly at the bound; neither refused body left a row.
    EXPECT_EQ(Count("event_batches"), 2);
    EXPECT_THROW(server->server().Requests(), std::logic_error) << "no request is kept outside tests";
}

TEST_F(HostileRequestsTest, ClientsDrippingTheirHeadsAreCutOffWhileOthersAreAnswered) {
    // Held by pointer because a client can be neither copied nor moved.
    std::vector<std::unique_ptr<RawClient>> drippers;
    // More than the server has workers, and more than it holds waiting for their heads.
    for (int i = 0; i < 600; ++i) {
        drippers.push_back(std::make_unique<RawClient>(server->port()));
        ASSERT_TRUE(drippers.back()->connected());
        // The blank line that ends a head is never sent, so the server is left waiting for the
        // rest.
        drippers.back()->Send("GET /v1 HTTP/1.1\r\nX-Drip: ");
    }
    std::atomic<bool> done{false};
    std::atomic<int> cut{0};
    std::vector<std::string> answers(drippers.size());
    // The dripping needs its own thread because this one has to pump the ordinary requests. Until
    // the join, only that thread touches the clients and the answers; the two threads share just
    // the atomics.
    std::thread drip([&] {
        std::vector<bool> open(drippers.size(), true);
        const auto end = Clock::now() + std::chrono::seconds(20);
        while (!done && Clock::now() < end && cut < static_cast<int>(drippers.size())) {
            for (std::size_t i = 0; i < drippers.size(); ++i) {
                if (!open[i]) continue;
                // Reads before writing, so an answer that came with the close is collected first.
                // The call with 0 seconds then returns the text gathered so far.
                if (drippers[i]->Drain()) {
                    open[i] = false;
                    answers[i] = drippers[i]->ReadUntilClosed(0);
                    ++cut;
                } else {
                    // One byte every half second keeps each connection busy, so a limit that
                    // starts again with each byte would not run out.
                    drippers[i]->Send("a");
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    });

    EXPECT_EQ(PostEvents(Batch()), 200) << "answered while 600 clients drip";
    EXPECT_TRUE(PumpUntil([&] { return cut == static_cast<int>(drippers.size()); }, 20.0))
        << cut << " of 600 cut off";
    // Stops the thread even if some clients were never cut off. The checks above do not return
    // early on failure, because leaving with the thread unjoined would end the process.
    done = true;
    drip.join();
    // Each client must be told 408 before the close, not merely dropped.
    for (const auto& answer : answers) EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 408");
    EXPECT_EQ(PostEvents(Batch()), 200);
    EXPECT_EQ(Count("event_batches"), 2);
}

// Holds every password hash until released, so a test can act while sign-ups are hashing.
class HashGate {
public:
    // Counts the caller and then waits. Waiting releases the mutex, so further hashes can enter
    // and be counted. The wait ends after 30 seconds at the latest, so a gate nobody opens does
    // not hold a thread forever.
    void Enter() {
        std::unique_lock lock(mutex_);
        ++inside_;
        changed_.notify_all();
        changed_.wait_for(lock, std::chrono::seconds(30), [&] { return open_; });
    }
    int inside() {
        std::lock_guard lock(mutex_);
        return inside_;
    }
    // The gate stays open: later callers find the condition already met and pass straight through.
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    // Only goes up. While the gate is shut nobody leaves, so it equals the number of hashes being
    // held.
    int inside_ = 0;
    bool open_ = false;
};

TEST_F(HostileRequestsTest, AnEventBatchIsAnsweredWhileSignUpsHashTheirPasswords) {
    auto gate = std::make_shared<HashGate>();
    // A shared pointer runs its deleter even when it holds null, so the gate opens whenever the
    // test ends, including after a failed ASSERT. That happens before the fixture destroys the
    // server, whose hashes may still be waiting.
    const std::shared_ptr<void> openAtEnd(nullptr, [gate](void*) { gate->Open(); });
    server->accounts().UseFastPasswordHashes(true);
    // The hook holds its own share of the gate, so the gate outlives this test body if the server
    // still calls it.
    server->accounts().SetPasswordHashHook([gate] { gate->Enter(); });
    const std::string device = R"("appKey":"stompwell","deviceType":"android","installationId":"i")";
    auto signUpBody = [&](int i) {
        return "{" + device + R"(,"email":"u)" + std::to_string(i) + R"(@example.org","password":"pw-1"})";
    };
    auto anonymousSignUp = Start("/auth/user/anonymous/register", {}, "{" + device + "}");
    // This has to finish while the gate is shut, since its access token is needed for one of the
    // held requests below.
    ASSERT_TRUE(PumpUntil([&] { return anonymousSignUp->isDone(); }));
    const auto anonymous = nlohmann::json::parse(std::string(*anonymousSignUp->text()), nullptr, false);
    ASSERT_TRUE(anonymous.contains("accessToken"));

    std::vector<std::unique_ptr<WebRequest>> hashing;
    // Two routes that hash a password, a new registration and an address added to the anonymous
    // account. Waiting for a count of 2 proves both are being held before the event batch is sent.
    hashing.push_back(Start("/auth/user/mail/register", {}, signUpBody(0)));
    hashing.push_back(Start("/auth/user/me/mail/add",
                            {{"Authorization", anonymous["accessToken"].get<std::string>()}},
                            R"({"email":"bob@example.org","password":"pw-2"})"));
    ASSERT_TRUE(PumpUntil([&] { return gate->inside() == 2; }));
    EXPECT_EQ(PostEvents(Batch()), 200) << "answered while two hashes run";

    // More sign-ups at once than the server has workers.
    for (int i = 1; i < 40; ++i) hashing.push_back(Start("/auth/user/mail/register", {}, signUpBody(i)));
    // The condition never holds, so this simply pumps for a full second and gives the new requests
    // time to reach the server.
    PumpUntil([] { return false; }, 1.0);
    EXPECT_EQ(PostEvents(Batch()), 200) << "answered while 40 sign-ups wait for their hashes";
    // 41 requests now want a hash, the 40 sign-ups and the added address, yet at most 4 may be
    // running.
    EXPECT_LE(gate->inside(), 4) << "a few hashes at a time";

    gate->Open();
    ASSERT_TRUE(
        PumpUntil([&] { return std::ranges::all_of(hashing, [](auto& r) { return r->isDone(); }); }, 60.0));
    // Waiting for a hash must not turn into a refusal: once the gate opens, each held request
    // succeeds.
    for (const auto& r : hashing) EXPECT_EQ(r->responseCode(), 200);
    // The last sign-up sent and the added address can both log in, so the accounts were really
    // stored with their passwords.
    EXPECT_EQ(Post("/auth/user/mail/login", {}, R"({"email":"u39@example.org","password":"pw-1"})"), 200);
    EXPECT_EQ(Post("/auth/user/mail/login", {}, R"({"email":"bob@example.org","password":"pw-2"})"), 200);
}

}  // namespace
