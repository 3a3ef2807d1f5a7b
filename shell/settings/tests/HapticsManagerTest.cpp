/*
 * Checks the gate from both sides: how the stored integer becomes the switch, and which requests
 * then reach HapticFeedback. The fake device picks the platform, and HapticFeedback's list of
 * requests shows what got through. That list is shared by the managers in a test, so the order of
 * the steps matters.
 */
#include "shell/settings/HapticsManager.h"

#include <gtest/gtest.h>

#include "engine/io/PlayerPrefs.h"
#include "engine/testing/EngineTest.h"
#include "foundation/base/testing/FakeDeviceManager.h"

namespace {

using namespace StompwellScripts::Haptics;
using engine::io::PlayerPrefs;
using platform::os::HapticFeedback;

struct IosDevice : Orvix::Kit::BaseKit::Devices::testing::FakeDeviceManager {
    bool ios = false;
    Orvix::Kit::BaseKit::RuntimeType GetRuntimeType() const override {
        return ios ? Orvix::Kit::BaseKit::RuntimeType::Ios : Orvix::Kit::BaseKit::RuntimeType::Android;
    }
};

class HapticsManagerTest : public engine::testing::EngineTest {
protected:
    void SetUp() override { HapticFeedback::ClearRequests(); }
};

TEST_F(HapticsManagerTest, TheStoredSwitchAndThePlatformGateTheRequests) {
    struct Case {
        std::optional<int> stored;
        bool enabled;
    };
    for (auto c :
         {Case{std::nullopt, true}, Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        // Removes the value of the case before, so that a case with nothing stored really finds
        // nothing.
        PlayerPrefs::DeleteAll();
        if (c.stored) PlayerPrefs::SetInt("HapticsEnabled", *c.stored);
        IosDevice device;
        // In a failure message 99 marks the case with no stored value.
        EXPECT_EQ(HapticsManager(&device).AreHapticsEnabled(), c.enabled) << (c.stored ? *c.stored : 99);
    }

    // Clears the last case's -1; the switch is on by default again, so only the platform can drop
    // the request.
    PlayerPrefs::DeleteAll();
    IosDevice android;
    HapticsManager dropped(&android);
    dropped.Haptic(HapticType::HeavyImpact);
    EXPECT_TRUE(HapticFeedback::Requests().empty()) << "Android drops every request";
    EXPECT_FALSE(dropped.AreHapticsExpected());

    IosDevice ios;
    ios.ios = true;
    HapticsManager acting(&ios);
    acting.Haptic(HapticType::HeavyImpact);
    acting.ContinuousHaptic(0.4f, 0.4f, 10, HapticType::Failure, nullptr);
    acting.StopContinuousHaptic();
    EXPECT_EQ(HapticFeedback::Requests(),
              (std::vector<std::string>{"Haptic 6", "Continuous 0.4 0.4 10", "Stop"}));
    acting.SetEnabled(false);
    acting.Haptic(HapticType::LightImpact);
    EXPECT_EQ(HapticFeedback::Requests().size(), 3u);
    // The fallback 7 would show up if the key had not been written.
    EXPECT_EQ(PlayerPrefs::GetInt("HapticsEnabled", 7), 0) << "stored at once";
}

}  // namespace
