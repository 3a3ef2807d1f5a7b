#include "catalogue/CatalogueServices.h"

#include "catalogue/CoverCache.h"
#include "engine/core/Log.h"
#include "engine/render/UiRenderer.h"
#include "pad/scene/PadSceneGraph.h"
#include "shell/graph/ApplicationConstants.h"
#include "shell/graph/ApplicationGraph.h"
#include "shell/i18n/LocalizationManager.h"

namespace StompwellScripts::Catalogue {

using ApplicationPackage::ApplicationGraph;
using PadScene::PadSceneGraph;

namespace {

CatalogueServices*& OverrideSlot() {
    static CatalogueServices* services = nullptr;
    return services;
}

// The pad scene's trophy manager as the badge sees it, relayed while that scene lives.
class SceneTrophies final : public TrophyBadgeSource {
public:
    explicit SceneTrophies(Lessons::TrophyManager* trophies) : _trophies(trophies) {
        if (_trophies)
            _subscription = _trophies->OnUserSeenChange.Scoped([this] { OnUserSeenChange.Raise(); });
    }
    ~SceneTrophies() override = default;
    SceneTrophies(const SceneTrophies&) = delete;
    SceneTrophies& operator=(const SceneTrophies&) = delete;
    bool HasUserSeenChange() const override { return _trophies == nullptr || _trophies->HasUserSeenChange(); }

private:
    Lessons::TrophyManager* _trophies;
    engine::Subscription _subscription;
};

struct SceneSet {
    const PadSceneGraph* graph = nullptr;
    std::unique_ptr<SceneTrophies> trophies;
    CatalogueServices services;
};

SceneSet& Built() {
    static SceneSet set;
    return set;
}

SilentPerformancePlayer& Performances() {
    static SilentPerformancePlayer player;
    return player;
}

// The scene's player of saved performances, as the catalogue stops it.
class ScenePerformancePlayer final : public PerformancePlayer {
public:
    void Stop() override {
        if (PadSceneGraph::IsLive())
            if (auto* player = PadSceneGraph::GetPerformancePlayer()) player->Stop();
    }
};

PerformancePlayer* ScenePerformances() {
    static ScenePerformancePlayer player;
    return &player;
}

CatalogueServices FromScene() {
    CatalogueServices s;
    s.sampleManager = PadSceneGraph::GetSampleManager();
    s.previewManager = PadSceneGraph::GetPreviewManager();
    s.screenManager = PadSceneGraph::GetScreenManager();
    s.categoryManager = PadSceneGraph::GetGenreManager();
    s.lessonManager = PadSceneGraph::GetLessonManager();
    s.samplePackManager = PadSceneGraph::GetSamplePackManager();
    s.statistics = &::Rating::StatisticsImpl::Instance();
    s.interstitialManager = PadSceneGraph::GetInterstitialManager();
    s.bannerManager = PadSceneGraph::GetBannerManager();
    s.toastManager = PadSceneGraph::GetToastManager();
    s.unlockHelper = PadSceneGraph::GetUnlockSamplePackHelper();
    s.eventManager = PadSceneGraph::GetEventManager();
    s.amplitudeSender = PadSceneGraph::GetAmplitudeSender();
    s.hapticsManager = PadSceneGraph::GetHapticsManager();
    if (auto* displayer = ApplicationGraph::GetDistantTextureDisplayer()) {
        // Kept for the session; made again over a new application graph's displayer.
        static std::unique_ptr<CachedTextureDisplayer> cached;
        static const void* cachedOver = nullptr;
        if (!cached || cachedOver != displayer) {
            cached = std::make_unique<CachedTextureDisplayer>(*displayer);
            cachedOver = displayer;
        }
        s.textureDisplayer = cached.get();
    }
    s.globalInputManager = PadSceneGraph::GetGlobalInputManager();
    s.performancePlayer = PadSceneGraph::GetPerformancePlayer() ? ScenePerformances() : &Performances();
    s.coverPlaceholder = MakeCoverPlaceholder();
    s.bannerPlaceholder = MakeBannerPlaceholder();
    s.crossPromotion = CrossPromotion::FromConfig();
    return s;
}

}  // namespace

CrossPromotion CrossPromotion::FromConfig() {
    using namespace Orvix::Kit::BaseKit;
    const AppConfig& config = ApplicationPackage::ApplicationConstants::Config();
    auto value = [&](std::string_view key) {
        return config.Find(ConfigEnvironment::Production, ConfigDistribution::WorldWide, key).value_or("");
    };
    return {value("crosspromo_store_link"), value("crosspromo_image_phone_id"),
            value("crosspromo_image_tablet_id")};
}

bool CatalogueServices::Ready() {
    return OverrideSlot() != nullptr || PadSceneGraph::Initialized();
}

CatalogueServices& CatalogueServices::Get() {
    if (CatalogueServices* services = OverrideSlot()) return *services;
    SceneSet& set = Built();
    const PadSceneGraph* graph = &PadSceneGraph::Get();
    if (set.graph != graph) {
        set.services = FromScene();
        set.trophies = std::make_unique<SceneTrophies>(PadSceneGraph::GetTrophyManager());
        set.services.trophies = set.trophies.get();
        set.graph = graph;
    }
    return set.services;
}

void CatalogueServices::Override(CatalogueServices* services) {
    OverrideSlot() = services;
}

void CatalogueServices::Reset() {
    Built() = SceneSet{};
}

Sprite MakeCoverPlaceholder() {
    static Sprite sprite =
        engine::render::MakeUiSprite(engine::render::SpriteFactory::Gradient(64, 64, {0.24f, 0.2f, 0.42f, 1},
                                                                             {0.12f, 0.1f, 0.22f, 1}, true),
                                     "cover");
    return sprite;
}

Sprite MakeBannerPlaceholder() {
    static Sprite sprite =
        engine::render::MakeUiSprite(engine::render::SpriteFactory::Gradient(128, 64, {0.3f, 0.22f, 0.6f, 1},
                                                                             {0.1f, 0.08f, 0.2f, 1}, false),
                                     "banner");
    return sprite;
}

std::string SmallCoverId(const Content::Data::SamplePack& pack) {
    if (!pack.Images) return "";
    if (const auto* device = Screen::ScreenDevice::Get())
        return pack.GetCoverId(Content::Data::CoverSize::Small, *device);
    return !pack.Images->Small2x.empty() ? pack.Images->Small2x : pack.Images->Small1x;
}

std::string BannerId(const Content::Data::SamplePack& pack) {
    if (!pack.Images) return "";
    if (const auto* device = Screen::ScreenDevice::Get()) return pack.GetBannerId(*device);
    return pack.Images->BannerPhoneId;
}

std::string Localized(const std::string& key) {
    if (i18n::LocalizationManager::LoadedLanguage().empty()) return key;
    return i18n::LocalizationManager::GetLocalizedValue(key);
}

}  // namespace StompwellScripts::Catalogue
