// The pad screen in a whole pad scene on the manual clock: real sample manager over a recording
// audio engine, pointer sequences through the event system, and an off-screen render.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/composition/PadSceneGraph.h"
#include "engine/core/GameObject.h"
#include "engine/render/testing/UiShot.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"
#include "foundation/base/testing/FakeDeviceManager.h"
#include "lessons/engine/testing/SilentLessonManager.h"
#include "pad/sample_manager/tests/SampleFakes.h"
#include "pad/scene/tests/RecordingScreenManager.h"
#include "pad/scene/tests/SceneFakes.h"
#include "pad/screen/PadScreen.h"
#include "platform/os/HapticFeedback.h"
#include "screens_kit/bridge/tests/EmptyPackageScreensHelper.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/screens/ScreenScene.h"

namespace StompwellScripts::Pad {
namespace {

using namespace Sample::testing;
using Lessons::LessonMode;
using Lessons::LessonStep;
using PadScene::PadSceneGraph;
using platform::os::HapticFeedback;
using Sample::SampleGroup;
using Strings = std::vector<std::string>;
using engine::ui::Vector2;

// HapticsManager asks this device for the runtime type; the rest of the answers come from the fake
// it derives from.
struct IosDevice : Orvix::Kit::BaseKit::Devices::testing::FakeDeviceManager {
    Orvix::Kit::BaseKit::RuntimeType GetRuntimeType() const override {
        return Orvix::Kit::BaseKit::RuntimeType::Ios;
    }
};

// A lesson service the test steers: mode, current step, all-steps flag, judged status.
class ScriptedLessons final : public Lessons::testing::SilentLessonManager {
public:
    // The mode is only what a test sets. StartLesson below doesn't change it, so a test that needs
    // Demo has to assign it as well as raise the event.
    LessonMode mode = LessonMode::Manual;
    std::shared_ptr<const Lessons::Lesson> lesson;
    // Not owned: tests point it at steps on their own stack and set it back to null before those
    // go, because the scene is still alive in TearDown, after the test body has returned.
    const LessonStep* step = nullptr;
    // ProcessInputScore hands this out for each judged press, so the flash colour a test expects
    // follows from it.
    Lessons::StepAccuracyStatus status = Lessons::StepAccuracyStatus::TooFast;
    // Counts the calls of ProcessInputScore. It tells a press that was judged from one that merely
    // played its sound.
    int scored = 0;

    std::shared_ptr<const Lessons::Lesson> GetCurrentLesson() const override { return lesson; }
    const LessonStep* GetCurrentLessonStep() const override { return step; }
    LessonMode GetCurrentMode() const override { return mode; }
    float GetCurrentLessonTime() const override { return 1.0f; }
    Lessons::LessonInputScore ProcessInputScore(float) override {
        ++scored;
        return {0.1f, status};
    }
    bool ended = false;  // the current lesson played to its end and stays current
    // Derived from two fields, so giving the fake a lesson is enough to make it "playing", and a
    // lesson that has ended can still be the current one.
    bool IsLessonPlaying() const override { return lesson != nullptr && !ended; }
    std::vector<std::string> calls;  // "start:<origin>:<mode>", "stop"
    // Makes the lesson current and logs the call, but raises no event: tests raise
    // LessonStartedEvent themselves. A mode other than Demo is logged as "manual", and an empty
    // optional as "none".
    void StartLesson(std::shared_ptr<const Lessons::Lesson> started, Common::ScreenNavigationEnum origin,
                     std::optional<LessonMode> startedMode) override {
        lesson = std::move(started);
        calls.push_back("start:" + Common::ToString(origin) + ":" +
                        (startedMode == LessonMode::Demo ? "demo"
                         : startedMode                   ? "manual"
                                                         : "none"));
    }
    // Leaves the lesson current, so a test can see that stopping and clearing are two separate
    // steps with time between them.
    void StopLesson(bool) override { calls.push_back("stop"); }
    void ClearCurrentLesson() override { lesson = nullptr; }
    bool IsLessonUnlocked(const Lessons::Lesson&) const override { return true; }
};

// Each test gets a freshly built scene. The fakes are members of the fixture, so they are
// destroyed after TearDown has taken down the scene objects that hold pointers to them.
class PadScreenTest : public engine::testing::EngineTest, protected PadScene::testing::SceneFakes {
protected:
    static constexpr int kWidth = 540, kHeight = 960;

    // Declared before haptics, which keeps its address: members are destroyed in reverse order, so
    // the manager goes first. The same holds for screensHelper and pushScreens.
    IosDevice device;
    std::unique_ptr<Haptics::HapticsManager> haptics;
    ScriptedLessons lessons;
    DynamicScreens::testing::EmptyPackageScreensHelper screensHelper;
    DynamicScreens::PushScreenDisplayManagerImpl pushScreens{&screensHelper};
    Ads::LoggingAdsManager ads;

    // This and the two raw pointers below belong to the scene and are valid from SetUp until
    // TearDown destroys the root.
    engine::GameObject* root = nullptr;
    Screen::ScreenScene screens;
    PadScreen* screen = nullptr;
    Sample::DebounceSampleManager* front = nullptr;

    // The order matters: screen size and language first, then the packs and group configs, then
    // the scene graph that works with them, and last the first frame and the Show.
    void SetUp() override {
        engine::ui::Screen::SetSize(kWidth, kHeight);
        i18n::LocalizationManager::LoadLanguageFile(i18n::LocalizationManager::Language::English, false);
        HapticFeedback::ClearRequests();
        haptics = std::make_unique<Haptics::HapticsManager>(&device);
        // Sample names carry their index, which lets tests name sounds by pad: deck A pad i holds
        // "s" plus i, and deck B pad j holds sample 12 + j, so sample 15 sits on deck B pad 3.
        PadSampleList pads;
        // Deck A: 4 drums then 8 leads; deck B: 12 basses.
        for (int i = 0; i < 24; ++i) {
            const SampleGroup group = i < 4    ? SampleGroup::Drums
                                      : i < 12 ? SampleGroup::Lead
                                               : SampleGroup::Bass;
            pads.push_back(Sample::testing::Pad("Devevuz", "s" + std::to_string(i), group, i));
        }
        // Both packs get the same list, so a test can change the pack id without changing what the
        // pads hold.
        packs.packs["Devevuz"] = pads;
        packs.packs["P"] = pads;
        for (SampleGroup g : Sample::kAllSampleGroups) configs.SampleConfigsList.push_back({g, nullptr});

        root = engine::GameObject::Create("PadScene");
        auto* canvasObject = engine::ui::CreateUIObject("Canvas", root);
        canvasObject->AddComponent<engine::ui::Canvas>();
        screen = PadScreen::Build(canvasObject);
        screens = Screen::ScreenScene::Build(root, screen);
        front = root->AddComponent<Sample::DebounceSampleManager>();
        // Starts from the fakes shared by scene tests; the lines below put in the collaborators
        // that these tests steer or look at.
        PadSceneGraph::Collaborators wiring = SceneCollaborators(front, screens.screenManager);
        wiring.hapticsManager = haptics.get();
        wiring.lessonManager = &lessons;
        wiring.dynamicScreenHelper = &screensHelper;
        wiring.pushScreenDisplayManager = &pushScreens;
        wiring.adsManager = &ads;
        wiring.gdprDisplayer = root->AddComponent<Ads::GdprDisplayer>();
        wiring.globalInputManager = screens.globalInput;
        root->AddComponent<PadSceneGraph>(wiring);
        AsAReturningUser({"Devevuz", "P"});
        Frame();
        // Stops the set-up here if the screen didn't start in that frame, rather than letting each
        // test fail later for a less obvious reason.
        ASSERT_TRUE(screen->started());
        screen->Show(Common::ScreenNavigationEnum::LaunchScreen, 0, Screen::Orientation::NoTransition, false);
        // Lays out the canvas now, because the tests aim their pointers at pad rectangles and need
        // the final positions.
        engine::ui::Canvas::ForceUpdateCanvases();
        Frame();
        // Drops whatever the set-up sent to the audio engine, so that Plays() starts empty in each
        // test.
        audio.calls.clear();
    }

    // Takes down the screens before the root they were built under, then runs a frame while the
    // fakes still exist. The screen size is global, so it is reset for the tests that follow.
    void TearDown() override {
        screens.Destroy();
        engine::GameObject::Destroy(root);
        Frame();
        engine::ui::Screen::Reset();
    }

    // What the screen's own presenter gets, with another feedback label.
    PadPresenter::Collaborators Collaborators(TimingFeedbackManager* feedback) {
        // The copy shares the screen, the managers and the fakes with the screen's own presenter.
        // A second presenter made from it acts on the same pads, but its labels go to the test's
        // recorder.
        PadPresenter::Collaborators c = screen->PresenterCollaborators();
        c.timingFeedback = feedback;
        return c;
    }

    // Takes 0 to 11, with no range check. Pads 0 to 3 are drums and 4 to 11 are leads, as dealt
    // out in SetUp.
    PadView* DeckAPad(int index) const {
        return screen->parts().deckA->pads()[static_cast<std::size_t>(index)];
    }
    // The world position is used unchanged both as a pointer position and as a pixel position in
    // the off-screen render.
    Vector2 Centre(const PadView* pad) const { return pad->rectTransform().worldRect().center(); }

    // Filters the audio log down to started sounds, in order, and cuts the five characters of the
    // prefix: "play:s4" becomes "s4". Other audio calls are left out.
    Strings Plays() const {
        Strings out;
        for (const auto& c : audio.calls)
            if (c.rfind("play:", 0) == 0) out.push_back(c.substr(5));
        return out;
    }
    // Runs the queued pointer events and the frame that hands the plays to the audio engine.
    void Input() {
        // Pointer calls only queue events. They must be processed before the frame runs, or the
        // presses would reach the audio engine a frame late and Plays() would miss them.
        screens.eventSystem->ProcessQueued();
        Frame();
    }
};

TEST_F(PadScreenTest, PointerSequencesOnThePads) {
    auto* es = screens.eventSystem;
    // Press, slide onto the next pad while held, slide back, release outside every pad.
    es->PointerDown(0, Centre(DeckAPad(4)));
    es->PointerMove(0, Centre(DeckAPad(5)));
    es->PointerMove(0, Centre(DeckAPad(4)));
    es->PointerMove(0, {2, 2});
    es->PointerUp(0, {2, 2});
    // The five events go through in one batch with no frame between them, so this checks that the
    // pad ends up released even when press and release arrive together.
    screens.eventSystem->ProcessQueued();
    EXPECT_FALSE(DeckAPad(4)->pressed());
    Frame();
    // The per-frame front keeps one press per group and frame: the leads of one frame are
    // cut to the last one, so each press goes through on its own frame below.
    audio.calls.clear();

    // The same path again with a frame per step: down on 4 plays s4, sliding to 5 plays s5 and
    // lets go of 4, and sliding back plays s4 a second time.
    es->PointerDown(0, Centre(DeckAPad(4)));
    Input();
    EXPECT_TRUE(DeckAPad(4)->pressed());
    es->PointerMove(0, Centre(DeckAPad(5)));
    Input();
    EXPECT_FALSE(DeckAPad(4)->pressed());
    EXPECT_TRUE(DeckAPad(5)->pressed());
    es->PointerMove(0, Centre(DeckAPad(4)));
    Input();
    // The point near the corner is outside the pads, so leaving pad 4 releases it and the later up
    // event has no pad to act on.
    es->PointerMove(0, {2, 2});
    es->PointerUp(0, {2, 2});
    Input();
    EXPECT_EQ(Plays(), (Strings{"s4", "s5", "s4"}));
    for (PadView* pad : screen->parts().deckA->pads()) EXPECT_FALSE(pad->pressed());

    // A mouse moved over a pad without a button plays nothing; a second touch on a held pad
    // does nothing either.
    audio.calls.clear();
    // Pointer -1 is the mouse and has no button down here, unlike the touches 0 and 1, so entering
    // the pad is only a hover.
    es->PointerMove(-1, Centre(DeckAPad(6)));
    Input();
    es->PointerDown(0, Centre(DeckAPad(7)));
    Input();
    // Touch 0 is still down on pad 7, so the second touch finds it already pressed and s7 is
    // played once, not twice.
    es->PointerDown(1, Centre(DeckAPad(7)));
    Input();
    EXPECT_EQ(Plays(), (Strings{"s7"}));
    EXPECT_EQ(DeckAPad(7)->lastClip(), "PadPress");
}

TEST_F(PadScreenTest, DemoModeAndAllStepsPressedIgnorePressesButDemoStillVibratesOnDrums) {
    auto* es = screens.eventSystem;
    struct Case {
        const char* name;
        LessonMode mode;
        bool allSteps;
        int pad;
        std::size_t haptics;
        bool plays;
    };
    // Sound and vibration are decided separately. A drum in Demo vibrates without playing, a lead
    // in Manual plays without vibrating, and once the steps are all pressed neither happens, even
    // on a drum.
    for (const Case& c : {Case{"manual drum", LessonMode::Manual, false, 0, 1, true},
                          Case{"manual lead", LessonMode::Manual, false, 4, 0, true},
                          Case{"demo drum", LessonMode::Demo, false, 1, 1, false},
                          Case{"all steps drum", LessonMode::Manual, true, 2, 0, false}}) {
        lessons.mode = c.mode;
        // Raised in every row, false included, so that no row depends on the flag left by the one
        // before it.
        lessons.AllStepsPressed.Raise(c.allSteps);
        HapticFeedback::ClearRequests();
        audio.calls.clear();
        // Down and up in the same frame still count as one full press.
        es->PointerDown(0, Centre(DeckAPad(c.pad)));
        es->PointerUp(0, Centre(DeckAPad(c.pad)));
        Input();
        EXPECT_EQ(HapticFeedback::Requests().size(), c.haptics) << c.name;
        // Guards the index below, since the rows that expect no vibration leave the request list
        // empty.
        if (c.haptics) {
            EXPECT_EQ(HapticFeedback::Requests()[0], "Haptic 6") << c.name;
        }
        EXPECT_EQ(Plays().size(), c.plays ? 1u : 0u) << c.name;
    }
}

TEST_F(PadScreenTest, TheLessonFlowFollowsTheLessonManager) {
    PadPresenter& presenter = screen->GetPresenter();
    auto lessonOf = [](const std::string& packId) {
        return std::make_shared<const Lessons::Lesson>("L", 1.0f, std::vector<std::shared_ptr<LessonStep>>{},
                                                       std::vector<Sample::PadSample*>{}, packId, 0);
    };
    const auto demo = lessonOf("Devevuz");
    pushScreens.SetPushScreenDisplayAvailable(true);
    // Raising the event doesn't change what the fake reports as current, so the lesson is set by
    // hand before the listeners run.
    lessons.lesson = demo;
    lessons.LessonStartedEvent.Raise(demo, LessonMode::Demo);
    EXPECT_TRUE(screen->clicksBlocked());
    EXPECT_FALSE(pushScreens.IsPushScreenDisplayAvailable()) << "a pushed screen waits for the lesson's end";
    EXPECT_TRUE(log.Contains("a lesson plays: pushed screens wait for its end"));

    // Only the default pack's Demo zooms the decks out and back.
    struct Phase {
        Lessons::LessonPreviewPhase phase;
        PadZoomState defaultPack;
    };
    // Each phase is raised for the default pack and then for "P", which puts the zoom back to
    // Standard. Every row therefore starts from Standard, and Dezoomed in the second row is set
    // outright, not left over from a finished animation.
    for (const Phase& p : {Phase{Lessons::LessonPreviewPhase::Dezooming, PadZoomState::Transitioning},
                           Phase{Lessons::LessonPreviewPhase::ScheduledInputs, PadZoomState::Dezoomed},
                           Phase{Lessons::LessonPreviewPhase::Zooming, PadZoomState::Transitioning},
                           Phase{Lessons::LessonPreviewPhase::Irrelevant, PadZoomState::Standard}}) {
        lessons.LessonPreviewPhaseChanged.Raise(demo, p.phase);
        EXPECT_EQ(screen->CurrentZoomState(), p.defaultPack) << static_cast<int>(p.phase);
        lessons.LessonPreviewPhaseChanged.Raise(lessonOf("P"), p.phase);
        EXPECT_EQ(screen->CurrentZoomState(), PadZoomState::Standard) << static_cast<int>(p.phase);
    }

    // A finished Demo is followed by the Manual run at once; a stopped one is not.
    lessons.LessonStoppedEvent.Raise(demo, LessonMode::Demo, 0.0f, true);
    EXPECT_FALSE(screen->clicksBlocked());
    EXPECT_EQ(lessons.calls, (Strings{"start:None:manual"}));
    EXPECT_FALSE(pushScreens.IsPushScreenDisplayAvailable()) << "not between the Demo and its Manual run";
    lessons.calls.clear();
    lessons.LessonStoppedEvent.Raise(demo, LessonMode::Demo, 0.0f, false);
    // A Manual run that reaches its end starts nothing further. This is the point where pushed
    // screens are let through again.
    lessons.LessonStoppedEvent.Raise(demo, LessonMode::Manual, 3.0f, true);
    EXPECT_TRUE(lessons.calls.empty());
    EXPECT_TRUE(pushScreens.IsPushScreenDisplayAvailable()) << "the ended lesson lets them through";

    // The progress bar's buttons restart the lesson from the pad screen.
    presenter.OnStartPreviewClicked();
    presenter.OnStopPreviewClicked();
    presenter.OnRetryClicked();
    EXPECT_EQ(lessons.calls, (Strings{"stop", "start:LessonPad:demo", "stop", "start:LessonPad:manual",
                                      "stop", "start:LessonPad:manual"}));
}

TEST_F(PadScreenTest, PressTableOfThePresenter) {
    auto pads = packs.GetSamples("Devevuz");
    Sample::PadSample* s4 = pads[4].get();
    Sample::PadSample* s5 = pads[5].get();
    // The lesson uses both s4 and s5 while the steps below ask for s4 only. A press on s5 is thus
    // wrong for the step although the sample belongs to the lesson.
    auto lesson =
        std::make_shared<const Lessons::Lesson>("L", 4.0f, std::vector<std::shared_ptr<LessonStep>>{},
                                                std::vector<Sample::PadSample*>{s4, s5}, "Devevuz", 0);
    LessonStep stepOf4(0.5f, {s4});
    // These two step types accept the right pad and play its sound, but the press must not be
    // scored; the table checks this through the scored count of 0.
    Lessons::LessonStepFakeInitial fake(0.0f, {s4});
    Lessons::LessonStepNoFeedback noFeedback(0.5f, {s4});

    struct Case {
        const char* name;
        std::shared_ptr<const Lessons::Lesson> lesson;
        const LessonStep* step;
        int pad;
        const char* played;
        const char* clip;
        int scored;
    };
    // A wrong press replaces the pad's own sound with "WrongPad" and its normal clip with
    // "PadPressWrong", and is not scored. Only the last row, an ordinary step with the right pad,
    // reaches ProcessInputScore.
    for (const Case& c : {Case{"no lesson", nullptr, nullptr, 5, "s5", "PadPress", 0},
                          Case{"outside the step", lesson, &stepOf4, 5, "WrongPad", "PadPressWrong", 0},
                          Case{"fake initial", lesson, &fake, 4, "s4", "PadPress", 0},
                          Case{"no feedback", lesson, &noFeedback, 4, "s4", "PadPress", 0},
                          Case{"judged", lesson, &stepOf4, 4, "s4", "PadPress", 1}}) {
        lessons.lesson = c.lesson;
        lessons.step = c.step;
        lessons.scored = 0;
        audio.calls.clear();
        screens.eventSystem->PointerDown(0, Centre(DeckAPad(c.pad)));
        screens.eventSystem->PointerUp(0, Centre(DeckAPad(c.pad)));
        Input();
        EXPECT_EQ(Plays(), (Strings{c.played})) << c.name;
        EXPECT_EQ(DeckAPad(c.pad)->lastClip(), c.clip) << c.name;
        EXPECT_EQ(lessons.scored, c.scored) << c.name;
    }
    // The judged press flashed in the judgement's colour (TooFast is orange).
    const auto effect = DeckAPad(4)->parts().effect->color();
    EXPECT_NEAR(effect.r, 1.0f, 1e-3);
    EXPECT_NEAR(effect.g, 168 / 255.0f, 1e-3);
    // The step is a local of this test, so the fake must let go of it before the test returns and
    // the scene is taken down.
    lessons.lesson = nullptr;
    lessons.step = nullptr;
}

// Keeps how many pads each label was meant for and its status, in call order, but not which pads
// they were.
struct RecordingFeedback final : TimingFeedbackManager {
    std::vector<std::pair<std::size_t, Lessons::StepAccuracyStatus>> shown;
    void DisplayFeedback(const std::vector<PadView*>& pads, Lessons::StepAccuracyStatus status) override {
        shown.emplace_back(pads.size(), status);
    }
};

TEST_F(PadScreenTest, LabelsForOneAndSeveralPadsAndMissedInputs) {
    using S = Lessons::StepAccuracyStatus;
    RecordingFeedback feedback;
    // Not initialised yet: the presses below are direct calls, which lets the test hand over one
    // pad or several for the same sample.
    PadPresenter presenter(Collaborators(&feedback));
    auto pads = packs.GetSamples("Devevuz");
    LessonStep both(0.5f, {pads[4].get(), pads[5].get()});
    lessons.lesson =
        std::make_shared<const Lessons::Lesson>("L", 4.0f, std::vector<std::shared_ptr<LessonStep>>{},
                                                std::vector<Sample::PadSample*>{}, "Devevuz", 0);
    lessons.step = &both;
    lessons.status = S::Perfect;
    presenter.OnPadPressed(pads[4].get(), {DeckAPad(4)});
    // With two pads the press gives no label and a white flash instead of the judged colour. That
    // is why three presses leave two labels: Perfect for the first and Wrong for the third, whose
    // sample isn't in the step.
    presenter.OnPadPressed(pads[4].get(), {DeckAPad(4), DeckAPad(5)});
    EXPECT_EQ(DeckAPad(5)->lastClip(), "PadPress");
    EXPECT_EQ(DeckAPad(5)->parts().effect->color(), engine::ui::Color::white()) << "several pads show Good";
    presenter.OnPadPressed(pads[6].get(), {DeckAPad(6)});
    EXPECT_EQ(feedback.shown, (std::vector<std::pair<std::size_t, S>>{{1, S::Perfect}, {1, S::Wrong}}));

    // Needed before the event below is raised, as the presenter has to be listening to it. The
    // screen's own presenter has another label, so what is recorded comes from this one.
    presenter.Initialize(Screen::ScreenBehaviour::Visibility::Shown);
    feedback.shown.clear();
    lessons.FailedMultiInput.Raise({pads[5].get(), pads[13].get()});
    // Unlike a good press on several pads, a missed one does get a label, a single one for both.
    // Sample 13 lies on deck B as pad 13 - 12 = 1, so the decks are searched beyond the one in
    // front.
    EXPECT_EQ(feedback.shown, (std::vector<std::pair<std::size_t, S>>{{2, S::Wrong}}));
    EXPECT_EQ(screen->parts().deckB->pads()[1]->lastClip(), "PadPressWrong");

    // Clearing the lesson names the screen for free play again.
    presenter.ChangeState(PadState::Lesson);
    EXPECT_EQ(screen->GetScreenName(), Common::ScreenNavigationEnum::LessonPad);
    // The current lesson is already null when the event is raised, so a listener that asks the
    // manager sees the same state as the event's argument.
    lessons.lesson = nullptr;
    lessons.step = nullptr;
    lessons.CurrentLessonChangedEvent.Raise(nullptr);
    EXPECT_EQ(screen->GetScreenName(), Common::ScreenNavigationEnum::FreePad);
    // Ends what Initialize began while the feedback recorder and the scene are both still alive.
    presenter.Destroy();
}

TEST_F(PadScreenTest, FreePlayClicksAreCountedAndSentWhenTheScreenHides) {
    EXPECT_TRUE(screen->GetPresenter().freePadUsage().IsTracking());
    // Pads 4, 5 and 6, each in its own frame. The three are leads, and the front would keep just
    // one of them if they shared a frame.
    for (int i = 0; i < 3; ++i) {
        screens.eventSystem->PointerDown(0, Centre(DeckAPad(4 + i)));
        screens.eventSystem->PointerUp(0, Centre(DeckAPad(4 + i)));
        Input();
    }
    EXPECT_EQ(screen->GetPresenter().freePadUsage().clickCount(), 3);
    // Leaving the screen closes the free-play session, so the count has to be read before this
    // call.
    screen->Hide(Common::ScreenNavigationEnum::CatalogueScreen, Screen::Orientation::NoTransition);
    EXPECT_FALSE(screen->GetPresenter().freePadUsage().IsTracking());
}

TEST_F(PadScreenTest, NavigationFromThePadScreen) {
    using Nav = Common::ScreenNavigationEnum;
    using Visibility = Screen::ScreenBehaviour::Visibility;
    PadScene::testing::RecordingScreenManager navigation;
    RecordingFeedback feedback;
    PadPresenter::Collaborators c = Collaborators(&feedback);
    // Navigation is written down instead of carried out, so the real screens stay where they are
    // and the test reports visibility changes itself.
    c.screenManager = &navigation;
    PadPresenter presenter(c);
    presenter.Initialize(Visibility::Hidden);
    auto* discovery = PadSceneGraph::GetFeatureDiscoveryManager();
    // Stands in for the screen's own notification. The second field is the screen being headed
    // for, which matters when the pad screen hides.
    auto visibility = [&](Visibility v, Nav destination = Nav::None) {
        presenter.OnViewStateChanged({Nav::None, destination, Nav::FreePad, v});
    };

    // The catalogue opens with its tab bar once the interstitial step answered.
    presenter.OnCatalogueButtonClicked(Nav::FreePad);
    EXPECT_EQ(navigation.calls,
              (Strings{"ShowCatalogueScreen FreePad NoTransition", "ShowNavigationBottomBar"}));
    EXPECT_EQ(discovery->GetDiscoveryState(Lessons::Feature::OpenCatalog),
              Lessons::DiscoveryState::Discovered);

    // A pack without lessons: the lesson list slides in and the pad screen slides out.
    navigation.calls.clear();
    // The pack has no lessons at this point. The two screens move in opposite directions: the list
    // comes with Right and the pad screen leaves with Left.
    presenter.OnLessonsButtonClicked(Screen::Orientation::Right, Nav::FreePad);
    EXPECT_EQ(navigation.calls,
              (Strings{"ShowLessonsScreen FreePad Right", "HidePadScreen LessonList Left"}));

    // A first lesson not yet passed starts at once on the pad screen, ending the free play.
    visibility(Visibility::Shown);
    // Checked first, or the later expectation that tracking has stopped would hold even if it had
    // never begun.
    ASSERT_TRUE(presenter.freePadUsage().IsTracking());
    auto first = std::make_shared<Lessons::Lesson>("L1", 4.0f, std::vector<std::shared_ptr<LessonStep>>{},
                                                   std::vector<Sample::PadSample*>{}, "Devevuz", 0);
    packs.lessons = {first};
    navigation.calls.clear();
    presenter.OnLessonsButtonClicked(Screen::Orientation::Right, Nav::FreePad);
    // No screen moves, because the lesson runs on the pad screen that is already open.
    EXPECT_TRUE(navigation.calls.empty());
    EXPECT_EQ(lessons.lesson, first);
    EXPECT_FALSE(presenter.freePadUsage().IsTracking());

    // The back key stops the playing lesson (consumed), clearing it a quarter second later;
    // without a lesson it is left to the next listener.
    visibility(Visibility::Showing);
    EXPECT_FALSE(pushScreens.IsPushScreenDisplayAvailable()) << "no push screens over a lesson";
    EXPECT_TRUE(presenter.OnBackPressed());
    EXPECT_EQ(navigation.calls,
              (Strings{"HidePadScreen LessonList HideDelayed", "ShowLessonsScreen LessonPad Right"}));
    // At 60 frames a second, ten frames are about 0.17 s, short of the quarter second, so the
    // lesson is still current. Ten more make 0.33 s and it is gone.
    Frames(10);
    EXPECT_EQ(lessons.lesson, first);
    Frames(10);
    EXPECT_EQ(lessons.lesson, nullptr);
    EXPECT_FALSE(presenter.OnBackPressed());
    // Hiding towards the lesson list with no lesson left lifts the hold on pushed screens.
    visibility(Visibility::Hidden, Nav::LessonList);
    EXPECT_TRUE(pushScreens.IsPushScreenDisplayAvailable());
    presenter.Destroy();
}

// An interstitial that stays on screen until the test closes it.
struct HeldInterstitial final : Ads::IInterstitialManager {
    // The kept callbacks stand for adverts still on screen; calling one is what closes its advert.
    std::vector<std::function<void(bool)>> shown;
    void ShowInterstitialIfAppropriate(Common::ButtonNavigationEnum,
                                       std::function<void(bool)> completionCallback) override {
        shown.push_back(std::move(completionCallback));
    }
};

// The close button waits for its advert: a lesson still playing then goes back to the lesson
// list, one that ended under the advert leaves its result screen to lead on.
TEST_F(PadScreenTest, TheCloseButtonActsOnceItsAdvertIsGoneUnlessTheLessonEndedUnderIt) {
    PadScene::testing::RecordingScreenManager navigation;
    HeldInterstitial advert;
    RecordingFeedback feedback;
    PadPresenter::Collaborators c = Collaborators(&feedback);
    c.screenManager = &navigation;
    c.interstitialManager = &advert;
    PadPresenter presenter(c);
    presenter.Initialize(Screen::ScreenBehaviour::Visibility::Hidden);
    auto lesson = std::make_shared<Lessons::Lesson>("L1", 4.0f, std::vector<std::shared_ptr<LessonStep>>{},
                                                    std::vector<Sample::PadSample*>{}, "Devevuz", 0);
    for (const bool endsUnderTheAdvert : {true, false}) {
        SCOPED_TRACE(endsUnderTheAdvert);
        lessons.lesson = lesson;
        lessons.ended = false;
        navigation.calls.clear();
        advert.shown.clear();
        presenter.OnStopLessonButtonClicked();
        // Also guards the front() call further down, which needs an entry.
        ASSERT_EQ(advert.shown.size(), 1u);
        EXPECT_TRUE(navigation.calls.empty()) << "nothing moves under the advert";
        // Changed between the click and the callback, so the test passes only if the presenter
        // looks at the lesson when the advert closes and not when the button is pressed.
        lessons.ended = endsUnderTheAdvert;
        advert.shown.front()(true);
        // Twenty frames are a third of a second, longer than the quarter second after which a
        // stopped lesson is cleared. In the first round this shows that no delayed clearing was
        // started.
        Frames(20);
        if (endsUnderTheAdvert) {
            EXPECT_TRUE(navigation.calls.empty());
            EXPECT_EQ(lessons.lesson, lesson) << "kept for the result screen's retry";
        } else {
            EXPECT_EQ(navigation.calls,
                      (Strings{"HidePadScreen LessonList HideDelayed", "ShowLessonsScreen LessonPad Right"}));
            EXPECT_EQ(lessons.lesson, nullptr);
        }
    }
    presenter.Destroy();
}

TEST_F(PadScreenTest, LaterPackChangesMayAskForAReviewAndTheGreenScreenFollowsTheSwitch) {
    statistics.games = 1;
    front->SetCurrentSamplePackId("P", Common::ScreenNavigationEnum::CatalogueScreen, false,
                                  Event::EventEnums::PadScreenArrivedFromDetail::Catalog);
    EXPECT_EQ(rating.calls, (Strings{"request"})) << "the first pack of the scene asks nothing, the next may";
    // The wait is pinned from both sides: nothing after 119 frames, the card by frame 121. At 60
    // frames a second that is two seconds.
    Frames(119);
    EXPECT_EQ(rating.calls, (Strings{"request"}));
    Frames(2);
    EXPECT_EQ(rating.calls, (Strings{"request", "display"}));

    statistics.shownThisSession = true;
    front->SetCurrentSamplePackId("Devevuz", Common::ScreenNavigationEnum::CatalogueScreen, false,
                                  Event::EventEnums::PadScreenArrivedFromDetail::Catalog);
    // Longer than the two-second wait, so a card that was merely delayed would have shown up. The
    // size of 2 also rules out a new request.
    Frames(150);
    EXPECT_EQ(rating.calls.size(), 2u) << "once a session";

    adminPanel.greenScreen = true;
    // The switch is set before a Hide and cleared before a Show, and the background is read after
    // each, so both calls have to apply its current value.
    screen->Hide(Common::ScreenNavigationEnum::CatalogueScreen, Screen::Orientation::NoTransition);
    EXPECT_EQ(screen->parts().background->color(), PadScreen::GreenScreenColor);
    adminPanel.greenScreen = false;
    screen->Show(Common::ScreenNavigationEnum::CatalogueScreen, 0, Screen::Orientation::NoTransition, false);
    EXPECT_NE(screen->parts().background->color(), PadScreen::GreenScreenColor);
}

// The pack load that asks for a review also brings its interstitial: the card waits under it.
TEST_F(PadScreenTest, TheReviewWaitsForTheAdvertOfItsPackLoadToClose) {
    statistics.games = 1;
    front->SetCurrentSamplePackId("P", Common::ScreenNavigationEnum::CatalogueScreen, false,
                                  Event::EventEnums::PadScreenArrivedFromDetail::Catalog);
    // Raised during the wait between request and card. The 300 frames are five seconds, well past
    // the usual two.
    ads.AdsDisplaying.Raise();
    Frames(300);
    EXPECT_EQ(rating.calls, (Strings{"request"})) << "no card over the advert";
    ads.AdsClosing.Raise();
    // Two frames are enough, so the full wait doesn't start over when the advert closes.
    Frames(2);
    EXPECT_EQ(rating.calls, (Strings{"request", "display"}));
}

TEST_F(PadScreenTest, PadsLightUpAsADemoPlaysThem) {
    auto pads = packs.GetSamples("Devevuz");
    // Played through the front without a pointer, so a pad can light up only by listening for the
    // sound. The mode is still Manual here.
    front->PlaySample(*pads[6]);
    Frame();
    EXPECT_EQ(DeckAPad(6)->lastClip(), "") << "a sound outside Demo lights nothing";
    lessons.mode = LessonMode::Demo;
    front->PlaySample(*pads[6]);
    Frame();
    EXPECT_EQ(DeckAPad(6)->lastClip(), "PadPress");
    EXPECT_EQ(DeckAPad(6)->parts().outline->color().r, 1.0f);
    // Only the pad that holds the sample reacts, not its neighbour.
    EXPECT_EQ(DeckAPad(7)->lastClip(), "");
    lessons.mode = LessonMode::Manual;
}

TEST_F(PadScreenTest, DecksHoldTheirSamplesAndSwitchWithTheDeckManager) {
    auto pads = packs.GetSamples("Devevuz");
    // The lookup works for both decks, including the one that is not in front.
    EXPECT_EQ(screen->GetPadForSample(pads[3].get()), DeckAPad(3));
    EXPECT_EQ(screen->GetPadForSample(pads[15].get()), screen->parts().deckB->pads()[3]);
    EXPECT_EQ(screen->parts().deckB->pads()[3]->GetModel(), pads[15].get());
    EXPECT_EQ(screen->deckSwitchState(), "SwitchToDeckA");
    PadSceneGraph::GetDeckManager()->SetCurrentDeck(Deck::Deck::DeckB);
    EXPECT_EQ(screen->deckSwitchState(), "SwitchToDeckB");
    EXPECT_FALSE(screen->parts().deckA->gameObject().activeSelf());
    EXPECT_TRUE(screen->parts().deckB->gameObject().activeSelf());
    // Deck A has to be active again, because the presses below aim at its pads.
    PadSceneGraph::GetDeckManager()->SetCurrentDeck(Deck::Deck::DeckA);

    // Deactivated pads turn grey and take no press; reactivating restores them.
    front->SetSampleState(pads[4].get(), Content::Data::SampleState::Deactivated);
    Frame();
    EXPECT_EQ(DeckAPad(4)->parts().background->color(), PadView::DisableColor);
    audio.calls.clear();
    screens.eventSystem->PointerDown(0, Centre(DeckAPad(4)));
    screens.eventSystem->PointerUp(0, Centre(DeckAPad(4)));
    Input();
    EXPECT_TRUE(Plays().empty());
    front->SetSampleState(pads[4].get(), Content::Data::SampleState::Activated);
    Frame();
    EXPECT_EQ(DeckAPad(4)->parts().background->color(), PadView::EnableColor);
}

TEST_F(PadScreenTest, GridSizingAndArgumentChecks) {
    PadGridView* grid = screen->parts().deckA;
    // With both anchors on the same point the size delta is the actual size, so the grid is
    // exactly 1125 by 1700 whatever its parent measures.
    grid->rectTransform().SetAnchors({0, 0}, {0, 0});
    grid->rectTransform().SetSizeDelta({1125, 1700});
    engine::ui::Canvas::ForceUpdateCanvases();
    // The cell is the smaller of the width and height fits. The expected width matches a spacing
    // of 40: (1125 - 4 * 40) / 3 = 321.67, against (1700 - 5 * 40) / 4 = 375 for the height. The
    // scale is that cell over 375, about 0.858.
    EXPECT_NEAR(grid->ReadCurrentPadScale(), 321.6667f / 375.0f, 1e-4);
    EXPECT_NEAR(DeckAPad(0)->padScale(), grid->ReadCurrentPadScale(), 1e-6) << "pads follow the resize";
    EXPECT_NEAR(DeckAPad(0)->rectTransform().size().x, 321.6667f, 1e-2) << "the layout takes the cell size";

    Orvix::Kit::BaseKit::Devices::testing::FakeDeviceManager tablet;
    tablet.ratio = Orvix::Kit::BaseKit::ScreenRatio::ratio_4_3;
    // The device is global and this one is a local, so it is unset right after the resize. The
    // grid keeps its tablet size until the next ResizeCells.
    Screen::ScreenDevice::Set(&tablet);
    grid->ResizeCells();
    Screen::ScreenDevice::Set(nullptr);
    // (1700 - 5 * 37) / 4 = 378.75 against (1125 - 4 * 37) / 3 = 325.67.
    EXPECT_NEAR(grid->ReadCurrentPadScale(), 325.6667f / 375.0f, 1e-4);
    grid->ResizeCells();
    EXPECT_NEAR(grid->ReadCurrentPadScale(), 321.6667f / 375.0f, 1e-4)
        << "back on a phone shape, the phone spacing";

    std::vector<Sample::PadSample*> eleven;
    for (int i = 0; i < 11; ++i)
        eleven.push_back(packs.GetSamples("Devevuz")[static_cast<std::size_t>(i)].get());
    // Written as a try block because the message is checked too. If nothing is thrown, FAIL ends
    // the test at once.
    try {
        grid->SetSamples(eleven);
        FAIL();
    } catch (const engine::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "Expected 12 samples. Got: 11");
    }
    try {
        // The null first argument does no harm, as the count of pads is checked and the exception
        // thrown before it is used.
        PadGridView(nullptr, {});
        FAIL();
    } catch (const engine::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "Expected 12 PadViewController. Got: 0");
    }
}

// Lesson overlays made and dropped while the screen lives: the decks they listened to resize on
// without reaching them.
TEST_F(PadScreenTest, LessonOverlaysStopFollowingTheDecksWhenTheyGo) {
    PadGridView* grid = screen->parts().deckA;
    // Other listeners may already be there, so the test compares with this count instead of
    // assuming zero.
    const std::size_t before = grid->ResizedPad.Count();
    auto [marbleLayer, handsLayer] = PadLessonOverlays::BuildLayers(*screen->parts().gridDecksContainer);
    auto overlays = std::make_unique<PadLessonOverlays>(lessons, *marbleLayer, *handsLayer,
                                                        std::vector<PadGridView*>{grid, nullptr});
    // One more listener for two entries: the null deck in the list is accepted and skipped.
    EXPECT_EQ(grid->ResizedPad.Count(), before + 1);
    overlays.reset();
    EXPECT_EQ(grid->ResizedPad.Count(), before);
    // A listener left behind would be called here on an object that no longer exists.
    grid->ResizeCells();
}

TEST_F(PadScreenTest, OffscreenRenderShowsTwelvePads) {
    engine::render::testing::UiShot shot(kWidth, kHeight);
    ASSERT_TRUE(shot.ok());
    shot.Draw();
    ASSERT_TRUE(
        shot.Save((std::filesystem::path(folders.root()) / "pad_screen.png").string(), "PAD_SCREEN_PNG"));

    // Every pad's centre shows its face, distinct from the background between pads.
    const Vector2 gap = (Centre(DeckAPad(0)) + Centre(DeckAPad(1))) * 0.5f;
    // The reference pixel lies two units to the right of pad 0, at the mean height of pads 0 and
    // 1, which puts it in the gap beside the pad.
    const auto between = shot.Pixel({DeckAPad(0)->rectTransform().worldRect().xMax() + 2, gap.y});
    for (PadView* pad : screen->parts().deckA->pads()) EXPECT_NE(shot.Pixel(Centre(pad)), between);

    // A press lights its pad white, and the flash fades out within its time.
    const auto idle = shot.Pixel(Centre(DeckAPad(4)));
    screens.eventSystem->PointerDown(0, Centre(DeckAPad(4)));
    // Processes the press without running a frame, so no time passes and the flash is drawn at
    // full strength.
    screens.eventSystem->ProcessQueued();
    shot.Draw();
    // Saves an extra picture of the pressed state only when the variable is set; otherwise the
    // test goes on without it.
    if (const char* keep = std::getenv("PAD_SCREEN_PRESSED_PNG")) {
        ASSERT_TRUE(shot.Save(keep));
    }
    EXPECT_GT(shot.Pixel(Centre(DeckAPad(4))).g, 200);
    // Half a second with the finger still down. The pad returns to its idle colour anyway, so the
    // flash depends on time and not on the release.
    Frames(30);
    shot.Draw();
    EXPECT_EQ(shot.Pixel(Centre(DeckAPad(4))), idle);
}

TEST_F(PadScreenTest, ZoomAnimatesBetweenItsTwoScales) {
    screen->ZoomOut(PadScreen::ZOOM_TRANSITIONS_DURATION);
    Frames(10);  // 1/6 s
    EXPECT_EQ(screen->CurrentZoomState(), PadZoomState::Transitioning);
    // The scale falls in a straight line from 1 to 0.77 over 0.25 s. After 10 / 60 s it is 1 -
    // 0.23 * 0.1667 / 0.25, about 0.847.
    EXPECT_NEAR(screen->zoomScale(), 1.0f - 0.23f * (10.0f / 60.0f) / 0.25f, 1e-3);
    // Sixteen frames in total are about 0.267 s, just past the 0.25 s of the transition.
    Frames(6);
    EXPECT_EQ(screen->CurrentZoomState(), PadZoomState::Dezoomed);
    // The marbles and the hands shrink with the decks, or they would miss their pads.
    const PadScreen::Parts& p = screen->parts();
    for (engine::ui::RectTransform* zoomed :
         {&p.deckA->rectTransform(), &p.deckB->rectTransform(), p.marbleLayer, p.handsLayer})
        EXPECT_FLOAT_EQ(zoomed->localScale().x, 0.77f);
    // Forcing a state takes effect at once, with no frame in between, on the layers as well as the
    // decks.
    screen->ForceZoomState(PadZoomState::Standard);
    EXPECT_FLOAT_EQ(p.handsLayer->localScale().y, 1.0f);
    screen->ForceZoomState(PadZoomState::Dezoomed);
    EXPECT_FLOAT_EQ(p.marbleLayer->localScale().y, 0.77f);
    screen->ZoomIn(0.25f);
    Frames(16);
    EXPECT_EQ(screen->CurrentZoomState(), PadZoomState::Standard);
    for (engine::ui::RectTransform* zoomed :
         {&p.deckA->rectTransform(), &p.deckB->rectTransform(), p.marbleLayer, p.handsLayer})
        EXPECT_FLOAT_EQ(zoomed->localScale().x, 1.0f);
    try {
        // Transitioning is only passed through while an animation runs. It has no scale of its
        // own, so it can't be forced.
        screen->ForceZoomState(PadZoomState::Transitioning);
        FAIL();
    } catch (const engine::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "Why would you forcibly set a transition state? Baaaka");
    }
}

TEST_F(PadScreenTest, HidingThePadScreenResetsAndDeactivatesThePads) {
    // The touch is never released, so hiding the screen itself has to clear the pressed look.
    screens.eventSystem->PointerDown(0, Centre(DeckAPad(4)));
    Input();
    screen->Hide(Common::ScreenNavigationEnum::CatalogueScreen, Screen::Orientation::NoTransition);
    EXPECT_FALSE(DeckAPad(4)->gameObject().activeSelf());
    EXPECT_EQ(DeckAPad(4)->parts().effect->color(), PadView::ResetColor);
    // Back through the screen manager, as every screen flow reaches it.
    screens.screenManager->ShowPadScreen(
        Common::ScreenNavigationEnum::CatalogueScreen,
        static_cast<int>(Event::EventEnums::PadScreenArrivedFromDetail::Catalog),
        Screen::Orientation::NoTransition, false);
    EXPECT_EQ(screen->GetCurrentVisibility(), Screen::ScreenBehaviour::Visibility::Shown);
    // The detail was passed as an int and must come back as the same enum value.
    EXPECT_EQ(screen->GetOriginDetail(), Event::EventEnums::PadScreenArrivedFromDetail::Catalog);
    // Showing the screen again starts a new free-play session, as no lesson is current.
    EXPECT_TRUE(screen->GetPresenter().freePadUsage().IsTracking());
    EXPECT_TRUE(DeckAPad(4)->gameObject().activeSelf());
    // The pad screen takes the names LessonPad and FreePad, as seen in the tests above; the name
    // of another screen is refused.
    EXPECT_THROW(screen->SetScreenName(Common::ScreenNavigationEnum::CatalogueScreen),
                 engine::ArgumentOutOfRangeException);
    EXPECT_THROW(screen->GetPresenter().SetModel(true), engine::Exception) << "retry without a lesson";
}

}  // namespace
}  // namespace StompwellScripts::Pad
