// The queue of push-requested screens: held until allowed, unknown server-driven names dropped,
// and the refusal to handle both kinds at once.
#include "screens_kit/bridge/PushScreenDisplayManager.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/testing/EngineTest.h"
#include "platform/sdk/Sdks.h"

namespace StompwellScripts::DynamicScreens {
namespace {

// Stands in for a loaded package that knows two screen names. It records each display call instead
// of showing anything, so a test can compare exactly what the queue let through and in which
// order.
class PackageHelper final : public DynamicScreenHelper {
public:
    std::set<std::string> customViews{"offer", "news"};
    // The source part is filled in by the queue, so these entries also check the value it passes.
    std::vector<std::string> displayed;  // "name source"

    bool IsReady() const override { return true; }
    bool CustomViewExists(const std::string& screenName) const override {
        return customViews.contains(screenName);
    }
    void DisplayCustomScreen(const std::string& screenName, const std::string& source) override {
        displayed.push_back(screenName + " " + source);
    }
};

// The helper is declared before the queue because the queue is built with its address and members
// are initialised in declaration order.
class PushScreenDisplayManagerTest : public engine::testing::EngineTest {
protected:
    PackageHelper helper;
    PushScreenDisplayManagerImpl queue{&helper};

    // The crash reporter is one shared object, so what an earlier test reported would otherwise
    // still satisfy WasAsked here.
    void SetUp() override { platform::sdk::CrashReporting::Shared().Reset(); }
    void TearDown() override { platform::sdk::CrashReporting::Shared().Reset(); }
};

TEST_F(PushScreenDisplayManagerTest, ARequestWaitsUntilAllowedAndOnlyTheLatestOfAKindIsShown) {
    queue.PushDisplayDynamicScreen("news");
    // The second request replaces "news" instead of lining up behind it, which is why opening the
    // gate below yields one entry and not two.
    queue.PushDisplayDynamicScreen("offer");
    EXPECT_TRUE(queue.HasAScreenWaitingToBeDisplayed());
    EXPECT_TRUE(helper.displayed.empty());
    EXPECT_TRUE(log.Contains("[DistantScreenDisplay] offer waits until screens may be shown"));

    queue.SetPushScreenDisplayAvailable(true);
    EXPECT_EQ(helper.displayed, std::vector<std::string>{"offer push_notification"});
    EXPECT_FALSE(queue.HasAScreenWaitingToBeDisplayed());
    EXPECT_TRUE(log.Contains("[DistantScreenDisplay] change handle to True"));

    // Allowing again handles nothing new; a later request is handled at once.
    queue.SetPushScreenDisplayAvailable(true);
    EXPECT_EQ(helper.displayed.size(), 1u);
    // The gate is still open, so this goes straight to the helper without another call to
    // SetPushScreenDisplayAvailable.
    queue.PushDisplayDynamicScreen("news");
    EXPECT_EQ(helper.displayed.back(), "news push_notification");

    // An app screen is only written down and cleared.
    queue.PushDisplayAppScreen("Settings");
    EXPECT_TRUE(log.Contains("[DistantScreenDisplay] trying to display Settings"));
    EXPECT_FALSE(queue.HasAScreenWaitingToBeDisplayed());
    // Still the two entries "offer" and "news": an app screen never reaches the helper's display
    // call.
    EXPECT_EQ(helper.displayed.size(), 2u);

    // Blocked again, requests are held once more.
    queue.SetPushScreenDisplayAvailable(false);
    EXPECT_TRUE(log.Contains("[DistantScreenDisplay] change handle to False"));
    queue.PushDisplayDynamicScreen("offer");
    EXPECT_EQ(helper.displayed.size(), 2u);
    EXPECT_EQ(queue.PendingDynamicScreen(), "offer");
}

TEST_F(PushScreenDisplayManagerTest, AnUnknownServerDrivenNameIsReportedAndDropped) {
    queue.PushDisplayDynamicScreen("offer");
    // A name missing from customViews is rejected on arrival, even while the gate is closed, and
    // must not overwrite the valid "offer" already held.
    queue.PushDisplayDynamicScreen("../../etc/passwd");
    EXPECT_EQ(queue.PendingDynamicScreen(), "offer");
    EXPECT_TRUE(platform::sdk::CrashReporting::Shared().WasAsked(
        "LogException Tried to open custom dynamic screen ../../etc/passwd, this screen doesn't exist in the "
        "currently loaded zip"));
    EXPECT_TRUE(log.Contains("this screen doesn't exist in the currently loaded zip"));

    queue.SetPushScreenDisplayAvailable(true);
    // The empty name is not in customViews either, so the list keeps its single entry although the
    // gate is open.
    queue.PushDisplayDynamicScreen("");
    EXPECT_EQ(helper.displayed, std::vector<std::string>{"offer push_notification"});
}

// One request of each kind is held at the moment the gate opens. The queue picks no winner: it
// logs the error and keeps both names pending, so nothing is displayed or cleared.
TEST_F(PushScreenDisplayManagerTest, BothKindsPendingLogsTheErrorAndHandlesNeither) {
    queue.PushDisplayAppScreen("Catalogue");
    queue.PushDisplayDynamicScreen("offer");
    queue.SetPushScreenDisplayAvailable(true);
    EXPECT_TRUE(
        log.ContainsError("[DistantScreenDisplay] we're not supposed to try to display both an app screen "
                          "and a dynamic screen"));
    EXPECT_TRUE(helper.displayed.empty());
    EXPECT_EQ(queue.PendingAppScreen(), "Catalogue");
    EXPECT_EQ(queue.PendingDynamicScreen(), "offer");
    EXPECT_FALSE(log.Contains("trying to display Catalogue"));
}

}  // namespace
}  // namespace StompwellScripts::DynamicScreens
