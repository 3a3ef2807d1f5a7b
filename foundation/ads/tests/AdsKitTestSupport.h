/*
 * Gives each ads test a clean start and short ways to drive the kit. SetUp empties the stored
 * preferences, the executor's queue and the SDK, and TearDown takes the facade down before
 * clearing again. A test may adjust the script, then calls Start, or Build followed by its own
 * Initialize when it needs to subscribe or check something in between.
 */
#pragma once
// A facade over its own test-ads network, with the kit's events recorded and frames pumped
// until the SDK's thread has answered.
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/io/PlayerPrefs.h"
#include "engine/testing/EngineTest.h"
#include "foundation/ads/AdsKitFacade.h"
#include "foundation/ads/EventExecutor.h"
#include "foundation/base/testing/FakeDeviceManager.h"
#include "platform/sdk/AdMediation.h"

namespace OrvixKits::testing {

// The first three are the names the game uses; the next three are the Android ad units behind
// them, which is what the SDK's call records show.
inline constexpr const char* kFullscreen = "SWL_fullscreen";
inline constexpr const char* kRewarded = "SWL_rewarded";
inline constexpr const char* kBanner = "SWL_banner";
inline constexpr const char* kFullscreenUnit = "3e9d1c07b5a28f64";
inline constexpr const char* kRewardedUnit = "51e9c3a07f28d6b4";
inline constexpr const char* kBannerUnit = "6d83b1f7a0c29e45";

inline AdsKitSetting TestSetting(const std::string& trackingBase = "http://127.0.0.1:9/",
                                 bool devMode = true) {
    auto publisher = std::make_shared<MaxSetting>(LogLevel::LOG, "install-1", "StompWell");
    publisher->isDevMode = devMode;
    publisher->sdkKey = "test-sdk-key-0123456789";
    publisher->developmentTrackingBaseUrl = trackingBase;
    publisher->productionTrackingBaseUrl = "https://tracking.invalid/";
    // Each row holds the placement name, the Android unit, the iOS unit and the kind of ad.
    return AdsKitSetting(publisher,
                         {{kFullscreen, kFullscreenUnit, "8c27f05e19d3ab46", AdPlacementType::Interstitial},
                          {kRewarded, kRewardedUnit, "9a04e6d2c71b58f3", AdPlacementType::RewardedVideo},
                          {kBanner, kBannerUnit, "e2a75c9d04b63f18", AdPlacementType::Banner}});
}

class AdsKitFixture : public engine::testing::EngineTest {
protected:
    Orvix::Kit::BaseKit::Devices::testing::FakeDeviceManager device;
    // Declared before facade, which holds pointers to it and to device and a callback into events,
    // so all three are destroyed after it.
    platform::sdk::AdMediation sdk;
    std::vector<std::pair<std::string, std::string>> events;
    std::unique_ptr<AdsKitFacade> facade;
    // Taken while the fixture is constructed on the test's thread, for comparison with the thread
    // a callback ran on.
    std::thread::id mainThread = std::this_thread::get_id();

    void SetUp() override {
        engine::io::PlayerPrefs::DeleteAll();
        // The queue is static and outlives a test, so an action left by the previous one would
        // otherwise run here.
        EventExecutor::Clear();
        ResetSdk();
    }
    // Forgets everything; loads answer at once and consent applies, whatever this machine's region.
    void ResetSdk() {
        sdk.Reset();
        platform::sdk::AdScript script;
        script.loadDelaySeconds = 0.0;
        script.consent = platform::sdk::ConsentDialogState::Applies;
        sdk.Script(script);
    }
    void TearDown() override {
        // The facade goes first; whatever it queued until then is dropped by the Clear that
        // follows.
        facade.reset();
        EventExecutor::Clear();
        engine::io::PlayerPrefs::DeleteAll();
    }

    void Build() {
        facade = std::make_unique<AdsKitFacade>(
            &device,
            [this](const std::string& type, const std::string& value) { events.emplace_back(type, value); },
            &sdk);
    }
    // Builds, initialises and waits for the SDK's answer.
    void Start(const AdsKitSetting& setting = TestSetting()) {
        Build();
        facade->Initialize(setting);
        // A failed assertion leaves only this helper, and the calling test goes on. The wait ends
        // on any answer, successful or not.
        ASSERT_TRUE(PumpUntil([this] { return facade->IsKitInitialized; }));
    }
    void Script(const std::function<void(platform::sdk::AdScript&)>& change) {
        // Edits a copy of the current script, so the settings that change does not touch keep
        // their values.
        platform::sdk::AdScript script = sdk.CurrentScript();
        change(script);
        sdk.Script(script);
    }
    // A few frames with real pauses, for answers that must not come.
    void Settle(int frames = 10) {
        for (int i = 0; i < frames; ++i) {
            Frame();
            // Real time has to pass because the SDK answers from its own thread; the default 10
            // frames take at least 30 ms.
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    }
    std::vector<std::string> EventTypes() const {
        std::vector<std::string> types;
        for (const auto& [type, value] : events) types.push_back(type);
        return types;
    }
};

}  // namespace OrvixKits::testing
