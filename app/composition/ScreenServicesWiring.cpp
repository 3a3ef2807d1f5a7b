/*
 * Gathers the services each family of screens needs from the pad scene's graph, and a few from the
 * application's, and publishes one set per family. The constructor's initialiser list runs a
 * builder for each set, and the records tab's set is cut from two sets built just before it. The
 * body then completes the catalogue's set and hands the address of each member to the static
 * Install of its type. The destructor installs null in their place, so the sets can be reached
 * only while this object lives.
 */
#include "app/composition/ScreenServicesWiring.h"

#include "app/composition/ApplicationGraph.h"
#include "app/composition/PadSceneGraph.h"
#include "catalogue/CoverCache.h"
#include "lessons/progress/TrophyAssets.h"
#include "pad/content/CoverPlaceholder.h"
#include "services/abtest/AbTestManager.h"
#include "services/ads/AdsManager.h"

namespace StompwellScripts::PadScene {

using ApplicationPackage::ApplicationGraph;

// The pad scene's trophy manager as the catalogue's badge sees it, relayed while that scene lives.
class SceneTrophies final : public Catalogue::TrophyBadgeSource {
public:
    // A null manager is accepted and leaves the badge without change events. Otherwise the handler
    // captures this, so the object must stay at one address; the owner keeps it behind a
    // unique_ptr.
    explicit SceneTrophies(Lessons::TrophyManager* trophies) : _trophies(trophies) {
        if (_trophies)
            _subscription = _trophies->OnUserSeenChange.Scoped([this] { OnUserSeenChange.Raise(); });
    }
    // Without a manager the answer is true, the same as when the user has already seen the change.
    bool HasUserSeenChange() const override { return _trophies == nullptr || _trophies->HasUserSeenChange(); }

private:
    Lessons::TrophyManager* _trophies;
    // Held as a member so that the relay is tied to this object's life, since its handler raises
    // an event on this.
    engine::Subscription _subscription;
};

namespace {

// The scene's player of saved performances, as the catalogue stops it.
class ScenePerformancePlayer final : public Catalogue::PerformancePlayer {
public:
    // The player is looked up at each call and not stored, because this object is static and
    // outlasts any one scene. A call that comes after the scene is gone, or in a scene without a
    // player, does nothing.
    void Stop() override {
        if (PadSceneGraph::IsLive())
            if (auto* player = PadSceneGraph::GetPerformancePlayer()) player->Stop();
    }
};

// Never returns null, so the catalogue can call Stop without a check. The choice is made once,
// while the catalogue's set is filled: a scene with no player at that moment keeps the silent one.
// Both objects are static, so the pointer stays valid whatever happens to the scene.
Catalogue::PerformancePlayer* CataloguePerformances() {
    static ScenePerformancePlayer scene;
    static Catalogue::SilentPerformancePlayer silent;
    if (PadSceneGraph::GetPerformancePlayer()) return &scene;
    return &silent;
}

// The application's services, where the pad scene runs without one (tests) none.
ABTest::IAbTestManager* AppAbTests() {
    // This getter throws before the application is initialised, so a live graph is asked for
    // first, and null stands for no application.
    return ApplicationGraph::IsLive() ? ApplicationGraph::GetAbTestManager() : nullptr;
}

// The lesson and performance screens take this displayer as it is, while the catalogue gets it
// wrapped by CachedCovers.
Orvix::Kit::UIKit::DistantTexture::IDistantTextureDisplayer* AppTextures() {
    return ApplicationGraph::IsLive() ? ApplicationGraph::GetDistantTextureDisplayer() : nullptr;
}

// Kept for the session; made again over a new application graph's displayer.
Orvix::Kit::UIKit::DistantTexture::IDistantTextureDisplayer* CachedCovers() {
    auto* displayer = AppTextures();
    // With no application the catalogue gets no displayer, and a cache made earlier is left as it
    // was.
    if (!displayer) return nullptr;
    static std::unique_ptr<Catalogue::CachedTextureDisplayer> cached;
    // Only compared, never dereferenced, so it may go on holding the address of a displayer that
    // no longer exists.
    static const void* cachedOver = nullptr;
    // A first scene over displayer A makes the cache, and a second scene over A gets the same one
    // back with its covers. Once the application graph is rebuilt with displayer B, the addresses
    // differ and a new cache replaces the old. That destroys the old one, so a catalogue set that
    // still points to it must be gone by then.
    if (!cached || cachedOver != displayer) {
        cached = std::make_unique<Catalogue::CachedTextureDisplayer>(*displayer);
        cachedOver = displayer;
    }
    return cached.get();
}

// Everything here comes from the scene's graph, the A/B test manager included, whereas the lesson
// screens take theirs from the application.
PadSceneServices PadSet() {
    PadSceneServices s;
    s.sampleManager = PadSceneGraph::GetSampleManager();
    s.lessonManager = PadSceneGraph::GetLessonManager();
    s.featureDiscoveryManager = PadSceneGraph::GetFeatureDiscoveryManager();
    s.deckManager = PadSceneGraph::GetDeckManager();
    s.samplePackManager = PadSceneGraph::GetSamplePackManager();
    s.screenManager = PadSceneGraph::GetScreenManager();
    s.globalInputManager = PadSceneGraph::GetGlobalInputManager();
    s.toastManager = PadSceneGraph::GetToastManager();
    s.hapticsManager = PadSceneGraph::GetHapticsManager();
    s.eventManager = PadSceneGraph::GetEventManager();
    s.amplitudeSender = PadSceneGraph::GetAmplitudeSender();
    s.abTestManager = PadSceneGraph::GetAbTestManager();
    s.adsManager = PadSceneGraph::GetAdsManager();
    s.bannerManager = PadSceneGraph::GetBannerManager();
    s.interstitialManager = PadSceneGraph::GetInterstitialManager();
    s.adminPanel = PadSceneGraph::GetAdminPanel();
    s.ratingManager = PadSceneGraph::GetRatingManager();
    s.statistics = PadSceneGraph::GetStatistics();
    s.pushScreenDisplayManager = PadSceneGraph::GetPushScreenDisplayManager();
    s.tutorialDisplayer = PadSceneGraph::GetTutorialDisplayer();
    s.handPlacingPopupManager = PadSceneGraph::GetHandPlacingPopupManager();
    s.performanceRecorder = PadSceneGraph::GetPerformanceRecorder();
    s.defaultSamplePackId = PadSceneGraph::GetDefaultSamplePackId();
    return s;
}

Pad::PadGuidanceServices GuidanceSet() {
    Pad::PadGuidanceServices s;
    s.tutorialDisplayer = PadSceneGraph::GetTutorialDisplayer();
    s.handPlacingPopupManager = PadSceneGraph::GetHandPlacingPopupManager();
    ABTest::IAbTestManager* abTests = PadSceneGraph::GetAbTestManager();
    // The manager is captured now but asked at each call, so the screens see its current answer. A
    // null manager means no.
    s.newFtue = [abTests] { return abTests && abTests->NewFtue(); };
    Ads::IAdsManager* ads = PadSceneGraph::GetAdsManager();
    // Asked at each call for the same reason, as the consent window can open and close during the
    // scene. Without an ads manager it counts as closed.
    s.consentWindowOpen = [ads] { return ads && ads->IsGdprWindowOpen(); };
    return s;
}

Lessons::LessonScreenServices LessonSet() {
    Lessons::LessonScreenServices s;
    s.sampleManager = PadSceneGraph::GetSampleManager();
    s.lessonManager = PadSceneGraph::GetLessonManager();
    s.screenManager = PadSceneGraph::GetScreenManager();
    s.eventManager = PadSceneGraph::GetEventManager();
    s.amplitudeSender = PadSceneGraph::GetAmplitudeSender();
    s.globalInputManager = PadSceneGraph::GetGlobalInputManager();
    s.featureDiscoveryManager = PadSceneGraph::GetFeatureDiscoveryManager();
    s.interstitialManager = PadSceneGraph::GetInterstitialManager();
    s.bannerManager = PadSceneGraph::GetBannerManager();
    s.previewManager = PadSceneGraph::GetPreviewManager();
    s.samplePackManager = PadSceneGraph::GetSamplePackManager();
    s.trophyManager = PadSceneGraph::GetTrophyManager();
    s.ratingManager = PadSceneGraph::GetRatingManager();
    s.statistics = PadSceneGraph::GetStatistics();
    s.adminPanel = PadSceneGraph::GetAdminPanel();
    // This and the texture displayer come from the application, so both are null when the pad
    // scene runs alone.
    s.abTestManager = AppAbTests();
    s.textureDisplayer = AppTextures();
    s.hapticsManager = PadSceneGraph::GetHapticsManager();
    s.toastManager = PadSceneGraph::GetToastManager();
    s.coverPlaceholder = Content::Data::CoverPlaceholder();
    s.defaultSamplePackId = PadSceneGraph::GetDefaultSamplePackId();
    return s;
}

// The trophies field is not filled here, because the relay it points to is built later; the
// constructor sets it.
Catalogue::CatalogueServices CatalogueSet() {
    Catalogue::CatalogueServices s;
    s.sampleManager = PadSceneGraph::GetSampleManager();
    s.previewManager = PadSceneGraph::GetPreviewManager();
    s.screenManager = PadSceneGraph::GetScreenManager();
    s.categoryManager = PadSceneGraph::GetGenreManager();
    s.lessonManager = PadSceneGraph::GetLessonManager();
    s.samplePackManager = PadSceneGraph::GetSamplePackManager();
    // The process-wide instance, where the pad and lesson sets take the scene graph's statistics.
    s.statistics = &::Rating::StatisticsImpl::Instance();
    s.interstitialManager = PadSceneGraph::GetInterstitialManager();
    s.bannerManager = PadSceneGraph::GetBannerManager();
    s.toastManager = PadSceneGraph::GetToastManager();
    s.unlockHelper = PadSceneGraph::GetUnlockSamplePackHelper();
    s.eventManager = PadSceneGraph::GetEventManager();
    s.amplitudeSender = PadSceneGraph::GetAmplitudeSender();
    s.hapticsManager = PadSceneGraph::GetHapticsManager();
    s.textureDisplayer = CachedCovers();
    s.globalInputManager = PadSceneGraph::GetGlobalInputManager();
    s.performancePlayer = CataloguePerformances();
    s.recentlyUsed = PadSceneGraph::GetRecentlyUsedSamplePackManager();
    s.coverPlaceholder = Content::Data::CoverPlaceholder();
    s.bannerPlaceholder = Catalogue::MakeBannerPlaceholder();
    s.crossPromotion = Catalogue::CrossPromotion::FromConfig();
    return s;
}

Performances::PerformanceScreenServices PerformanceSet() {
    Performances::PerformanceScreenServices s;
    s.screenManager = PadSceneGraph::GetScreenManager();
    s.recorder = PadSceneGraph::GetPerformanceRecorder();
    s.repository = PadSceneGraph::GetPerformanceRepository();
    // May be null here, whereas the catalogue gets a silent player in that case.
    s.player = PadSceneGraph::GetPerformancePlayer();
    s.sampleManager = PadSceneGraph::GetSampleManager();
    s.jobs = PadSceneGraph::GetAsyncJobExecutor();
    s.eventManager = PadSceneGraph::GetEventManager();
    s.amplitudeSender = PadSceneGraph::GetAmplitudeSender();
    s.interstitialManager = PadSceneGraph::GetInterstitialManager();
    s.textureDisplayer = AppTextures();
    // The device manager is optional. Without one, deviceTarget keeps the value its struct starts
    // with, and the records tab inherits it.
    if (const auto* devices = PadSceneGraph::GetDeviceManager()) s.deviceTarget = devices->GetDeviceTarget();
    return s;
}

// The records tab's share of the performance screens' and the catalogue's sets.
Catalogue::RecordsTabServices RecordsSet(const Performances::PerformanceScreenServices& performances,
                                         const Catalogue::CatalogueServices& catalogue) {
    // Copies from sets that are already filled, so both arguments must be complete before this
    // runs.
    Catalogue::RecordsTabServices s;
    s.repository = performances.repository;
    s.player = performances.player;
    s.recentlyUsed = catalogue.recentlyUsed;
    s.deviceTarget = performances.deviceTarget;
    return s;
}

Progress::ProgressServices ProgressSet() {
    Progress::ProgressServices s;
    s.eventManager = PadSceneGraph::GetEventManager();
    s.amplitudeSender = PadSceneGraph::GetAmplitudeSender();
    s.statisticsManager = PadSceneGraph::GetStatisticsManager();
    s.trophyManager = PadSceneGraph::GetTrophyManager();
    s.trophyRepository = PadSceneGraph::GetTrophyRepository();
    // Not part of either graph: the address of the object that the lessons code returns by
    // reference.
    s.trophyAssetManager = &Lessons::DrawnTrophyAssetManager();
    s.screenManager = PadSceneGraph::GetScreenManager();
    s.sampleManager = PadSceneGraph::GetSampleManager();
    s.hapticsManager = PadSceneGraph::GetHapticsManager();
    s.tutorialDisplayer = PadSceneGraph::GetTutorialDisplayer();
    return s;
}

SettingsScreen::SettingsScreenServices SettingsSet() {
    SettingsScreen::SettingsScreenServices s;
    s.hapticsManager = PadSceneGraph::GetHapticsManager();
    s.sampleManager = PadSceneGraph::GetSampleManager();
    s.audioManager = PadSceneGraph::GetEngineAudioManager();
    // The links come from configuration and not from the graph.
    s.links = SettingsScreen::ConfiguredLinks();
    return s;
}

}  // namespace

// Members are initialised in the order the class declares them, whatever order is written here.
// _records reads _performances and _catalogue, so it has to stay declared after both.
InstalledScreenServices::InstalledScreenServices()
    : _pad(PadSet()),
      _guidance(GuidanceSet()),
      _lessons(LessonSet()),
      _catalogue(CatalogueSet()),
      _trophies(std::make_unique<SceneTrophies>(PadSceneGraph::GetTrophyManager())),
      _performances(PerformanceSet()),
      _records(RecordsSet(_performances, _catalogue)),
      _progress(ProgressSet()),
      _settings(SettingsSet()) {
    // Done in the body because _trophies is declared after _catalogue, and before the catalogue's
    // set is installed so that no screen finds it without its trophies.
    _catalogue.trophies = _trophies.get();
    PadSceneServices::Install(&_pad);
    Pad::PadGuidanceServices::Install(&_guidance);
    Lessons::LessonScreenServices::Install(&_lessons);
    Catalogue::CatalogueServices::Install(&_catalogue);
    Progress::ProgressServices::Install(&_progress);
    SettingsScreen::SettingsScreenServices::Install(&_settings);
    // The performance screens show nothing while the scene has no performance services.
    if (_performances.recorder) Performances::PerformanceScreenServices::Install(&_performances);
    // The records tab stays empty without them.
    if (_performances.recorder && _records.recentlyUsed) Catalogue::RecordsTabServices::Install(&_records);
}

// This body runs before the members are destroyed, so each pointer is withdrawn while its set
// still exists. The order is the reverse of installation. The records and performance sets are
// withdrawn even if they were never installed, which needs no record of what the constructor
// chose.
InstalledScreenServices::~InstalledScreenServices() {
    SettingsScreen::SettingsScreenServices::Install(nullptr);
    Progress::ProgressServices::Install(nullptr);
    Catalogue::RecordsTabServices::Install(nullptr);
    Performances::PerformanceScreenServices::Install(nullptr);
    Catalogue::CatalogueServices::Install(nullptr);
    Lessons::LessonScreenServices::Install(nullptr);
    Pad::PadGuidanceServices::Install(nullptr);
    PadSceneServices::Install(nullptr);
}

}  // namespace StompwellScripts::PadScene
