/*
 * Checks that the logging ad managers answer within the call itself, with no frame run in between:
 * initialisation and consent are signalled at once, and requests for adverts report false.
 */
#include <gtest/gtest.h>

#include "engine/testing/EngineTest.h"
#include "services/ads/AdsManager.h"

using namespace StompwellScripts;

namespace {

class AdsTest : public engine::testing::EngineTest {};

TEST_F(AdsTest, InitialisesAtOnceAndNeverShowsAnAdvert) {
    Ads::LoggingAdsManager ads;
    int initialised = 0, displaying = 0;
    ads.OnInitializationComplete.Subscribe([&] { ++initialised; });
    ads.AdsDisplaying.Subscribe([&] { ++displaying; });
    ads.Initialize();
    EXPECT_EQ(initialised, 1);

    int consent = 0;
    ads.DisplayGdprIfNeeded(nullptr, [&] { ++consent; });
    // A null callback is accepted; the count stays at 1 because this call has nothing to invoke.
    ads.DisplayGdprIfNeeded(nullptr, nullptr);
    EXPECT_EQ(consent, 1);
    EXPECT_FALSE(ads.IsGdprWindowOpen());

    std::vector<bool> shown;
    ads.ForceDisplayInterstitial([&](bool b) { shown.push_back(b); });
    ads.DisplayRewardedVideo([&](bool b) { shown.push_back(b); });
    EXPECT_EQ(shown, (std::vector<bool>{false, false}));
    EXPECT_EQ(displaying, 0);
}

TEST_F(AdsTest, InterstitialBridgeLogsTheSourceAndCallsBackFalse) {
    Ads::LoggingInterstitialManager interstitials;
    int calls = 0;
    interstitials.ShowInterstitialIfAppropriate(Common::ButtonNavigationEnum::StopLesson, [&](bool shown) {
        ++calls;
        EXPECT_FALSE(shown);
    });
    // The check inside the callback would pass unnoticed if the callback never ran, hence the
    // count.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.Contains("pad_stop_lesson"));
}

}  // namespace
