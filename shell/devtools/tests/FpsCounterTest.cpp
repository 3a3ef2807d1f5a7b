/*
 * Checks the frame-rate colours, the averaging window and the crash tester by running engine
 * frames of chosen length. The fixture builds the real screen with a real job executor, so the
 * screen test covers the whole path from a visibility change to the text on the counter.
 */
#include "shell/devtools/FpsCounter.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"
#include "foundation/base/AsyncJobExecutorBehaviour.h"
#include "platform/sdk/Sdks.h"

namespace StompwellScripts::DevTools {
namespace {

using engine::ui::Color;

class FpsCounterTest : public engine::testing::EngineTest {
protected:
    Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour* executor =
        engine::GameObject::Create("Jobs")
            ->AddComponent<Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour>();
    // The provider reads the executor member when it is called, not when the screen is built.
    FPSCounterScreenBehaviour* screen =
        FPSCounterScreenBehaviour::Build(nullptr, [this] { return executor; });
    std::vector<std::string> shown;

    void Show() {
        screen->Show(Common::ScreenNavigationEnum::None,
                     Screen::ScreenBehaviour::TransitionOrientation::NoTransition);
    }
    void Hide() {
        screen->Hide(Common::ScreenNavigationEnum::None,
                     Screen::ScreenBehaviour::TransitionOrientation::NoTransition);
    }
};

TEST_F(FpsCounterTest, RateTiersAgainstTheTarget) {
    const struct {
        int rate;
        Color colour;
    } kCases[] = {
        {60, FPSCounterPresenter::Tier1FpsColor}, {45, FPSCounterPresenter::Tier1FpsColor},
        {44, FPSCounterPresenter::Tier2FpsColor}, {30, FPSCounterPresenter::Tier2FpsColor},
        {29, FPSCounterPresenter::Tier3FpsColor}, {15, FPSCounterPresenter::Tier3FpsColor},
        {14, FPSCounterPresenter::Tier4FpsColor}, {0, FPSCounterPresenter::Tier4FpsColor},
    };
    for (const auto& c : kCases) EXPECT_EQ(FPSCounterPresenter::ColourFor(c.rate, 60), c.colour) << c.rate;
}

// Measures only while shown: nothing for 19 frames, then the whole part of the sum of the last
// 19 rates divided by 19; hidden, the frames are not counted.
TEST_F(FpsCounterTest, ShowsTheAverageOfTheLast19FramesWhileShown) {
    // Run before the screen is shown, so these frames must not count towards the 20 needed for a
    // first result.
    Frames(5, 1.0 / 30.0);
    Show();
    Frames(19, 1.0 / 40.0);
    EXPECT_EQ(screen->counter()->text(), "");
    // The 20th measured frame: the oldest rate is dropped and 19 * 40 / 19 = 40 is shown, which is
    // below 45 and so Tier2.
    Frame(1.0 / 40.0);
    EXPECT_EQ(screen->counter()->text(), "40");
    EXPECT_EQ(screen->counter()->color(), FPSCounterPresenter::Tier2FpsColor);

    Hide();
    Frames(50, 1.0 / 10.0);
    EXPECT_EQ(screen->counter()->text(), "40");
    Show();
    Frame(1.0 / 10.0);  // 18 frames at 40 and one at 10: (720 + 10) / 19 = 38
    EXPECT_EQ(screen->counter()->text(), "38");
}

TEST_F(FpsCounterTest, CrashTesterRaisesItsTestErrorEvery501Frames) {
    // The crash reporter is shared by the whole process, so its recorded calls are cleared before
    // counting and again at the end for the tests that follow.
    platform::sdk::ResetAll();
    auto* tester = engine::GameObject::Create("CrashTester")->AddComponent<CrashTester>();
    Frames(501);
    EXPECT_TRUE(log.ContainsError("test exception please ignore"));
    EXPECT_EQ(platform::sdk::CrashReporting::Shared().Calls().size(), 1u);
    // A second full round shows that the countdown restarts after the throw: 1002 frames give two
    // reports.
    Frames(501);
    EXPECT_EQ(platform::sdk::CrashReporting::Shared().Calls().size(), 2u);
    EXPECT_EQ(tester->updatesBeforeException, 500);
    platform::sdk::ResetAll();
}

}  // namespace
}  // namespace StompwellScripts::DevTools
