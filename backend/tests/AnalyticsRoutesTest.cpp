/*
 * Sends analytics requests to a back end in the test process and compares the statuses with the
 * rows that result. Event batches are kept as raw text and are also readable one event at a time,
 * so the tests look at both forms. The helpers build headers and JSON text by hand, which lets a
 * case break a single header or field. Each table of cases runs against one database, and the
 * counts afterwards show that only accepted requests left anything behind.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "backend/Backend.h"
#include "engine/testing/EngineTest.h"
#include "platform/http/WebRequest.h"

namespace {

using backend::DbInt;
using backend::DbText;
using platform::http::WebRequest;
using Headers = std::vector<std::pair<std::string, std::string>>;

class AnalyticsRoutesTest : public engine::testing::EngineTest {
protected:
    // Declared before the server because members are initialised in order and the server's options
    // use this path.
    std::string data = folders.root().string() + "/backend";
    std::unique_ptr<backend::Backend> server =
        std::make_unique<backend::Backend>(backend::BackendOptions{data, 0, {"app-token"}});

    std::int64_t Post(const std::string& path, const Headers& headers, const std::string& body) {
        auto r = std::make_unique<WebRequest>(server->BaseUrl() + path, "POST");
        for (const auto& [k, v] : headers) r->SetRequestHeader(k, v);
        // An empty text leaves the request without a body, as the accepted ping needs.
        if (!body.empty()) r->SetRawBody(body);
        r->AttachResponseBuffer();
        r->SetTimeout(10);
        r->Send();
        EXPECT_TRUE(PumpUntil([&] { return r->isDone(); }));
        return r->responseCode();
    }
    // The default agent is the app id, device type and version of the other headers joined by
    // hyphens. Passing another key or agent breaks just that header.
    static Headers EventHeaders(std::string key = "app-token",
                                std::string agent = "com.orvix.pads-android-1.0") {
        return {{"Content-Type", "application/json"},
                {"X-APP-ID", "com.orvix.pads"},
                {"X-Device-Type", "android"},
                {"X-App-Version", "1.0"},
                {"X-App-Key", key},
                {"User-Agent", agent}};
    }
    // The value goes through the JSON library, so a report full of quotes is escaped properly. The
    // time is pasted in as it stands, which lets a case send the text "1" in place of the number
    // 1.
    static std::string Event(const std::string& type, const std::string& value, const std::string& ts = "1") {
        return R"({"event_type":")" + type + R"(","value":)" + nlohmann::json(value).dump() +
               R"(,"installation_id":"i","local_ts_millis":)" + ts +
               R"(,"online":true,"vendor_id":"v","apps_flyer_id":"","os_version":"14","configs":"[]"})";
    }
    std::size_t Count(const std::string& table) {
        return static_cast<std::size_t>(
            DbInt(server->database().Query("SELECT count(*) FROM " + table)[0][0]));
    }
};

TEST_F(AnalyticsRoutesTest, EventBatchesAreCheckedStoredRawAndReadableEventByEvent) {
    // An activity report is JSON carried as text inside the event's value, so it is parsed
    // separately from the batch around it.
    const std::string report = R"({"activity_report_kind":"ui_click","activity_report_content":"play"})";
    const std::string good =
        R"({"events":[)" + Event("application_start", "") + "," + Event("activity_report", report) + "]}";
    struct Case {
        const char* name;
        Headers headers;
        std::string body;
        std::int64_t status;
    };
    // Only the first case is accepted. The next two differ from it in one header, and the rest
    // keep good headers and break the body.
    const Case cases[] = {
        {"good", EventHeaders(), good, 200},
        {"refused key", EventHeaders("other"), good, 401},
        {"wrong agent", EventHeaders("app-token", "curl"), good, 400},
        {"not json", EventHeaders(), "{", 400},
        {"no events", EventHeaders(), R"({"events":[]})", 400},
        {"text time", EventHeaders(), R"({"events":[)" + Event("t", "", "\"1\"") + "]}", 400},
        {"bad report", EventHeaders(), R"({"events":[)" + Event("activity_report", "{}") + "]}", 400},
    };
    for (const auto& c : cases) EXPECT_EQ(Post("/ev", c.headers, c.body), c.status) << c.name;
    EXPECT_EQ(Count("event_batches"), 1u);
    // The stored batch must equal the sent text byte for byte, not a version parsed and written
    // again.
    EXPECT_EQ(DbText(server->database().Query("SELECT body FROM event_batches")[0][0]), good);
    auto rows = server->database().Query(
        "SELECT event_type, local_ts_millis, online, activity_report_kind, activity_report_content FROM "
        "events "
        "ORDER BY rowid");
    // The one stored batch yields a row for each of its two events. Row 1 is the activity report,
    // whose kind and content have been taken out of the nested text.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(DbText(rows[1][0]), "activity_report");
    EXPECT_EQ(DbInt(rows[1][1]), 1);
    EXPECT_EQ(DbInt(rows[1][2]), 1);
    EXPECT_EQ(DbText(rows[1][3]), "ui_click");
    EXPECT_EQ(DbText(rows[1][4]), "play");
}

TEST_F(AnalyticsRoutesTest, AnEventSentAgainIsCountedOnce) {
    // Cuts off the event's closing brace, adds the id and closes it again. The id is pasted in
    // raw, so a caller can pass a quoted text or a bare number.
    auto withId = [&](const std::string& value, const std::string& id) {
        std::string event = Event("t", value);
        return event.substr(0, event.size() - 1) + R"(,"event_id":)" + id + "}";
    };
    const std::string first = R"({"events":[)" + withId("a", "\"id-a\"") + "," + Event("t", "no id") + "]}";
    // This batch repeats id-a from the first batch and also holds id-b twice, so it tests repeats
    // both across batches and within one.
    const std::string again = R"({"events":[)" + withId("b", "\"id-b\"") + "," + withId("a", "\"id-a\"") +
                              "," + withId("b", "\"id-b\"") + "]}";
    EXPECT_EQ(Post("/ev", EventHeaders(), first), 200);
    EXPECT_EQ(Post("/ev", EventHeaders(), again), 200);
    EXPECT_EQ(Post("/ev", EventHeaders(), again), 200);
    // An event id has to be a text; the number 1 gets the batch refused.
    EXPECT_EQ(Post("/ev", EventHeaders(), R"({"events":[)" + withId("c", "1") + "]}"), 400);
    // All three accepted batches are kept, even the last, which brings no new event.
    EXPECT_EQ(Count("event_batches"), 3u);
    std::vector<std::string> values;
    for (const auto& row : server->database().Query("SELECT value FROM events ORDER BY batch_id, value"))
        values.push_back(DbText(row[0]));
    // The first batch gives "a" and "no id", the second adds only "b", and the third adds nothing.
    EXPECT_EQ(values, (std::vector<std::string>{"a", "no id", "b"}));
}

TEST_F(AnalyticsRoutesTest, PingsProductEventsAndSocialEventsAreCheckedAndKept) {
    const Headers ping = {{"X-Installation-Id", "i"},
                          {"X-Server-App-Key", "stompwell"},
                          {"X-Device-Type", "android"},
                          {"X-App-Version", "1.0"},
                          {"X-Sdk-Version", "orvixengine-1.00.00"}};
    // The SDK version must stay the last header in the list, since the copy is broken by changing
    // its last entry.
    Headers badSdk = ping;
    badSdk.back().second = "2.0";
    // A key of 32 characters is accepted below, while "short" is refused.
    const std::string key = "0123456789abcdef0123456789abcdef";
    const std::string product =
        R"({"api_key":")" + key + R"(","events":[{"event_type":"Enter App","event_properties":{}}]})";
    struct Case {
        const char* path;
        Headers headers;
        std::string body;
        std::int64_t status;
    };
    // Each route has one accepted case, so each table counted below should hold one row. A ping
    // with a body and a product event without properties are refused.
    const Case cases[] = {
        {"/ping", ping, "", 200},
        {"/ping", badSdk, "", 400},
        {"/ping", ping, "body", 400},
        {"/amplitude/2/httpapi", {}, product, 200},
        {"/amplitude/2/httpapi",
         {},
         R"({"api_key":"short","events":[{"event_type":"x","event_properties":{}}]})",
         400},
        {"/amplitude/2/httpapi", {}, R"({"api_key":")" + key + R"(","events":[{"event_type":"x"}]})", 400},
        {"/social/app-events",
         {},
         R"({"event":"fb_mobile_content_view","parameters":{"fb_content_id":"l1"}})",
         200},
        {"/social/app-events", {}, R"({"event":1})", 400},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Post(c.path, c.headers, c.body), c.status) << c.path << " " << c.body;
    EXPECT_EQ(Count("pings"), 1u);
    EXPECT_EQ(Count("social_events"), 1u);
    ASSERT_EQ(Count("product_events"), 1u);
    const std::string stored = DbText(server->database().Query("SELECT body FROM product_batches")[0][0]);
    // The key that came with the batch must appear neither in the stored body nor, as checked
    // below, in the log.
    EXPECT_EQ(stored.find(key), std::string::npos);
    EXPECT_EQ(DbText(server->database().Query("SELECT event_type FROM product_events")[0][0]), "Enter App");
    EXPECT_FALSE(log.Contains(key));
}

}  // namespace
