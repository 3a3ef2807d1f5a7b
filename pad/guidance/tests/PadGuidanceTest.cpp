// The pad screen's first-time rules: which hint the screen offers once shown, and what a lesson
// start asks of the screen (the forced preview, the manual-lesson overlay).
#include "pad/screen/PadGuidance.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The fakes below need the event enumerations first.
#include "services/events/EventEnums.h"

#include "catalogue/tests/CatalogueFakes.h"
#include "engine/testing/EngineTest.h"
#include "lessons/engine/testing/FakeLessonManager.h"
#include "lessons/services/FeatureDiscoveryManager.h"
#include "pad/scene/tests/RecordingScreenManager.h"
#include "shell/i18n/LocalizationManager.h"

namespace StompwellScripts::Pad {
namespace {

using Lessons::DiscoveryState;
using Lessons::Feature;
using Lessons::LessonMode;
using Sample::PadSample;
using Sample::SampleGroup;

// Records the calls in order as strings. Both buttons stay null, which is enough because the
// displayer below never looks at the button.
class RecordingView final : public PadGuidanceView {
public:
    std::vector<std::string> calls;
    engine::ui::Button* lessonButton = nullptr;
    engine::ui::Button* catalogButton = nullptr;
    void BlockClick(bool blocked) override { calls.push_back(blocked ? "block" : "unblock"); }
    void SetAutoModeTutorialVisibility(bool visible) override {
        // Only showing is recorded, so a call that hides the pointer leaves no trace in the
        // expected lists.
        if (visible) calls.push_back("preview pointer");
    }
    void DisplayLessonManualTutorial(const std::vector<PadSample*>& pads, const std::string& text) override {
        calls.push_back("manual hint " + std::to_string(pads.size()) + " " + text);
    }
    engine::ui::Button* GetLessonButtonReference() const override { return lessonButton; }
    engine::ui::Button* GetCatalogButtonReference() const override { return catalogButton; }
};

// Stands in for the tooltip: it notes what was asked for and holds the callback, so a test decides
// when, and with which answer, the tooltip closes.
class RecordingDisplayer final : public Tutorial::TutorialDisplayer {
public:
    std::vector<std::string> shown;
    std::vector<Callback> callbacks;
    void DisplayTutorial(const TutorialConfig& config, bool callBase, bool dismissable,
                         Callback callback) override {
        // The string is key, alignment, feature, tip offset and arrow offset, with offsets cut to
        // whole numbers. A " ?" is added unless both flags are true, so a match with a plain
        // string also proves the flags.
        shown.push_back(config.LocalizeKey + " " + Tutorial::ToString(config.Alignment) + " " +
                        Lessons::ToString(*config.Feature) + " " +
                        std::to_string(static_cast<int>(config.tipOffset)) + " " +
                        std::to_string(static_cast<int>(config.arrowHorizontalOffset)) +
                        (callBase && dismissable ? "" : " ?"));
        callbacks.push_back(std::move(callback));
    }
    void Dismiss() override {}
};

// Declines each popup, and fails the test if one is displayed in spite of that.
class NeverPopup final : public Tutorial::HandAnimation::HandPlacingPopupManager {
public:
    bool ShouldDisplayPopup(const Lessons::Lesson*, LessonMode) override { return false; }
    void DisplayPopup(const Lessons::Lesson*, std::function<void()>) override { ADD_FAILURE(); }
};

class Host final : public engine::Behaviour {};

// Builds the guidance over recorders and in-memory fakes. Tests drive it through OnShown and
// OnLessonStarted, then read what the view, the displayer or the screen manager noted.
class PadGuidanceTest : public engine::testing::EngineTest {
protected:
    RecordingView view;
    Lessons::testing::FakeLessonManager lessons;
    Lessons::FeatureDiscoveryManagerInMemory discovery;
    PadScene::testing::RecordingScreenManager screens;
    Catalogue::testing::Journal journal;
    Catalogue::testing::FakeSampleManager samples{journal};
    RecordingDisplayer displayer;
    NeverPopup popup;
    engine::GameObject* host = engine::GameObject::Create("Host");
    // Read through the lambdas set in SetUp each time the guidance asks, so a test can switch them
    // halfway.
    bool newFtue = false, consentOpen = false;
    PadGuidanceServices extra;
    std::unique_ptr<PadGuidance> guidance;
    PadSample drum{SampleGroup::Drums, "d", 0, 0.5f, false};
    PadSample lead{SampleGroup::Lead, "l", 4, 0.5f, false};

    void SetUp() override {
        i18n::LocalizationManager::LoadLanguageFile(i18n::LocalizationManager::Language::English, false);
        samples.current = "Pack";
        extra.tutorialDisplayer = &displayer;
        extra.handPlacingPopupManager = &popup;
        extra.newFtue = [this] { return newFtue; };
        extra.consentWindowOpen = [this] { return consentOpen; };
        // The services are overridden before the guidance is built. Their address is passed on, so
        // they are a member and not a local.
        PadGuidanceServices::Override(&extra);
        guidance = std::make_unique<PadGuidance>(PadGuidance::Collaborators{
            &view, &lessons, &discovery, &screens, &samples, host->AddComponent<Host>()});
        guidance->Initialize();
    }
    void TearDown() override {
        // The guidance goes first, while the services and the language it works with are still in
        // place.
        guidance.reset();
        PadGuidanceServices::Override(nullptr);
        i18n::LocalizationManager::Reset();
    }
    // Marks features as already seen, so that the rules before the one under test have nothing
    // left to offer.
    void Discover(std::initializer_list<Feature> features) {
        for (Feature f : features) discovery.MarkFeatureAsDiscovered(f);
    }
    // Ten frames give the work that OnShown leaves for later frames time to run before the test
    // looks.
    void ShownAndWait() {
        guidance->OnShown();
        Frames(10);
    }
    // Starts a lesson of one step at time 0 and sets the fake manager to match before the guidance
    // is told, as the guidance may ask it for the current lesson or step.
    std::shared_ptr<const Lessons::Lesson> Start(std::vector<PadSample*> firstStep, LessonMode mode,
                                                 bool retry = false) {
        auto step = std::make_shared<Lessons::LessonStep>(0.0f, firstStep);
        auto lesson = std::make_shared<Lessons::Lesson>(
            "L", 2.0f, std::vector<std::shared_ptr<Lessons::LessonStep>>{step}, firstStep, "Pack", 0);
        // The manager's current step is a raw pointer; this list keeps each step alive until the
        // test ends.
        steps.push_back(step);
        lessons.current = lesson;
        lessons.currentStep = step.get();
        guidance->OnLessonStarted(lesson, mode, retry, scoreTooLow);
        return lesson;
    }
    std::vector<std::shared_ptr<Lessons::LessonStep>> steps;
    // OnLessonStarted can change this flag: the guidance clears it after acting on it, which a
    // test below checks.
    bool scoreTooLow = false;
};

TEST_F(PadGuidanceTest, TheInvitationComesFirstOnceTheConsentWindowIsClosed) {
    consentOpen = true;
    ShownAndWait();
    // With the consent window open nothing is offered, even after the full wait.
    EXPECT_TRUE(screens.calls.empty());
    consentOpen = false;
    // One frame is enough and OnShown is not called again: the earlier call is still waiting for
    // the window to close.
    Frame();
    EXPECT_EQ(screens.calls, std::vector<std::string>{"ShowIncentiveLessonPopup None BottomSlow"});
    // The invitation takes this showing for itself; no tooltip follows it.
    EXPECT_TRUE(displayer.shown.empty());
}

TEST_F(PadGuidanceTest, TheTooltipRulesInTheirOrder) {
    // With the invitation already closed, the tooltips get their turn.
    Discover({Feature::IncentivePopupClosed});
    ShownAndWait();
    ASSERT_EQ(displayer.shown,
              std::vector<std::string>{"pad_tutorial_button_first_open_text BottomRight OpenLesson 90 130"});
    // The hint counts as discovered even when the callback gets false. The suggestion is recorded
    // for the pack that is current, here "Pack".
    displayer.callbacks[0](false);
    EXPECT_EQ(discovery.GetDiscoveryState(Feature::OpenLesson), DiscoveryState::Discovered);
    EXPECT_TRUE(discovery.GetLessonSuggestionHasBeenShownForPack("Pack"));

    // A pack whose suggestion was not shown and whose first lesson is still to play points at
    // the lessons again; otherwise the catalogue's turn comes.
    samples.current = "Other";
    ShownAndWait();
    EXPECT_EQ(displayer.shown.back(), "pad_tutorial_button_first_open_text BottomRight OpenLesson 90 130");
    displayer.callbacks.back()(true);
    // The first lesson is no longer the latest playable one, so "Third" gets no lessons hint
    // although none was shown for it, and the catalogue hint follows.
    lessons.latestPlayable = 1;
    samples.current = "Third";
    ShownAndWait();
    EXPECT_EQ(displayer.shown.back(), "pad_catalog_first_open BottomLeft OpenCatalog 40 -16");
    displayer.callbacks.back()(true);
    EXPECT_EQ(discovery.GetDiscoveryState(Feature::OpenCatalog), DiscoveryState::Discovered);
    const std::size_t count = displayer.shown.size();
    ShownAndWait();
    EXPECT_EQ(displayer.shown.size(), count) << "everything discovered: no tooltip";

    // The invitation's "later" sets the lessons hint due again: it shows at once, but never
    // over a lesson.
    discovery.SetDiscoveryState(Feature::OpenLesson, DiscoveryState::ToDiscover);
    // Neither OnShown nor a frame comes between the state change and this check, so the hint is
    // shown from within the change itself.
    EXPECT_EQ(displayer.shown.size(), count + 1);
    // The last tooltip's callback was not run, so it has not marked the lessons hint as
    // discovered; the running lesson is what holds it back.
    lessons.current = std::make_shared<Lessons::Lesson>(
        "L", 1.0f, std::vector<std::shared_ptr<Lessons::LessonStep>>{}, std::vector<PadSample*>{}, "Pack", 0);
    ShownAndWait();
    EXPECT_EQ(displayer.shown.size(), count + 1);
}

TEST_F(PadGuidanceTest, WithoutTheNewFtueOnlyTheFirstManualStartPointsAtThePreview) {
    // A retry with the old rules: the pointer appears, but clicks are unblocked and not blocked as
    // in the forced preview.
    Start({&drum}, LessonMode::Manual, true);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"unblock", "preview pointer"}))
        << "a retry keeps the pads";
    EXPECT_EQ(discovery.GetDiscoveryState(Feature::LessonDemoFirstTime), DiscoveryState::Discovered);
    view.calls.clear();
    // The first start marked the demo as discovered, so a second manual start offers nothing.
    Start({&drum}, LessonMode::Manual);
    EXPECT_TRUE(view.calls.empty());
}

// The same kind of lesson is started again and again, and each start moves one stage on: forced
// preview, manual hint, nothing.
TEST_F(PadGuidanceTest, TheNewFtueForcesEachKindsPreviewOnceThenShowsItsManualHint) {
    newFtue = true;
    Start({&drum}, LessonMode::Demo);
    EXPECT_TRUE(view.calls.empty()) << "a Demo offers nothing";
    // A single Lead pad makes this a melody lesson, which has its own discovery state apart from
    // the other kinds.
    Start({&lead}, LessonMode::Manual);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"block", "preview pointer"}));
    EXPECT_EQ(discovery.GetDiscoveryState(Feature::LessonMelodyDemo), DiscoveryState::Discovered);
    view.calls.clear();
    Start({&lead}, LessonMode::Manual);
    EXPECT_EQ(view.calls,
              std::vector<std::string>{"manual hint 1 Tap the glowing pads when their ring is full"});
    view.calls.clear();
    Start({&lead}, LessonMode::Manual);
    EXPECT_TRUE(view.calls.empty()) << "each hint once";

    scoreTooLow = true;
    // A score that was too low brings the forced preview back although this kind has used up both
    // its hints. The flag is cleared, so it does so once.
    Start({&lead}, LessonMode::Manual);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"block", "preview pointer"}));
    EXPECT_FALSE(scoreTooLow);

    // Two pads together: the synchronised kind, its preview first.
    view.calls.clear();
    // Both starts write into the same list: the first gives the block and the pointer, the second
    // the hint. The used-up melody hints do not count against this kind.
    Start({&drum, &lead}, LessonMode::Manual);
    Start({&drum, &lead}, LessonMode::Manual);
    EXPECT_EQ(view.calls,
              (std::vector<std::string>{"block", "preview pointer",
                                        "manual hint 2 Tap these pads together, at the same time"}));

    // A step without pads is skipped, not thrown on.
    view.calls.clear();
    // An empty step has no pads to tell a kind from.
    EXPECT_NO_THROW(Start({}, LessonMode::Manual));
    EXPECT_TRUE(view.calls.empty());
}

}  // namespace
}  // namespace StompwellScripts::Pad
