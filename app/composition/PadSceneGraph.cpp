/*
 * Builds the pad scene's managers from supplied collaborators and takes them apart when the scene
 * ends. Awake registers the single instance and runs Initialise, which puts its own objects into
 * the gaps in _wiring, so later steps read one pointer whoever owns the object. The lesson manager
 * has to exist before the statistics, trophies and guidance built on it. Get throws until _built
 * is set, and LaunchScene waits until the graph is live. Release takes users apart before the
 * things they use. Choosing a pack, at the start or after a load failure, falls back to the
 * default pack.
 */
#include "app/composition/PadSceneGraph.h"

#include <algorithm>

#include "app/composition/ScreenServicesWiring.h"
#include "engine/core/Engine.h"
#include "engine/core/Exception.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "foundation/base/AsyncJobExecutorBehaviour.h"
#include "foundation/base/Precondition.h"
#include "pad/sample_manager/SampleModule.h"
#include "platform/os/Browser.h"
#include "platform/os/ShareSheet.h"
#include "services/ads/AdsBridges.h"
#include "shell/i18n/LocalizationManager.h"

namespace StompwellScripts::PadScene {

using Orvix::Kit::BaseKit::Utils::Precondition;

PadSceneGraph* PadSceneGraph::_instance = nullptr;

// Only stores the collaborators; nothing is built until Awake. They are mostly bare pointers, so
// what they point to has to outlive this component.
PadSceneGraph::PadSceneGraph(Collaborators wiring) : _wiring(std::move(wiring)) {}

// Repeats the release for a graph whose OnDestroy never ran. After a normal OnDestroy this is a
// second pass, so every step in Release has to tolerate running again.
PadSceneGraph::~PadSceneGraph() {
    Release();
}

void PadSceneGraph::OnDestroy() {
    Release();
}

// Undoes Initialise, for a complete graph, a partly built one or a duplicate that built nothing.
// Null members mark what was never made or has already gone.
void PadSceneGraph::Release() {
    // The screens' sets go first: nothing reaches a service while the rest goes.
    _screenServices.reset();
    // These follow the sample front, which may go before this component.
    if (_performanceRecorder) platform::os::ShareSheet::SetToast(nullptr);
    // A recorder exists only if BuildPerformances ran to its end, so it shows that this graph may
    // have installed the two static callbacks. A duplicate has none and leaves the live graph's
    // callbacks in place. They capture the toast manager's bare pointer and must not outlast the
    // scene.
    if (_performanceRecorder) platform::os::Browser::SetFailureNotice(nullptr);
    // Users go before what they use: the recorder points to the interceptor and the repository,
    // and the repository points to the storage.
    _performancePlayer.reset();
    _performanceRecorder.reset();
    _samplerPlayerInterceptor.reset();
    _performanceRepository.reset();
    _performanceStorage.reset();
    _recentlyUsedManager.reset();
    _completionTracking.reset();
    _handPlacingPopupManager.reset();
    // Holds a pointer to the statistics manager, so it has to go first.
    _trophyManager.reset();
    _statisticsManager.reset();
    // A lesson manager supplied from outside is left alone. The owned one is not reset here, so
    // Detach is called again when the destructor repeats the release.
    if (_ownedLessonManager) _ownedLessonManager->Detach();
    // The displayer doubles as the sign that this graph registered with the ads manager. Without
    // that test a duplicate would unregister the live graph's displayer. The ads manager is
    // cleared before the object is deleted, so it never holds a dead pointer.
    if (_wiring.adsManager && _loaderDisplayer) {
        _adsDisplayingSubscription.Reset();
        _adsClosingSubscription.Reset();
        _wiring.adsManager->SetLoaderDisplayer(nullptr);
        _loaderDisplayer.reset();
    }
    _samplesFailedSubscription.Reset();
    // A duplicate on its way out must not unregister the graph that is in use.
    if (_instance != this) return;
    _instance = nullptr;
}

PadSceneGraph& PadSceneGraph::Get() {
    if (!_instance)
        throw engine::Exception(
            "Pad Scene graph not instantiated. The pad scene graph behaviour must be attached to the "
            "PadScene.");
    // Both flags matter. Initialized is static and Release does not clear it, so after the scene
    // is loaded again only _built, which belongs to the instance, shows that the new graph is
    // still under construction.
    if (!Initialized() || !_instance->_built)
        throw engine::Exception("Pad Scene graph not initialized. You should not Get it now.");
    return *_instance;
}

void PadSceneGraph::Awake() {
    // The first graph wins. A later one is destroyed before Initialise, so it never replaces the
    // loader displayer or the other registrations.
    if (_instance && _instance != this) {
        engine::GameObject::Destroy(this);
        return;
    }
    _instance = this;
    Initialise();
}

void PadSceneGraph::Initialise() {
    // Collaborators the scene cannot do without are checked before anything is built on them.
    // Others, such as the toast, haptics and content managers, may be null, and the features that
    // need them are then left out.
    Precondition::CheckNotNull(_wiring.sampleFront);
    Precondition::CheckNotNull(_wiring.screenManager);
    Precondition::CheckNotNull(_wiring.nativeAudioManager);
    Precondition::CheckNotNull(_wiring.gdprDisplayer,
                               "A GDPRDiplayer must be provided to the pad scene graph");
    Precondition::CheckNotNull(_wiring.dynamicScreenHelper);
    Precondition::CheckNotNull(_wiring.globalInputManager);
    Precondition::CheckNotNull(_wiring.adminPanel);
    Precondition::CheckNotNull(_wiring.ratingManager);
    Precondition::CheckNotNull(_wiring.statistics);

    _deckManager = std::make_unique<Deck::DeckManager>();
    // The fallback is written back into _wiring, so the code below need not know whether the
    // storage was supplied or is owned here. Only _ownedLastUsed decides who deletes it.
    if (!_wiring.lastUsedStorage) {
        _ownedLastUsed = std::make_unique<Sample::LastUsedSamplePackStorage>();
        _wiring.lastUsedStorage = _ownedLastUsed.get();
    }
    if (!_wiring.playedStorage) {
        _ownedPlayed = std::make_unique<Sample::SamplePacksIdsPlayedStore>();
        _wiring.playedStorage = _ownedPlayed.get();
    }

    // Adverts play their own sound: the pads' audio is off while one is on screen.
    Precondition::CheckNotNull(_wiring.adsManager);
    _loaderDisplayer = std::make_unique<Ads::LoaderDisplayer>(_wiring.screenManager);
    _wiring.adsManager->SetLoaderDisplayer(_loaderDisplayer.get());
    // The two handlers capture the audio manager alone, so they do not depend on this component.
    // Their subscriptions are kept as members and end in Release.
    Audio::NativeAudioManager* audio = _wiring.nativeAudioManager;
    _adsDisplayingSubscription =
        _wiring.adsManager->AdsDisplaying.Scoped([audio] { audio->SetAudioRendering(false); });
    _adsClosingSubscription =
        _wiring.adsManager->AdsClosing.Scoped([audio] { audio->SetAudioRendering(true); });

    _featureDiscoveryStorage = std::make_unique<Lessons::FeatureDiscoveryStorageFile>();
    _lessonSuggestionStorage =
        std::make_unique<Lessons::DiscoveryLessonSuggestionPerTrackStoragePlayerPrefs>();
    _featureDiscoveryManager = std::make_unique<Lessons::FeatureDiscoveryManagerPersistent>(
        _featureDiscoveryStorage.get(), _lessonSuggestionStorage.get());

    if (_wiring.catalogue) _categoryManager = std::make_unique<Content::CategoryManager>(*_wiring.catalogue);

    // Needs the two storages settled above, since it receives them from _wiring and a null one
    // would be passed on as it is.
    Sample::SampleModule::SetupDebounceSampleManager(
        _wiring.sampleFront, _wiring.nativeAudioManager, _wiring.samplePackManager,
        _wiring.catalogueSamplePacks, _wiring.sampleConfigs, _wiring.lastUsedStorage, _wiring.playedStorage,
        _wiring.amplitudeSender, _wiring.eventManager, _wiring.engineAudioManager,
        _wiring.defaultSamplePackId);

    _playerManager = Player::PlayerModule(_wiring.nativeAudioManager).ProvidePlayerManager();
    // Has to come before the next two calls: BuildProgression dereferences the lesson manager and
    // BuildGuidance passes it on.
    if (!_wiring.lessonManager) BuildLessonManager();
    BuildProgression();
    BuildGuidance();
    _recentlyUsedModule =
        std::make_unique<RecentlyUsed::RecentlyUsedModule>(_wiring.sampleFront, _wiring.defaultSamplePackId);
    _recentlyUsedManager = _recentlyUsedModule->CreateRecentlyUsedSamplePackManager();

    // Without either manager the helper stays null, and the launcher below is given that null.
    if (_wiring.samplePackContentManager && _wiring.hapticsManager)
        _unlockHelper = std::make_unique<Sample::UnlockSamplePackFlowHelper>(
            _wiring.sampleFront, _wiring.screenManager, _wiring.hapticsManager,
            _wiring.samplePackContentManager);

    // The screens' advert entry points over the application's ad rules.
    _bannerManager = std::make_unique<Ads::BannerBridgeToAdsManager>(_wiring.adsManager);
    // The real bridge needs a sender for its analytics. Without one, the logging manager fills the
    // place, so _interstitialManager is set either way.
    if (_wiring.amplitudeSender)
        _interstitialManager = std::make_unique<Ads::InterstitialBridgeToAdsManager>(_wiring.adsManager,
                                                                                     _wiring.amplitudeSender);
    else
        _interstitialManager = std::make_unique<Ads::LoggingInterstitialManager>();

    BuildPerformances();

    _samplesFailedSubscription = audio->SamplesLoadFailedEvent.Scoped([this] { OnSamplesLoadFailed(); });

    // Kit screens show and hide the loading screen through the scene's screen manager; they are
    // shown only from here on.
    engine::WeakRef<PadSceneGraph> self(this);
    _wiring.dynamicScreenHelper->SetCustomLoaderDisplayAction([self](bool show) {
        // Release does not take this action back from the helper, so it can be called after the
        // scene has gone. The weak reference then tests false and nothing happens; a captured this
        // would dangle.
        if (!self) return;
        if (show)
            self->_wiring.screenManager->ShowLoadingScreen(Common::ScreenNavigationEnum::LaunchScreen,
                                                           Screen::Orientation::NoTransition);
        else
            self->_wiring.screenManager->HideLoadingScreen(Common::ScreenNavigationEnum::LaunchScreen,
                                                           Screen::Orientation::NoTransition);
    });

    _launcher = std::make_unique<PadSceneLauncher>(
        _wiring.sampleFront, _wiring.eventManager, _wiring.amplitudeSender, _wiring.dynamicScreenHelper,
        _wiring.screenManager, _featureDiscoveryManager.get(), _wiring.pushScreenDisplayManager,
        _wiring.adsManager, _wiring.gdprDisplayer, _wiring.defaultSamplePackId, _unlockHelper.get());

    // From here Get succeeds. The screen services are installed after both flags are set, so they
    // can reach the graph through it, while an earlier call would throw.
    _built = true;
    SetInitialized(true);
    _screenServices = std::make_unique<InstalledScreenServices>();

    // Runs last, when the managers and the load-failure subscription are in place to react to the
    // pack that becomes current.
    SetStartSamplePack();
}

// Storage, repository, capture, recorder, then the saved performances' player (player 1).
void PadSceneGraph::BuildPerformances() {
    Performances::PendingPerformancePlayerBehaviour* pending = _wiring.pendingPerformancePlayer;
    // All or nothing: if one collaborator is missing, no part of the recording chain is built. The
    // toast manager is not in this list because only the two notices further down need it.
    if (!_wiring.deviceManager || !pending || !_wiring.hapticsManager || !_wiring.eventManager ||
        !_wiring.amplitudeSender || !_wiring.samplePackManager)
        return;
    const auto target = _wiring.deviceManager->GetDeviceTarget();
    _performanceStorage = std::make_unique<Performances::FilePerformanceStorage>(
        _wiring.deviceManager, _wiring.sampleFront, _wiring.samplePackManager);
    _performanceRepository =
        std::make_unique<Performances::PerformanceRepositoryImpl>(_performanceStorage.get(), target);
    _samplerPlayerInterceptor =
        std::make_unique<Performances::SamplerPlayerInterceptorImpl>(_wiring.sampleFront);
    // The pending player gets its sample manager before the recorder is given the player.
    pending->SetSampleManager(_wiring.sampleFront);
    _performanceRecorder = std::make_unique<Performances::PerformanceRecorderImpl>(
        Performances::PerformanceRecorderImpl::Collaborators{
            _wiring.deviceManager, _wiring.sampleFront, pending, _samplerPlayerInterceptor.get(),
            _wiring.nativeAudioManager, _performanceRepository.get(), _wiring.eventManager,
            _wiring.amplitudeSender, _wiring.hapticsManager});
    _performancePlayer = std::make_unique<Performances::PerformancePlayerImplTonvex>(
        &_wiring.nativeAudioManager->GetMultiPlayerUnit().GetPlayer(1), _wiring.deviceManager,
        _wiring.eventManager);
    if (Toasts::ToastManager* toasts = _wiring.toastManager)
        platform::os::ShareSheet::SetToast([toasts](const std::string& sharedPath) {
            if (i18n::LocalizationManager::LoadedLanguage().empty()) return;
            // An empty path means the sharing failed and selects the failure text. Otherwise the
            // path replaces the first {0}, three characters long: "Saved as {0}" with "take.wav"
            // becomes "Saved as take.wav".
            std::string text = i18n::LocalizationManager::GetLocalizedValue(
                sharedPath.empty() ? "record_share_failed" : "record_shared_toast");
            if (auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, sharedPath);
            toasts->ShowToast(text);
        });
    if (Toasts::ToastManager* toasts = _wiring.toastManager)
        platform::os::Browser::SetFailureNotice([toasts](const std::string&) {
            // With no language loaded there is no text to look up, so the failure passes without a
            // toast.
            if (!i18n::LocalizationManager::LoadedLanguage().empty())
                toasts->ShowToast(i18n::LocalizationManager::GetLocalizedValue("link_open_failed"));
        });
}

// The hints' overlay, drawn above the scene's screens, and the hand-placing popup's rules.
void PadSceneGraph::BuildGuidance() {
    // The overlay gets a lookup instead of a pointer, because the graph is not yet marked as built
    // at this point. The manager is fetched each time the lookup is called.
    _tutorialDisplayer = Tutorial::TutorialDisplayerBehaviour::Build(
        &gameObject(), [] { return PadSceneGraph::GetFeatureDiscoveryManager(); });
    _handPlacingPopupManager = std::make_unique<Tutorial::HandAnimation::HandPlacingPopupManagerImpl>(
        _wiring.lessonManager, _featureDiscoveryManager.get(), _wiring.screenManager,
        _wiring.defaultSamplePackId);
}

// Statistics over the lesson manager's results, the trophies unlocked from them, and the
// completion facts reported to analytics.
void PadSceneGraph::BuildProgression() {
    _trophyRepository = std::make_unique<Lessons::TrophyRepositoryImpl>(_wiring.adminPanel);
    _statisticsStorage = std::make_unique<Lessons::StatisticsStorageImpl>();
    _statisticsManager = std::make_unique<Lessons::StatisticsManagerImpl>(
        *_wiring.lessonManager, *_statisticsStorage, *_wiring.sampleFront);
    _trophyStorage = std::make_unique<Lessons::TrophyStorageImpl>();
    // Built after the statistics manager, the storage and the repository, because it keeps
    // pointers to all three.
    _trophyManager = std::make_unique<Lessons::TrophyManagerImpl>(
        _statisticsManager.get(), _wiring.screenManager, _trophyStorage.get(), _trophyRepository.get());
    // Statistics and trophies work without analytics; only the completion tracking is skipped, and
    // _completionTracking stays null.
    if (!_wiring.eventManager || !_wiring.amplitudeSender) return;  // nothing to report to
    _packCompletionStorage = std::make_unique<Lessons::PackCompletionTrackingStorageFile>("v1");
    _completionTracking = std::make_unique<Lessons::LessonCompletionTrackingManagerImpl>(
        _wiring.lessonManager, _wiring.eventManager, _wiring.amplitudeSender,
        Lessons::LessonCompletionTrackingConst::TIME_LIMIT, _wiring.sampleFront,
        _packCompletionStorage.get());
}

void PadSceneGraph::BuildLessonManager() {
    // The clock, the scheduler and a job executor of its own (when the application gave none)
    // live on this object, so they go with the scene.
    if (!_wiring.asyncJobExecutor)
        _wiring.asyncJobExecutor =
            gameObject().AddComponent<Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour>();
    auto* scheduler = gameObject().AddComponent<Lessons::LessonStepSchedulerBehaviour>();
    // The scheduler needs the sample front and the deck manager before the lesson manager receives
    // it.
    scheduler->SetServices(_wiring.sampleFront, _deckManager.get());
    auto* timer = gameObject().AddComponent<Lessons::LessonTimerBehaviour>();
    _lessonScoreStorage = std::make_unique<Lessons::FileLessonScoreStorage>();
    Lessons::LessonManagerImpl::Collaborators services;
    services.sampleManager = _wiring.sampleFront;
    services.deckManager = _deckManager.get();
    services.nativeAudioManager = _wiring.nativeAudioManager;
    services.eventManager = _wiring.eventManager;
    services.amplitudeSender = _wiring.amplitudeSender;
    services.scoreStorage = _lessonScoreStorage.get();
    services.scheduler = scheduler;
    services.timer = timer;
    // These are the supplied statistics, not _statisticsManager, which is built later on top of
    // this very lesson manager.
    services.statistics = _wiring.statistics;
    services.jobExecutor = _wiring.asyncJobExecutor;
    services.featureDiscovery = _featureDiscoveryManager.get();
    services.samplePackManager = _wiring.samplePackManager;
    services.defaultSamplePackId = _wiring.defaultSamplePackId;
    _ownedLessonManager = std::make_unique<Lessons::LessonManagerImpl>(std::move(services));
    // Later steps find the manager in _wiring as if it had been supplied, while
    // _ownedLessonManager tells Release to detach it.
    _wiring.lessonManager = _ownedLessonManager.get();
}

// Losing the focus schedules a reminder about an unfinished lesson and regaining it cancels that
// reminder. A duplicate or half-built graph does neither, which also protects the lesson manager
// pointer used below.
void PadSceneGraph::OnApplicationFocus(bool hasFocus) {
    if (_instance != this || !_built || !_wiring.localNotificationManager) return;
    if (hasFocus) {
        _wiring.localNotificationManager->CancelLessonUnfinished();
        return;
    }
    int lessonNumber = -1;
    const std::string packId =
        _wiring.lessonManager->DidUserStartedALessonDuringSessionForCurrentPack(lessonNumber);
    // An empty id means no lesson was started in this session. A finished pack needs no reminder
    // either, even if a lesson in it was started again.
    if (packId.empty() || _wiring.lessonManager->IsSamplePackComplete(packId)) return;
    auto pack = _wiring.sampleFront->GetSamplePack(packId);
    // A pack no longer in the catalogue is named by its id.
    if (!pack)
        pack = std::make_shared<Content::Data::SamplePack>(packId, packId, "",
                                                           Content::Data::SamplePackDifficulty::Easy, "",
                                                           0.0f, 0, false, nullptr, "", "");
    _wiring.localNotificationManager->ScheduleLessonUnfinished(*pack, lessonNumber);
}

engine::Routine PadSceneGraph::LaunchScene() {
    engine::Engine::Current().scenes().SetActiveScene(gameObject().scene());
    // The condition captures nothing and asks about the registered graph, which need not be this
    // object.
    co_await engine::WaitUntil([] { return IsLive(); });
    // Another graph can satisfy the wait above while this one, as a duplicate, never built a
    // launcher.
    if (!_launcher) {
        engine::Log::Error(
            "[PadSceneGraph] the launch was asked of a pad scene graph that was not initialised");
        co_return;
    }
    co_await _launcher->LaunchScene();
}

// The id is read first, because switching packs at the end changes which one is current. If the
// default pack itself fails there is no switch: selecting it again could raise the same failure
// over and over.
void PadSceneGraph::OnSamplesLoadFailed() {
    const std::string id = _wiring.sampleFront->GetCurrentSamplePackId();
    engine::Log::Error("[PadSceneGraph] the samples of " + id + " cannot be played");
    if (_wiring.samplePackManager) _wiring.samplePackManager->ReportUnplayable(id);
    ToastUnplayable(id);
    // The pads sound on the default pack until the damaged one is installed again.
    if (id != _wiring.defaultSamplePackId)
        _wiring.sampleFront->SetCurrentSamplePackId(
            _wiring.defaultSamplePackId, Common::ScreenNavigationEnum::None, false,
            Event::EventEnums::PadScreenArrivedFromDetail::Unspecified);
}

void PadSceneGraph::ToastUnplayable(const std::string& id) {
    if (!_wiring.toastManager) return;
    std::string title = id;
    // An unknown pack is named by its id. The availability test comes first because the pack is
    // dereferenced at once, and a lookup can return null, as OnApplicationFocus allows for.
    if (_wiring.sampleFront->IsSamplePackAvailable(id)) title = _wiring.sampleFront->GetSamplePack(id)->Title;
    std::string text = i18n::LocalizationManager::GetLocalizedValue("toast_pack_unplayable");
    if (auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, title);
    _wiring.toastManager->ShowToast(text);
}

void PadSceneGraph::SetStartSamplePack() {
    // A pack whose data is refused leaves no pack current, and the pad screen would have no
    // pads: the default pack, then every other catalogue pack, take its place.
    std::vector<std::string> candidates{ChooseStartSamplePack(), _wiring.defaultSamplePackId};
    // With last used "b", default "a" and a catalogue of a, b and c, the list is b, a, a, b, c.
    // Repeats are skipped below, so the order of attempts is b, a, c.
    for (const auto& pack : _wiring.sampleFront->GetAllSamplePacks()) candidates.push_back(pack->Id);
    std::vector<std::string> tried;
    for (const std::string& id : candidates) {
        if (std::find(tried.begin(), tried.end(), id) != tried.end()) continue;
        tried.push_back(id);
        // Success ends the search. If every candidate is refused, the loop runs out and no pack
        // has been made current here.
        if (_wiring.sampleFront->SetCurrentSamplePackId(
                id, Common::ScreenNavigationEnum::LaunchScreen, false,
                Event::EventEnums::PadScreenArrivedFromDetail::Unspecified)) {
            // The refused pack is installed again by the next start, which tries it first again.
            if (id != candidates.front())
                _wiring.lastUsedStorage->WriteLastUsedSamplePackId(candidates.front());
            return;
        }
        engine::Log::Error("[PadSceneGraph] start pack " + id + " could not be made current");
        // Only the first refusal is shown to the user; later ones are just logged, so a run of bad
        // packs does not produce a row of toasts.
        if (tried.size() == 1) ToastUnplayable(id);
    }
}

// Returns the last used pack if it is available and not known to be outdated, otherwise the
// default. An outdated pack therefore loses its first place in SetStartSamplePack, though the
// catalogue list can still reach it later.
std::string PadSceneGraph::ChooseStartSamplePack() const {
    const std::string lastUsed = _wiring.lastUsedStorage->ReadLastUsedSamplePackId();
    Sample::ISampleManager& samples = *_wiring.sampleFront;
    if (samples.IsSamplePackAvailable(lastUsed)) {
        // Without a content manager nothing can judge the pack's age, so being available is
        // enough.
        if (!_wiring.samplePackContentManager ||
            _wiring.samplePackContentManager->IsSamplePackUpToDate(*samples.GetSamplePack(lastUsed)))
            return lastUsed;
        engine::Log::Info("[PadSceneGraph] last used pack " + lastUsed +
                          " is out of date, starting on the default pack");
    }
    return _wiring.defaultSamplePackId;
}

}  // namespace StompwellScripts::PadScene
