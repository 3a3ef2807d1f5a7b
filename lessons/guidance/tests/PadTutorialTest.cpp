// The pad tutorial overlay's start button, and the hand-placing popup's rules and picture
// sequence.
#include "lessons/guidance/PadTutorial.h"

#include <gtest/gtest.h>

#include <memory>

// The recording screen manager needs the event enumerations first.
#include "services/events/EventEnums.h"

#include "engine/core/Exception.h"
#include "lessons/engine/testing/FakeLessonManager.h"
#include "lessons/guidance/HandPlacingPopup.h"
#include "lessons/services/FeatureDiscoveryManager.h"
#include "pad/scene/tests/RecordingScreenManager.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/screens/tests/ScreenTestSupport.h"

namespace StompwellScripts::Tutorial {
namespace {

using Lessons::DiscoveryState;
using Lessons::Feature;
using Lessons::LessonMode;
using Sample::PadSample;
using Sample::SampleGroup;

// Checks the dimmed overlay with its start button, then the hand-placing popup's rules and its
// slide show. Small helpers make pads and one-step lessons; the lessons hold raw pointers, so the
// test keeps the pads alive. Overlay tests press the background or the button and read the starts
// noted by the fake lesson manager. Popup tests ask the manager whether to show, report finished
// lessons through the same kind of fake, and read the discovery state. The default pack id is
// static, so it is reset around each popup test.
std::unique_ptr<PadSample> Pad(SampleGroup group, int position = 0) {
    return std::make_unique<PadSample>(group, "s" + std::to_string(position), position, 0.5f, false);
}

// The same pads serve as the only step's pads and as the lesson's own list. The pack id and the
// index are what the popup's rules are tested with.
std::shared_ptr<const Lessons::Lesson> MakeLesson(const std::string& packId, int index,
                                                  std::vector<PadSample*> firstStep) {
    std::vector<std::shared_ptr<Lessons::LessonStep>> steps{
        std::make_shared<Lessons::LessonStep>(0.0f, firstStep)};
    return std::make_shared<Lessons::Lesson>("L", 4.0f, steps, firstStep, packId, index);
}

class PadTutorialScreenTest : public Screen::testing::ScreenFixture {
protected:
    Lessons::testing::FakeLessonManager lessons;
    // The overlay reads this through a callback, so changing it affects an overlay that is already
    // built; the test below relies on that.
    bool padsOpen = false;
    PadTutorialScreen* Open() {
        PadTutorialScreen* overlay = PadTutorialScreen::Build(
            nullptr, 400, [this] { return &lessons; }, [this] { return padsOpen; });
        overlay->gameObject().SetActive(true);
        return overlay;
    }
    // Asks for both parts: the overlay switched on, and the button's group active along with all
    // its parents. Dimming left without its button counts as not shown.
    static bool Shown(const PadTutorialScreen* overlay) {
        return overlay->gameObject().activeSelf() && overlay->parts().startLessonGroup->activeInHierarchy();
    }
};

TEST_F(PadTutorialScreenTest, TheDimmingAndItsButtonShowAndGoTogether) {
    auto drum = Pad(SampleGroup::Drums);
    lessons.current = MakeLesson("Pack", 0, {drum.get()});
    PadTutorialScreen* overlay = Open();
    EXPECT_EQ(overlay->parts().autoPlayTransform->anchoredPosition(),
              PadTutorialScreen::PhoneStartButtonPosition);

    // Over blocked pads a tap beside the button changes nothing: the button stays with the dimming.
    overlay->parts().background->Press();
    EXPECT_TRUE(Shown(overlay));
    // Over open pads it closes the whole overlay, so the next press plays.
    padsOpen = true;
    // The same press as before now closes the overlay, and the only difference is the flag. It
    // must not start a lesson either, hence the check for empty starts.
    overlay->parts().background->Press();
    EXPECT_FALSE(overlay->gameObject().activeSelf());
    EXPECT_TRUE(lessons.starts.empty());

    // Shown again, the button comes back with the dimming.
    overlay->gameObject().SetActive(true);
    EXPECT_TRUE(Shown(overlay));
    overlay->parts().startButton->Press();
    ASSERT_EQ(lessons.starts.size(), 1u);
    EXPECT_EQ(lessons.starts[0].lesson, lessons.current);
    EXPECT_EQ(lessons.starts[0].origin, Common::ScreenNavigationEnum::LessonPad);
    EXPECT_EQ(lessons.starts[0].mode, LessonMode::Demo);
    EXPECT_FALSE(overlay->gameObject().activeSelf());

    // Without a current lesson the button still closes the overlay rather than leave it dimmed.
    lessons.current = nullptr;
    overlay->gameObject().SetActive(true);
    overlay->parts().startButton->Press();
    // Still the one start from the earlier press: without a lesson the button adds none.
    EXPECT_EQ(lessons.starts.size(), 1u);
    EXPECT_FALSE(overlay->gameObject().activeSelf());

    // The ratio is changed before a second overlay is opened, and the position is read from that
    // new one.
    device.ratio = Orvix::Kit::BaseKit::ScreenRatio::ratio_4_3;
    EXPECT_EQ(Open()->parts().autoPlayTransform->anchoredPosition(),
              PadTutorialScreen::TabletUprightStartButtonPosition);
}

// ----- Hand-placing popup

using namespace HandAnimation;

class HandPlacingTest : public Screen::testing::ScreenFixture {
protected:
    Lessons::testing::FakeLessonManager lessons;
    Lessons::FeatureDiscoveryManagerInMemory discovery;
    PadScene::testing::RecordingScreenManager screens;
    std::unique_ptr<PadSample> drum = Pad(SampleGroup::Drums);

    void SetUp() override {
        ScreenFixture::SetUp();
        // The first manager created fixes the default pack id for those after it. Without the
        // reset, a manager left over from an earlier test would decide which lessons count as
        // default here.
        HandPlacingPopupManagerImpl::ResetDefaultSamplePackForTesting();
        i18n::LocalizationManager::LoadLanguageFile(i18n::LocalizationManager::Language::English, false);
    }
    void TearDown() override {
        HandPlacingPopupManagerImpl::ResetDefaultSamplePackForTesting();
        i18n::LocalizationManager::Reset();
        ScreenFixture::TearDown();
    }
    // Only the score varies between calls, and it fills both score arguments; the remaining
    // numbers stay at zero.
    Lessons::LessonScoreResult Result(std::shared_ptr<const Lessons::Lesson> lesson, float best) {
        return Lessons::LessonScoreResult(std::move(lesson), "LessonPad", best, best, 0, 0, 0, 0, 0, 0);
    }
};

TEST_F(HandPlacingTest, TheSwitchIsOffSoNoLessonShowsThePopup) {
    HandPlacingPopupManagerImpl manager(&lessons, &discovery, &screens, "Devevuz");
    // Includes index 1 in manual mode, which the next test shows to be accepted once the switch is
    // on, so here the switch alone refuses it.
    for (int index = 0; index < 4; ++index)
        for (LessonMode mode : {LessonMode::Manual, LessonMode::Demo})
            EXPECT_FALSE(manager.ShouldDisplayPopup(MakeLesson("Devevuz", index, {drum.get()}).get(), mode));
    // A null lesson is answered with false here, while DisplayPopup throws on it.
    EXPECT_FALSE(manager.ShouldDisplayPopup(nullptr, LessonMode::Manual));
}

TEST_F(HandPlacingTest, WithTheSwitchOnTheRulesPickTheFirstThreeDefaultLessonsAndAGoodScoreMarksTheType) {
    HandPlacingPopupManagerImpl manager(&lessons, &discovery, &screens, "Devevuz");
    // A later manager keeps the first default pack id.
    HandPlacingPopupManagerImpl later(&lessons, &discovery, &screens, "Other");
    manager.SetDisplaySwitchForTesting(true);
    later.SetDisplaySwitchForTesting(true);
    const auto second = MakeLesson("Devevuz", 1, {drum.get()});
    EXPECT_TRUE(manager.ShouldDisplayPopup(second.get(), LessonMode::Manual));
    // The later manager was given "Other", yet accepts a "Devevuz" lesson, so it uses the id kept
    // from the first.
    EXPECT_TRUE(later.ShouldDisplayPopup(second.get(), LessonMode::Manual));
    EXPECT_FALSE(manager.ShouldDisplayPopup(second.get(), LessonMode::Demo));
    // Index 3 is the fourth lesson, the first one past the limit. The temporary lesson lives until
    // the end of the full statement, so the raw pointer holds for the call.
    EXPECT_FALSE(
        manager.ShouldDisplayPopup(MakeLesson("Devevuz", 3, {drum.get()}).get(), LessonMode::Manual));
    EXPECT_FALSE(manager.ShouldDisplayPopup(MakeLesson("Other", 0, {drum.get()}).get(), LessonMode::Manual));

    manager.DisplayPopup(second.get(), {});
    EXPECT_EQ(screens.calls.back(), "ShowPopupHandPlacing None Fade");
    // Exactly on the limit, which does not count.
    lessons.Finish(Result(second, 0.51f));
    EXPECT_EQ(discovery.GetDiscoveryState(Feature::PopupHandPlacementMelody), DiscoveryState::ToDiscover)
        << "the score must be above 0.51";
    // The score is high enough this time, so only the demo mode can be what keeps the feature
    // undiscovered.
    lessons.Finish(Result(second, 0.8f), LessonMode::Demo);
    EXPECT_EQ(discovery.GetDiscoveryState(Feature::PopupHandPlacementMelody), DiscoveryState::ToDiscover);
    lessons.Finish(Result(second, 0.8f));
    EXPECT_EQ(discovery.GetDiscoveryState(Feature::PopupHandPlacementMelody), DiscoveryState::Discovered);
    // The same call returned true at the start of the test; the discovered feature is what turns
    // it to false.
    EXPECT_FALSE(manager.ShouldDisplayPopup(second.get(), LessonMode::Manual));

    // Asking about a lesson past the limit gives false, but displaying one is an error, so callers
    // need to ask first.
    EXPECT_THROW(manager.DisplayPopup(MakeLesson("Devevuz", 5, {drum.get()}).get(), {}), engine::Exception);
    EXPECT_THROW(manager.DisplayPopup(nullptr, {}), engine::Exception);
    EXPECT_THROW(HandPlacingPopupManagerImpl::FeatureOf(static_cast<HandAnimationType>(3)),
                 engine::ArgumentException);
}

TEST_F(HandPlacingTest, ThePicturesGoBackAndForthUntilDoneAndOnePictureStays) {
    PingPong slide;
    std::vector<std::size_t> order{slide.index};
    // Eight steps over four pictures cover both turns. An end picture is not repeated when the
    // direction changes, so a full round takes 2 * (4 - 1) = 6 steps and the index is back at 0
    // after the sixth.
    for (int i = 0; i < 8; ++i) {
        slide.Advance(4);
        order.push_back(slide.index);
    }
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 2, 1, 0, 1, 2}));
    PingPong single;
    // With one picture there is nowhere to go, and the index must not leave the range.
    single.Advance(1);
    EXPECT_EQ(single.index, 0u);

    HandPlacingPopupBehaviour* popup = HandPlacingPopupBehaviour::Build(
        nullptr, [this] { return &screens; }, "Devevuz");
    int closed = 0;
    popup->Show(
        static_cast<int>(HandAnimationType::BeatAndMelody), [&closed] { ++closed; },
        Screen::Orientation::NoTransition);
    // Each picture for half a second: six changes in about three seconds.
    std::vector<std::size_t> shown{popup->shownPicture()};
    // Sampling after each frame and noting only changes gives the order of the pictures, so a
    // skipped one would show as a gap. The six expected entries are the first picture and five
    // changes; the loop ends before the next one, which would return to 0.
    for (int frame = 0; frame < 175; ++frame) {
        Frame();
        if (popup->shownPicture() != shown.back()) shown.push_back(popup->shownPicture());
    }
    EXPECT_EQ(shown, (std::vector<std::size_t>{0, 1, 2, 3, 2, 1}));
    popup->OnCloseButtonClicked();
    EXPECT_FALSE(popup->slideShowRunning());
    // The callback runs once, on closing, and not when the pictures turn round.
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(screens.calls.back(), "HidePopupHandPlacing LessonPad Fade");
    EXPECT_THROW(popup->Show(7, {}, Screen::Orientation::NoTransition), engine::ArgumentException);
}

}  // namespace
}  // namespace StompwellScripts::Tutorial
