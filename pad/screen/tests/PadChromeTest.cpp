// The pad screen's navigation bar, lesson progress bar and deck button in a whole pad scene, built
// as the app builds it (the screen is its own root canvas), on the manual clock: clicks through
// the event system, a scripted recorder, and off-screen renders at phone and 4:3 sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>

#include "app/composition/PadSceneGraph.h"
#include "engine/core/GameObject.h"
#include "engine/render/UiRenderer.h"
#include "engine/render/testing/UiShot.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Screen.h"
#include "foundation/base/testing/FakeDeviceManager.h"
#include "lessons/engine/testing/FakeLessonManager.h"
#include "pad/scene/tests/RecordingScreenManager.h"
#include "pad/scene/tests/SceneFakes.h"
#include "pad/screen/PadScreen.h"
#include "platform/os/HapticFeedback.h"
#include "platform/os/NativeAlertDialog.h"
#include "screens_kit/bridge/tests/EmptyPackageScreensHelper.h"
#include "services/ads/AdsBannerUiResizer.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/screens/ScreenScene.h"

namespace StompwellScripts::Pad {
namespace {

using Lessons::LessonMode;
using PadScene::PadSceneGraph;
using Performances::PendingPerformance;
using platform::os::HapticFeedback;
using Sample::SampleGroup;
using State = Performances::PerformanceRecorderState;
using Strings = std::vector<std::string>;
using engine::ui::Vector2;
using Devices = Orvix::Kit::BaseKit::Devices::testing::FakeDeviceManager;

struct IosDevice : Devices {
    Orvix::Kit::BaseKit::RuntimeType GetRuntimeType() const override {
        return Orvix::Kit::BaseKit::RuntimeType::Ios;
    }
};

// The recorder's state table, with the answers and the take's length set by the test.
class ScriptedRecorder final : public Performances::PerformanceRecorder {
public:
    std::string GetTimeRecordFormat() const override { return "00:00"; }
    bool RenamePendingPerformance(const std::string&) override { return true; }
    void StartPreviewPendingPerformance() override {}
    void StopPreviewPendingPerformance() override {}
    bool IsPlayingPreviewPendingPerformance() const override { return false; }
    std::string GetTimePendingPerformanceFormat() const override { return "00:00"; }
    bool SavePendingPerformance(Completion) override { return false; }
    float GetSavingProgress() const override { return 0; }

    bool startWorks = true, stopWorks = true;
    int takeSeconds = 5;
    int deleted = 0;

    State GetState() const override { return _state; }
    bool StartRecord() override {
        if (_state == State::Recording) return false;
        if (_state != State::Idle) throw engine::Exception("start while a take is pending");
        if (startWorks) Set(State::Recording);
        return startWorks;
    }
    bool StopRecord() override {
        if (_state == State::Pending) return false;
        if (_state != State::Recording) throw engine::Exception("stop without a take");
        _take.emplace("take", "Devevuz", "Take", takeSeconds, std::vector<Performances::SamplesTimeStep>{});
        Set(stopWorks ? State::Pending : State::Idle);
        return stopWorks;
    }
    const PendingPerformance& GetPendingPerformance() const override {
        if (_state != State::Pending) throw engine::Exception("no take");
        return *_take;
    }
    void DeletePendingPerformance() override {
        if (_state != State::Pending) throw engine::Exception("no take");
        ++deleted;
        Set(State::Idle);
    }
    void Set(State state) {
        if (state == _state) return;
        _state = state;
        OnStateChanged.Raise(state);
    }

private:
    State _state = State::Idle;
    std::optional<PendingPerformance> _take;
};

struct RecordingToasts final : Toasts::ToastManager {
    Strings shown;
    void ShowToast(const std::string& text) override { shown.push_back(text); }
};

class PadChromeTest : public engine::testing::EngineTest, protected PadScene::testing::SceneFakes {
protected:
    virtual bool Tablet() const { return false; }
    virtual bool Portrait() const { return false; }
    // The window, in pixels: texts are measured at the size they are drawn.
    virtual std::pair<int, int> WindowSize() const {
        if (!Tablet()) return {1080, 1920};
        return Portrait() ? std::pair{1536, 2048} : std::pair{2048, 1536};
    }

    IosDevice device;
    std::unique_ptr<Haptics::HapticsManager> haptics;
    Lessons::testing::FakeLessonManager lessons;
    ScriptedRecorder recorder;
    RecordingToasts toasts;
    PadScene::testing::RecordingScreenManager navigation;
    DynamicScreens::testing::EmptyPackageScreensHelper screensHelper;
    DynamicScreens::PushScreenDisplayManagerImpl pushScreens{&screensHelper};
    Ads::LoggingAdsManager ads;

    engine::GameObject* root = nullptr;
    Screen::ScreenScene screens;
    PadScreen* screen = nullptr;
    PadNavBarBehavior* bar = nullptr;
    Sample::DebounceSampleManager* front = nullptr;
    int width = 1080, height = 1920;

    void SetUp() override {
        std::tie(width, height) = WindowSize();
        if (Tablet()) device.ratio = Orvix::Kit::BaseKit::ScreenRatio::ratio_4_3;
        Ads::AdsBannerUiResizer::Provide(&ads, &device);
        engine::ui::Screen::SetSize(width, height);
        Screen::ScreenDevice::Set(&device);
        i18n::LocalizationManager::LoadLanguageFile(i18n::LocalizationManager::Language::English, false);
        HapticFeedback::ClearRequests();
        haptics = std::make_unique<Haptics::HapticsManager>(&device);
        PadSampleList twoDecks, oneDeck;
        for (int i = 0; i < 24; ++i) {
            const SampleGroup group = i < 4    ? SampleGroup::Drums
                                      : i < 12 ? SampleGroup::Lead
                                               : SampleGroup::Bass;
            twoDecks.push_back(Sample::testing::Pad("Devevuz", "s" + std::to_string(i), group, i));
            if (i < 12) oneDeck.push_back(Sample::testing::Pad("P", "p" + std::to_string(i), group, i));
        }
        packs.packs["Devevuz"] = twoDecks;
        packs.packs["P"] = oneDeck;
        raws[0].Title = "Devevuz";
        raws[1].Title = "Night Drive";
        for (SampleGroup g : Sample::kAllSampleGroups) configs.SampleConfigsList.push_back({g, nullptr});

        root = engine::GameObject::Create("PadScene");
        screen = PadScreen::Build(root);
        bar = screen->parts().navBar;
        screens = Screen::ScreenScene::Build(root, screen);
        front = root->AddComponent<Sample::DebounceSampleManager>();
        PadSceneGraph::Collaborators wiring = SceneCollaborators(front, &navigation);
        wiring.hapticsManager = haptics.get();
        wiring.lessonManager = &lessons;
        wiring.dynamicScreenHelper = &screensHelper;
        wiring.pushScreenDisplayManager = &pushScreens;
        wiring.adsManager = &ads;
        wiring.gdprDisplayer = root->AddComponent<Ads::GdprDisplayer>();
        wiring.globalInputManager = screens.globalInput;
        wiring.performanceRecorder = &recorder;
        wiring.toastManager = &toasts;
        root->AddComponent<PadSceneGraph>(wiring);
        AsAReturningUser({"Devevuz", "P"});
        Frame();
        ASSERT_TRUE(screen->started());
        ASSERT_TRUE(bar->started());
        screen->Show(Common::ScreenNavigationEnum::LaunchScreen, 0, Screen::Orientation::NoTransition, false);
        engine::ui::Canvas::ForceUpdateCanvases();
        Frame();
        audio.calls.clear();
        navigation.calls.clear();
        journal.clear();
    }

    void TearDown() override {
        screens.Destroy();
        engine::GameObject::Destroy(root);
        Frame();
        Screen::ScreenDevice::Set(nullptr);
        Ads::AdsBannerUiResizer::Provide(nullptr, nullptr);
        engine::ui::Screen::Reset();
    }

    const PadNavBarBehavior::Parts& Bar() const { return bar->parts(); }
    const ProgressBar::LessonProgressBarBehaviour::Parts& Progress() const {
        return Bar().progressBar->parts();
    }
    static Vector2 Centre(const engine::Component* c) {
        return engine::ui::RectTransform::Of(c->gameObject()).worldRect().center();
    }
    // A tap on the component's centre, and the frame after it.
    void Tap(const engine::Component* c) {
        screens.eventSystem->PointerDown(0, Centre(c));
        screens.eventSystem->PointerUp(0, Centre(c));
        screens.eventSystem->ProcessQueued();
        Frame();
    }
    Strings Plays() const {
        Strings out;
        for (const auto& c : audio.calls)
            if (c.rfind("play:", 0) == 0) out.push_back(c.substr(5));
        return out;
    }
    std::shared_ptr<const Lessons::Lesson> LessonOf(const std::string& title, float duration) const {
        return std::make_shared<const Lessons::Lesson>(title, duration,
                                                       std::vector<std::shared_ptr<Lessons::LessonStep>>{},
                                                       std::vector<Sample::PadSample*>{}, "Devevuz", 0);
    }
    // A lesson made current and started, as the lesson manager reports it.
    void StartLesson(const std::shared_ptr<const Lessons::Lesson>& lesson, LessonMode mode) {
        lessons.current = lesson;
        lessons.playing = true;
        lessons.mode = mode;
        lessons.CurrentLessonChangedEvent.Raise(lesson);
        lessons.LessonStartedEvent.Raise(lesson, mode);
        Frame();
    }
    void ClearLesson() {
        const auto lesson = lessons.current;
        lessons.current = nullptr;
        lessons.playing = false;
        lessons.LessonStoppedEvent.Raise(lesson, lessons.mode, 0.0f, false);
        lessons.CurrentLessonChangedEvent.Raise(nullptr);
        Frame();
    }
    bool Active(const engine::Component* c) const { return c->gameObject().activeInHierarchy(); }

    // Renders of free play and of a lesson at a quarter, pinned by what they must show: the
    // free bar's buttons inside the screen and drawn over the background, the bar's fill.
    void CheckRenders(const std::string& name) {
        engine::render::testing::UiShot shot(width, height);
        ASSERT_TRUE(shot.ok());
        engine::ui::Canvas::ForceUpdateCanvases();
        shot.Draw();
        const std::filesystem::path folder = folders.root();
        ASSERT_TRUE(shot.Save((folder / (name + "_free.png")).string(),
                              ("PAD_CHROME_" + name + "_FREE_PNG").c_str()));
        const auto background = shot.Pixel({2, static_cast<float>(height) - 2});
        for (const engine::ui::Button* button :
             {Bar().catalogueButton, Bar().recordButton, Bar().lessonsButton}) {
            const auto rect = engine::ui::RectTransform::Of(button->gameObject()).worldRect();
            EXPECT_GE(rect.xMin(), 0.0f);
            EXPECT_LE(rect.xMax(), static_cast<float>(width));
            EXPECT_NE(shot.Pixel({rect.xMin() + 30, rect.center().y}), background);
        }
        const auto lesson = LessonOf("Lesson 1", 40);
        StartLesson(lesson, LessonMode::Manual);
        lessons.LessonProgressedEvent.Raise(lesson, 0.25f);
        engine::ui::Canvas::ForceUpdateCanvases();
        shot.Draw();
        ASSERT_TRUE(shot.Save((folder / (name + "_lesson.png")).string(),
                              ("PAD_CHROME_" + name + "_LESSON_PNG").c_str()));
        const auto track = engine::ui::RectTransform::Of(Progress().progressBar->gameObject()).worldRect();
        const auto filled = shot.Pixel({track.xMin() + track.width * 0.1f, track.center().y});
        const auto empty = shot.Pixel({track.xMin() + track.width * 0.9f, track.center().y});
        EXPECT_NE(filled, empty) << "a quarter of the bar is filled";
        EXPECT_GT(filled.b, 200);
        ClearLesson();
    }
    // The start word of both languages reads at least `startPixels` high and the others
    // `otherPixels`; the longer words shrink only to fit inside the ring's inner circle, clear of
    // its edge where the circle narrows at the word's top and bottom.
    void ExpectGaugeWordsInsideTheRing(float startPixels, float otherPixels) {
        engine::render::UiRenderer::InstallFontMetrics();
        StartLesson(LessonOf("Lesson 1", 40), LessonMode::Manual);
        ads.BannerDisplayStateChanged.Raise(true);
        engine::ui::Canvas::ForceUpdateCanvases();
        using engine::ui::RectTransform;
        LessonWidgets::PadLoader* loader = screen->parts().deckA->pads()[0]->stepFeedback()->widgets().loader;
        ASSERT_NE(loader, nullptr);
        for (const auto language :
             {i18n::LocalizationManager::Language::English, i18n::LocalizationManager::Language::French}) {
            i18n::LocalizationManager::LoadLanguageFile(language, false);
            const auto check = [&](float leastPixels) {
                engine::ui::Canvas::ForceUpdateCanvases();
                const engine::ui::Text& word = *loader->parts().centralLabel;
                const RectTransform& rect = RectTransform::Of(word.gameObject());
                const float pixelsPerUnit = rect.worldRect().width / rect.rect().width;
                EXPECT_GE(static_cast<float>(word.fontSize()) * pixelsPerUnit, leastPixels) << word.text();
                // The corners of the word's box, half a font size high, within 92 % of the radius.
                const float radius = loader->parts().innerCircle->rectTransform().rect().width / 2;
                const float corner = std::hypot(word.preferredWidth() / 2, static_cast<float>(word.fontSize()) / 2);
                EXPECT_LE(corner, 0.92f * radius) << word.text();
            };
            loader->Show();
            check(startPixels);
            loader->Fill(2.0f, 0.15f, false);
            check(otherPixels);
            loader->SubtractDuration(2.0f);
            check(otherPixels);
            loader->Hide();
        }
        i18n::LocalizationManager::LoadLanguageFile(i18n::LocalizationManager::Language::English, false);
        ads.BannerDisplayStateChanged.Raise(false);
        ClearLesson();
        engine::ui::FontMetrics::Install(nullptr);
    }
    bool Active(const engine::GameObject* o) const { return o->activeInHierarchy(); }
};

TEST_F(PadChromeTest, BarsFollowThePackAndTheCurrentLesson) {
    EXPECT_TRUE(Active(Bar().freeTopBar));
    EXPECT_TRUE(Active(Bar().freeBottomBar));
    EXPECT_FALSE(Active(Bar().lessonTopBar));
    EXPECT_EQ(Bar().lessonTitleText->text(), "Devevuz");

    front->SetCurrentSamplePackId("P", Common::ScreenNavigationEnum::CatalogueScreen, false,
                                  Event::EventEnums::PadScreenArrivedFromDetail::Catalog);
    EXPECT_EQ(Bar().lessonTitleText->text(), "Night Drive");
    EXPECT_EQ(Bar().packNameText->text(), "Night Drive");

    StartLesson(LessonOf("Lesson 3", 40), LessonMode::Manual);
    EXPECT_TRUE(Active(Bar().lessonTopBar));
    EXPECT_TRUE(Active(Bar().lessonBottomBar));
    EXPECT_FALSE(Active(Bar().freeTopBar));
    EXPECT_FALSE(Active(Bar().freeBottomBar));
    EXPECT_EQ(Bar().lessonNameText->text(), "Lesson 3");
    ClearLesson();
    EXPECT_TRUE(Active(Bar().freeTopBar));
    EXPECT_FALSE(Active(Bar().lessonBottomBar));
}

TEST_F(PadChromeTest, NavigationButtonsReachThePadPresenter) {
    // Catalogue: its sound, then the catalogue with its tab bar.
    Tap(Bar().catalogueButton);
    EXPECT_EQ(Plays(), (Strings{"BackToCatalog"}));
    EXPECT_EQ(navigation.calls,
              (Strings{"ShowCatalogueScreen FreePad NoTransition", "ShowNavigationBottomBar"}));

    // Lessons of a pack without lessons: the list slides in from the right.
    navigation.calls.clear();
    Tap(Bar().lessonsButton);
    EXPECT_EQ(navigation.calls,
              (Strings{"ShowLessonsScreen FreePad Right", "HidePadScreen LessonList Left"}));
    EXPECT_EQ(journal, (Strings{"amplitude:lesson_button"}));

    // Stop-lesson: reported for the current lesson, then the list once the interstitial step answered.
    StartLesson(LessonOf("L", 10), LessonMode::Manual);
    navigation.calls.clear();
    journal.clear();
    Tap(Bar().stopLessonButton);
    EXPECT_EQ(journal,
              (Strings{"events:lesson_close:Devevuz:Devevuz1", "amplitude:lesson_close:Devevuz:Devevuz1"}));
    EXPECT_EQ(navigation.calls,
              (Strings{"HidePadScreen LessonList HideDelayed", "ShowLessonsScreen LessonPad Right"}));
    ClearLesson();

    EXPECT_EQ(screen->GetCatalogButtonReference(), Bar().catalogueButton);
    EXPECT_EQ(screen->GetLessonButtonReference(), Bar().lessonsButton);
}

TEST_F(PadChromeTest, RecordButtonDrivesTheRecorder) {
    ASSERT_TRUE(Active(Bar().recordButton));
    EXPECT_EQ(Bar().recordButtonImage->color(), Bar().recordDisabledColor);
    EXPECT_TRUE(Active(Bar().recordingLabelText));
    EXPECT_FALSE(Active(Bar().timerText));

    // A take: the button lights, the icon pulses and the timer counts from 00:00.
    Tap(Bar().recordButton);
    ASSERT_EQ(recorder.GetState(), State::Recording);
    EXPECT_TRUE(bar->pulsing());
    EXPECT_EQ(Bar().recordButtonImage->color(), Bar().recordEnabledColor);
    const engine::ui::Color dot = Bar().recordIconImage->color();
    EXPECT_EQ((engine::ui::Color{dot.r, dot.g, dot.b, 1}), Bar().recordingIconColor)
        << "a dot seen on the red";
    EXPECT_FALSE(Active(Bar().recordingLabelText));
    EXPECT_TRUE(Active(Bar().timerText));
    Frames(70);
    EXPECT_EQ(Bar().timerText->text(), "00:01");

    // While recording, the catalogue button only stops the take: the save dialog, no sound.
    Tap(Bar().catalogueButton);
    EXPECT_EQ(recorder.GetState(), State::Pending);
    EXPECT_EQ(navigation.calls, (Strings{"ShowPendingPerformanceScreen FreePad FadeBottom"}));
    EXPECT_TRUE(Plays().empty());
    EXPECT_FALSE(bar->pulsing());
    EXPECT_EQ(Bar().recordIconImage->color(), Bar().recordIconColor);
    EXPECT_TRUE(Active(Bar().recordingLabelText));
    EXPECT_FALSE(Active(Bar().timerText));

    // A click while the take waits for its dialog changes nothing.
    Tap(Bar().recordButton);
    EXPECT_EQ(recorder.GetState(), State::Pending);
    recorder.DeletePendingPerformance();

    // The next take counts from 0 again; too short a one is dropped with a toast, through the
    // lessons button this time.
    Tap(Bar().recordButton);
    EXPECT_EQ(Bar().timerText->text(), "00:00");
    EXPECT_LT(bar->elapsedRecordingTime(), 0.1f);
    recorder.takeSeconds = 0;
    navigation.calls.clear();
    Tap(Bar().lessonsButton);
    EXPECT_EQ(recorder.GetState(), State::Idle);
    EXPECT_EQ(recorder.deleted, 2);
    EXPECT_EQ(toasts.shown, (Strings{"Your recording is too short to be saved."}));
    EXPECT_TRUE(navigation.calls.empty());
}

TEST_F(PadChromeTest, RefusedStartsAndStopsShowTheirAlerts) {
    struct Case {
        const char* name;
        bool startWorks, stopWorks;
        const char* text;
    };
    for (const Case& c : {Case{"start", false, true, PadNavBarBehavior::StartRecordErrorText},
                          Case{"stop", true, false, PadNavBarBehavior::StopRecordErrorText}}) {
        recorder.startWorks = c.startWorks;
        recorder.stopWorks = c.stopWorks;
        Tap(Bar().recordButton);
        if (recorder.GetState() == State::Recording) Tap(Bar().recordButton);
        EXPECT_EQ(recorder.GetState(), State::Idle) << c.name;
        EXPECT_FALSE(bar->pulsing()) << c.name;
        EXPECT_FALSE(bar->recording()) << c.name;
        ASSERT_NE(bar->alert(), nullptr) << c.name;
        EXPECT_EQ(bar->alert()->title(), "Error");
        EXPECT_EQ(bar->alert()->message(), c.text);
        EXPECT_TRUE(bar->alert()->PressButton(0));
        EXPECT_EQ(bar->alert(), nullptr) << "OK only closes it";
    }
}

TEST_F(PadChromeTest, RecordIconPulseTurnsAtItsBounds) {
    struct Case {
        float startAlpha;
        bool firstFades;
    };
    for (const Case& c : {Case{1.0f, true}, Case{0.5f, false}}) {
        Bar().recordIconImage->SetAlpha(c.startAlpha);
        recorder.Set(State::Recording);
        Frame();
        const float first = Bar().recordIconImage->color().a;
        EXPECT_EQ(first < c.startAlpha, c.firstFades) << c.startAlpha;
        // 1.5 alpha units a second between 0.3 and 1: never far outside.
        float low = 1, high = 0;
        for (int i = 0; i < 120; ++i) {
            Frame();
            low = std::min(low, Bar().recordIconImage->color().a);
            high = std::max(high, Bar().recordIconImage->color().a);
        }
        EXPECT_NEAR(low, 0.3f, 0.03f);
        EXPECT_NEAR(high, 1.0f, 0.03f);
        recorder.Set(State::Idle);
        EXPECT_FLOAT_EQ(Bar().recordIconImage->color().a, 1.0f);
    }
}

TEST_F(PadChromeTest, ProgressBarFollowsTheLessonAndItsPreview) {
    const auto lesson = LessonOf("L", 40);
    StartLesson(lesson, LessonMode::Manual);
    EXPECT_FLOAT_EQ(Progress().progressBar->fillAmount(), 0.0f);
    EXPECT_EQ(Progress().remainingTime->text(), "0:40");
    lessons.LessonProgressedEvent.Raise(lesson, 0.25f);
    EXPECT_FLOAT_EQ(Progress().progressBar->fillAmount(), 0.25f);
    EXPECT_EQ(Progress().remainingTime->text(), "0:30");
    for (const auto& [progress, fill] : {std::pair{-0.5f, 0.0f}, std::pair{1.5f, 1.0f}}) {
        lessons.LessonProgressedEvent.Raise(lesson, progress);
        EXPECT_FLOAT_EQ(Progress().progressBar->fillAmount(), fill) << progress;
    }
    EXPECT_EQ(Progress().previewLabel->text(), "Preview");
    EXPECT_TRUE(Progress().retryButton->interactable());

    // The preview button asks for the Demo in Manual and for its end in Demo; the group pulses
    // meanwhile.
    Strings raised;
    bar->StartPreviewClickListener.Subscribe([&] { raised.push_back("start preview"); });
    bar->StopPreviewClickListener.Subscribe([&] { raised.push_back("stop preview"); });
    bar->RetryClickListener.Subscribe([&] { raised.push_back("retry"); });
    lessons.LessonProgressedEvent.Raise(lesson, 0.1f);
    Tap(Progress().startPreviewButton);
    EXPECT_TRUE(Bar().progressBar->pulsing());
    StartLesson(lesson, LessonMode::Demo);
    EXPECT_EQ(Progress().previewLabel->text(), "Stop");
    EXPECT_EQ(Progress().previewIcon->sprite(), Progress().previewStop);
    EXPECT_FALSE(Progress().retryButton->interactable());
    Frames(20);
    EXPECT_LT(Progress().previewGroup->alpha(), 1.0f);
    EXPECT_GE(Progress().previewGroup->alpha(), 0.5f);
    Tap(Progress().startPreviewButton);
    EXPECT_FALSE(Bar().progressBar->pulsing());
    EXPECT_FLOAT_EQ(Progress().previewGroup->alpha(), 1.0f);
    lessons.LessonStoppedEvent.Raise(lesson, LessonMode::Demo, 0.0f, true);
    EXPECT_EQ(Progress().previewLabel->text(), "Preview");
    EXPECT_EQ(Progress().previewIcon->sprite(), Progress().previewStart);
    EXPECT_TRUE(Progress().retryButton->interactable());
    lessons.mode = LessonMode::Manual;
    Tap(Progress().retryButton);
    EXPECT_EQ(raised, (Strings{"start preview", "stop preview", "retry"}));

    // A pulse started on a nearly full bar ends at once at full alpha.
    lessons.LessonProgressedEvent.Raise(lesson, 0.99f);
    Progress().previewGroup->SetAlpha(0.6f);
    Bar().progressBar->StartPreviewPlaying();
    Frame();
    EXPECT_FALSE(Bar().progressBar->pulsing());
    EXPECT_FLOAT_EQ(Progress().previewGroup->alpha(), 1.0f);
    ClearLesson();
}

TEST_F(PadChromeTest, PreviewButtonBouncesAndRestartsFromItsFirstBounce) {
    const auto lesson = LessonOf("L", 10);
    StartLesson(lesson, LessonMode::Manual);
    auto scale = [&] {
        return engine::ui::RectTransform::Of(Progress().previewGroup->gameObject()).localScale().x;
    };
    // Shown again to retry the lesson, the screen draws the eye to the preview.
    screen->Hide(Common::ScreenNavigationEnum::LessonList, Screen::Orientation::NoTransition);
    EXPECT_FALSE(Bar().progressBar->highlighting());
    lessons.current = lesson;  // the result screen's retry keeps the lesson current
    screen->Show(Common::ScreenNavigationEnum::LessonList, 0, Screen::Orientation::NoTransition, true);
    EXPECT_TRUE(Bar().progressBar->highlighting());
    screen->AnimatePreviewButton();
    float peak = 1;
    for (int i = 0; i < 10; ++i) {
        Frame();
        peak = std::max(peak, scale());
    }
    EXPECT_GT(peak, 1.15f);
    EXPECT_TRUE(Bar().progressBar->highlighting());
    screen->AnimatePreviewButton();
    EXPECT_FLOAT_EQ(scale(), 1.0f) << "a restart begins at rest";
    // Three bounces at 2.5 a second: 1.2 s, ending at the curve's last value.
    Frames(71);
    EXPECT_TRUE(Bar().progressBar->highlighting());
    Frames(3);
    EXPECT_FALSE(Bar().progressBar->highlighting());
    EXPECT_FLOAT_EQ(scale(), 1.0f);
    ClearLesson();
}

TEST_F(PadChromeTest, DeckButtonSwitchesDecksAndHidesWhenItCannot) {
    PadDeckButtonBehavior* deck = screen->parts().deckButton;
    const auto& face = deck->parts();
    ASSERT_TRUE(deck->started());
    EXPECT_TRUE(Active(face.deckButton));
    EXPECT_TRUE(face.deckButton->interactable());
    EXPECT_EQ(face.deckImage->sprite(), face.deckA);

    Tap(face.deckButton);
    EXPECT_EQ(PadSceneGraph::GetDeckManager()->GetCurrentDeck(), Deck::Deck::DeckB);
    EXPECT_EQ(face.deckImage->sprite(), face.deckB);
    EXPECT_EQ(screen->deckSwitchState(), "SwitchToDeckB");
    EXPECT_EQ(HapticFeedback::Requests(), (Strings{"Haptic 4"}));
    Tap(face.deckButton);
    EXPECT_EQ(PadSceneGraph::GetDeckManager()->GetCurrentDeck(), Deck::Deck::DeckA);
    EXPECT_EQ(face.deckImage->sprite(), face.deckA);

    // Hidden while a lesson plays, back after it.
    StartLesson(LessonOf("L", 10), LessonMode::Manual);
    EXPECT_FALSE(face.deckButton->gameObject().activeSelf());
    ClearLesson();
    EXPECT_TRUE(face.deckButton->gameObject().activeSelf());
    EXPECT_TRUE(face.deckButton->interactable());
    EXPECT_EQ(face.deckImage->sprite(), face.deckA) << "not the locked face of a button that works";

    // A pack of one deck: hidden, with the locked face.
    front->SetCurrentSamplePackId("P", Common::ScreenNavigationEnum::CatalogueScreen, false,
                                  Event::EventEnums::PadScreenArrivedFromDetail::Catalog);
    EXPECT_FALSE(face.deckButton->gameObject().activeSelf());
    EXPECT_FALSE(face.deckButton->interactable());
    EXPECT_EQ(face.deckImage->sprite(), face.lockedDeck);
}

TEST_F(PadChromeTest, LetterDeckButtonShowsTheDeckAndItsHighlight) {
    auto* object = engine::ui::CreateUIObject("LetterDeckButton", root);
    DeckButtonBehaviour::Parts parts;
    parts.deckButton = object->AddComponent<engine::ui::Button>();
    parts.deckText = engine::ui::CreateUIObject("Letter", object)->AddComponent<engine::ui::Text>();
    parts.highlightImage = engine::ui::CreateUIObject("Glow", object)->AddComponent<engine::ui::Image>();
    auto controller = std::make_shared<engine::anim::AnimatorController>();
    controller->AddState("Idle");
    controller->AddParameter(DeckButtonBehaviour::HighlightedParameter,
                             engine::anim::AnimatorControllerParameter::Type::Bool);
    parts.animator = object->AddComponent<engine::anim::Animator>();
    parts.animator->SetController(controller);
    auto* letter = object->AddComponent<DeckButtonBehaviour>(parts);
    Frame();
    ASSERT_TRUE(letter->started());
    EXPECT_EQ(parts.deckText->text(), "A");
    EXPECT_FALSE(parts.highlightImage->enabled());
    EXPECT_TRUE(parts.deckButton->interactable()) << "a pack of two decks";

    Deck::IDeckManager* decks = PadSceneGraph::GetDeckManager();
    parts.deckButton->Press();
    EXPECT_EQ(decks->GetCurrentDeck(), Deck::Deck::DeckB);
    EXPECT_EQ(parts.deckText->text(), "B");
    decks->SetStatus(Deck::Status::Highlighted);
    EXPECT_TRUE(parts.highlightImage->enabled());
    EXPECT_TRUE(parts.animator->GetBool(DeckButtonBehaviour::HighlightedParameter));
    decks->SetStatus(Deck::Status::Idle);
    EXPECT_FALSE(parts.highlightImage->enabled());
    EXPECT_FALSE(parts.animator->GetBool(DeckButtonBehaviour::HighlightedParameter));
    front->SetCurrentSamplePackId("P", Common::ScreenNavigationEnum::CatalogueScreen, false,
                                  Event::EventEnums::PadScreenArrivedFromDetail::Catalog);
    EXPECT_FALSE(parts.deckButton->interactable());
    EXPECT_EQ(parts.deckText->text(), "A") << "a pack change goes back to deck A";
}

TEST_F(PadChromeTest, ViewOperationsOfTheScreen) {
    // Blocked clicks: the interceptor takes the pads' touches; the bar stays usable above it.
    PadView* pad = screen->parts().deckA->pads()[4];
    screen->BlockClick(true);
    EXPECT_TRUE(Active(screen->parts().clickInterceptor));
    Tap(pad);
    EXPECT_TRUE(Plays().empty());
    Tap(Bar().catalogueButton);
    EXPECT_EQ(Plays(), (Strings{"BackToCatalog"}));
    screen->BlockClick(false);
    audio.calls.clear();
    Tap(pad);
    EXPECT_EQ(Plays(), (Strings{"s4"}));

    screen->enableOpaqueLoader(true);
    EXPECT_TRUE(Active(screen->parts().opaqueLoaderContainer));
    EXPECT_TRUE(screen->parts().opaqueLoaderAnimator->enabled());
    screen->enableOpaqueLoader(false);
    EXPECT_FALSE(Active(screen->parts().opaqueLoaderContainer));
    EXPECT_FALSE(screen->parts().opaqueLoaderAnimator->enabled());

    screen->EnableNavigationBar(false);
    EXPECT_FALSE(bar->gameObject().activeSelf());
    screen->EnableNavigationBar(true);
    EXPECT_TRUE(bar->gameObject().activeSelf());
}

TEST_F(PadChromeTest, OffscreenRenderAtPhoneSize) {
    CheckRenders("phone");
}

TEST_F(PadChromeTest, OnAPhoneTheTabletAdapterLeavesTheDecksStretched) {
    const PadScreen::Parts& p = screen->parts();
    EXPECT_FALSE(p.tabletAdapter->adapted());
    for (engine::ui::RectTransform* r :
         {p.gridDecksContainer, &p.deckA->rectTransform(), &p.deckB->rectTransform(), p.marbleLayer}) {
        EXPECT_EQ(r->anchorMin().x, 0);
        EXPECT_EQ(r->anchorMax().x, 1);
        EXPECT_EQ(r->anchoredPosition().x, 0);
    }
    PadSceneGraph::GetDeckManager()->SetCurrentDeck(Deck::Deck::DeckB);
    EXPECT_EQ(p.gridDecksContainer->anchoredPosition().x, 0) << "the switch only shows the other deck";
    PadSceneGraph::GetDeckManager()->SetCurrentDeck(Deck::Deck::DeckA);
}

// The three free-play buttons: one label size, each label's box right of its icon and inside
// its button, wide enough for the longest word of the two languages.
void ExpectLabelsClearOfTheirIcons(const PadNavBarBehavior::Parts& bar, int fontSize) {
    engine::ui::Canvas::ForceUpdateCanvases();
    const auto& row = engine::ui::RectTransform::Of(*bar.freeBottomBar);
    for (std::size_t i = 0; i < row.childCount(); ++i) {
        SCOPED_TRACE(i);
        engine::ui::RectTransform& button = *row.GetChild(i);
        engine::GameObject* icon = button.gameObject().Find("Icon");
        engine::GameObject* label = button.gameObject().Find("Label");
        ASSERT_TRUE(icon && label);
        const engine::ui::Rect iconBox = engine::ui::RectTransform::Of(*icon).worldRect();
        const engine::ui::Rect labelBox = engine::ui::RectTransform::Of(*label).worldRect();
        EXPECT_GT(labelBox.xMin(), iconBox.xMax());
        EXPECT_LE(labelBox.xMax(), button.worldRect().xMax());
        EXPECT_EQ(label->GetComponent<engine::ui::Text>()->fontSize(), fontSize);
        // "Enregistrer" in bold takes 6.4 font sizes.
        EXPECT_GE(labelBox.width / button.worldRect().width * button.rect().width, 6.4f * fontSize);
    }
}

TEST_F(PadChromeTest, TheFreePlayButtonsKeepTheirLabelsClearOfTheirIcons) {
    ExpectLabelsClearOfTheirIcons(Bar(), 40);
}

class PadChromeTabletTest : public PadChromeTest {
protected:
    bool Tablet() const override { return true; }
};

TEST_F(PadChromeTabletTest, TheBarTakesItsTabletLayout) {
    const auto& children = engine::ui::RectTransform::Of(*Bar().freeBottomBar);
    ASSERT_EQ(children.childCount(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(children.GetChild(i)->sizeDelta(), (Vector2{564, 180}));
    EXPECT_EQ(Bar().freeBottomBar->GetComponent<engine::ui::HorizontalLayoutGroup>()->spacing, 54);
    EXPECT_EQ(Bar().timerText->fontSize(), 56);
    ExpectLabelsClearOfTheirIcons(Bar(), 56);
    EXPECT_EQ(engine::ui::RectTransform::Of(*Bar().lessonBottomBar).anchorMin(), (Vector2{0.15f, 0}));
    EXPECT_EQ(Bar().lessonRemainingTimeText->fontSize(), 55);

    CheckRenders("tablet");
}

class PadChromeTabletPortraitTest : public PadChromeTabletTest {
protected:
    bool Portrait() const override { return true; }
};

// The decks stand side by side in a container twice the canvas' width, deck A on the left, and
// the switch slides the chosen deck onto the screen; with the banner open every pad of it stays
// above the room kept for the banner. Landscape and portrait.
void CheckDecksOnATablet(PadScreen& screen, Ads::LoggingAdsManager& ads, int width, int height,
                         Deck::IDeckManager& decks) {
    const PadScreen::Parts& p = screen.parts();
    using engine::ui::RectTransform;
    EXPECT_EQ(p.gridDecksContainer->size().x, 4968);
    for (RectTransform* column : {&p.deckA->rectTransform(), p.marbleLayer, p.handsLayer}) {
        EXPECT_EQ(column->size().x, 2484);
        EXPECT_EQ(column->anchorMin().x, 0);
        EXPECT_EQ(column->anchoredPosition().x, 1242);
    }
    EXPECT_EQ(p.deckB->rectTransform().size().x, 2484);
    EXPECT_EQ(p.deckB->rectTransform().anchorMin().x, 1);
    EXPECT_EQ(p.deckB->rectTransform().anchoredPosition().x, -1242);
    // The adapter's spacing holds through the grids' later resizes, which size the cells with it.
    const auto spacedByTheAdapter = [&](PadGridView* deck) {
        ads.BannerDisplayStateChanged.Raise(true);
        engine::ui::Canvas::ForceUpdateCanvases();
        ads.BannerDisplayStateChanged.Raise(false);
        engine::ui::Canvas::ForceUpdateCanvases();
        const auto* layout = deck->gameObject().GetComponent<engine::ui::GridLayoutGroup>();
        EXPECT_EQ(layout->spacing, (engine::ui::Vector2{56, 56}));
        const engine::ui::Vector2 size = deck->rectTransform().size();
        EXPECT_NEAR(layout->cellSize.x, std::min((size.y - 5 * 56) / 4, (size.x - 4 * 56) / 3), 1e-2);
    };
    spacedByTheAdapter(p.deckA);

    const auto onScreen = [&](PadGridView* deck) {
        for (PadView* pad : deck->pads()) {
            const auto r = RectTransform::Of(pad->gameObject()).worldRect();
            if (r.xMin() < 0 || r.xMax() > static_cast<float>(width)) return false;
        }
        return true;
    };
    EXPECT_TRUE(onScreen(p.deckA));
    decks.SetCurrentDeck(Deck::Deck::DeckB);
    engine::ui::Canvas::ForceUpdateCanvases();
    EXPECT_TRUE(onScreen(p.deckB)) << "the switch slides deck B in";
    spacedByTheAdapter(p.deckB);
    decks.SetCurrentDeck(Deck::Deck::DeckA);

    ads.BannerDisplayStateChanged.Raise(true);
    engine::ui::Canvas::ForceUpdateCanvases();
    // 280 units of the 2484-wide tablet canvas, in pixels.
    const float banner = 280.0f * static_cast<float>(width) / 2484.0f;
    for (PadView* pad : p.deckA->pads())
        EXPECT_GT(RectTransform::Of(pad->gameObject()).worldRect().yMin(), banner) << width << "x" << height;
    ads.BannerDisplayStateChanged.Raise(false);
}

TEST_F(PadChromeTabletTest, DecksStandSideBySideAndClearTheBanner) {
    CheckDecksOnATablet(*screen, ads, width, height, *PadSceneGraph::GetDeckManager());
}

// A lesson's bars: on 4:3 every text reads at least as large as the free-play buttons' labels
// (the time left keeps its own 55); on both, each word of both languages fits its button with a
// margin, and the buttons, the track and the time stand apart inside the bar, clear of the pads.
void ExpectTheLessonBarsReadable(const PadScreen& screen, const PadNavBarBehavior::Parts& bar, int width,
                                 bool tablet) {
    engine::ui::Canvas::ForceUpdateCanvases();
    using engine::ui::RectTransform;
    const std::function<void(engine::GameObject&)> readable = [&](engine::GameObject& object) {
        if (!object.activeInHierarchy()) return;
        if (const auto* text = object.GetComponent<engine::ui::Text>(); text && !text->text().empty())
            EXPECT_GE(text->fontSize(), text == bar.lessonRemainingTimeText ? 55 : 56) << text->text();
        for (std::size_t i = 0; i < object.childCount(); ++i) readable(*object.GetChild(i));
    };
    if (tablet) {
        readable(*bar.lessonTopBar);
        readable(*bar.lessonBottomBar);
    }

    const auto& progress = bar.progressBar->parts();
    engine::ui::Text* retry = progress.retryButton->gameObject().GetComponentInChildren<engine::ui::Text>();
    ASSERT_NE(retry, nullptr);
    const struct {
        engine::ui::Text* label;
        std::vector<std::string> words;
    } labels[] = {{progress.previewLabel, {"Preview", "Stop", "Écouter", "Arrêter"}},
                  {retry, {"Retry", "Rejouer"}},
                  {bar.packNameText, {"Devevuz"}}};
    for (const auto& l : labels) {
        const std::string shown = l.label->text();
        const RectTransform& rect = RectTransform::Of(l.label->gameObject());
        for (const std::string& word : l.words) {
            l.label->SetText(word);
            EXPECT_LE(l.label->preferredWidth(), rect.rect().width) << word;
            // In a button, a quarter of the label's size stays clear on each side.
            if (l.label != bar.packNameText)
                EXPECT_LE(l.label->preferredWidth() + 0.5f * static_cast<float>(l.label->fontSize()),
                          rect.parent()->rect().width)
                    << word << " " << l.label->preferredWidth();
        }
        l.label->SetText(shown);
    }

    const auto box = [](const engine::Component* c) {
        return RectTransform::Of(c->gameObject()).worldRect();
    };
    const engine::ui::Rect barBox = RectTransform::Of(*bar.lessonTopBar).parent()->worldRect();
    const engine::ui::Rect row[] = {
        box(progress.startPreviewButton),
        RectTransform::Of(progress.progressBar->gameObject()).parent()->worldRect(),
        box(progress.remainingTime), box(progress.retryButton)};
    for (std::size_t i = 0; i < std::size(row); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(row[i].xMin(), 0.0f);
        EXPECT_LE(row[i].xMax(), static_cast<float>(width));
        EXPECT_GE(row[i].yMin(), barBox.yMin() - 0.5f);
        EXPECT_LE(row[i].yMax(), barBox.yMax() + 0.5f);
        if (i > 0) EXPECT_LT(row[i - 1].xMax(), row[i].xMin());
    }
    const engine::ui::Rect stop = box(bar.stopLessonButton);
    EXPECT_GE(stop.yMin(), barBox.yMin() - 0.5f);
    EXPECT_LT(stop.xMax(), box(bar.packNameText).xMin());
    for (PadView* pad : screen.parts().deckA->pads())
        EXPECT_LT(RectTransform::Of(pad->gameObject()).worldRect().yMax(), barBox.yMin());
}

TEST_F(PadChromeTabletTest, TheLessonBarsReadAsLargeAsTheFreeBar) {
    engine::render::UiRenderer::InstallFontMetrics();
    StartLesson(LessonOf("Lesson 1", 40), LessonMode::Manual);
    ExpectTheLessonBarsReadable(*screen, Bar(), width, true);
    engine::ui::FontMetrics::Install(nullptr);
}

// The windows a user opens: a phone of 405 by 720 and an upright 4:3 of 768 by 1024, where
// texts are drawn small and their hinted glyphs widest.
class PadChromeSmallPhoneTest : public PadChromeTest {
protected:
    std::pair<int, int> WindowSize() const override { return {405, 720}; }
};
class PadChromeSmallTabletTest : public PadChromeTabletPortraitTest {
protected:
    std::pair<int, int> WindowSize() const override { return {768, 1024}; }
};

TEST_F(PadChromeSmallTabletTest, TheLessonBarsReadAsLargeAsTheFreeBar) {
    engine::render::UiRenderer::InstallFontMetrics();
    StartLesson(LessonOf("Lesson 1", 40), LessonMode::Manual);
    ExpectTheLessonBarsReadable(*screen, Bar(), width, true);
    ClearLesson();
    CheckRenders("tablet_portrait");
    engine::ui::FontMetrics::Install(nullptr);
}

TEST_F(PadChromeSmallPhoneTest, TheLessonBarsHoldTheirWordsApart) {
    engine::render::UiRenderer::InstallFontMetrics();
    StartLesson(LessonOf("Lesson 1", 40), LessonMode::Manual);
    ExpectTheLessonBarsReadable(*screen, Bar(), width, false);
    engine::ui::FontMetrics::Install(nullptr);
}

// A 4:3 window held sideways: the decks are fitted to its little height, so the pads are far
// smaller than a phone's. The start word of both languages still reads at about 14 px, and the
// longer words shrink only to fit inside the ring's inner circle, never spilling onto the ring.
class PadChromeSidewaysTabletTest : public PadChromeTabletTest {
protected:
    std::pair<int, int> WindowSize() const override { return {1024, 768}; }
};

// The long French "Attendez" reads there at about 9.5 px, the most its little ring holds clear.
TEST_F(PadChromeSidewaysTabletTest, TheGaugeWordsReadAndStayInsideTheRing) {
    ExpectGaugeWordsInsideTheRing(13.5f, 9.25f);
}

TEST_F(PadChromeSmallPhoneTest, TheGaugeWordsReadAndStayInsideTheRing) {
    ExpectGaugeWordsInsideTheRing(13.5f, 12.5f);
}

TEST_F(PadChromeTabletPortraitTest, DecksStandSideBySideAndClearTheBanner) {
    CheckDecksOnATablet(*screen, ads, width, height, *PadSceneGraph::GetDeckManager());
}

}  // namespace
}  // namespace StompwellScripts::Pad
