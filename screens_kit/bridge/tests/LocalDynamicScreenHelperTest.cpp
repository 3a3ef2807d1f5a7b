// The screens helper of a build without server-driven screens: its onboarding flow starts and
// ends at once, then completes, so a launch that waits for the flow goes on.
#include "screens_kit/bridge/LocalDynamicScreenHelper.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/testing/EngineTest.h"

namespace StompwellScripts::DynamicScreens {
namespace {

class LocalDynamicScreenHelperTest : public engine::testing::EngineTest {};

TEST_F(LocalDynamicScreenHelperTest, OnboardingReportsItsFlowThenCompletesOnce) {
    LocalDynamicScreenHelper helper;
    std::vector<std::string> seen;
    helper.FlowChanged.Subscribe([&](bool started) { seen.push_back(started ? "flow:true" : "flow:false"); });
    ASSERT_TRUE(helper.ShouldDisplayOnBoarding());
    helper.DisplayOnBoarding([&] { seen.push_back("completed"); });
    EXPECT_EQ(seen, (std::vector<std::string>{"flow:true", "flow:false", "completed"}));
    EXPECT_FALSE(helper.CustomViewExists("custom_onboarding"));
    EXPECT_FALSE(helper.ShouldDisplayOnBoarding()) << "shown once on this installation";
    EXPECT_FALSE(LocalDynamicScreenHelper().ShouldDisplayOnBoarding()) << "also for the next start";

    bool done = false;
    helper.Initialize("gcp", "app", "token", [&] { done = true; });
    EXPECT_FALSE(helper.IsReady());
    Frame();
    EXPECT_TRUE(helper.IsReady());
    EXPECT_TRUE(done);
}

}  // namespace
}  // namespace StompwellScripts::DynamicScreens
