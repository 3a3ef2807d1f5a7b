#include "lessons/ui/LessonScreenServices.h"

#include "engine/render/SpriteFactory.h"
#include "engine/render/UiRenderer.h"
#include "pad/scene/PadSceneGraph.h"
#include "shell/graph/ApplicationGraph.h"

namespace StompwellScripts::Lessons {

using ApplicationPackage::ApplicationGraph;
using PadScene::PadSceneGraph;

namespace {

LessonScreenServices*& OverrideSlot() {
    static LessonScreenServices* services = nullptr;
    return services;
}

LessonScreenServices FromScene() {
    LessonScreenServices s;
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
    s.abTestManager = ApplicationGraph::GetAbTestManager();
    s.textureDisplayer = ApplicationGraph::GetDistantTextureDisplayer();
    s.hapticsManager = PadSceneGraph::GetHapticsManager();
    s.toastManager = PadSceneGraph::GetToastManager();
    s.coverPlaceholder = CoverPlaceholder();
    s.defaultSamplePackId = PadSceneGraph::GetDefaultSamplePackId();
    return s;
}

struct SceneSet {
    const PadSceneGraph* graph = nullptr;
    LessonScreenServices services;
};

}  // namespace

bool LessonScreenServices::Ready() {
    return OverrideSlot() != nullptr || PadSceneGraph::IsLive();
}

LessonScreenServices& LessonScreenServices::Get() {
    if (LessonScreenServices* services = OverrideSlot()) return *services;
    static SceneSet set;
    const PadSceneGraph* graph = &PadSceneGraph::Get();
    if (set.graph != graph) {
        set.services = FromScene();
        set.graph = graph;
    }
    return set.services;
}

void LessonScreenServices::Override(LessonScreenServices* services) {
    OverrideSlot() = services;
}

Sprite CoverPlaceholder() {
    static Sprite sprite =
        engine::render::MakeUiSprite(engine::render::SpriteFactory::Gradient(64, 64, {0.26f, 0.22f, 0.46f, 1},
                                                                             {0.12f, 0.1f, 0.22f, 1}, true),
                                     "cover");
    return sprite;
}

}  // namespace StompwellScripts::Lessons
