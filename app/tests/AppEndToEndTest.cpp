// The app as main() starts it, on the in-process back end with the offline mixer: the launch
// hands over to the pad screen on the default pack, a press through the event system starts its
// pad's sample in the sampler and the mixer's output is not silent; an off-screen render of the
// pad screen shows the 12 pads of the pack; a lesson of the default pack plays its Demo into the
// mixer, is played by presses at its steps' times, and its best score is there after a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "app/AppScenes.h"
#include "app/PadSceneBuild.h"
#include "app/composition/ApplicationGraph.h"
#include "app/composition/PadSceneGraph.h"
#include "app/launch/PadSceneEntry.h"
#include "app/launch/PatchLoadingScreen.h"
#include "audio/android/AndroidTonvexAudioEngine.h"
#include "audio/engine/EngineAudioSamplerUnit.h"
#include "backend/Backend.h"
#include "catalogue/CatalogueScreen.h"
#include "catalogue/SamplePackItem.h"
#include "engine/audio/AudioSource.h"
#include "engine/io/File.h"
#include "engine/io/Paths.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/render/testing/UiShot.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"
#include "foundation/abtest/AbTestStorage.h"
#include "foundation/base/testing/FakeDeviceManager.h"
#include "lessons/guidance/IncentiveLessonPopup.h"
#include "lessons/guidance/PadTutorial.h"
#include "lessons/list/HeaderVideo.h"
#include "lessons/list/LessonListScreen.h"
#include "lessons/progress/ProgressScreen.h"
#include "lessons/progress/TrophyUnlockedScreen.h"
#include "lessons/services/LessonScoreStorage.h"
#include "onboarding/OnboardingCategorySelection.h"
#include "onboarding/OnboardingManager.h"
#include "pad/lessonwidgets/TimingFeedbackLabel.h"
#include "pad/samples/SamplePackPaths.h"
#include "pad/screen/PadScreen.h"
#include "pad/settings/SettingsScreen.h"
#include "performances/screens/PendingPerformanceScreen.h"
#include "platform/android/DeviceFacts.h"
#include "platform/http/NetworkReachability.h"
#include "platform/os/Browser.h"
#include "platform/os/DebugOptionsPanel.h"
#include "platform/os/LocalNotifications.h"
#include "platform/sdk/Sdks.h"
#include "platform/tonvex/AudioEngineObject.h"
#include "platform/tonvex/Tonvex.h"
#include "screens_kit/display/DynamicViewDisplay.h"
#include "shell/config/ApplicationConstants.h"
#include "shell/devtools/FpsCounter.h"
#include "shell/devtools/TouchIndicator.h"
#include "shell/screens/PlaceholderScreen.h"

namespace {

using namespace StompwellScripts;
using ApplicationPackage::ApplicationConstants;
using ApplicationPackage::ApplicationGraph;
using Common::ScreenNavigationEnum;
using engine::ui::Vector2;
using platform::tonvex::Tonvex;

class AppEndToEndTest : public engine::testing::EngineTest {
protected:
    static constexpr int kWidth = 540, kHeight = 960;

    platform::http::ScopedReachability reachable{true};
    platform::tonvex::TonvexSettings savedAudio = Tonvex::Settings();
    std::unique_ptr<backend::Backend> server;
    app::PadSceneParts pad;
    bool built = false;

    void SetUp() override {
        engine::ui::Screen::SetSize(kWidth, kHeight);
        // As main() does: the device facts follow the window.
        platform::android::DeviceFacts::SetScreenSource([] {
            return platform::android::ScreenMetrics{engine::ui::Screen::width(), engine::ui::Screen::height(),
                                                    engine::ui::Screen::dpi()};
        });
        platform::sdk::ResetAll();
        QuietAds();
        Launch::PadSceneEntry::Clear();
        Tonvex::ResetCaches();
        Tonvex::SetSettings({platform::audio::OutputKind::Offline, 256, 2});
        // Past the server-driven onboarding, which a first start shows before the pad screen.
        engine::io::PlayerPrefs::SetInt(kOnboardingSeenKey, 1);
        engine::io::PlayerPrefs::Save();
    }
    static constexpr const char* kOnboardingSeenKey = "DynamicView.hasDisplayedOnboarding";
    // No consent dialog and no advert that fills, whatever this machine's region: every advert
    // request is refused at once, as the flows under test expect.
    static void QuietAds() {
        platform::sdk::AdScript script;
        script.failEveryLoad = true;
        script.consent = platform::sdk::ConsentDialogState::DoesNotApply;
        platform::sdk::AdMediation::Shared().Script(script);
    }
    void TearDown() override {
        // The scenes go before the back end and the audio settings they use.
        for (int index :
             {Launch::PatchLoadingScreen::PadSceneIndex, Launch::PatchLoadingScreen::LaunchSceneIndex})
            if (engine->scenes().GetSceneByBuildIndex(index)) engine->scenes().UnloadSceneAsync(index);
        Frames(3);
        engine.reset();
        platform::sdk::ResetAll();
        Launch::PadSceneEntry::Clear();
        ApplicationConstants::UseConfig(std::nullopt);
        Tonvex::ResetCaches();
        Tonvex::SetSettings(savedAudio);
        platform::android::DeviceFacts::SetScreenSource(nullptr);
        engine::ui::Screen::Reset();
    }

    void StartAppOn(int port) {
        ApplicationConstants::UseDevelopmentBackendPort(port);
        app::AppSceneOptions options;
        options.padSceneBuilt = [this](const app::PadSceneParts& parts) {
            pad = parts;
            built = true;
        };
        app::RegisterAppScenes(*engine, options);
    }

    // The pad screen is up, the launch scene gone and the current pack's sounds are in the sampler.
    bool ReachPadScreen() {
        return PumpUntil(
            [&] {
                return built && app::PadScreenShown(*engine, pad) &&
                       log.Contains("AndroidSampler : Loading finished");
            },
            60.0);
    }

    // A fresh installation: the onboarding has never been shown.
    static void FreshInstallation() {
        engine::io::PlayerPrefs::DeleteKey(kOnboardingSeenKey);
        engine::io::PlayerPrefs::Save();
    }
    // Every object below the object, the object first.
    static void Walk(engine::GameObject& object, const std::function<void(engine::GameObject&)>& visit) {
        visit(object);
        for (std::size_t i = 0; i < object.childCount(); ++i) Walk(*object.GetChild(i), visit);
    }
    // The app's own onboarding fills the page's first slide: welcome, a genre chosen by a tap on a
    // tile other than the first, content, gameplay, each step behind its fade; its end moves the
    // page on to the sign-in slide. A picture of the welcome slide is kept.
    void PassTheAppsOnboarding(Orvix::Kit::DynamicView::DynamicViewManager& page, std::string& genre) {
        Onboarding::OnboardingManager* own = nullptr;
        engine::ui::Button* next = nullptr;
        std::vector<Onboarding::OnboardingCategoryContainer*> tiles;
        Onboarding::OnboardingCategorySelection* genres = nullptr;
        // The onboarding belongs to the root; its slides are moved into the element.
        Walk(ApplicationGraph::GetTransform(), [&](engine::GameObject& o) {
            if (auto* m = o.GetComponent<Onboarding::OnboardingManager>()) own = m;
        });
        Walk(*page.scrollView()->slides[0], [&](engine::GameObject& o) {
            if (o.name() == "NextButton") next = o.GetComponent<engine::ui::Button>();
            if (auto* t = o.GetComponent<Onboarding::OnboardingCategoryContainer>()) tiles.push_back(t);
            if (auto* g = o.GetComponent<Onboarding::OnboardingCategorySelection>()) genres = g;
        });
        ASSERT_NE(own, nullptr) << "the app's onboarding is in the element";
        ASSERT_NE(next, nullptr);
        ASSERT_NE(genres, nullptr);
        ASSERT_GE(tiles.size(), 2u);
        auto settled = [&](int slide) {
            return PumpUntil([&] { return !own->WaitingForTransition(); }) && (Frames(30), true) &&
                   own->SlideIndex() == slide;
        };
        ASSERT_TRUE(settled(0));
        ShootOnboarding("onboarding_welcome_" + std::to_string(engine::ui::Screen::width()) + ".png",
                        "APP_ONBOARDING_WELCOME_PNG");
        TapAndSettle(next);
        ASSERT_TRUE(settled(1));
        Tap(CentreOf(tiles[1]->Button));
        Frames(10);
        ASSERT_NE(genres->SelectedCategory(), nullptr);
        genre = genres->SelectedCategory()->CategoryNameKey;
        EXPECT_FALSE(genres->AutoSelected());
        TapAndSettle(next);
        ASSERT_TRUE(settled(2));
        TapAndSettle(next);
        ASSERT_TRUE(settled(3));
        TapAndSettle(next);
        ASSERT_TRUE(PumpUntil(
            [&] { return page.scrollView()->CurrentSlideIdx() == 1 && !page.scrollView()->isSnapping(); }));
        Frames(30);
    }
    // An off-screen picture of the onboarding on screen, whose own colours fill the corner.
    void ShootOnboarding(const std::string& file, const char* keepVariable) {
        engine::render::testing::UiShot shot(engine::ui::Screen::width(), engine::ui::Screen::height());
        ASSERT_TRUE(shot.ok());
        shot.Draw();
        ASSERT_TRUE(shot.Save((std::filesystem::path(folders.root()) / file).string(), keepVariable));
        const auto corner = shot.Pixel({4, 4});
        EXPECT_GT(corner.r + corner.g + corner.b, 20) << file;
    }
    // The server-driven onboarding is on screen, its page built.
    bool ReachOnboarding() {
        return PumpUntil(
            [&] {
                auto* kit = Orvix::Kit::DynamicView::DynamicViewService::Instance();
                return kit && kit->ViewStack().size() == 1 && kit->ViewStack()[0]->ViewManager()->built();
            },
            60.0);
    }

    platform::tonvex::AudioEngineObject* NativeEngine() const {
        auto& android = dynamic_cast<Orvix::Audio::Internal::Android::AndroidTonvexAudioEngine&>(
            pad.services->nativeAudio()->GetTonvexAudioEngine());
        return dynamic_cast<platform::tonvex::AudioEngineObject*>(
            android.GetAudioEngine().GetAndroidJavaObject().GetRawObject());
    }

    // One frame, with the mixer rendered in 256-frame blocks up to the frame's time and its events
    // handed on.
    void AudioFrame() {
        Frame();
        platform::tonvex::AudioEngineObject* native = NativeEngine();
        const auto due = static_cast<std::int64_t>(engine->time().time * platform::audio::kSampleRate);
        if (renderedFrames < 0) renderedFrames = due;
        for (; renderedFrames + 256 <= due; renderedFrames += 256) native->RenderOffline(256);
        native->FlushEvents();
    }
    void AudioFramesUntil(double time) {
        while (engine->time().time + 1.0 / 60.0 < time - 1e-6) AudioFrame();
    }
    std::int64_t renderedFrames = -1;

    void RestartApp(int port) {
        for (int index :
             {Launch::PatchLoadingScreen::PadSceneIndex, Launch::PatchLoadingScreen::LaunchSceneIndex})
            if (engine->scenes().GetSceneByBuildIndex(index)) engine->scenes().UnloadSceneAsync(index);
        Frames(3);
        // One engine at a time: the old one goes before the new one becomes current.
        engine.reset();
        engine = std::make_unique<engine::Engine>();
        platform::sdk::ResetAll();
        QuietAds();
        Launch::PadSceneEntry::Clear();
        Tonvex::ResetCaches();
        built = false;
        renderedFrames = -1;
        StartAppOn(port);
    }

    // One sample of the installed default pack damaged, with the back end down: the next start
    // finds it before the pads load it and sounds from the embedded copy installed again.
    void ExpectInstalledAgainAfter(const std::function<std::string(const std::string&)>& damage) {
        StartAppOn(1);
        ASSERT_TRUE(ReachPadScreen());
        const std::string damaged = DeckAPad(5)->GetModel()->FullPath();
        const auto whole = engine::io::File::ReadAllText(damaged);
        ASSERT_TRUE(whole && whole->size() > 100);
        ASSERT_TRUE(engine::io::File::WriteAtomic(damaged, damage(*whole)));
        log.Clear();
        RestartApp(1);
        ASSERT_TRUE(ReachPadScreen());
        DeclineTheInvitation();
        EXPECT_TRUE(log.ContainsError("differ from the app's own copy"));
        EXPECT_EQ(pad.sampleFront->GetCurrentSamplePackId(), "Devevuz");
        EXPECT_GT(PressAndListen(DeckAPad(5)), 0.001f) << "the first start after the damage sounds";
        EXPECT_FALSE(log.Contains("cannot be played"));
        EXPECT_FALSE(log.ContainsError("could not be loaded"));
        EXPECT_EQ(engine::io::File::ReadAllText(damaged), whole);
    }

    // The loudest sample of the mixer's output once a press on the pad has reached the sampler.
    float PressAndListen(Pad::PadView* target) {
        pad.screens->eventSystem->PointerDown(0, Centre(target));
        Frame();
        Frame();
        platform::tonvex::AudioEngineObject* native = NativeEngine();
        float peak = 0.0f;
        for (int block = 0; native && block < 10 && peak <= 0.001f; ++block) {
            for (float v : native->RenderOffline(4800)) peak = std::max(peak, std::fabs(v));
        }
        if (native) native->FlushEvents();
        Frame();
        pad.screens->eventSystem->PointerUp(0, Centre(target));
        Frame();
        return peak;
    }

    // A tap through the event system on the point, and the frame that handles it.
    void Tap(Vector2 point) {
        pad.screens->eventSystem->PointerDown(0, point);
        Frame();
        pad.screens->eventSystem->PointerUp(0, point);
        Frame();
    }
    static Vector2 CentreOf(const engine::ui::Button* button) {
        return button->rectTransform().worldRect().center();
    }
    // A tap on the button, then half a second for the screens' transitions.
    void TapAndSettle(const engine::ui::Button* button) {
        Tap(CentreOf(button));
        Frames(29);
    }
    // The app against an in-process back end over the generated content, its store in the
    // test's folder.
    void StartOnLocalBackEnd() {
        server = std::make_unique<backend::Backend>(
            backend::BackendOptions{std::string(ORVIX_GENERATED_DIR) + "/backend", 0, {}},
            folders.root().string() + "/backend.sqlite3");
        StartAppOn(server->port());
    }
    // The invitation to a first lesson that a first launch shows, once it is fully up.
    Lessons::IncentiveLessonPopupBehaviour* Invitation() {
        Lessons::IncentiveLessonPopupBehaviour* popup = nullptr;
        PumpUntil([&] {
            popup = dynamic_cast<Lessons::IncentiveLessonPopupBehaviour*>(
                pad.screens->screenManager->GetCreated(Screen::ScreenManagerBehavior::Slot::Incentive));
            return popup && popup->GetCurrentVisibility() == Screen::ScreenBehaviour::Visibility::Shown;
        });
        return popup;
    }
    // Declines the invitation and closes the lessons button's hint that follows, as a user
    // who wants to play freely does.
    void DeclineTheInvitation() {
        Lessons::IncentiveLessonPopupBehaviour* popup = Invitation();
        ASSERT_NE(popup, nullptr);
        Tap(CentreOf(popup->parts().negativeButton));
        PumpUntil(
            [&] { return popup->GetCurrentVisibility() == Screen::ScreenBehaviour::Visibility::Hidden; });
        auto* hints = dynamic_cast<Tutorial::TutorialDisplayerBehaviour*>(
            PadScene::PadSceneGraph::GetTutorialDisplayer());
        ASSERT_NE(hints, nullptr);
        if (hints->hintCount() > 0) Tap({kWidth / 2.0f, kHeight * 0.05f});
        EXPECT_EQ(hints->hintCount(), 0u);
    }

    // Past the first-time guidance: the invitation declined and every lesson hint seen, so
    // lessons start without a forced preview.
    void PlayAsAReturningUser() {
        DeclineTheInvitation();
        auto* discovery = PadScene::PadSceneGraph::GetFeatureDiscoveryManager();
        using Lessons::Feature;
        for (Feature f : {Feature::OpenCatalog, Feature::LessonDemoFirstTime, Feature::LessonRythmDemo,
                          Feature::LessonMelodyDemo, Feature::LessonSynchroDemo, Feature::LessonRythmManual,
                          Feature::LessonMelodyManual, Feature::LessonSynchroManual})
            discovery->MarkFeatureAsDiscovered(f);
    }

    // The overlay that points at the preview: up, with its button.
    Tutorial::PadTutorialScreen* PreviewPointer() const {
        engine::GameObject* overlay = pad.padScreen->autoModeTutorial();
        return overlay ? overlay->GetComponent<Tutorial::PadTutorialScreen>() : nullptr;
    }
    bool PreviewPointerDimming() const { return PreviewPointer()->gameObject().activeInHierarchy(); }
    bool PreviewPointerWithItsButton() const {
        return PreviewPointerDimming() && PreviewPointer()->parts().startLessonGroup->activeInHierarchy();
    }
    // The pad of the lesson's first step, which shows "Start".
    Pad::PadView* StartPad(const Lessons::Lesson& lesson) const {
        return pad.padScreen->GetPadForSample(lesson.LessonSteps.front()->GetSamples().front());
    }
    // A tap on the pad with the mixer running, so a sample it starts is reported.
    void TapPad(const Pad::PadView* view) {
        pad.screens->eventSystem->PointerDown(0, Centre(view));
        for (int frame = 0; frame < 4; ++frame) AudioFrame();
        pad.screens->eventSystem->PointerUp(0, Centre(view));
        AudioFrame();
    }
    // The pointer's button below the navigation bar, clear of the lesson's title, and a picture.
    void CheckAndShootThePreviewPointer(const std::string& file) {
        Pad::PadNavBarBehavior* bar = pad.padScreen->parts().navBar;
        const auto button = PreviewPointer()->parts().autoPlayTransform->worldRect();
        EXPECT_LE(button.yMax(), RectOf(bar).yMin() + 0.5f);
        EXPECT_FALSE(button.Overlaps(RectOf(bar->parts().lessonNameText)));
        EXPECT_GE(button.xMin(), 0.0f);
        EXPECT_GE(button.yMin(), 0.0f);
        engine::render::testing::UiShot shot(engine::ui::Screen::width(), engine::ui::Screen::height());
        ASSERT_TRUE(shot.ok());
        shot.Draw();
        ASSERT_TRUE(
            shot.Save((std::filesystem::path(folders.root()) / file).string(), "APP_PREVIEW_POINTER_PNG"));
    }
    template <class T>
    static engine::ui::Rect RectOf(const T* component) {
        return engine::ui::RectTransform::Of(component->gameObject()).worldRect();
    }

    Pad::PadView* DeckAPad(int index) const {
        return pad.padScreen->parts().deckA->pads()[static_cast<std::size_t>(index)];
    }
    static Vector2 Centre(const Pad::PadView* view) { return view->rectTransform().worldRect().center(); }
};

TEST_F(AppEndToEndTest, APressOnThePadScreenPlaysItsSampleAndTheScreenShowsTwelvePads) {
    StartOnLocalBackEnd();
    ASSERT_TRUE(ReachPadScreen());
    DeclineTheInvitation();
    EXPECT_TRUE(log.Contains("[Launch] handed over to the pad scene"));
    EXPECT_EQ(pad.sampleFront->GetCurrentSamplePackId(), "Devevuz");

    // Twelve pads of the default pack, each drawn with its face.
    std::set<std::string> names;
    for (Pad::PadView* view : pad.padScreen->parts().deckA->pads()) {
        ASSERT_NE(view->GetModel(), nullptr);
        EXPECT_NE(view->GetModel()->FullPath().find("Devevuz"), std::string::npos)
            << view->GetModel()->FullPath();
        names.insert(view->GetModel()->FileName());
    }
    EXPECT_EQ(names.size(), 12u);
    engine::render::testing::UiShot shot(kWidth, kHeight);
    ASSERT_TRUE(shot.ok());
    shot.Draw();
    ASSERT_TRUE(
        shot.Save((std::filesystem::path(folders.root()) / "pad_screen.png").string(), "APP_PAD_SCREEN_PNG"));
    const auto between =
        shot.Pixel({DeckAPad(0)->rectTransform().worldRect().xMax() + 2, Centre(DeckAPad(0)).y});
    for (Pad::PadView* view : pad.padScreen->parts().deckA->pads())
        EXPECT_NE(shot.Pixel(Centre(view)), between);

    // A press through the event system reaches the sampler on the next frame.
    std::vector<std::string> started;
    pad.services->nativeAudio()->SampleStartedEvent.Subscribe(
        [&](const Audio::SamplePtr& sample) { started.push_back(sample->FileName()); });
    Pad::PadView* target = DeckAPad(5);
    const std::string expected = target->GetModel()->FileName();
    pad.screens->eventSystem->PointerDown(0, Centre(target));
    Frame();
    Frame();
    EXPECT_TRUE(target->pressed());
    platform::tonvex::AudioEngineObject* native = NativeEngine();
    ASSERT_NE(native, nullptr);
    float peak = 0.0f;
    for (int block = 0; block < 10 && peak <= 0.001f; ++block) {
        for (float v : native->RenderOffline(4800)) peak = std::max(peak, std::fabs(v));
    }
    native->FlushEvents();
    Frame();
    EXPECT_GT(peak, 0.001f) << "the mixer's output is silent";
    EXPECT_EQ(started, (std::vector<std::string>{expected}));
    pad.screens->eventSystem->PointerUp(0, Centre(target));
    Frame();
    EXPECT_FALSE(target->pressed());
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST_F(AppEndToEndTest, ALessonOfTheDefaultPackDemoedPlayedAndItsBestScoreKept) {
    StartOnLocalBackEnd();
    ASSERT_TRUE(ReachPadScreen());
    Lessons::LessonManager* lessons = PadScene::PadSceneGraph::GetLessonManager();
    const auto& all = PadScene::PadSceneGraph::GetSamplePackManager()->GetLessons("Devevuz");
    ASSERT_FALSE(all.empty());
    const std::shared_ptr<const Lessons::Lesson> lesson = all.front();
    std::vector<std::string> expected;
    for (const auto& step : lesson->LessonSteps)
        for (Sample::PadSample* s : step->GetSamples()) expected.push_back(s->FileName());

    // A first-time user accepts the invitation: the first lesson starts and, before its first
    // Manual run, the pads wait behind the pointer to its preview.
    Lessons::IncentiveLessonPopupBehaviour* invitation = Invitation();
    ASSERT_NE(invitation, nullptr);
    Tap(CentreOf(invitation->parts().positiveButton));
    EXPECT_EQ(lessons->GetCurrentLesson(), lesson);
    EXPECT_TRUE(pad.padScreen->clicksBlocked());
    ASSERT_NE(pad.padScreen->autoModeTutorial(), nullptr);
    ASSERT_TRUE(pad.padScreen->autoModeTutorial()->activeInHierarchy());
    auto* autoMode = pad.padScreen->autoModeTutorial()->GetComponent<Tutorial::PadTutorialScreen>();

    // The Demo plays every sample of the lesson into the mixer, in order.
    std::vector<std::string> started;
    pad.services->nativeAudio()->SampleStartedEvent.Subscribe(
        [&](const Audio::SamplePtr& sample) { started.push_back(sample->FileName()); });
    pad.screens->eventSystem->PointerDown(0, CentreOf(autoMode->parts().startButton));
    pad.screens->eventSystem->PointerUp(0, CentreOf(autoMode->parts().startButton));
    pad.screens->eventSystem->ProcessQueued();
    EXPECT_EQ(lessons->GetCurrentMode(), Lessons::LessonMode::Demo);
    // The default pack's Demo zooms out for a quarter of a second before it plays.
    for (int frame = 0; frame < 20; ++frame) AudioFrame();
    EXPECT_FALSE(pad.padScreen->autoModeTutorial()->activeInHierarchy());
    EXPECT_TRUE(pad.padScreen->clicksBlocked()) << "the Demo plays the pads itself";
    EXPECT_EQ(pad.padScreen->CurrentZoomState(), Pad::PadZoomState::Dezoomed);
    for (int frame = 0; frame < 60 * 60 && lessons->GetCurrentMode() == Lessons::LessonMode::Demo; ++frame)
        AudioFrame();
    for (int frame = 0; frame < 6; ++frame) AudioFrame();
    EXPECT_EQ(started, expected);

    // The pad screen follows the finished Demo with the Manual run: each step's pads are pressed
    // through the event system at the step's time.
    ASSERT_EQ(lessons->GetCurrentMode(), Lessons::LessonMode::Manual);
    ASSERT_TRUE(lessons->IsLessonPlaying());
    EXPECT_FALSE(pad.padScreen->clicksBlocked());
    std::vector<float> scores;
    lessons->LessonFinishedEvent.Subscribe(
        [&](const Lessons::LessonScoreResult& r, Lessons::LessonMode mode, bool) {
            if (mode == Lessons::LessonMode::Manual) scores.push_back(r.CurrentScorePercent);
        });
    const double start = engine->time().time + 0.5;
    const float firstTime = lesson->LessonSteps.front()->GetTime();
    for (const auto& step : lesson->LessonSteps) {
        if (Lessons::IsDeckStep(*step)) continue;
        AudioFramesUntil(start + step->GetTime() - firstTime);
        std::vector<Vector2> points;
        for (Sample::PadSample* s : step->GetSamples()) {
            Pad::PadView* view = pad.padScreen->GetPadForSample(s);
            ASSERT_NE(view, nullptr) << s->FileName();
            points.push_back(Centre(view));
        }
        for (std::size_t i = 0; i < points.size(); ++i)
            pad.screens->eventSystem->PointerDown(static_cast<int>(i), points[i]);
        AudioFrame();
        for (std::size_t i = 0; i < points.size(); ++i)
            pad.screens->eventSystem->PointerUp(static_cast<int>(i), points[i]);
        AudioFrame();
    }
    for (int frame = 0; frame < 60 * 5 && scores.empty(); ++frame) AudioFrame();
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_GE(scores[0], 0.9f);
    const float best = lessons->GetBestScore(lesson->Id);
    EXPECT_EQ(best, scores[0]);

    // The result screen takes over from the pad screen, and Next goes on to the second lesson.
    for (int frame = 0; frame < 60 * 8; ++frame) AudioFrame();
    ASSERT_NE(pad.resultScreen, nullptr);
    EXPECT_EQ(pad.resultScreen->GetCurrentVisibility(), Screen::ScreenBehaviour::Visibility::Shown);
    EXPECT_TRUE(pad.resultScreen->sequenceEnded());
    EXPECT_NE(pad.padScreen->GetCurrentVisibility(), Screen::ScreenBehaviour::Visibility::Shown);
    pad.resultScreen->OnNextButtonClicked();
    for (int frame = 0; frame < 30; ++frame) AudioFrame();
    EXPECT_EQ(pad.padScreen->GetCurrentVisibility(), Screen::ScreenBehaviour::Visibility::Shown);
    ASSERT_NE(lessons->GetCurrentLesson(), nullptr);
    EXPECT_EQ(lessons->GetCurrentLesson()->Id, all.at(1)->Id);

    // Started anew over the same data folders, the app reads the best score back; the user has
    // answered the invitation, so the launch opens the catalogue.
    RestartApp(server->port());
    ASSERT_TRUE(
        PumpUntil([&] { return built && log.Contains("[Launch] handed over to the pad scene"); }, 60.0));
    EXPECT_EQ(PadScene::PadSceneGraph::GetFeatureDiscoveryManager()->GetDiscoveryState(
                  Lessons::Feature::IncentivePopupClosed),
              Lessons::DiscoveryState::Discovered);
    EXPECT_EQ(PadScene::PadSceneGraph::GetLessonManager()->GetBestScore(lesson->Id), best);
    EXPECT_TRUE(PadScene::PadSceneGraph::GetLessonManager()->IsLessonComplete(lesson->Id));
}

// The back end as ./run.sh starts it (its own data with the generated content over it) answers
// every A/B test and remote value the app asks during its launch.
TEST_F(AppEndToEndTest, TheLocalBackEndDefinesWhatTheAppAsks) {
    const std::filesystem::path data = std::filesystem::path(folders.root()) / "backend-data";
    std::filesystem::create_directories(data);
    using std::filesystem::copy_options;
    std::filesystem::copy(std::string(ORVIX_SOURCE_DIR) + "/backend/data", data, copy_options::recursive);
    std::filesystem::copy(std::string(ORVIX_GENERATED_DIR) + "/backend", data,
                          copy_options::recursive | copy_options::overwrite_existing);
    server = std::make_unique<backend::Backend>(backend::BackendOptions{data.string(), 0, {}});
    // A first start: the A/B tests are resolved only then, and it opens on the onboarding.
    FreshInstallation();
    StartAppOn(server->port());
    ASSERT_TRUE(ReachOnboarding());
    int abTests = 0, remoteValues = 0;
    for (const std::string& line : log.Messages(engine::LogSeverity::Info)) {
        if (!line.starts_with("[Backend] POST /v1 ") && !line.starts_with("[Backend] POST /remote-config "))
            continue;
        EXPECT_TRUE(line.ends_with("-> 200")) << line;
        ++(line.starts_with("[Backend] POST /v1 ") ? abTests : remoteValues);
    }
    EXPECT_EQ(abTests, 2) << "amplitude tracking and lesson optimisation";
    EXPECT_GE(remoteValues, 1) << "the catalogue id";
}

// A 4:3 screen: the pad scene's screens take the tablet canvas resolution and templates, the
// toast its tablet resolution, and the pad grid its tablet spacing, as drawn.
TEST_F(AppEndToEndTest, AFourByThreeScreenTakesTheTabletLayout) {
    constexpr int kTabletWidth = 2048, kTabletHeight = 1536;
    engine::ui::Screen::SetSize(kTabletWidth, kTabletHeight);
    StartAppOn(1);
    ASSERT_TRUE(ReachPadScreen());
    const engine::ui::Vector2 tablet{2484, 3312};
    engine::ui::Canvas* padCanvas = pad.padScreen->internalCanvas();
    ASSERT_NE(padCanvas, nullptr);
    auto* padScaler = padCanvas->gameObject().GetComponent<engine::ui::CanvasScaler>();
    ASSERT_NE(padScaler, nullptr);
    EXPECT_EQ(padScaler->referenceResolution(), tablet);
    auto* toastScaler =
        pad.screens->toast->gameObject().GetComponentInChildren<engine::ui::CanvasScaler>(true);
    ASSERT_NE(toastScaler, nullptr);
    EXPECT_EQ(toastScaler->referenceResolution(), tablet);

    Screen::ScreenManagerBehavior* screens = pad.screens->screenManager;
    screens->ShowSamplePackListScreen({"Devevuz"}, "Packs", Common::ScreenNavigationEnum::CatalogueScreen,
                                      Screen::Orientation::NoTransition);
    Frame();
    Screen::ScreenBehaviour* list = screens->GetCreated(Screen::ScreenManagerBehavior::Slot::SampleList);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->gameObject().name(), Screen::ScreenTemplateNames::SampleListTablet);
    screens->HideSamplePackListScreen(Common::ScreenNavigationEnum::CatalogueScreen,
                                      Screen::Orientation::NoTransition);
    Frame();

    // The tablet layout's spacing (56 reference units, against 40 on a phone), between pads and in
    // the picture.
    const float scale = padCanvas->scaleFactor();
    const auto first = DeckAPad(0)->rectTransform().worldRect(),
               second = DeckAPad(1)->rectTransform().worldRect();
    const float gap = second.xMin() - first.xMax();
    EXPECT_NEAR(gap / scale, 56.0f, 0.5f);
    for (Pad::PadView* view : pad.padScreen->parts().deckA->pads()) {
        const auto rect = view->rectTransform().worldRect();
        EXPECT_GE(rect.xMin(), 0.0f);
        EXPECT_LE(rect.xMax(), static_cast<float>(kTabletWidth));
        EXPECT_GE(rect.yMin(), 0.0f);
        EXPECT_LE(rect.yMax(), static_cast<float>(kTabletHeight));
    }
    engine::render::testing::UiShot shot(kTabletWidth, kTabletHeight);
    ASSERT_TRUE(shot.ok());
    shot.Draw();
    ASSERT_TRUE(shot.Save((std::filesystem::path(folders.root()) / "pad_screen_tablet.png").string(),
                          "APP_PAD_SCREEN_TABLET_PNG"));
    const auto between = shot.Pixel({first.xMax() + gap / 2, first.center().y});
    EXPECT_NE(shot.Pixel(first.center()), between);
    EXPECT_NE(shot.Pixel(second.center()), between);
    EXPECT_EQ(shot.Pixel({first.xMax() + 1, first.center().y}), between) << "the gap is drawn as background";
    EXPECT_EQ(shot.Pixel({second.xMin() - 1, first.center().y}), between);
}

// Every event of a run reaches the back end's database once, though the back end stops in the
// middle of it: the batches it missed wait in the offline file and go with the next one.
TEST_F(AppEndToEndTest, EveryEventOfARunIsStoredOnceAcrossABackEndOutage) {
    const std::string data = std::string(ORVIX_GENERATED_DIR) + "/backend";
    const std::string database = folders.root().string() + "/backend.sqlite3";
    server = std::make_unique<backend::Backend>(backend::BackendOptions{data, 0, {}}, database);
    const int port = server->port();
    StartAppOn(port);
    ASSERT_TRUE(PumpUntil([] { return ApplicationPackage::ApplicationGraph::Initialized(); }, 30.0));
    std::multiset<std::string> sent;
    auto key = [](const std::string& type, const std::string& value, std::int64_t ts) {
        return type + "|" + value + "|" + std::to_string(ts);
    };
    ApplicationPackage::ApplicationGraph::GetEventSender()->onEventBuilt =
        [&](const Orvix::Kit::EventKit::Event& e) {
            sent.insert(key(std::get<Orvix::Kit::EventKit::SharedText>(*e.Find("event_type")).str(),
                            std::get<Orvix::Kit::EventKit::SharedText>(*e.Find("value")).str(),
                            std::get<std::int64_t>(*e.Find("local_ts_millis"))));
        };
    ASSERT_TRUE(ReachPadScreen());
    Lessons::LessonManager* lessons = PadScene::PadSceneGraph::GetLessonManager();
    const auto lesson = PadScene::PadSceneGraph::GetSamplePackManager()->GetLessons("Devevuz").front();
    auto play = [&](Lessons::LessonMode mode) {
        for (int i = 0; i < 3; ++i) {
            pad.screens->eventSystem->PointerDown(0, Centre(DeckAPad(i)));
            AudioFrame();
            pad.screens->eventSystem->PointerUp(0, Centre(DeckAPad(i)));
            AudioFrame();
        }
        lessons->StartLesson(lesson, Common::ScreenNavigationEnum::LessonList, mode);
        for (int frame = 0; frame < 30; ++frame) AudioFrame();
        lessons->StopLesson(false);
        ApplicationPackage::ApplicationGraph::GetEventManager()->SendUiClickEvent("analytics_e2e");
        // Past the debounce: the batch goes out (or fails) now.
        for (int frame = 0; frame < 120; ++frame) AudioFrame();
    };
    auto stored = [&] {
        std::multiset<std::string> rows;
        for (const auto& row :
             server->database().Query("SELECT event_type, value, local_ts_millis FROM events"))
            rows.insert(key(backend::DbText(row[0]), backend::DbText(row[1]), backend::DbInt(row[2])));
        return rows;
    };
    play(Lessons::LessonMode::Demo);
    ASSERT_TRUE(PumpUntil([&] { return stored().size() == sent.size(); }, 20.0));

    server.reset();
    play(Lessons::LessonMode::Manual);
    ASSERT_TRUE(PumpUntil(
        [&] { return ApplicationPackage::ApplicationGraph::GetEventSender()->postsInFlight() == 0; }, 40.0,
        0.1));
    EXPECT_FALSE(ApplicationPackage::ApplicationGraph::GetEventSender()->persistedEvents().empty())
        << "the missed batch waits in the offline file";

    server = std::make_unique<backend::Backend>(backend::BackendOptions{data, port, {}}, database);
    play(Lessons::LessonMode::Demo);
    ASSERT_TRUE(PumpUntil([&] { return stored().size() >= sent.size(); }, 20.0));
    Frames(120);
    EXPECT_EQ(stored(), sent);
    EXPECT_EQ(backend::DbInt(server->database().Query(
                  "SELECT count(*) FROM events WHERE activity_report_content = 'analytics_e2e'")[0][0]),
              3);
    EXPECT_TRUE(ApplicationPackage::ApplicationGraph::GetEventSender()->persistedEvents().empty());
    EXPECT_GE(backend::DbInt(server->database().Query("SELECT count(*) FROM pings")[0][0]), 1);
}

TEST_F(AppEndToEndTest, StartsOnTheEmbeddedPackWithTheBackEndDown) {
    StartAppOn(1);
    ASSERT_TRUE(ReachPadScreen());
    EXPECT_EQ(pad.sampleFront->GetCurrentSamplePackId(), "Devevuz");
    for (Pad::PadView* view : pad.padScreen->parts().deckA->pads()) ASSERT_NE(view->GetModel(), nullptr);
}

TEST_F(AppEndToEndTest, AReminderDueWhileTheAppRunsShowsAsAToastWhoseTapOpensTheAppFromIt) {
    StartAppOn(1);
    ASSERT_TRUE(ReachPadScreen());
    platform::os::LocalNotifications* reminders =
        ApplicationPackage::ApplicationGraph::GetLocalNotificationService();
    if (reminders->HasDesktopService()) GTEST_SKIP() << "this session's desktop shows the reminders";
    ASSERT_EQ(reminders->Scheduled().size(), 7u) << "the launch set up the daily reminders";
    std::vector<std::string> sent;
    ApplicationPackage::ApplicationGraph::GetEventSender()->onEventBuilt =
        [&](const Orvix::Kit::EventKit::Event& e) {
            sent.push_back(std::get<Orvix::Kit::EventKit::SharedText>(*e.Find("value")).str());
        };

    // The day-3 reminder falls due now.
    const platform::os::Notification dayThree = reminders->Scheduled()[2];
    reminders->CancelNotification(dayThree.id);
    const int id = reminders->SendNotification(
        {dayThree.title, dayThree.text, platform::os::WallClock::now()}, "SWLNotifChannel");
    engine::io::PlayerPrefs::SetString("SWLNotifIdentifiers",
                                       R"([{"Identifier":"reminder_d3","Id":)" + std::to_string(id) + "}]");
    Frames(15);
    EXPECT_EQ(pad.screens->toast->toastText()->text(),
              "New sounds to try\nOpen the catalogue and pick a fresh pack.");
    EXPECT_TRUE(log.Contains("reminder: New sounds to try"));

    Tap(pad.screens->toast->gameObject()
            .Find("Banner")
            ->GetComponent<engine::ui::RectTransform>()
            ->worldRect()
            .center());
    const auto opening = std::find_if(sent.begin(), sent.end(), [](const std::string& v) {
        return v.find("open_local_push_notification") != std::string::npos;
    });
    ASSERT_NE(opening, sent.end());
    EXPECT_NE(opening->find("reminder_d3"), std::string::npos);
}

TEST_F(AppEndToEndTest, TheSettingsTabOpensTheSettingsScreenOverTheSceneServices) {
    std::vector<std::string> opened;
    platform::os::Browser::SetOpenerForTests([&](const std::string& url) { opened.push_back(url); });
    StartAppOn(1);
    ASSERT_TRUE(ReachPadScreen());
    pad.screens->screenManager->ShowSettingsScreen(
        ScreenNavigationEnum::CatalogueScreen, Screen::ScreenBehaviour::TransitionOrientation::NoTransition);
    Frames(30);
    SettingsScreen::SettingsScreenBehaviour* settings = nullptr;
    for (engine::GameObject* root : engine->scenes()
                                        .GetSceneByBuildIndex(Launch::PatchLoadingScreen::PadSceneIndex)
                                        ->GetRootGameObjects()) {
        if (!settings) settings = root->GetComponentInChildren<SettingsScreen::SettingsScreenBehaviour>(true);
    }
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GetCurrentVisibility(), Screen::ScreenBehaviour::Visibility::Shown);

    // The sound switch turns the scene's UI sounds off and stores it; the terms open in the browser.
    ASSERT_TRUE(settings->refs()._soundToggle->isOn());
    settings->refs()._soundToggle->SetIsOn(false);
    EXPECT_EQ(engine::io::PlayerPrefs::GetInt(Audio::EngineAudioManagerImpl::UI_SOURCE_ENABLED, -1), 0);
    settings->refs()._termsOfServiceButton->Press();
    EXPECT_EQ(opened, (std::vector<std::string>{"https://www.orvix.com/products/stompwell/tos"}));
    platform::os::Browser::SetOpenerForTests(nullptr);
}

// As a person does it: the navigation bar's catalogue button, then a click on the cover of a pack
// that is not downloaded yet; the pack downloads, becomes current and its pads sound.
TEST_F(AppEndToEndTest, APackChosenInTheCatalogueDownloadsAndPlaysOnThePads) {
    StartOnLocalBackEnd();
    ASSERT_TRUE(ReachPadScreen());
    PlayAsAReturningUser();
    Pad::PadNavBarBehavior* bar = pad.padScreen->parts().navBar;
    ASSERT_TRUE(PumpUntil([&] { return bar->started(); }, 5.0));
    TapAndSettle(bar->parts().catalogueButton);
    Screen::ScreenBehaviour* catalogue =
        pad.screens->screenManager->GetCreated(Screen::ScreenManagerBehavior::Slot::Catalogue);
    ASSERT_NE(catalogue, nullptr);

    // The first cover in view whose pack has no samples on disk.
    std::vector<Catalogue::SamplePackListItemBehaviour*> items;
    std::function<void(const engine::GameObject&)> collect = [&](const engine::GameObject& object) {
        for (auto* item : object.GetComponents<Catalogue::SamplePackListItemBehaviour>())
            items.push_back(item);
        for (std::size_t i = 0; i < object.childCount(); ++i) collect(*object.GetChild(i));
    };
    auto inView = [](const engine::ui::Rect& r) {
        return r.xMin() >= 0 && r.yMin() >= 0 &&
               r.xMax() <= static_cast<float>(engine::ui::Screen::width()) &&
               r.yMax() <= static_cast<float>(engine::ui::Screen::height());
    };
    Catalogue::SamplePackListItemBehaviour* chosen = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
            items.clear();
            collect(catalogue->gameObject());
            for (auto* item : items) {
                const Catalogue::SamplePackListItemPresenter* presenter = item->presenter();
                if (!presenter || !item->gameObject().activeInHierarchy()) continue;
                const std::string& id = presenter->samplePackId();
                if (std::filesystem::exists(AdditionalContent::SamplePackPaths::SamplesFolder(id))) continue;
                if (!inView(
                        engine::ui::RectTransform::Of(item->parts().coverButton->gameObject()).worldRect()))
                    continue;
                chosen = item;
                return true;
            }
            return false;
        },
        10.0));
    const std::string id = chosen->presenter()->samplePackId();
    log.Clear();
    TapAndSettle(chosen->parts().coverButton);
    ASSERT_TRUE(PumpUntil(
        [&] {
            return pad.sampleFront->GetCurrentSamplePackId() == id && app::PadScreenShown(*engine, pad) &&
                   log.Contains("AndroidSampler : Loading finished");
        },
        60.0))
        << "the pack " << id << " did not become current on the pad screen";
    EXPECT_TRUE(std::filesystem::exists(AdditionalContent::SamplePackPaths::SamplesFolder(id)));
    EXPECT_GT(PressAndListen(DeckAPad(0)), 0.001f) << "the downloaded pack's pads sound";
    EXPECT_FALSE(log.ContainsError("could not be loaded"));
}

// A click on the navigation bar's catalogue button, as a person makes it, opens the catalogue
// over the pad screen and leaves the pads; its lessons button then opens the lesson list.
TEST_F(AppEndToEndTest, TheNavigationBarLeadsFromThePadScreenToTheCatalogueAndTheLessons) {
    StartAppOn(1);
    ASSERT_TRUE(ReachPadScreen());
    PlayAsAReturningUser();
    Pad::PadNavBarBehavior* bar = pad.padScreen->parts().navBar;
    ASSERT_TRUE(PumpUntil([&] { return bar->started(); }, 5.0));
    using Slot = Screen::ScreenManagerBehavior::Slot;
    using Visibility = Screen::ScreenBehaviour::Visibility;
    TapAndSettle(bar->parts().catalogueButton);
    Screen::ScreenBehaviour* catalogue = pad.screens->screenManager->GetCreated(Slot::Catalogue);
    ASSERT_NE(catalogue, nullptr);
    EXPECT_EQ(catalogue->GetCurrentVisibility(), Visibility::Shown);
    EXPECT_TRUE(PumpUntil([&] { return pad.padScreen->GetCurrentVisibility() == Visibility::Hidden; }, 5.0));

    // Back on the pads, the lessons button: the default pack's first lesson is not passed yet, so
    // it starts at once on the pad screen.
    pad.screens->screenManager->ShowDefaultViewPadScreen(
        ScreenNavigationEnum::CatalogueScreen,
        static_cast<int>(Event::EventEnums::PadScreenArrivedFromDetail::Catalog),
        Screen::Orientation::NoTransition);
    pad.screens->screenManager->HideCatalogueScreen(ScreenNavigationEnum::FreePad,
                                                    Screen::Orientation::NoTransition);
    Frames(30);
    ASSERT_EQ(pad.padScreen->GetCurrentVisibility(), Visibility::Shown);
    TapAndSettle(bar->parts().lessonsButton);
    EXPECT_NE(PadScene::PadSceneGraph::GetLessonManager()->GetCurrentLesson(), nullptr);
    EXPECT_TRUE(bar->parts().lessonTopBar->activeSelf());
    TapAndSettle(bar->parts().stopLessonButton);
    Frames(30);
    Screen::ScreenBehaviour* list = pad.screens->screenManager->GetCreated(Slot::LessonList);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCurrentVisibility(), Visibility::Shown);
}

TEST_F(AppEndToEndTest, TheProgressionTabOpensTheProgressScreenAndATrophyPopupCloses) {
    // A trophy unlocked in an earlier run and not seen yet.
    std::filesystem::create_directories(
        std::filesystem::path(Lessons::TrophyStorageImpl::FilePath()).parent_path());
    ASSERT_TRUE(engine::io::File::WriteAtomic(
        Lessons::TrophyStorageImpl::FilePath(),
        R"({"bestUnlockedTrophy":{"Lessons":0,"Stars":0,"SamplePacks":1,"Score":0},"HasUserSeenChange":false})"));
    StartAppOn(1);
    ASSERT_TRUE(ReachPadScreen());
    auto find = [&]<class T>(T*) {
        T* found = nullptr;
        for (engine::GameObject* root : engine->scenes()
                                            .GetSceneByBuildIndex(Launch::PatchLoadingScreen::PadSceneIndex)
                                            ->GetRootGameObjects())
            if (!found) found = root->GetComponentInChildren<T>(true);
        return found;
    };
    // What the bottom bar's Progression tab asks for.
    pad.screens->screenManager->ShowProgressScreen(
        ScreenNavigationEnum::CatalogueScreen, Screen::ScreenBehaviour::TransitionOrientation::NoTransition);
    Frames(30);
    auto* progress = find(static_cast<Progress::ProgressScreenBehaviour*>(nullptr));
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->GetCurrentVisibility(), Screen::ScreenBehaviour::Visibility::Shown);
    // The unseen trophy shows on the bottom bar's tab and the trophies button until that tab opens.
    auto* bar = dynamic_cast<Catalogue::BottomTabBarView*>(pad.screens->screenManager->GetBottomBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->parts().progressNotificationIcon->enabled());
    EXPECT_TRUE(progress->refs().notificationIcon->gameObject().activeSelf());
    progress->refs().trophyTabButton->Press();
    EXPECT_FALSE(bar->parts().progressNotificationIcon->enabled());
    EXPECT_FALSE(progress->refs().notificationIcon->gameObject().activeSelf());
    progress->refs().statTabButton->Press();
    const Progress::StatTabBehaviour::Refs& stats = progress->refs().statTab->refs();
    EXPECT_EQ(stats.totalStars->text(),
              " / " + std::to_string(PadScene::PadSceneGraph::GetStatisticsManager()->GetTotalStars()));

    // The popup of a trophy, over the scene's services, closes with its button.
    pad.screens->screenManager->ShowTrophyUnlockedScreen(
        "16385", ScreenNavigationEnum::None, Screen::ScreenBehaviour::TransitionOrientation::NoTransition);
    Frames(30);
    auto* popup = find(static_cast<Progress::TrophyUnlockedScreenBehaviour*>(nullptr));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetCurrentVisibility(), Screen::ScreenBehaviour::Visibility::Shown);
    EXPECT_EQ(popup->refs().trophyName->text(), "Sample packs");
    popup->refs().button->Press();
    Frames(30);
    EXPECT_EQ(popup->GetCurrentVisibility(), Screen::ScreenBehaviour::Visibility::Hidden);
}

TEST_F(AppEndToEndTest, TheFrameRateCounterMeasuresOnTheSceneExecutor) {
    StartAppOn(1);
    ASSERT_TRUE(ReachPadScreen());
    pad.screens->screenManager->ShowFPSCounter(ScreenNavigationEnum::None,
                                               Screen::ScreenBehaviour::TransitionOrientation::NoTransition);
    Frames(25, 1.0 / 60.0);
    auto* counter = pad.root->GetComponentInChildren<DevTools::FPSCounterScreenBehaviour>(true);
    ASSERT_NE(counter, nullptr);
    ASSERT_FALSE(counter->counter()->text().empty());
    EXPECT_NEAR(std::stoi(counter->counter()->text()), 60,
                1);  // the rates of 19 frames of 1/60 s, cut to a whole sum
}

TEST_F(AppEndToEndTest, ADemoSceneOpensInPlaceOfTheLaunch) {
    app::AppSceneOptions options;
    options.scene = "base-kit-demo";
    app::RegisterAppScenes(*engine, options);
    Frames(3);
    EXPECT_NE(engine->scenes().GetSceneByName("base-kit-demo"), nullptr);
    EXPECT_EQ(engine->scenes().GetSceneByBuildIndex(Launch::PatchLoadingScreen::LaunchSceneIndex), nullptr);
    EXPECT_EQ(app::DemoSceneNames(), (std::vector<std::string>{"base-kit-demo", "event-kit-demo"}));
}

// Offline, so only the app's own embedded copy of the pack can mend it: a sample that is not
// audio, or one cut short, is installed again from it.
TEST_F(AppEndToEndTest, ADamagedSampleOfTheDefaultPackIsInstalledAgainBeforeThePadsLoad) {
    ExpectInstalledAgainAfter([](const std::string&) { return std::string("OggS but not audio"); });
}

TEST_F(AppEndToEndTest, ASampleOfTheDefaultPackCutShortIsInstalledAgainBeforeThePadsLoad) {
    ExpectInstalledAgainAfter([](const std::string& whole) { return whole.substr(0, whole.size() / 2); });
}

TEST_F(AppEndToEndTest, TheDebugPanelOfADevelopmentBuildShowsTheFrameRateAndTheTouchIndicator) {
    StartAppOn(1);
    ASSERT_TRUE(ReachPadScreen());
    auto* panel =
        ApplicationGraph::GetTransform().GetComponentInChildren<Orvix::Platform::Os::DebugOptionsPanel>(true);
    ASSERT_NE(panel, nullptr);
    panel->Show();
    ASSERT_TRUE(panel->Press("Show FPS"));
    Frames(25);
    auto* counter = pad.root->GetComponentInChildren<DevTools::FPSCounterScreenBehaviour>(true);
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->GetCurrentVisibility(), Screen::ScreenBehaviour::Visibility::Shown);

    ASSERT_TRUE(panel->Press("Display screen click"));
    Frame();
    auto* indicator = pad.root->GetComponentInChildren<ClickScreen::ClickScreenBehavior>(true);
    ASSERT_NE(indicator, nullptr) << "the touch indicator, not a stand-in";
    pad.screens->eventSystem->PointerDown(0, Centre(DeckAPad(5)));
    Frame();
    EXPECT_TRUE(indicator->clickZone()->gameObject().activeInHierarchy());
    pad.screens->eventSystem->PointerUp(0, Centre(DeckAPad(5)));
    Frame();
    EXPECT_FALSE(indicator->ShouldDisplay());
}

TEST_F(AppEndToEndTest, AProductionBuildHasNoDebugPanel) {
    ApplicationConstants::UseDevelopmentBackendPort(1);
    app::AppSceneOptions options;
    options.padSceneBuilt = [this](const app::PadSceneParts& parts) {
        pad = parts;
        built = true;
    };
    options.configureGraph = [](ApplicationGraph& graph) {
        graph.deviceManagerProvider = [] {
            auto device = std::make_unique<Orvix::Kit::BaseKit::Devices::testing::FakeDeviceManager>();
            device->development = false;
            return device;
        };
    };
    app::RegisterAppScenes(*engine, options);
    ASSERT_TRUE(ReachPadScreen());
    EXPECT_EQ(
        ApplicationGraph::GetTransform().GetComponentInChildren<Orvix::Platform::Os::DebugOptionsPanel>(true),
        nullptr);
}

TEST_F(AppEndToEndTest, WithoutAnInitialisedRootTheLaunchEndsAtOnce) {
    struct Host final : engine::Behaviour {};
    auto* host = engine::GameObject::Create("Host")->AddComponent<Host>();
    engine::RoutineHandle launch = host->StartRoutine(app::LaunchPadScene());
    Frame();
    EXPECT_FALSE(launch.IsRunning());
    EXPECT_TRUE(log.ContainsError("its launch is skipped"));
}

}  // namespace

// The second lesson of the default pack (a bass with the kick, then drums) through the whole pad
// scene: the Demo's hands and marbles follow its steps, then the Manual run shows its rings,
// cursors, marbles and a label per press; off-screen renders of a Demo step, a Manual step with
// its Perfect label and a drum step with marbles.
TEST_F(AppEndToEndTest, TheLessonWidgetsFollowADemoAndAManualRunOfTheDefaultPack) {
    using Lessons::StepPtr;
    using LessonWidgets::TimingFeedbackLabel;
    StartOnLocalBackEnd();
    ASSERT_TRUE(ReachPadScreen());
    PlayAsAReturningUser();
    Lessons::LessonManager* lessons = PadScene::PadSceneGraph::GetLessonManager();
    const auto& all = PadScene::PadSceneGraph::GetSamplePackManager()->GetLessons("Devevuz");
    ASSERT_GE(all.size(), 2u);
    const std::shared_ptr<const Lessons::Lesson> lesson = all[1];
    Pad::PadLessonOverlays* overlays = pad.padScreen->lessonOverlays();
    ASSERT_NE(overlays, nullptr);
    auto padOf = [&](const Sample::PadSample* s) { return pad.padScreen->GetPadForSample(s); };
    auto ofKind = [](const StepPtr& step, bool rhythm) {
        std::vector<Sample::PadSample*> out;
        if (step)
            for (Sample::PadSample* s : step->GetSamples())
                if ((s->Group == Sample::SampleGroup::Drums) == rhythm) out.push_back(s);
        return out;
    };
    auto marblePads = [&] {
        std::vector<const Sample::PadSample*> on;
        for (const auto& [view, sample] : overlays->marbles().Marbles()) on.push_back(sample);
        return on;
    };
    engine::render::testing::UiShot shot(kWidth, kHeight);
    ASSERT_TRUE(shot.ok());
    auto save = [&](const char* name, const char* keep) {
        shot.Draw();
        ASSERT_TRUE(shot.Save((std::filesystem::path(folders.root()) / name).string(), keep));
    };

    lessons->StartLesson(lesson, Common::ScreenNavigationEnum::LessonList, Lessons::LessonMode::Demo);
    for (int frame = 0; frame < 20; ++frame) AudioFrame();
    ASSERT_NE(overlays->hands().melodyHand(), nullptr);
    ASSERT_NE(overlays->hands().rhythmHand(), nullptr);
    // From here, at every step boundary of the Demo (after the hands' own handlers): each hand heads for the
    // next pad of its kind (or its rest after the last), the marbles for the next drum step's pads.
    int rhythmChecks = 0, melodyChecks = 0;
    const auto rhythmCheck =
        lessons->RhythmStepCompleted.Subscribe([&](const StepPtr&, const StepPtr& next, float) {
            if (lessons->GetCurrentMode() != Lessons::LessonMode::Demo) return;
            auto* hand = overlays->hands().rhythmHand();
            ASSERT_NE(hand, nullptr);
            const auto drums = ofKind(next, true);
            EXPECT_EQ(hand->destination(), drums.empty() ? hand->rest() : hand->SpotOf(drums[0]));
            EXPECT_EQ(marblePads(), std::vector<const Sample::PadSample*>(drums.begin(), drums.end()));
            ++rhythmChecks;
        });
    const auto melodyCheck =
        lessons->MelodyStepCompleted.Subscribe([&](const StepPtr&, const StepPtr& next, float) {
            if (lessons->GetCurrentMode() != Lessons::LessonMode::Demo) return;
            auto* hand = overlays->hands().melodyHand();
            ASSERT_NE(hand, nullptr);
            const auto melody = ofKind(next, false);
            EXPECT_EQ(hand->destination(), melody.empty() ? hand->rest() : hand->SpotOf(melody[0]));
            ++melodyChecks;
        });
    EXPECT_EQ(pad.padScreen->CurrentZoomState(), Pad::PadZoomState::Dezoomed);
    const float firstTime = lesson->LessonSteps.front()->GetTime();
    AudioFramesUntil(engine->time().time + lesson->LessonSteps[2]->GetTime() - firstTime + 0.3);
    save("lesson_demo_step.png", "LESSON_DEMO_PNG");
    // The rhythm hand's finger is drawn in skin colour below its tip.
    const auto skin =
        shot.Pixel(overlays->hands().rhythmHand()->rectTransform().position() + Vector2{0, -12});
    EXPECT_GT(skin.r, 200) << "the hand shows";
    EXPECT_GT(skin.g, 170);
    for (int frame = 0; frame < 60 * 30 && lessons->GetCurrentMode() == Lessons::LessonMode::Demo; ++frame)
        AudioFrame();
    EXPECT_GT(rhythmChecks, 3);
    EXPECT_GE(melodyChecks, 2);
    lessons->RhythmStepCompleted.Unsubscribe(rhythmCheck);
    lessons->MelodyStepCompleted.Unsubscribe(melodyCheck);
    EXPECT_EQ(overlays->hands().melodyHand(), nullptr) << "no hands once the Demo is over";

    // The Manual run, each step pressed on time.
    ASSERT_EQ(lessons->GetCurrentMode(), Lessons::LessonMode::Manual);
    ASSERT_TRUE(lessons->IsLessonPlaying());
    EXPECT_EQ(pad.padScreen->CurrentZoomState(), Pad::PadZoomState::Standard);
    std::vector<StepPtr> steps;
    for (const auto& step : lesson->LessonSteps)
        if (!Lessons::IsDeckStep(*step)) steps.push_back(step);
    ASSERT_GE(steps.size(), 5u);
    // The first step's drum pad stands in for the marble with a full, frozen start ring.
    Pad::PadView* firstDrum = padOf(ofKind(steps[0], true).at(0));
    AudioFrame();
    ASSERT_NE(firstDrum->stepFeedback(), nullptr);
    EXPECT_TRUE(firstDrum->stepFeedback()->widgets().loader->IsVisible());
    EXPECT_TRUE(firstDrum->stepFeedback()->widgets().loader->frozen());
    const double start = engine->time().time + 0.5;
    std::vector<std::string> labels;
    bool perfectShot = false, marbleShot = false;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const StepPtr& step = steps[i];
        AudioFramesUntil(start + step->GetTime() - firstTime);
        // At the boundary: the step's drum pads have their cursor on the target, its melody pads
        // their ring at or near full; the marbles sit on its drum pads.
        if (i > 0) {
            for (Sample::PadSample* s : ofKind(step, true)) {
                const auto& w = padOf(s)->stepFeedback()->widgets();
                EXPECT_TRUE(w.cursorObject->activeSelf()) << "step " << i << " " << s->FileName();
                EXPECT_GT(w.target->ReadProgress(), 0.9f) << "step " << i;
            }
            for (Sample::PadSample* s : ofKind(step, false)) {
                const auto* loader = padOf(s)->stepFeedback()->widgets().loader;
                EXPECT_TRUE(loader->IsVisible()) << "step " << i << " " << s->FileName();
                EXPECT_GT(loader->fill(), 0.9f) << "step " << i;
                EXPECT_TRUE(loader->reachedTolerance()) << "step " << i;
            }
            const auto drums = ofKind(step, true);
            if (!drums.empty() && i > 1) {
                EXPECT_EQ(marblePads(), std::vector<const Sample::PadSample*>(drums.begin(), drums.end()))
                    << "step " << i;
            }
        }
        std::vector<Pad::PadView*> pressed;
        for (Sample::PadSample* s : step->GetSamples()) pressed.push_back(padOf(s));
        for (std::size_t p = 0; p < pressed.size(); ++p)
            pad.screens->eventSystem->PointerDown(static_cast<int>(p), Centre(pressed[p]));
        AudioFrame();
        for (Pad::PadView* view : pressed) {
            const auto* label =
                view->rectTransform().gameObject().GetComponentInChildren<TimingFeedbackLabel>(false);
            ASSERT_NE(label, nullptr) << "step " << i;
            labels.push_back(label->label()->plainText());
        }
        for (std::size_t p = 0; p < pressed.size(); ++p)
            pad.screens->eventSystem->PointerUp(static_cast<int>(p), Centre(pressed[p]));
        if (i == 1) {
            save("lesson_manual_perfect.png", "LESSON_MANUAL_PNG");
            const engine::ui::Vector2 at = Centre(pressed[0]) + engine::ui::Vector2{0, -20};
            perfectShot = true;
            EXPECT_GT(shot.Pixel(at).g, 0) << "the label over the pad";
        }
        // After the first press the melody pad of the next melody step runs its ring over the
        // interval with the lesson's tolerance at its end.
        if (i == 0) {
            for (std::size_t j = 1; j < steps.size(); ++j) {
                const auto melody = ofKind(steps[j], false);
                if (melody.empty()) continue;
                const auto* loader = padOf(melody[0])->stepFeedback()->widgets().loader;
                EXPECT_TRUE(loader->running());
                EXPECT_NEAR(loader->tolerance(), 0.15f / (steps[j]->GetTime() - step->GetTime()), 1e-4);
                break;
            }
        }
        AudioFrame();
        if (i == 2) {
            for (int f = 0; f < 12; ++f) AudioFrame();
            save("lesson_drum_marbles.png", "LESSON_MARBLES_PNG");
            ASSERT_FALSE(overlays->marbles().Marbles().empty());
            const LessonWidgets::MarbleView* marble = overlays->marbles().Marbles()[0].first;
            EXPECT_TRUE(marble->visible());
            const auto pixel = shot.Pixel(marble->rectTransform().worldRect().center());
            EXPECT_GT(pixel.r, 200) << "the marble is drawn";
            marbleShot = true;
        }
    }
    EXPECT_TRUE(perfectShot && marbleShot);
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels[1], "Perfect!") << "a press on time";
    for (const std::string& text : labels) EXPECT_TRUE(text == "Perfect!" || text == "Good") << text;
    for (int frame = 0; frame < 60 * 5 && lessons->IsLessonPlaying(); ++frame) AudioFrame();
    EXPECT_FALSE(lessons->IsLessonPlaying());
    EXPECT_TRUE(overlays->marbles().Marbles().empty()) << "the marbles go with the lesson";
    EXPECT_FALSE(padOf(ofKind(steps[0], false).at(0))->stepFeedback()->widgets().loader->IsVisible());
}

// Lessons the pads cannot show as they are (steps naming samples the pack lacks, only deck
// steps) and lessons cut short (a resize, a pack change, the screen left): nothing throws, the
// widgets go with the lesson and free play works again.
TEST_F(AppEndToEndTest, BadLessonsAndLessonsCutShortLeaveNoWidgetBehind) {
    using Lessons::LessonMode;
    using Nav = Common::ScreenNavigationEnum;
    StartOnLocalBackEnd();
    ASSERT_TRUE(ReachPadScreen());
    PlayAsAReturningUser();
    const std::size_t errorsAtStart = log.Errors().size();
    Lessons::LessonManager* lessons = PadScene::PadSceneGraph::GetLessonManager();
    Pad::PadLessonOverlays* overlays = pad.padScreen->lessonOverlays();
    ASSERT_NE(overlays, nullptr);
    auto expectCleared = [&](const char* when) {
        EXPECT_EQ(lessons->GetCurrentLesson(), nullptr) << when;
        EXPECT_TRUE(overlays->marbles().Marbles().empty()) << when;
        EXPECT_EQ(overlays->hands().melodyHand(), nullptr) << when;
        EXPECT_EQ(overlays->hands().rhythmHand(), nullptr) << when;
        for (Pad::PadGridView* deck : {pad.padScreen->parts().deckA, pad.padScreen->parts().deckB})
            for (Pad::PadView* view : deck->pads()) {
                const auto& w = view->stepFeedback()->widgets();
                EXPECT_FALSE(w.loader->IsVisible()) << when;
                EXPECT_FALSE(w.cursorObject->activeSelf()) << when;
                EXPECT_FALSE(w.synchronisedFrame->activeSelf()) << when;
            }
    };
    auto expectFreePlay = [&](const char* when) {
        // A pad of the deck shown (a lesson may have left deck B up).
        Pad::PadGridView* deck = pad.padScreen->parts().deckA->gameObject().activeSelf()
                                     ? pad.padScreen->parts().deckA
                                     : pad.padScreen->parts().deckB;
        Pad::PadView* target = deck->pads()[5];
        std::vector<std::string> started;
        const auto id = pad.services->nativeAudio()->SampleStartedEvent.Subscribe(
            [&](const Audio::SamplePtr& sample) { started.push_back(sample->FileName()); });
        EXPECT_GT(PressAndListen(target), 0.001f) << when;
        pad.services->nativeAudio()->SampleStartedEvent.Unsubscribe(id);
        EXPECT_EQ(started, (std::vector<std::string>{target->GetModel()->FileName()})) << when;
        EXPECT_EQ(
            target->rectTransform().gameObject().GetComponentInChildren<LessonWidgets::TimingFeedbackLabel>(
                false),
            nullptr)
            << when << ": no judgement in free play";
    };
    auto run = [&](const std::shared_ptr<const Lessons::Lesson>& lesson, LessonMode mode) {
        lessons->StartLesson(lesson, Nav::LessonList, mode);
        for (int frame = 0; frame < 90; ++frame) AudioFrame();
    };

    // Steps naming samples the pack lacks, and a lesson of deck steps only.
    auto strayKick =
        std::make_shared<Sample::PadSample>(Sample::SampleGroup::Drums, "stray_kick", 0, 0.3f, false);
    auto strayLead =
        std::make_shared<Sample::PadSample>(Sample::SampleGroup::Lead, "stray_lead", 4, 0.3f, false);
    std::vector<std::shared_ptr<Lessons::LessonStep>> straySteps{
        std::make_shared<Lessons::LessonStep>(
            0.5f, std::vector<Sample::PadSample*>{strayKick.get(), strayLead.get()}),
        std::make_shared<Lessons::LessonStep>(1.0f, std::vector<Sample::PadSample*>{strayKick.get()}),
        std::make_shared<Lessons::LessonStep>(1.5f, std::vector<Sample::PadSample*>{strayLead.get()})};
    const auto stray = std::make_shared<const Lessons::Lesson>(
        "Stray", 2.0f, straySteps, std::vector<Sample::PadSample*>{strayKick.get(), strayLead.get()},
        "Devevuz", 9);
    const auto decksOnly = std::make_shared<const Lessons::Lesson>(
        "Decks", 2.0f,
        std::vector<std::shared_ptr<Lessons::LessonStep>>{
            std::make_shared<Lessons::LessonStepDeck>(0.5f, Deck::Deck::DeckB),
            std::make_shared<Lessons::LessonStepDeck>(1.0f, Deck::Deck::DeckA)},
        std::vector<Sample::PadSample*>{}, "Devevuz", 10);
    for (const auto& lesson : {stray, decksOnly})
        for (LessonMode mode : {LessonMode::Demo, LessonMode::Manual}) {
            run(lesson, mode);
            lessons->ClearCurrentLesson();
            AudioFrame();
            expectCleared(lesson->Title.c_str());
        }
    expectFreePlay("after the bad lessons");

    // A real lesson cut short three ways, each after its first step was played.
    const auto lesson = PadScene::PadSceneGraph::GetSamplePackManager()->GetLessons("Devevuz").at(1);
    auto startAndPlayFirstStep = [&] {
        run(lesson, LessonMode::Manual);
        for (Sample::PadSample* s : lesson->LessonSteps.front()->GetSamples()) {
            pad.screens->eventSystem->PointerDown(0, Centre(pad.padScreen->GetPadForSample(s)));
            AudioFrame();
            pad.screens->eventSystem->PointerUp(0, Centre(pad.padScreen->GetPadForSample(s)));
        }
        for (int frame = 0; frame < 10; ++frame) AudioFrame();
        EXPECT_FALSE(overlays->marbles().Marbles().empty());
    };
    startAndPlayFirstStep();
    engine::ui::Screen::SetSize(768, 1024);
    for (int frame = 0; frame < 30; ++frame) AudioFrame();
    engine::ui::Screen::SetSize(kWidth, kHeight);
    for (int frame = 0; frame < 30; ++frame) AudioFrame();
    EXPECT_TRUE(lessons->IsLessonPlaying()) << "a resize leaves the lesson playing";
    lessons->ClearCurrentLesson();
    AudioFrame();
    expectCleared("resized");

    startAndPlayFirstStep();
    pad.sampleFront->SetCurrentSamplePackId("Lumora", Nav::CatalogueScreen, false,
                                            Event::EventEnums::PadScreenArrivedFromDetail::Catalog);
    for (int frame = 0; frame < 30; ++frame) AudioFrame();
    ASSERT_EQ(pad.sampleFront->GetCurrentSamplePackId(), "Lumora");
    expectCleared("pack changed");
    // The first load's line is in the log already: the wait is for one more. The switch stops the
    // pack load still under way, so the line that comes is this load's.
    const auto loadsFinished = [&] {
        const auto entries = log.Entries();
        return std::count_if(entries.begin(), entries.end(), [](const engine::LogEntry& e) {
            return e.message.find("AndroidSampler : Loading finished") != std::string::npos;
        });
    };
    const auto loadsBefore = loadsFinished();
    pad.sampleFront->SetCurrentSamplePackId("Devevuz", Nav::CatalogueScreen, false,
                                            Event::EventEnums::PadScreenArrivedFromDetail::Catalog);
    ASSERT_TRUE(PumpUntil([&] { return loadsFinished() > loadsBefore; }, 30.0));
    for (int frame = 0; frame < 30; ++frame) AudioFrame();

    startAndPlayFirstStep();
    pad.screens->screenManager->HidePadScreen(Nav::CatalogueScreen, Screen::Orientation::NoTransition);
    for (int frame = 0; frame < 30; ++frame) AudioFrame();
    EXPECT_EQ(pad.padScreen->GetCurrentVisibility(), Screen::ScreenBehaviour::Visibility::Hidden);
    expectCleared("screen left");
    pad.screens->screenManager->ShowPadScreen(
        Nav::CatalogueScreen, static_cast<int>(Event::EventEnums::PadScreenArrivedFromDetail::Catalog),
        Screen::Orientation::NoTransition, false);
    for (int frame = 0; frame < 30; ++frame) AudioFrame();
    expectFreePlay("back on the pad screen");
    // The sampler's reports of the old pack's sounds that arrive while the new one loads are its
    // own matter; nothing else went wrong.
    const std::vector<std::string> errors = log.Errors();
    for (std::size_t i = errorsAtStart; i < errors.size(); ++i)
        EXPECT_NE(errors[i].find("Index must be in range"), std::string::npos) << errors[i];
}

namespace StompwellScripts {
namespace {

// A button somewhere below the object, by its name.
engine::GameObject* FindBelow(engine::GameObject* root, const std::string& name) {
    if (root == nullptr) return nullptr;
    if (root->name() == name) return root;
    for (std::size_t i = 0; i < root->childCount(); ++i)
        if (engine::GameObject* found = FindBelow(root->GetChild(i), name)) return found;
    return nullptr;
}

}  // namespace

// A take recorded on the pads goes through the recorder unit and its encoder, is named and saved
// from the dialog, listed by the records tab, plays on player 1 and is deleted from its screens.
// A run killed while it saved a take or unpacked the screens package leaves its temporary files:
// the next start removes them, and lists the take whose record was written before the kill.
TEST_F(AppEndToEndTest, AStartRemovesWhatAKilledSaveOrUnpackingLeft) {
    using engine::io::File;
    const std::string data = engine::io::Paths::persistentDataPath();
    const std::string records = data + "/records/";
    const std::string unpacking = data + "/..DynamicViewTemp.next.extract-a1b2c3";
    ASSERT_TRUE(File::WriteAtomic(records + "devevuz_1.aac.part", std::string_view("half")));
    ASSERT_TRUE(File::WriteAtomic(records + "devevuz_2.aac", std::string_view("encoded, never stored")));
    ASSERT_TRUE(File::WriteAtomic(records + "devevuz_3.aac", std::string_view("stored")));
    ASSERT_TRUE(
        File::WriteAtomic(records + "devevuz_3.json",
                          std::string_view(R"({"id":"devevuz_3","samplePackId":"Devevuz",)"
                                           R"("displayName":"kept","creationTimestamp":1,"duration":3})")));
    ASSERT_TRUE(File::WriteAtomic(unpacking + "/patch_manifest.json", std::string_view("{}")));
    StartAppOn(1);
    ASSERT_TRUE(ReachPadScreen());
    EXPECT_EQ(File::ListFiles(records), (std::vector<std::string>{"devevuz_3.aac", "devevuz_3.json"}));
    EXPECT_FALSE(File::DirectoryExists(unpacking));
    Performances::PerformanceRepository* repository = PadScene::PadSceneGraph::GetPerformanceRepository();
    ASSERT_TRUE(repository && repository->GetPerformanceById("devevuz_3"));
}

TEST_F(AppEndToEndTest, ATakeIsRecordedNamedSavedListedPlayedAndDeleted) {
    StartOnLocalBackEnd();
    ASSERT_TRUE(ReachPadScreen());
    PlayAsAReturningUser();
    Performances::PerformanceRecorder* recorder = PadScene::PadSceneGraph::GetPerformanceRecorder();
    Performances::PerformanceRepository* repository = PadScene::PadSceneGraph::GetPerformanceRepository();
    ASSERT_TRUE(recorder && repository);
    EXPECT_TRUE(repository->GetPerformances().empty());

    ASSERT_TRUE(recorder->StartRecord());
    EXPECT_GT(PressAndListen(DeckAPad(0)), 0.001f);
    AudioFramesUntil(engine->time().time + 0.5);
    PressAndListen(DeckAPad(3));
    AudioFramesUntil(engine->time().time + 1.2);
    ASSERT_TRUE(recorder->StopRecord());
    ASSERT_GE(recorder->GetPendingPerformance().GetDuration(), 1);
    EXPECT_EQ(recorder->GetPendingPerformance().GetSteps().size(), 2u);

    pad.screens->screenManager->ShowPendingPerformanceScreen(Common::ScreenNavigationEnum::FreePad,
                                                             Screen::Orientation::FadeBottom);
    Frames(30);
    auto* dialog = dynamic_cast<Performances::PendingPerformanceScreen*>(
        pad.screens->screenManager->GetCreated(Screen::ScreenManagerBehavior::Slot::PendingPerformance));
    ASSERT_NE(dialog, nullptr);
    dialog->nameField()->SetText("First take");
    auto click = [&](engine::GameObject* button) {
        ASSERT_NE(button, nullptr);
        const auto at = button->GetComponent<engine::ui::RectTransform>()->worldRect().center();
        pad.screens->eventSystem->PointerDown(0, at);
        Frame();
        pad.screens->eventSystem->PointerUp(0, at);
        Frame();
    };
    click(&dialog->saveButton()->gameObject());
    ASSERT_TRUE(PumpUntil([&] { return !repository->GetPerformances().empty(); }, 30.0));
    const Performances::PerformancePtr saved = repository->GetPerformances().front();
    EXPECT_EQ(saved->GetDisplayName(), "First take");
    const auto audio = engine::io::File::ReadAllBytes(saved->GetAudioFilePath());
    ASSERT_TRUE(audio && audio->size() > 100);
    EXPECT_EQ((*audio)[0], 0xFF) << "an ADTS frame starts the file";
    EXPECT_TRUE(engine::io::File::Exists(Performances::PerformanceUtils::BuildJsonFilePath(saved->GetId())));
    Frames(30);
    EXPECT_NE(pad.screens->screenManager->GetCreated(Screen::ScreenManagerBehavior::Slot::SavedPerformance),
              nullptr);

    // The records tab lists it; its row plays it from the file on player 1.
    pad.screens->screenManager->HideSavedPerformanceScreen(Common::ScreenNavigationEnum::FreePad,
                                                           Screen::Orientation::NoTransition);
    pad.screens->screenManager->ShowCatalogueScreen(Common::ScreenNavigationEnum::FreePad,
                                                    Screen::Orientation::NoTransition);
    Frames(10);
    auto* catalogue = dynamic_cast<Catalogue::CatalogueScreen*>(
        pad.screens->screenManager->GetCreated(Screen::ScreenManagerBehavior::Slot::Catalogue));
    ASSERT_NE(catalogue, nullptr);
    catalogue->SelectTab(Catalogue::Tab::Records);
    Frames(10);
    Catalogue::RecordsTabView& records = *catalogue->parts().recordsTabView;
    ASSERT_EQ(records.performanceEntries().size(), 1u);
    auto row =
        std::dynamic_pointer_cast<Performances::PerformanceItemPresenter>(records.performanceEntries()[0]);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->performance(), saved);
    Performances::PerformancePlayer* player = PadScene::PadSceneGraph::GetPerformancePlayer();
    // Playback of the file itself: told true once the file is loaded (not the early true of the load).
    bool playedFromFile = false;
    player->PlayingStateChanged.Subscribe([&](bool playing) {
        if (playing && player->GetLoadedPerformance() == saved) playedFromFile = true;
    });
    row->OnPlayPauseButtonClicked();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!playedFromFile && std::chrono::steady_clock::now() < until) {
        AudioFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(playedFromFile);
    EXPECT_EQ(player->GetLoadedPerformance(), saved);
    EXPECT_FALSE(log.ContainsError("[PerformancePlayer]"));

    // The actions menu lies over the bottom bar: its Cancel, drawn where the bar is, answers.
    row->OnMoreActionButtonClicked();
    Frames(30);
    auto* menu = pad.screens->screenManager->GetCreated(Screen::ScreenManagerBehavior::Slot::EditPerformance);
    ASSERT_NE(menu, nullptr);
    click(FindBelow(&menu->gameObject(), "Cancel"));
    Frames(30);
    EXPECT_EQ(menu->GetCurrentVisibility(), Screen::ScreenBehaviour::Visibility::Hidden);

    // The actions menu, then the delete confirmation, remove it and its files; the bar under the
    // confirmation takes no click.
    row->OnMoreActionButtonClicked();
    Frames(30);
    click(FindBelow(&menu->gameObject(), "Delete"));
    Frames(30);
    auto* confirm =
        pad.screens->screenManager->GetCreated(Screen::ScreenManagerBehavior::Slot::DeletePerformance);
    ASSERT_NE(confirm, nullptr);
    auto* bar = dynamic_cast<Catalogue::BottomTabBarView*>(pad.screens->screenManager->GetBottomBar());
    ASSERT_NE(bar, nullptr);
    pad.screens->screenManager->ShowNavigationBottomBar();
    Frame();
    ASSERT_TRUE(bar->IsVisible());
    ASSERT_EQ(bar->GetActiveTab(), Catalogue::Tab::Records);
    click(&bar->parts().tabs[2].button->gameObject());
    Frames(30);
    EXPECT_EQ(bar->GetActiveTab(), Catalogue::Tab::Records);
    EXPECT_EQ(confirm->GetCurrentVisibility(), Screen::ScreenBehaviour::Visibility::Shown);
    click(FindBelow(&confirm->gameObject(), "Delete"));
    EXPECT_TRUE(repository->GetPerformances().empty());
    EXPECT_FALSE(engine::io::File::Exists(saved->GetAudioFilePath()));
    Frames(5);
    EXPECT_TRUE(records.performanceEntries().empty());
    EXPECT_TRUE(records.parts().emptyView->activeSelf());
}

// A fresh installation opens on the server-driven onboarding of the built-in package: the app's
// own onboarding in its element, then the sign-in slide, where an e-mail account is created
// against the local back end by taps; the pad screen follows, and the next start goes to it
// straight away.
TEST_F(AppEndToEndTest, AFreshInstallationSignsUpThroughTheOnboardingAndLandsOnThePadScreen) {
    using namespace Orvix::Kit::DynamicView;
    FreshInstallation();
    StartOnLocalBackEnd();
    ASSERT_TRUE(ReachOnboarding());
    DynamicViewService* kit = DynamicViewService::Instance();
    DynamicViewManager* page = kit->ViewStack()[0]->ViewManager();
    EXPECT_EQ(kit->ViewStack()[0]->ViewType(), DynamicViewType::SubscriptionOnboarding);
    EXPECT_TRUE(ApplicationGraph::GetDynamicScreenHelper()->IsFlowStarted());
    ASSERT_EQ(page->scrollView()->SlideCount(), 2u);

    std::string genre;
    PassTheAppsOnboarding(*page, genre);
    if (HasFatalFailure()) return;

    std::vector<TextFieldView*> fields;
    std::map<ButtonView::ActionType, ButtonView*> buttons;
    Walk(*page->scrollView()->slides[1], [&](engine::GameObject& o) {
        if (auto* field = o.GetComponent<TextFieldView>()) fields.push_back(field);
        if (auto* button = o.GetComponent<ButtonView>()) buttons.emplace(button->action(), button);
    });
    ShootOnboarding("onboarding_signin_phone.png", "APP_ONBOARDING_PNG");
    ASSERT_EQ(fields.size(), 2u);
    ASSERT_TRUE(buttons.contains(ButtonView::ActionType::register_));
    for (TextFieldView* field : fields)
        field->field().SetText(
            field->fieldStyle() == TextFieldView::Style::Password ? "beats-2026" : "new.user@example.com");
    TapAndSettle(&buttons.at(ButtonView::ActionType::register_)->button());

    ASSERT_TRUE(ReachPadScreen());
    EXPECT_TRUE(kit->ViewStack().empty());
    EXPECT_FALSE(ApplicationGraph::GetDynamicScreenHelper()->IsFlowStarted());
    EXPECT_EQ(backend::DbInt(server->database().Query("SELECT count(*) FROM account_users WHERE email = ?",
                                                      {"new.user@example.com"})[0][0]),
              1)
        << "the account was made on the back end";
    EXPECT_EQ(engine::io::PlayerPrefs::GetInt(kOnboardingSeenKey, 0), 1);
    const auto packs = PadScene::PadSceneGraph::GetGenreManager()->GetSamplePackIds(genre);
    ASSERT_FALSE(packs.empty()) << genre;
    EXPECT_TRUE(PumpUntil([&] { return pad.sampleFront->GetCurrentSamplePackId() == packs.front(); }, 60.0))
        << "the chosen genre's pack: " << packs.front();

    RestartApp(server->port());
    ASSERT_TRUE(ReachPadScreen());
    EXPECT_TRUE(DynamicViewService::Instance()->ViewStack().empty()) << "the onboarding is shown once";
    EXPECT_FALSE(log.Contains("Pad Scene graph not instantiated"))
        << "the new scene's pads wait for its graph";
}

// On a 4:3 screen the onboarding's sign-in slide keeps its column inside the screen.
TEST_F(AppEndToEndTest, TheOnboardingOnAFourByThreeScreen) {
    using namespace Orvix::Kit::DynamicView;
    engine::ui::Screen::SetSize(768, 1024);
    FreshInstallation();
    StartAppOn(1);
    ASSERT_TRUE(ReachOnboarding());
    DynamicViewManager* page = DynamicViewService::Instance()->ViewStack()[0]->ViewManager();
    ScrollView* pager = page->scrollView();
    std::string genre;
    PassTheAppsOnboarding(*page, genre);
    if (HasFatalFailure()) return;
    ShootOnboarding("onboarding_signin_tablet.png", "APP_ONBOARDING_TABLET_PNG");
    auto* button = pager->slides[1]->GetComponentInChildren<ButtonView>();
    ASSERT_NE(button, nullptr);
    const auto rect = button->rectTransform().worldRect();
    EXPECT_GE(rect.xMin(), 0);
    EXPECT_LE(rect.xMax(), 768);
}

}  // namespace StompwellScripts

// On a 4:3 screen the lesson widgets take the tablet layout: labels one and a half times larger,
// the marbles' higher arc; an off-screen render of a Manual step.
TEST_F(AppEndToEndTest, TheLessonWidgetsOnAFourByThreeScreen) {
    constexpr int kTabletWidth = 768, kTabletHeight = 1024;
    engine::ui::Screen::SetSize(kTabletWidth, kTabletHeight);
    StartAppOn(1);
    ASSERT_TRUE(ReachPadScreen());
    PlayAsAReturningUser();
    Lessons::LessonManager* lessons = PadScene::PadSceneGraph::GetLessonManager();
    const auto lesson = PadScene::PadSceneGraph::GetSamplePackManager()->GetLessons("Devevuz").at(1);
    lessons->StartLesson(lesson, Common::ScreenNavigationEnum::LessonList, Lessons::LessonMode::Manual);
    for (int frame = 0; frame < 5; ++frame) AudioFrame();
    const double start = engine->time().time;
    const float first = lesson->LessonSteps.front()->GetTime();
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& step = lesson->LessonSteps[i];
        AudioFramesUntil(start + step->GetTime() - first);
        for (Sample::PadSample* s : step->GetSamples())
            pad.screens->eventSystem->PointerDown(0, Centre(pad.padScreen->GetPadForSample(s)));
        AudioFrame();
        for (Sample::PadSample* s : step->GetSamples())
            pad.screens->eventSystem->PointerUp(0, Centre(pad.padScreen->GetPadForSample(s)));
    }
    for (int frame = 0; frame < 4; ++frame) AudioFrame();
    const auto* label = pad.padScreen->GetPadForSample(lesson->LessonSteps[1]->GetSamples().front())
                            ->rectTransform()
                            .gameObject()
                            .GetComponentInChildren<LessonWidgets::TimingFeedbackLabel>(false);
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(label->rectTransform().localScale().x, 1.5f);
    ASSERT_FALSE(pad.padScreen->lessonOverlays()->marbles().Marbles().empty());
    engine::render::testing::UiShot shot(kTabletWidth, kTabletHeight);
    ASSERT_TRUE(shot.ok());
    shot.Draw();
    ASSERT_TRUE(shot.Save((std::filesystem::path(folders.root()) / "lesson_tablet.png").string(),
                          "LESSON_TABLET_PNG"));
    const auto* marble = pad.padScreen->lessonOverlays()->marbles().Marbles()[0].first;
    EXPECT_GT(shot.Pixel(marble->rectTransform().worldRect().center()).r, 200) << "the marble is drawn";
}

TEST_F(AppEndToEndTest, OnTheEngineAudioEngineAPressedPadSoundsInTheDevicesOfflineMix) {
    // That engine plays on the engine's audio device, not on the native engine's mixer.
    engine::audio::AudioDevice::Reset();
    engine::audio::AudioDevice::SetOutput(platform::audio::OutputKind::Offline);
    ::setenv("ORVIX_AUDIO_ENGINE", "engine", 1);
    struct Restore {
        ~Restore() {
            ::unsetenv("ORVIX_AUDIO_ENGINE");
            engine::audio::AudioDevice::Reset();
        }
    } restore;
    StartOnLocalBackEnd();
    ASSERT_TRUE(PumpUntil(
        [&] {
            return built && app::PadScreenShown(*engine, pad) &&
                   log.Contains("[EngineAudioSampler] loading finished");
        },
        60.0));
    PlayAsAReturningUser();
    auto& audio = pad.services->nativeAudio()->GetTonvexAudioEngine();
    ASSERT_NE(
        dynamic_cast<Orvix::Audio::Internal::EngineAudio::EngineAudioSamplerUnit*>(&audio.GetSamplerUnit()),
        nullptr);

    std::vector<std::string> started;
    pad.services->nativeAudio()->SampleStartedEvent.Subscribe(
        [&](const Audio::SamplePtr& sample) { started.push_back(sample->FileName()); });
    Pad::PadView* target = DeckAPad(5);
    pad.screens->eventSystem->PointerDown(0, Centre(target));
    Frame();
    Frame();
    float peak = 0.0f;
    for (float v : engine::audio::AudioDevice::RenderOffline(4800)) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.001f) << "the device's mix is silent";
    EXPECT_EQ(started, (std::vector<std::string>{target->GetModel()->FileName()}));
    pad.screens->eventSystem->PointerUp(0, Centre(target));
    Frame();
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

// A first lesson opens behind the pointer to its preview. The user taps the pad that shows
// "Start" first: the pads wait, and the dimming keeps its button; the preview button it points at
// is above the dimming; the Demo is followed by the user's own run, where the pad plays, and the
// stop button ends the lesson.
TEST_F(AppEndToEndTest, TheFirstLessonsPreviewPointerKeepsAWayOnWhateverTheUserTaps) {
    engine::ui::Screen::SetSize(405, 720);
    StartAppOn(1);
    ASSERT_TRUE(ReachPadScreen());
    Lessons::LessonManager* lessons = PadScene::PadSceneGraph::GetLessonManager();
    const auto lesson = PadScene::PadSceneGraph::GetSamplePackManager()->GetLessons("Devevuz").at(0);
    Lessons::IncentiveLessonPopupBehaviour* invitation = Invitation();
    ASSERT_NE(invitation, nullptr);
    Tap(CentreOf(invitation->parts().positiveButton));
    Frames(30);
    ASSERT_EQ(lessons->GetCurrentLesson(), lesson);
    ASSERT_NE(PreviewPointer(), nullptr);
    ASSERT_TRUE(PreviewPointerWithItsButton());
    EXPECT_TRUE(pad.padScreen->clicksBlocked());
    std::vector<std::string> started;
    pad.services->nativeAudio()->SampleStartedEvent.Subscribe(
        [&](const Audio::SamplePtr& sample) { started.push_back(sample->FileName()); });

    Pad::PadView* start = StartPad(*lesson);
    TapPad(start);
    EXPECT_TRUE(PreviewPointerWithItsButton()) << "the dimming keeps its button";
    EXPECT_TRUE(started.empty()) << "the pads wait for the preview";
    CheckAndShootThePreviewPointer("preview_pointer_phone.png");

    Pad::PadNavBarBehavior* bar = pad.padScreen->parts().navBar;
    Tap(CentreOf(bar->parts().progressBar->parts().startPreviewButton));
    EXPECT_EQ(lessons->GetCurrentMode(), Lessons::LessonMode::Demo);
    EXPECT_FALSE(PreviewPointerDimming());
    for (int frame = 0; frame < 60 * 60 && lessons->GetCurrentMode() == Lessons::LessonMode::Demo; ++frame)
        AudioFrame();
    for (int frame = 0; frame < 6; ++frame) AudioFrame();
    ASSERT_EQ(lessons->GetCurrentMode(), Lessons::LessonMode::Manual);
    EXPECT_FALSE(PreviewPointerDimming());
    started.clear();
    TapPad(start);
    EXPECT_EQ(started, (std::vector<std::string>{start->GetModel()->FileName()}));

    TapAndSettle(bar->parts().stopLessonButton);
    Frames(30);
    EXPECT_FALSE(lessons->IsLessonPlaying());
    EXPECT_EQ(pad.screens->screenManager->GetCreated(Screen::ScreenManagerBehavior::Slot::LessonList)
                  ->GetCurrentVisibility(),
              Screen::ScreenBehaviour::Visibility::Shown);
}

// In the A/B variation with the previews of the new first-time experience, each kind of first
// step points at its preview once. A user who passed the first lesson replays it from the list,
// taps beside the pointer and stops the lesson with the stop button above the dimming; the second
// lesson then opens behind its own pointer, with its button, on a 4:3 screen too.
TEST_F(AppEndToEndTest, InThePreviewVariationEveryForcedPreviewShowsItsButtonAndTheStopButtonWorks) {
    engine::ui::Screen::SetSize(768, 1024);
    Orvix::Kit::AbtestKit::AbTestStorageFile("_v2").SaveValue(
        {"lesson_optimization_003", "new_ads_and_preview", false});
    Lessons::ScoreMap scores{{"Devevuz1", 0.95f}};
    std::filesystem::create_directories(
        std::filesystem::path(Lessons::FileLessonScoreStorage::BestScoresPath()).parent_path());
    Lessons::FileLessonScoreStorage().WriteBestScores(scores);
    StartAppOn(1);
    ASSERT_TRUE(ReachPadScreen());
    DeclineTheInvitation();
    Lessons::LessonManager* lessons = PadScene::PadSceneGraph::GetLessonManager();
    const auto& all = PadScene::PadSceneGraph::GetSamplePackManager()->GetLessons("Devevuz");
    using Tutorial::GetFeatureForLesson;
    ASSERT_NE(GetFeatureForLesson(*all.at(0)->LessonSteps.front(), true),
              GetFeatureForLesson(*all.at(1)->LessonSteps.front(), true))
        << "the second lesson starts on another kind of step";

    Pad::PadNavBarBehavior* bar = pad.padScreen->parts().navBar;
    TapAndSettle(bar->parts().lessonsButton);
    auto* list = dynamic_cast<Lessons::LessonListScreen*>(
        pad.screens->screenManager->GetCreated(Screen::ScreenManagerBehavior::Slot::LessonList));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return list->rows().size() > 1 && list->rows()[1]->view(); }, 5.0));
    auto row = [&](std::size_t index) {
        return dynamic_cast<Lessons::LessonListItemViewBehaviour*>(list->rows().at(index)->view())
            ->parts()
            .launchButton;
    };
    // A first tap closes the tooltip over the header's video.
    ASSERT_TRUE(list->parts().videoTooltip->parts().tooltipGroup->activeInHierarchy());
    Tap(list->parts().videoTooltip->parts().overlayTransform->worldRect().center());
    TapAndSettle(row(0));
    ASSERT_EQ(lessons->GetCurrentLesson(), all.at(0));
    ASSERT_TRUE(PreviewPointerWithItsButton());
    TapPad(StartPad(*all.at(0)));
    TapAndSettle(bar->parts().stopLessonButton);
    Frames(30);
    EXPECT_FALSE(lessons->IsLessonPlaying());
    EXPECT_FALSE(PreviewPointerDimming());
    ASSERT_EQ(list->GetCurrentVisibility(), Screen::ScreenBehaviour::Visibility::Shown);

    ASSERT_TRUE(PumpUntil([&] { return list->rows().size() > 1 && list->rows()[1]->view(); }, 5.0));
    TapAndSettle(row(1));
    ASSERT_TRUE(PumpUntil([&] { return lessons->GetCurrentLesson() == all.at(1); }, 10.0));
    Frames(10);
    ASSERT_TRUE(PreviewPointerWithItsButton()) << "the second pointer comes with its button";
    EXPECT_TRUE(pad.padScreen->clicksBlocked());
    CheckAndShootThePreviewPointer("preview_pointer_tablet.png");
    Tap(CentreOf(PreviewPointer()->parts().startButton));
    EXPECT_EQ(lessons->GetCurrentMode(), Lessons::LessonMode::Demo);
    EXPECT_FALSE(PreviewPointerDimming());
}

// The default pack's list as a user with three lessons passed opens it: the header's video shows
// its play button and the tooltip over it; the list holds still under the tooltip, a tap on the
// dimming closes it for good, and from then on the list opens on the fourth lesson.
TEST_F(AppEndToEndTest, TheDefaultPacksListShowsItsVideoTooltipOnceAndThenOpensOnTheNextLesson) {
    engine::ui::Screen::SetSize(405, 720);
    Lessons::ScoreMap scores{{"Devevuz1", 0.95f}, {"Devevuz2", 0.9f}, {"Devevuz3", 0.8f}};
    std::filesystem::create_directories(
        std::filesystem::path(Lessons::FileLessonScoreStorage::BestScoresPath()).parent_path());
    Lessons::FileLessonScoreStorage().WriteBestScores(scores);
    StartAppOn(1);
    ASSERT_TRUE(ReachPadScreen());
    PlayAsAReturningUser();
    Pad::PadNavBarBehavior* bar = pad.padScreen->parts().navBar;
    TapAndSettle(bar->parts().lessonsButton);
    auto* list = dynamic_cast<Lessons::LessonListScreen*>(
        pad.screens->screenManager->GetCreated(Screen::ScreenManagerBehavior::Slot::LessonList));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCurrentVisibility(), Screen::ScreenBehaviour::Visibility::Shown);
    ASSERT_TRUE(PumpUntil([&] { return list->header() && list->header()->view(); }, 5.0));
    auto* header = dynamic_cast<Lessons::SamplePackDetailsViewBehaviour*>(list->header()->view());
    auto* video = header->gameObject().GetComponentInChildren<Lessons::VideoPlayerBehaviour>();
    ASSERT_NE(video, nullptr);
    engine::ui::CanvasGroup* play = video->parts().playButtonGroup;
    EXPECT_TRUE(PumpUntil(
        [&] {
            video->player().WaitUntilBuffered();
            return play->gameObject().activeInHierarchy();
        },
        10.0))
        << video->player().error();
    EXPECT_FLOAT_EQ(play->alpha(), 1.0f);

    Tutorial::VideoTooltipView* tooltip = list->parts().videoTooltip;
    ASSERT_TRUE(tooltip->parts().tooltipGroup->activeInHierarchy());
    EXPECT_FALSE(list->parts().scroll->vertical);
    EXPECT_EQ(tooltip->parts().tooltipLabel->text(), "Watch how this pack is played");
    // The dimming leaves the video and its play button uncovered.
    EXPECT_GE(video->parts().playButton->rectTransform().worldRect().yMin(),
              tooltip->parts().overlayTransform->worldRect().yMax() - 0.5f);
    engine::render::testing::UiShot shot(engine::ui::Screen::width(), engine::ui::Screen::height());
    ASSERT_TRUE(shot.ok());
    shot.Draw();
    ASSERT_TRUE(shot.Save((std::filesystem::path(folders.root()) / "lesson_list_tooltip.png").string(),
                          "APP_LESSON_LIST_PNG"));
    Tap(tooltip->parts().overlayTransform->worldRect().center());
    EXPECT_FALSE(tooltip->parts().tooltipGroup->activeInHierarchy());
    EXPECT_TRUE(list->parts().scroll->vertical);
    auto* discovery = PadScene::PadSceneGraph::GetFeatureDiscoveryManager();
    EXPECT_EQ(discovery->GetDiscoveryState(Lessons::Feature::PlayVideo), Lessons::DiscoveryState::Discovered);

    // Back on the pads and in again: no tooltip, and the fourth lesson is in view.
    TapAndSettle(list->parts().backButton);
    Frames(30);
    TapAndSettle(bar->parts().lessonsButton);
    Frames(30);
    ASSERT_EQ(list->GetCurrentVisibility(), Screen::ScreenBehaviour::Visibility::Shown);
    EXPECT_FALSE(tooltip->parts().tooltipGroup->activeInHierarchy());
    ASSERT_GT(list->rows().size(), 3u);
    ASSERT_NE(list->rows()[3]->view(), nullptr) << "the fourth lesson's row is on screen";
    const auto row = RectOf(dynamic_cast<Lessons::LessonListItemViewBehaviour*>(list->rows()[3]->view()));
    const auto window = RectOf(list->parts().scroll);
    EXPECT_GE(row.yMin(), window.yMin() - 0.5f);
    EXPECT_LE(row.yMax(), window.yMax() + 0.5f);
}
