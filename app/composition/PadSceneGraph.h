#pragma once
// The pad scene's composition root and service locator. Created with what the application
// owns (audio engine, pack data, catalogue, analytics, haptics, the scene's screen manager and
// sample front), it builds the scene's own services in a fixed order, sets Initialized and
// makes the start pack current. Scene components wait for Initialized, then use the getters.
#include <memory>
#include <string>
#include <vector>

#include "app/composition/PadSceneLauncher.h"
#include "audio/services/EngineAudioManager.h"
#include "audio/services/NativeAudioManager.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "foundation/base/AsyncJobExecutor.h"
#include "lessons/guidance/HandPlacingPopup.h"
#include "lessons/guidance/TutorialDisplayer.h"
#include "lessons/progression/LessonCompletionTracking.h"
#include "lessons/progression/Statistics.h"
#include "lessons/progression/Trophies.h"
#include "lessons/services/FeatureDiscoveryManager.h"
#include "lessons/services/LessonManagerImpl.h"
#include "pad/content/PackStores.h"
#include "pad/content/SamplePackContentManager.h"
#include "pad/content/SamplePackManager.h"
#include "pad/sample_manager/DebounceSampleManager.h"
#include "pad/sample_manager/RecentlyUsedSamplePackManager.h"
#include "pad/samples/Deck.h"
#include "pad/samples/SampleConfigs.h"
#include "pad/scene/PadSceneServices.h"
#include "pad/scene/PlayerManager.h"
#include "pad/scene/UnlockSamplePackFlowHelper.h"
#include "performances/core/PerformanceRecorder.h"
#include "screens_kit/bridge/DynamicScreenHelper.h"
#include "screens_kit/bridge/PushScreenDisplayManager.h"
#include "services/abtest/AbTestManager.h"
#include "services/ads/AdsManager.h"
#include "services/ads/GdprDisplayer.h"
#include "services/ads/LoaderDisplayer.h"
#include "services/events/AmplitudeSender.h"
#include "services/events/EventManager.h"
#include "shell/admin/IAdminPanel.h"
#include "shell/engagement/LocalNotificationManager.h"
#include "shell/rating/RatingManager.h"
#include "shell/screens/GlobalInputManager.h"
#include "shell/screens/ScreenManager.h"
#include "shell/screens/ToastManager.h"
#include "shell/settings/HapticsManager.h"

namespace StompwellScripts::Audio::Preview {
class IPreviewManager;
}

namespace StompwellScripts::PadScene {

class InstalledScreenServices;

class PadSceneGraph final : public engine::Behaviour {
public:
    // What the scene takes from the application; every pointer must outlive the scene.
    struct Collaborators {
        Sample::DebounceSampleManager* sampleFront = nullptr;
        Audio::NativeAudioManager* nativeAudioManager = nullptr;
        Screen::ScreenManager* screenManager = nullptr;
        ISamplePackManager* samplePackManager = nullptr;
        const std::vector<Content::Data::Raw::SamplePackRaw>* catalogueSamplePacks = nullptr;
        // The loaded catalogue, whose categories the scene lists; no categories when null.
        const Content::Data::Raw::CatalogConfigRaw* catalogue = nullptr;
        const Sample::SampleConfigs* sampleConfigs = nullptr;
        AdditionalContent::ISamplePackContentManager* samplePackContentManager = nullptr;
        Analytics::AmplitudeSender* amplitudeSender = nullptr;
        Event::EventManager* eventManager = nullptr;
        Audio::EngineAudioManager* engineAudioManager = nullptr;
        Haptics::HapticsManager* hapticsManager = nullptr;
        std::string defaultSamplePackId;
        // Stores of the last used and the played packs; the files in the data folder when null.
        Sample::ILastUsedSamplePackStorage* lastUsedStorage = nullptr;
        Sample::ISamplePacksIdsPlayedStorage* playedStorage = nullptr;
        // The lesson service; the scene's own over its clock, scheduler and the score files when
        // null.
        Lessons::LessonManager* lessonManager = nullptr;
        // The application's screens helper, push screen queue and ads manager, and the scene's
        // consent displayer; all required.
        DynamicScreens::DynamicScreenHelper* dynamicScreenHelper = nullptr;
        DynamicScreens::PushScreenDisplayManager* pushScreenDisplayManager = nullptr;
        Ads::IAdsManager* adsManager = nullptr;
        Ads::GdprDisplayer* gdprDisplayer = nullptr;
        // The resolved A/B tests; the new first-time experience is off when null.
        ABTest::IAbTestManager* abTestManager = nullptr;
        // The scene's back-key dispatcher; required.
        GlobalInput::GlobalInputManager* globalInputManager = nullptr;
        // The lesson reminder; none is scheduled when null.
        LocalNotifications::LocalNotificationManager* localNotificationManager = nullptr;
        // The application's debug switches, review prompt and usage counters; all required.
        Admin::IAdminPanel* adminPanel = nullptr;
        Rating::RatingManagerInterface* ratingManager = nullptr;
        ::Rating::Statistics* statistics = nullptr;
        // Served to the scene's screens as they are.
        Audio::Preview::IPreviewManager* previewManager = nullptr;
        Toasts::ToastManager* toastManager = nullptr;
        Orvix::Kit::BaseKit::Async::AsyncJobExecutor* asyncJobExecutor = nullptr;
        // The camera the scene's screens are drawn with.
        Screen::UiCamera* mainCamera = nullptr;
        // The device facts and the scene's replay component: the performance services are built
        // only when both are given.
        const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager = nullptr;
        Performances::PendingPerformancePlayerBehaviour* pendingPerformancePlayer = nullptr;
        // A recorder in place of the scene's own (tests).
        Performances::PerformanceRecorder* performanceRecorder = nullptr;
    };

    explicit PadSceneGraph(Collaborators wiring);
    ~PadSceneGraph() override;

    // True from the end of the first initialisation on; never set back, even when the scene goes.
    static bool Initialized() { return SceneInitialized(); }
    static void SetInitialized(bool value) { SetSceneInitialized(value); }
    // A graph is live and has finished its own initialisation.
    static bool IsLive() { return _instance != nullptr && _instance->_built; }

    // Throws engine::Exception while no graph is live or before initialisation ends.
    static PadSceneGraph& Get();

    static Sample::ISampleManager* GetSampleManager() { return Get()._wiring.sampleFront; }
    static Lessons::LessonManager* GetLessonManager() { return Get()._wiring.lessonManager; }
    static const std::string& GetDefaultSamplePackId() { return Get()._wiring.defaultSamplePackId; }
    static Lessons::StatisticsManager* GetStatisticsManager() { return Get()._statisticsManager.get(); }
    static Lessons::TrophyManager* GetTrophyManager() { return Get()._trophyManager.get(); }
    static Lessons::TrophyRepository* GetTrophyRepository() { return Get()._trophyRepository.get(); }
    static Screen::ScreenManager* GetScreenManager() { return Get()._wiring.screenManager; }
    static Deck::IDeckManager* GetDeckManager() { return Get()._deckManager.get(); }
    static Player::PlayerManager* GetPlayerManager() { return Get()._playerManager.get(); }
    // What the user sees first; null before the scene's services are built.
    static PadSceneLauncher* GetLauncher() { return Get()._launcher.get(); }
    static Sample::IUnlockSamplePackFlowHelper* GetUnlockSamplePackHelper() {
        return Get()._unlockHelper.get();
    }
    static Haptics::HapticsManager* GetHapticsManager() { return Get()._wiring.hapticsManager; }
    static Event::EventManager* GetEventManager() { return Get()._wiring.eventManager; }
    static Analytics::AmplitudeSender* GetAmplitudeSender() { return Get()._wiring.amplitudeSender; }
    static ISamplePackManager* GetSamplePackManager() { return Get()._wiring.samplePackManager; }
    static Lessons::FeatureDiscoveryManager* GetFeatureDiscoveryManager() {
        return Get()._featureDiscoveryManager.get();
    }
    // The one-time hints over every screen of the scene, and the hand-placing popup's rules.
    static Tutorial::TutorialDisplayer* GetTutorialDisplayer() { return Get()._tutorialDisplayer; }
    static Tutorial::HandAnimation::HandPlacingPopupManager* GetHandPlacingPopupManager() {
        return Get()._handPlacingPopupManager.get();
    }
    static ABTest::IAbTestManager* GetAbTestManager() { return Get()._wiring.abTestManager; }
    static Ads::IAdsManager* GetAdsManager() { return Get()._wiring.adsManager; }
    // Null when the scene was given no catalogue.
    static Genre::ICategoryManager* GetGenreManager() { return Get()._categoryManager.get(); }
    static RecentlyUsed::RecentlyUsedSamplePackManager* GetRecentlyUsedSamplePackManager() {
        return Get()._recentlyUsedManager.get();
    }
    static Ads::IInterstitialManager* GetInterstitialManager() { return Get()._interstitialManager.get(); }
    static Ads::IBannerManager* GetBannerManager() { return Get()._bannerManager.get(); }
    static GlobalInput::GlobalInputManager* GetGlobalInputManager() {
        return Get()._wiring.globalInputManager;
    }
    static Admin::IAdminPanel* GetAdminPanel() { return Get()._wiring.adminPanel; }
    static Rating::RatingManagerInterface* GetRatingManager() { return Get()._wiring.ratingManager; }
    static const ::Rating::Statistics* GetStatistics() { return Get()._wiring.statistics; }
    static Audio::Preview::IPreviewManager* GetPreviewManager() { return Get()._wiring.previewManager; }
    static Toasts::ToastManager* GetToastManager() { return Get()._wiring.toastManager; }
    static Orvix::Kit::BaseKit::Async::AsyncJobExecutor* GetAsyncJobExecutor() {
        return Get()._wiring.asyncJobExecutor;
    }
    static Audio::EngineAudioManager* GetEngineAudioManager() { return Get()._wiring.engineAudioManager; }
    static Screen::UiCamera* GetMainCamera() { return Get()._wiring.mainCamera; }
    static DynamicScreens::PushScreenDisplayManager* GetPushScreenDisplayManager() {
        return Get()._wiring.pushScreenDisplayManager;
    }

    // Null when the scene was given no device facts.
    static Performances::PerformanceRepository* GetPerformanceRepository() {
        return Get()._performanceRepository.get();
    }
    static Performances::PerformanceRecorder* GetPerformanceRecorder() {
        PadSceneGraph& graph = Get();
        if (graph._wiring.performanceRecorder) return graph._wiring.performanceRecorder;
        return graph._performanceRecorder.get();
    }
    static Performances::PerformancePlayer* GetPerformancePlayer() { return Get()._performancePlayer.get(); }
    static const Orvix::Kit::BaseKit::Devices::DeviceManager* GetDeviceManager() {
        return Get()._wiring.deviceManager;
    }

    // The launch sequence runs this and waits for it: makes this scene the active one, waits
    // for initialisation, then runs the launcher to its end.
    engine::Routine LaunchScene();

    // The pack the scene starts on: the last used one when the catalogue still has it and its
    // files are up to date, else the default pack.
    std::string ChooseStartSamplePack() const;

protected:
    void Awake() override;
    void OnDestroy() override;
    // Losing focus with a lesson of the current pack started and the pack not complete
    // schedules its reminder; coming back cancels it.
    void OnApplicationFocus(bool hasFocus) override;

private:
    void Initialise();
    void Release();
    // The current pack's samples could not be loaded into the sampler.
    void OnSamplesLoadFailed();
    void ToastUnplayable(const std::string& samplePackId);
    void SetStartSamplePack();

    static PadSceneGraph* _instance;
    bool _built = false;  // this instance's own initialisation ended

    Collaborators _wiring;
    std::unique_ptr<InstalledScreenServices> _screenServices;
    std::unique_ptr<Deck::IDeckManager> _deckManager;
    std::unique_ptr<Sample::ILastUsedSamplePackStorage> _ownedLastUsed;
    std::unique_ptr<Sample::ISamplePacksIdsPlayedStorage> _ownedPlayed;
    std::unique_ptr<Player::PlayerManager> _playerManager;
    void BuildLessonManager();

    std::unique_ptr<Lessons::LessonScoreStorage> _lessonScoreStorage;
    std::unique_ptr<Lessons::LessonManagerImpl> _ownedLessonManager;
    void BuildProgression();
    void BuildGuidance();
    std::unique_ptr<Lessons::TrophyRepositoryImpl> _trophyRepository;
    std::unique_ptr<Lessons::StatisticsStorageImpl> _statisticsStorage;
    std::unique_ptr<Lessons::StatisticsManagerImpl> _statisticsManager;
    std::unique_ptr<Lessons::TrophyStorageImpl> _trophyStorage;
    std::unique_ptr<Lessons::TrophyManagerImpl> _trophyManager;
    std::unique_ptr<Lessons::PackCompletionTrackingStorageFile> _packCompletionStorage;
    std::unique_ptr<Lessons::LessonCompletionTrackingManagerImpl> _completionTracking;
    std::unique_ptr<Sample::IUnlockSamplePackFlowHelper> _unlockHelper;
    std::unique_ptr<Ads::LoaderDisplayer> _loaderDisplayer;
    engine::Subscription _samplesFailedSubscription;
    engine::Subscription _adsDisplayingSubscription;
    engine::Subscription _adsClosingSubscription;
    std::unique_ptr<Lessons::FeatureDiscoveryStorage> _featureDiscoveryStorage;
    std::unique_ptr<Lessons::DiscoveryLessonSuggestionPerTrackStorage> _lessonSuggestionStorage;
    std::unique_ptr<Lessons::FeatureDiscoveryManager> _featureDiscoveryManager;
    Tutorial::TutorialDisplayerBehaviour* _tutorialDisplayer = nullptr;
    std::unique_ptr<Tutorial::HandAnimation::HandPlacingPopupManagerImpl> _handPlacingPopupManager;
    std::unique_ptr<PadSceneLauncher> _launcher;
    std::unique_ptr<Genre::ICategoryManager> _categoryManager;
    std::unique_ptr<RecentlyUsed::RecentlyUsedModule> _recentlyUsedModule;
    std::unique_ptr<RecentlyUsed::RecentlyUsedSamplePackManager> _recentlyUsedManager;
    std::unique_ptr<Ads::IBannerManager> _bannerManager;
    std::unique_ptr<Ads::IInterstitialManager> _interstitialManager;
    void BuildPerformances();
    std::unique_ptr<Performances::FilePerformanceStorage> _performanceStorage;
    std::unique_ptr<Performances::PerformanceRepositoryImpl> _performanceRepository;
    std::unique_ptr<Performances::SamplerPlayerInterceptorImpl> _samplerPlayerInterceptor;
    std::unique_ptr<Performances::PerformanceRecorderImpl> _performanceRecorder;
    std::unique_ptr<Performances::PerformancePlayer> _performancePlayer;
};

}  // namespace StompwellScripts::PadScene
