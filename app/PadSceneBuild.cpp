/*
 * Builds the pad scene as one tree of objects and wires its composition root, PadSceneGraph, to
 * services borrowed from ApplicationGraph. BuildPadScene creates the pad screen, then the screen
 * framework, then the audio manager, and collects pointers to them in one wiring struct that is
 * moved into the graph. PadSceneServices on the root object owns what those pointers refer to, so
 * its teardown order matters. Callbacks that need the graph look it up when they run, since
 * several are created before it exists or may be called after it is gone. LaunchPadScene is handed
 * to the launch code as the last step.
 */
#include "app/PadSceneBuild.h"

#include <cstdlib>

#include "audio/android/AndroidTonvexAudioEngine.h"
#include "audio/engine/EngineAudioFactory.h"

#include "app/composition/ApplicationGraph.h"
#include "app/launch/PadSceneEntry.h"
#include "app/launch/PatchLoadingScreen.h"
#include "catalogue/CatalogueTemplates.h"
#include "catalogue/suggestion/SamplePackSuggestion.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "foundation/base/AsyncJobExecutorBehaviour.h"
#include "lessons/guidance/IncentiveLessonPopup.h"
#include "lessons/guidance/PadTutorial.h"
#include "lessons/list/LessonListScreen.h"
#include "lessons/progress/ProgressScreen.h"
#include "lessons/progress/TrophyUnlockedScreen.h"
#include "lessons/result/LessonResultScreen.h"
#include "pad/guidance/InterruptionScreen.h"
#include "pad/preview/PreviewManager.h"
#include "pad/screen/PadSprites.h"
#include "pad/settings/SettingsScreen.h"
#include "performances/screens/SavedPerformanceScreen.h"
#include "platform/tonvex/AudioEngineObject.h"
#include "services/ads/GdprDisplayer.h"
#include "services/analytics/AnalyticsManager.h"
#include "shell/devtools/FpsCounter.h"
#include "shell/devtools/TouchIndicator.h"

namespace app {

using namespace StompwellScripts;
using ApplicationPackage::ApplicationGraph;
using Common::ScreenNavigationEnum;
using Screen::Orientation;

// The native audio manager shows the loading screen while a pack it was asked to announce loads.
class PadSceneServices::LoadingScreenBridge final : public Audio::LoadingScreenControl {
public:
    explicit LoadingScreenBridge(Screen::ScreenManager& screens) : _screens(screens) {}
    void Show() override {
        // The same None and NoTransition arguments are used in Hide, so the pair addresses one and
        // the same loading screen request.
        _screens.ShowLoadingScreen(ScreenNavigationEnum::None, Orientation::NoTransition);
    }
    void Hide() override {
        _screens.HideLoadingScreen(ScreenNavigationEnum::None, Orientation::NoTransition);
    }

private:
    // Borrowed: the screen manager belongs to the scene's screens, so the bridge must not be
    // called once they are gone.
    Screen::ScreenManager& _screens;
};

// Members are destroyed in reverse order of declaration, which would take the screens and sample
// configs before the audio manager. Resetting it here first lets it go while everything it and the
// graph's wiring point at, the loading bridge included, still exists.
PadSceneServices::~PadSceneServices() {
    _nativeAudio.reset();
}

// Undoes the global state first: the device facts set by BuildPadScene are cleared before the
// screens are torn down. The audio manager is shut down here but freed in the destructor, so its
// pointer stays valid in between. It is null if the build never got as far as making it.
void PadSceneServices::OnDestroy() {
    Screen::ScreenDevice::Set(nullptr);
    _screens.Destroy();
    if (_nativeAudio) _nativeAudio->Destroy();
}

namespace {

// Makes the callbacks behind the admin panel's options. The panel comes from the application root
// and may call them after this scene has gone, so each one that touches the scene checks first,
// through a weak reference to the screen manager or PadSceneGraph::IsLive, and does nothing if the
// scene is gone. The advert callbacks go straight to the application's ads manager and need no
// such check.
Admin::AdminSceneActions AdminActions(Screen::ScreenManagerBehavior* screenManager) {
    using PadScene::PadSceneGraph;
    engine::WeakRef<Screen::ScreenManagerBehavior> screens(screenManager);
    Admin::AdminSceneActions actions;
    actions.lessonsUnlocked = [](bool on) {
        // Lessons are looked up at each call; with no live graph the pointer is null and both
        // branches below are skipped.
        auto* lessons = PadSceneGraph::IsLive() ? PadSceneGraph::GetLessonManager() : nullptr;
        if (lessons && on) lessons->AdminUnlockAllLessons();
        if (lessons && !on) lessons->AdminLockAllLessons();
    };
    actions.clickScreenDisplayed = [screens](bool on) {
        if (auto* s = screens.Get()) on ? s->DisplayClickScreen() : s->HideClickScreen();
    };
    actions.fpsScreenShown = [screens](bool on) {
        if (auto* s = screens.Get()) {
            if (on)
                s->ShowFPSCounter(ScreenNavigationEnum::None, Orientation::NoTransition);
            else
                s->HideFPSCounter(ScreenNavigationEnum::None, Orientation::NoTransition);
        }
    };
    actions.trophiesEasyToUnlock = [](bool easy) {
        if (!PadSceneGraph::IsLive()) return;
        // The repository's state is switched before the trophy manager is told that the conditions
        // changed, so a manager that reads them again on that call finds the new ones.
        if (auto* repository = PadSceneGraph::GetTrophyRepository())
            repository->AdminSetTrophyDebugState(easy);
        if (auto* trophies = PadSceneGraph::GetTrophyManager())
            trophies->AdminChangedTrophiesUnlockConditions();
    };
    actions.displayInterstitial = [](std::function<void(bool)> done) {
        // The completion callback is moved on to the ads manager, which from then on is
        // responsible for calling it.
        ApplicationGraph::GetAdsManager()->ForceDisplayInterstitial(std::move(done));
    };
    actions.displayRewardedVideo = [](std::function<void(bool)> done) {
        ApplicationGraph::GetAdsManager()->DisplayRewardedVideo(std::move(done));
    };
    actions.displayBanner = [] { ApplicationGraph::GetAdsManager()->DisplayBanner(); };
    actions.hideBanner = [] { ApplicationGraph::GetAdsManager()->HideBanner(); };
    actions.displayMediationDebugger = [] { ApplicationGraph::GetAdsManager()->DisplayMediationDebugger(); };
    return actions;
}

}  // namespace

// The first-time guidance of the pad screen: its two overlays over the pads, and the popups
// the screen manager makes on first use.
static void BuildGuidance(Pad::PadScreen* padScreen, const std::string& defaultSamplePackId) {
    using PadScene::PadSceneGraph;
    // Captures nothing and asks the graph at each call, so the overlays hold no lesson manager
    // pointer of their own from here.
    auto lessons = [] { return PadSceneGraph::GetLessonManager(); };
    engine::GameObject* content = &padScreen->gameObject();
    // The last argument lets the tutorial ask whether the pad screen accepts clicks at that
    // moment; clicksBlocked is read on each call rather than once here.
    auto* autoMode = Tutorial::PadTutorialScreen::Build(content, Pad::Controls::kNavBarHeight, lessons,
                                                        [padScreen] { return !padScreen->clicksBlocked(); });
    // Under the navigation bar: the preview it points at and the stop button stay within reach.
    autoMode->gameObject().SetSiblingIndex(padScreen->parts().navBar->gameObject().GetSiblingIndex());
    // The overlay works in samples, while the pads belong to the screen, so it gets a function
    // that translates one into the other.
    auto* interruption = Pad::InterruptionScreen::Build(
        content,
        [padScreen](const std::vector<Sample::PadSample*>& samples) {
            return padScreen->GetPadsForSamples(samples);
        },
        lessons, nullptr);
    padScreen->SetGuidanceOverlays(&autoMode->gameObject(), interruption);

    // The collaborators are gathered when the provider runs, not at registration, so a popup made
    // later gets the managers of the graph that is live then. A collaborator added to the struct
    // must also be filled in here, or it keeps its default.
    Lessons::IncentiveLessonPopupBehaviour::RegisterTemplates([] {
        Lessons::IncentiveLessonPopupPresenter::Collaborators s;
        s.screenManager = PadSceneGraph::GetScreenManager();
        s.lessonManager = PadSceneGraph::GetLessonManager();
        s.sampleManager = PadSceneGraph::GetSampleManager();
        s.tutorialDisplayer = PadSceneGraph::GetTutorialDisplayer();
        s.featureDiscoveryManager = PadSceneGraph::GetFeatureDiscoveryManager();
        s.eventManager = PadSceneGraph::GetEventManager();
        s.amplitudeSender = PadSceneGraph::GetAmplitudeSender();
        s.bannerManager = PadSceneGraph::GetBannerManager();
        s.samplePackManager = PadSceneGraph::GetSamplePackManager();
        return s;
    });
    Tutorial::HandAnimation::HandPlacingPopupBehaviour::RegisterTemplate(
        [] { return PadSceneGraph::GetScreenManager(); }, defaultSamplePackId);
}

engine::Routine LaunchPadScene() {
    if (!PadScene::PadSceneGraph::IsLive()) {
        engine::Log::Error("[App] the pad scene's root is not initialised; its launch is skipped");
        co_return;
    }
    // Awaiting the graph's routine keeps this one unfinished until the graph's launch has ended.
    co_await PadScene::PadSceneGraph::Get().LaunchScene();
}

PadSceneParts BuildPadScene() {
    // The scene's screens, toast and pad grid take the phone or tablet layout from the device
    // facts; the device manager reads the window's size at each call, so what is made after a
    // resize follows it.
    Screen::ScreenDevice::Set(ApplicationGraph::GetDeviceManager());
    PadSceneParts parts;
    parts.root = engine::GameObject::Create("PadScene");
    // Added before anything else in the scene, because the steps below store their results in its
    // members and hand out pointers to them.
    parts.services = parts.root->AddComponent<PadSceneServices>();
    auto* factory = parts.root->AddComponent<Orvix::Audio::AudioEngineFactory>();

    parts.padScreen = Pad::PadScreen::Build(parts.root);
    PadSceneServices& services = *parts.services;
    Catalogue::RegisterTemplates();
    Performances::RegisterPerformanceTemplates();
    Lessons::RegisterLessonListTemplate();
    Catalogue::RegisterSuggestionTemplates();
    services._screens = Screen::ScreenScene::Build(parts.root, parts.padScreen);
    // Points into the services component, not at a copy, so it is valid for as long as that
    // component lives.
    parts.screens = &services._screens;

    // Needs the screen manager built just above, and must exist before either audio manager below,
    // since both are given its raw pointer.
    services._loadingBridge =
        std::make_unique<PadSceneServices::LoadingScreenBridge>(*services._screens.screenManager);
    // ORVIX_AUDIO_ENGINE=engine (or --audio engine) plays through the engine's own sources
    // instead of the native audio SDK.
    const char* audioChoice = std::getenv("ORVIX_AUDIO_ENGINE");
    // The null test comes first because building a std::string from a null pointer is undefined.
    // The match is exact: "engine" selects this branch, while "Engine", an empty value or an unset
    // variable leads to the native one.
    if (audioChoice != nullptr && std::string(audioChoice) == "engine") {
        engine::Log::Info("[App] the pad scene plays through the engine-audio engine");
        // The job executor is passed as a lookup because PadSceneGraph, which serves it, is added
        // further down; calling it during this construction would be too early.
        services._nativeAudio = std::make_unique<Audio::NativeAudioManagerImpl>(
            Orvix::Audio::Internal::EngineAudio::EngineAudioFactory::Create(
                *factory, 2, 56, -1, true, [] { return PadScene::PadSceneGraph::GetAsyncJobExecutor(); }),
            services._loadingBridge.get(), *ApplicationGraph::GetSamplePackContentManager());
    } else {
        services._nativeAudio = std::make_unique<Audio::NativeAudioManagerImpl>(
            *factory, services._loadingBridge.get(), *ApplicationGraph::GetSamplePackContentManager());
    }
    // Kept in the services component because the wiring passes on its address; a local would
    // dangle once this function returns.
    services._sampleConfigs = Pad::MakePadSampleConfigs();

    // A child of the scene's root, so the components added to it below are destroyed with the
    // scene and before PadSceneServices.
    engine::GameObject* serviceObject = engine::GameObject::Create("PadSceneGraph", parts.root);
    auto* engineAudio = serviceObject->AddComponent<Audio::EngineAudioManagerImpl>();
    parts.sampleFront = serviceObject->AddComponent<Sample::DebounceSampleManager>();

    PadScene::PadSceneGraph::Collaborators wiring;
    wiring.sampleFront = parts.sampleFront;
    wiring.nativeAudioManager = services._nativeAudio.get();
    wiring.screenManager = services._screens.screenManager;
    wiring.samplePackManager = ApplicationGraph::GetSamplePackManager();
    // The wiring takes addresses inside the loaded configuration, so that configuration has to
    // stay in place while the graph uses them.
    const auto& catalogue = ApplicationGraph::GetCatalogConfigManager()->LoadedConfig();
    if (catalogue) {
        wiring.catalogueSamplePacks = &catalogue->SamplePacks;
        wiring.catalogue = &*catalogue;
    } else {
        engine::Log::Error(
            "[App] the pad scene was built before a catalogue was loaded; no pack can be played");
        // An empty list instead of a null pointer: code walking the packs simply finds none. The
        // catalogue pointer itself keeps its default in this case.
        wiring.catalogueSamplePacks = &services._noPacks;
    }
    wiring.sampleConfigs = &services._sampleConfigs;
    wiring.samplePackContentManager = ApplicationGraph::GetSamplePackContentManager();
    wiring.amplitudeSender = ApplicationGraph::GetAmplitudeManager();
    wiring.eventManager = ApplicationGraph::GetEventManager();
    wiring.engineAudioManager = engineAudio;
    wiring.hapticsManager = ApplicationGraph::GetHapticsManager();
    wiring.defaultSamplePackId = ApplicationGraph::DefaultSamplePackId();
    wiring.dynamicScreenHelper = ApplicationGraph::GetDynamicScreenHelper();
    wiring.pushScreenDisplayManager = ApplicationGraph::GetDistantScreenDisplayManager();
    wiring.adsManager = ApplicationGraph::GetAdsManager();
    wiring.abTestManager = ApplicationGraph::GetAbTestManager();
    wiring.gdprDisplayer = serviceObject->AddComponent<Ads::GdprDisplayer>();
    wiring.globalInputManager = services._screens.globalInput;
    wiring.localNotificationManager = ApplicationGraph::GetLocalNotificationManager();
    wiring.toastManager = services._screens.toast;
    wiring.adminPanel = ApplicationGraph::GetAdminPanel();
    wiring.ratingManager = ApplicationGraph::GetRatingManager();
    wiring.statistics = &::Rating::StatisticsImpl::Instance();

    // The preview takes the scene's music front once the root has built it.
    auto* jobs = serviceObject->AddComponent<Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour>();
    // One executor serves the graph, the preview manager and the frame-rate counter, so all three
    // run on this object's lifetime.
    wiring.asyncJobExecutor = jobs;
    wiring.mainCamera = services._screens.camera;
    wiring.deviceManager = ApplicationGraph::GetDeviceManager();
    wiring.pendingPerformancePlayer =
        serviceObject->AddComponent<Performances::PendingPerformancePlayerBehaviour>();
    Toasts::ToastManager* toasts = services._screens.toast;
    // Reminders that fall due while the desktop has no notification service show as toasts of
    // this scene; a tap on one opens the app from it.
    platform::os::LocalNotifications* reminders = ApplicationGraph::GetLocalNotificationService();
    // The reminder service belongs to the application and can outlive this scene, so the presenter
    // holds the toast manager weakly. Once the scene is gone, a reminder reaching this presenter
    // shows nothing.
    reminders->SetInAppPresenter(
        [reminders, toast = engine::WeakRef<Toasts::ToastManagerBehavior>(services._screens.toast)](
            const platform::os::Notification& n) {
            if (Toasts::ToastManagerBehavior* shown = toast.Get())
                shown->ShowReminderToast(n.title.empty() ? n.text : n.title + "\n" + n.text,
                                         [reminders, id = n.id] { reminders->Click(id); });
        });
    wiring.previewManager = serviceObject->AddComponent<Audio::Preview::PreviewManager>(
        Audio::Preview::PreviewManager::CollaboratorsProvider([jobs, toasts] {
            return Audio::Preview::PreviewManager::Collaborators{
                ApplicationGraph::GetSamplePackContentManager(), toasts, jobs,
                ApplicationGraph::GetEventManager(), PadScene::PadSceneGraph::GetPlayerManager()};
        }));
    // The wiring is moved away here, so every collaborator must be set above this line and none
    // may be read from it below. The preview manager had to be created earlier because it is
    // itself part of the wiring.
    parts.graph = serviceObject->AddComponent<PadScene::PadSceneGraph>(std::move(wiring));
    // IsLive is tested first, and the short circuit keeps the interstitial manager from being
    // asked for when there is no graph.
    services._screens.globalInput->SetCoveredWhile([] {
        return PadScene::PadSceneGraph::IsLive() &&
               PadScene::PadSceneGraph::GetInterstitialManager()->IsShowingAdvert();
    });
    serviceObject->AddComponent<Analytics::AnalyticsManager>();

    // The frame-rate counter the admin panel shows, measuring on this scene's job executor.
    DevTools::FPSCounterScreenBehaviour::RegisterTemplate([jobs] { return jobs; });
    ClickScreen::ClickScreenBehavior::RegisterTemplate();

    // The admin panel's options act on this scene's services while it lives.
    if (auto* admin = dynamic_cast<Admin::AdminPanel*>(ApplicationGraph::GetAdminPanelManager())) {
        // When the application's panel manager is null or of another type, the cast gives null and
        // the scene simply offers no admin actions.
        admin->SetSceneActions(AdminActions(services._screens.screenManager));
    }

    // The settings tab's screen.
    SettingsScreen::SettingsScreenBehaviour::RegisterTemplate();

    // The result screen is in the scene from the start and hears every finished lesson.
    parts.resultScreen = Lessons::InstantiateLessonResultScreen(parts.root, services._screens.camera);

    // The progress tab's screen and the trophy-unlocked popup, over this scene's progression.
    Progress::ProgressScreenBehaviour::RegisterTemplate();
    Progress::TrophyUnlockedScreenBehaviour::RegisterTemplate();

    // Runs after the pad screen has its navigation bar, whose sibling index it reads, and after
    // the graph its lookups depend on.
    BuildGuidance(parts.padScreen, ApplicationGraph::DefaultSamplePackId());

    // Both arguments are functions, so liveness is judged when the launch code asks and not now.
    // Registering at the end means that the launch routine is offered once the whole scene is in
    // place.
    Launch::PadSceneEntry::Register([] { return PadScene::PadSceneGraph::IsLive(); }, LaunchPadScene);
    engine::Log::Info("[App] pad scene built");
    return parts;
}

platform::tonvex::AudioEngineObject* NativeAudioEngine(const PadSceneParts& parts) {
    // Parts that were never filled, or a scene without an audio manager, give null here. The two
    // casts below do the same for an audio engine of another kind and for a raw object of another
    // type.
    if (!parts.services || !parts.services->nativeAudio()) return nullptr;
    auto* android = dynamic_cast<Orvix::Audio::Internal::Android::AndroidTonvexAudioEngine*>(
        &parts.services->nativeAudio()->GetTonvexAudioEngine());
    if (!android) return nullptr;
    return dynamic_cast<platform::tonvex::AudioEngineObject*>(
        android->GetAudioEngine().GetAndroidJavaObject().GetRawObject());
}

bool PadScreenShown(engine::Engine& engine, const PadSceneParts& parts) {
    // The order guards the calls: the pointer is tested before it is used. A shown pad screen
    // still counts as not shown while the launch scene is loaded, because the last test requires
    // that scene's lookup to return null.
    return parts.padScreen && parts.padScreen->started() &&
           parts.padScreen->GetCurrentVisibility() == Screen::ScreenBehaviour::Visibility::Shown &&
           engine.scenes().GetSceneByBuildIndex(Launch::PatchLoadingScreen::LaunchSceneIndex) == nullptr;
}

}  // namespace app
