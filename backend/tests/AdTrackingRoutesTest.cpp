/*
 * Posts ad events to a back end running in the test process and checks which bodies it accepts and
 * what it stores. Good() builds a valid body for an event type, and a test changes one thing in it
 * before Post() sends it to the path of that type. The status shows whether the body was accepted,
 * and the row count shows what was kept. All cases of one test share a database, so the event ids
 * decide how many rows appear.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "backend/Backend.h"
#include "engine/testing/EngineTest.h"
#include "platform/http/WebRequest.h"

namespace {

using json = nlohmann::json;
using platform::http::WebRequest;

class AdTrackingRoutesTest : public engine::testing::EngineTest {
protected:
    std::unique_ptr<backend::Backend> server = std::make_unique<backend::Backend>(
        backend::BackendOptions{folders.root().string() + "/backend", 0, {"app-token"}});

    // The type and the app become parts of the path only. The body is sent as given, so a test can
    // make path and body disagree.
    std::int64_t Post(const std::string& type, const json& body, const std::string& app = "stompwell") {
        auto r = std::make_unique<WebRequest>(
            server->BaseUrl() + "/mediation/max/app/" + app + "/device-type/android/event/" + type, "POST");
        r->SetRequestHeader("Content-Type", "application/json");
        r->SetRawBody(body.dump());
        r->AttachResponseBuffer();
        r->SetTimeout(10);
        r->Send();
        EXPECT_TRUE(PumpUntil([&] { return r->isDone(); }));
        return r->responseCode();
    }
    // Fills in the fields shared by the event types, then adjusts the two that depend on the type.
    // The event id is the same on each call, so a test that wants a second row has to change it.
    static json Good(const std::string& type) {
        json body{{"event_id", "0f8e2c4a-1b3d-4e5f-8a9b-0c1d2e3f4a5b"},
                  {"installation_id", "install-1"},
                  {"app_key", "stompwell"},
                  {"device_type", "android"},
                  {"event_type", type},
                  {"ad_type", "interstitial"},
                  {"ad_unit_id", "3e9d1c07b5a28f64"},
                  {"network_name", "Test"},
                  {"latency", 12},
                  {"sdk_version", "6.1.9"},
                  {"format_version", 1},
                  {"network_responses",
                   {{{"ad_load_state", 1},
                     {"mediated_network",
                      {{"name", "Test"},
                       {"adapter_class_name", "A"},
                       {"adapter_version", "1"},
                       {"sdk_version", "1"}}},
                     {"credentials", {{"app_id", "secret-1"}}},
                     {"latency", 12},
                     {"ad_error", nullptr}}}}};
        // A paid event must carry a value, and a load must not, so the member is added for this
        // type alone.
        if (type == "admediation_paid") body["value"] = {{"revenue_precision", "exact"}, {"revenue", 0.01}};
        // A failed load has no network to name: null is accepted here, while a name is refused in
        // the cases below.
        if (type == "admediation_failed_to_load") body["network_name"] = nullptr;
        return body;
    }
    std::int64_t Rows() {
        return backend::DbInt(server->database().Query("SELECT count(*) FROM ad_tracking")[0][0]);
    }
};

TEST_F(AdTrackingRoutesTest, BodiesMustMatchTheirPathAndTheFormat) {
    struct Case {
        const char* name;
        std::string type;
        // Edits a valid body in place, so a refusal can be traced to that one change.
        std::function<void(json&)> change;
        std::int64_t status;
    };
    // The first three cases are accepted and carry ids starting with 0f, 1f and 2f, so they count
    // as separate events. The others each break one rule, such as a body whose event type differs
    // from its path or an id in upper case.
    const Case cases[] = {
        {"loaded", "admediation_loaded", [](json&) {}, 200},
        {"failure", "admediation_failed_to_load",
         [](json& b) { b["event_id"] = "1f8e2c4a-1b3d-4e5f-8a9b-0c1d2e3f4a5b"; }, 200},
        {"paid", "admediation_paid", [](json& b) { b["event_id"] = "2f8e2c4a-1b3d-4e5f-8a9b-0c1d2e3f4a5b"; },
         200},
        {"event type not the path's", "admediation_impression",
         [](json& b) { b["event_type"] = "admediation_loaded"; }, 400},
        {"upper-case id", "admediation_loaded",
         [](json& b) { b["event_id"] = "0F8E2C4A-1B3D-4E5F-8A9B-0C1D2E3F4A5B"; }, 400},
        {"paid without value", "admediation_paid", [](json& b) { b.erase("value"); }, 400},
        {"value on a load", "admediation_loaded", [](json& b) { b["value"] = json::object(); }, 400},
        {"named network on a failure", "admediation_failed_to_load",
         [](json& b) { b["network_name"] = "Test"; }, 400},
        {"bad ad error", "admediation_loaded",
         [](json& b) { b["network_responses"][0]["ad_error"] = "boom"; }, 400},
        {"no credentials", "admediation_loaded",
         [](json& b) { b["network_responses"][0].erase("credentials"); }, 400},
        {"banner", "admediation_loaded", [](json& b) { b["ad_type"] = "banner"; }, 400},
        {"format 2", "admediation_loaded", [](json& b) { b["format_version"] = 2; }, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json body = Good(c.type);
        c.change(body);
        // The path follows the case's own type even when the change has altered the type in the
        // body.
        EXPECT_EQ(Post(c.type, body), c.status);
    }
    // An event type or an app the routes do not know is a missing path, 404, rather than a bad
    // body, 400. Both bodies are otherwise built by Good().
    EXPECT_EQ(Post("admediation_clicked", Good("admediation_clicked")), 404);
    EXPECT_EQ(Post("admediation_loaded", Good("admediation_loaded"), "other_app"), 404);
    // One row for each of the three accepted cases, and none from the refusals.
    EXPECT_EQ(Rows(), 3);
}

TEST_F(AdTrackingRoutesTest, AnEventIsKeptOnceWithItsCredentialsMasked) {
    EXPECT_EQ(Post("admediation_loaded", Good("admediation_loaded")), 200);
    // The same body with the same event id is answered 200 again, so a client that repeats a
    // request sees success, but no second row is written.
    EXPECT_EQ(Post("admediation_loaded", Good("admediation_loaded")), 200);
    EXPECT_EQ(Rows(), 1);
    const std::string body = backend::DbText(server->database().Query("SELECT body FROM ad_tracking")[0][0]);
    // The credential's text must be gone from the stored body, while its name stays beside a mask.
    EXPECT_EQ(body.find("secret-1"), std::string::npos);
    EXPECT_NE(body.find("\"app_id\":\"********\""), std::string::npos);
}

}  // namespace
