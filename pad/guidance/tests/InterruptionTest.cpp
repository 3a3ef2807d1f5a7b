// The interruption overlay's presenter: what it shows, what hides it, and the bubble's row.
#include "pad/guidance/Interruption.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Exception.h"
#include "engine/testing/EngineTest.h"
#include "lessons/engine/testing/FakeLessonManager.h"
#include "platform/sdk/Sdks.h"

namespace StompwellScripts::Lessons {
namespace {

// Writes each view call down as a string, so one vector comparison checks the calls, their
// arguments and their order.
class RecordingView final : public IInterruptionScreen::View {
public:
    std::vector<std::string> calls;
    void HighlightPads(const std::vector<PadSample*>& samples) override {
        // Only the number of pads is kept; which pads they were is not checked by these tests.
        calls.push_back("highlight " + std::to_string(samples.size()));
    }
    void SetExplanationText(const std::string& text) override { calls.push_back("text " + text); }
    void Show(bool closeIcon) override { calls.push_back(closeIcon ? "show with close" : "show"); }
    void Hide() override { calls.push_back("hide"); }
};

class InterruptionTest : public engine::testing::EngineTest {
protected:
    RecordingView view;
    testing::FakeLessonManager lessons;
    // Declared after the view and the lesson manager it points to, so both exist before it and
    // outlive it.
    InterruptionPresenter presenter{&view, &lessons};
    PadSample drum{Sample::SampleGroup::Drums, "d", 0, 0.5f, false};
};

TEST_F(InterruptionTest, TheFirstPressOfAManualStepHidesItButADemoStepDoesNot) {
    presenter.Setup({&drum}, false, "Tap");
    // Sent while the first setup is still up. It differs in pads, icon and text, so a trace of it
    // would show in the calls.
    presenter.Setup({&drum, &drum}, true, "Again");
    // The text and the pads are set before the overlay is shown.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"text Tap", "highlight 1", "show"}))
        << "a second setup changes nothing";
    // The mode is changed after Setup, which shows that the presenter asks for it when a step
    // completes and does not keep the one it started with.
    lessons.mode = LessonMode::Demo;
    lessons.CurrentLessonStepCompleted.Raise();
    EXPECT_TRUE(presenter.isSetup());
    lessons.mode = LessonMode::Manual;
    lessons.CurrentLessonStepCompleted.Raise();
    EXPECT_FALSE(presenter.isSetup());
    EXPECT_EQ(view.calls.back(), "hide");
    // Hiding also ends the subscription, so later steps of the lesson no longer reach the
    // presenter.
    EXPECT_EQ(lessons.CurrentLessonStepCompleted.Count(), 0u);
}

// Either event alone has to end the overlay, and the presenter must accept a new Setup after each.
TEST_F(InterruptionTest, ALessonStoppedOrReplacedBeforeItsFirstPressTakesTheOverlayAlong) {
    presenter.Setup({&drum}, false, "Tap");
    lessons.LessonStoppedEvent.Raise(nullptr, LessonMode::Manual, 1.0f, false);
    EXPECT_FALSE(presenter.isSetup());
    presenter.Setup({&drum}, false, "Tap");
    lessons.CurrentLessonChangedEvent.Raise(nullptr);
    EXPECT_FALSE(presenter.isSetup());
    // Both subscriptions are gone whichever event did the hiding; one left over would add up with
    // each further Setup.
    EXPECT_EQ(lessons.LessonStoppedEvent.Count(), 0u);
    EXPECT_EQ(lessons.CurrentLessonChangedEvent.Count(), 0u);
}

TEST_F(InterruptionTest, NoPadsShowsNothingAndIsReported) {
    // The crash reporter is shared by the whole process, so it is cleared before and after to keep
    // records from leaking between tests.
    platform::sdk::CrashReporting::Shared().Reset();
    presenter.Setup({}, false, "Tap");
    // The pads are checked before the view is touched: not even the text was set.
    EXPECT_TRUE(view.calls.empty());
    EXPECT_FALSE(presenter.isSetup());
    EXPECT_TRUE(log.ContainsError("Called InterruptionScreen.Setup with 0 pads."));
    EXPECT_TRUE(platform::sdk::CrashReporting::Shared().WasAsked(
        "LogException Called InterruptionScreen.Setup with 0 pads."));
    platform::sdk::CrashReporting::Shared().Reset();
}

// Goes through free and taken rows first, then through counts that contradict the rows.
TEST(InterruptionBubbleRowTest, TheBubbleTakesAFreeRowNearTheMiddle) {
    using Rows = std::array<bool, 4>;
    // In the table the count is derived from the flags, so the two arguments agree.
    auto count = [](const Rows& r) { return static_cast<int>(std::count(r.begin(), r.end(), true)); };
    // With one row taken, the bubble goes to the row before it, or to row 1 when row 0 is the
    // taken one: taken row 3 gives 2. With two rows free, the listed cases give the first free
    // one. With none free the answer is −1.
    const struct {
        Rows available;
        int row;
    } cases[] = {
        {{false, true, true, true}, 1},    // one pad in row 0
        {{true, false, true, true}, 0},    // row 1 taken: the row before it
        {{true, true, false, true}, 1},    //
        {{true, true, true, false}, 2},    //
        {{false, false, true, true}, 2},   // rows 0 and 1 taken
        {{true, false, false, true}, 0},   //
        {{false, true, true, false}, 1},   //
        {{false, false, false, true}, 3},  // one row left
        {{false, false, false, false}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseInterruptionBubbleRow(c.available, count(c.available)), c.row)
            << c.available[0] << c.available[1] << c.available[2] << c.available[3];

    // Here each count claims free rows that the flags do not have. Counts 1 to 3 fail while
    // looking for a place, 4 fails as a count with no rule, since a bubble is only needed when a
    // pad takes a row.
    const struct {
        int count;
        const char* message;
    } errors[] = {
        {1, "Unable to calculate interruption bubble position, despite 1 theoretical place"},
        {2, "Unable to calculate interruption bubble position, despite 2 theoretical places"},
        {3, "Unable to calculate interruption bubble position, despite 3 theoretical places"},
        {4, "Could not decide of a row for explanation (4)"},
    };
    for (const auto& e : errors) {
        try {
            ChooseInterruptionBubbleRow({false, false, false, false}, e.count);
            // Reached only if nothing was thrown; without it a missing exception would let the
            // test pass.
            ADD_FAILURE() << e.count;
        } catch (const engine::Exception& ex) {
            EXPECT_STREQ(ex.what(), e.message);
        }
    }
}

}  // namespace
}  // namespace StompwellScripts::Lessons
