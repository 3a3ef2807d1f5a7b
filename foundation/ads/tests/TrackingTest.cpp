/*
 * Exercises ad tracking from three sides: the exact JSON and URL built for an event, the rows a
 * local back end stores after an interstitial is shown, and a run in which every post fails. The
 * first test builds its objects by hand and calls Body directly, so nothing is sent. The other two
 * call Start and drive the facade; loading, showing and posting finish later, so each step pumps
 * until the state it needs is reached before going on. Both close the ad through the fixture's sdk
 * object, then inspect the fixture's log.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "backend/Backend.h"
#include "foundation/ads/tests/AdsKitTestSupport.h"
#include "platform/guid/Guid.h"

namespace OrvixKits::testing {
namespace {

using json = nlohmann::ordered_json;
namespace sdk = platform::sdk;

// The error entry comes first and the latencies add up: 140 + 280 gives the total of 420.
sdk::Waterfall TwoNetworks() {
    return {
        420,
        {{2,
          {"Backfill", "com.b.Adapter", "2.3.0", "2.3"},
          {{"app_id", "secret-app-7"}},
          140,
          sdk::NetworkError{204, "No fill"}},
         {1, {"Test", "com.t.Adapter", "1.4.2", "1.4"}, {{"zone_id", "secret-zone-9"}}, 280, std::nullopt}}};
}

class TrackingTest : public AdsKitFixture {
protected:
    // The body without its random id, which is checked for shape on its own.
    static json WithoutId(const std::string& body) {
        json parsed = json::parse(body);
        const std::string id = parsed["event_id"];
        EXPECT_TRUE(platform::guid::IsGuidText(id));
        // Case is checked apart from the shape, so an id with upper-case digits fails even when it
        // is a well-formed GUID text.
        EXPECT_EQ(id.find_first_of("ABCDEF"), std::string::npos) << "lower case";
        // The id differs from body to body, so it has to go before the rest can be compared with
        // fixed text.
        parsed.erase("event_id");
        return parsed;
    }
};

TEST_F(TrackingTest, RecordsCarryTheWaterfallInTheBackEndsOrder) {
    MaxConsent consent(&device, sdk);
    const AdsKitSetting setting = TestSetting();
    MaxWrapper wrapper(&consent, &device, setting.PublisherSetting, sdk);
    MaxTracking tracking(wrapper);
    sdk::AdInfo info{kFullscreenUnit, "Test", 0.0125, "exact", TwoNetworks()};

    const std::string loaded = tracking.Body("admediation_loaded", AdType::INTERSTITIAL, info.adUnitId,
                                             info.networkName, info.waterfall, nullptr);
    // The ordered JSON type keeps fields as they were parsed, so this text comparison also fails
    // when a field merely moves. Credentials are expected in the clear here; the stored copy is
    // checked for masking in the next test.
    EXPECT_EQ(
        WithoutId(loaded).dump(),
        R"({"installation_id":"install-1","app_key":"stompwell","device_type":"android",)"
        R"("event_type":"admediation_loaded","ad_type":"interstitial","ad_unit_id":"3e9d1c07b5a28f64",)"
        R"("network_name":"Test","latency":420,"sdk_version":"6.1.9","format_version":1,"network_responses":[)"
        R"({"ad_load_state":2,"mediated_network":{"name":"Backfill","adapter_class_name":"com.b.Adapter",)"
        R"("adapter_version":"2.3.0","sdk_version":"2.3"},"credentials":{"app_id":"secret-app-7"},"latency":140,)"
        R"("ad_error":{"code":204,"message":"No fill"}},)"
        R"({"ad_load_state":1,"mediated_network":{"name":"Test","adapter_class_name":"com.t.Adapter",)"
        R"("adapter_version":"1.4.2","sdk_version":"1.4"},"credentials":{"zone_id":"secret-zone-9"},"latency":280,)"
        R"("ad_error":null}]})");

    // Without a network name or waterfall the name is an explicit null, while latency and
    // responses fall back to 0 and an empty array.
    const json failed = WithoutId(tracking.Body("admediation_failed_to_load", AdType::REWARD, kRewardedUnit,
                                                std::nullopt, std::nullopt, nullptr));
    EXPECT_TRUE(failed["network_name"].is_null());
    EXPECT_EQ(failed["ad_type"], "reward");
    EXPECT_EQ(failed["latency"], 0) << "no waterfall: an empty one";
    EXPECT_EQ(failed["network_responses"], json::array());

    // Passing the ad info instead of nullptr is what adds the "value" object.
    const json paid = WithoutId(tracking.Body("admediation_paid", AdType::INTERSTITIAL, info.adUnitId,
                                              info.networkName, info.waterfall, &info));
    EXPECT_EQ(paid["value"].dump(), R"({"revenue_precision":"exact","revenue":0.0125})");
    // Parsed directly because WithoutId would drop the id; the inputs are the same, so the ids
    // must still differ.
    EXPECT_NE(json::parse(loaded)["event_id"],
              json::parse(tracking.Body("admediation_loaded", AdType::INTERSTITIAL, info.adUnitId,
                                        info.networkName, info.waterfall, nullptr))["event_id"]);

    EXPECT_EQ(tracking.UrlConstructor("admediation_paid"),
              "http://127.0.0.1:9/mediation/max/app/stompwell/device-type/android/event/admediation_paid");
    // The same tracking object must switch to the production host, so the flag has to count at the
    // time of the call, not at construction.
    wrapper.IsDevMode = false;
    EXPECT_EQ(
        tracking.UrlConstructor("admediation_loaded"),
        "https://tracking.invalid/mediation/max/app/stompwell/device-type/android/event/admediation_loaded");
}

TEST_F(TrackingTest, AShownInterstitialReachesTheBackEndThreeTimesAndNoCredentialIsLogged) {
    backend::Backend server(backend::BackendOptions{folders.root().string() + "/backend", 0, {"app-token"}});
    Start(TestSetting(server.BaseUrl() + "/"));
    facade->PreLoadInterstitial(kFullscreen);
    ASSERT_TRUE(PumpUntil([&] { return facade->IsInterstitialLoaded(kFullscreen); }));
    bool closed = false;
    facade->TryToDisplayInterstitial(kFullscreen, [&](bool) { closed = true; });
    ASSERT_TRUE(PumpUntil([&] { return sdk.IsFullscreenAdShowing(); }));
    sdk.CloseAd(false);
    // Runs the query afresh on each call, so it can serve as a polling condition.
    const auto rows = [&] {
        return server.database().Query(
            "SELECT event_type, app, device_type, network_name, revenue, event_id, body FROM ad_tracking "
            "ORDER BY id");
    };
    // The close callback and the posts finish independently, so both are awaited before the rows
    // are read.
    ASSERT_TRUE(PumpUntil([&] { return closed && rows().size() == 3; }));
    const auto stored = rows();
    std::vector<std::string> types;
    for (const auto& row : stored) {
        types.push_back(backend::DbText(row[0]));
        EXPECT_EQ(backend::DbText(row[1]), "stompwell");
        EXPECT_EQ(backend::DbText(row[2]), "android");
        EXPECT_EQ(backend::DbText(row[3]), "Orvix Test Network");
        EXPECT_EQ(backend::DbText(row[6]).find("test-network-app-1"), std::string::npos) << "stored masked";
    }
    // The posts run side by side: the server may take them in any order.
    std::sort(types.begin(), types.end());
    // Listed alphabetically to match the sort above.
    EXPECT_EQ(types,
              (std::vector<std::string>{"admediation_impression", "admediation_loaded", "admediation_paid"}));
    for (const auto& row : stored)
        if (backend::DbText(row[0]) == "admediation_paid") {
            // Reading the column as a double throws if it holds another type, so only the paid row
            // is read this way.
            EXPECT_DOUBLE_EQ(std::get<double>(row[4]), 0.0123);
        }
    EXPECT_NE(backend::DbText(stored[0][5]), backend::DbText(stored[1][5]));

    // Proves that tracking text was logged at all; otherwise the search for secrets below could
    // pass on a log without any.
    EXPECT_TRUE(log.Contains("ADTRACKING "));
    for (const auto& entry : log.Entries())
        for (const char* secret : {"test-network-app-1", "backfill-app-7", "test-sdk-key"})
            EXPECT_EQ(entry.message.find(secret), std::string::npos) << entry.message;
}

TEST_F(TrackingTest, AFailingServerOnlyLogsAndProductionLogsNoBody) {
    // Nothing listens on the discard port: every post fails.
    Start(TestSetting("http://127.0.0.1:9/", false));
    facade->PreLoadRewardedVideo(kRewarded);
    // Empty means the callback has not run yet, which a plain bool could not tell from a false
    // result.
    std::optional<bool> closed;
    facade->DisplayRewardedVideo(kRewarded, [&](bool ok) { closed = ok; });
    // Display was requested without waiting for the load, so this wait covers both loading and
    // showing.
    ASSERT_TRUE(PumpUntil([&] { return sdk.IsFullscreenAdShowing(); }));
    sdk.CloseAd(true);
    ASSERT_TRUE(PumpUntil([&] { return closed.has_value() && log.Contains("ad tracking post failed"); }));
    // The player's result must stay true although the tracking posts failed.
    EXPECT_TRUE(*closed);
    // This absence means something only after the wait above has shown that a post was attempted.
    EXPECT_FALSE(log.Contains("ADTRACKING"));
}

}  // namespace
}  // namespace OrvixKits::testing
