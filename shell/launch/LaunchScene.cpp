/*
 * Builds the launch scene in code and returns pointers to the parts the caller goes on to use. The
 * application graph's object comes first and is wired while inactive, then the canvas with its
 * background and progress bar, and last the object that holds the loader and the screen. Those two
 * work on the bar fill, tip and scaler made just before them, so the canvas must be built first.
 */
#include "shell/launch/LaunchScene.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace StompwellScripts::Launch {

LaunchSceneParts BuildLaunchScene(const std::function<void(ApplicationPackage::ApplicationGraph&)>& configure) {
    LaunchSceneParts parts;

    auto* rootObject = engine::GameObject::Create("ApplicationGraph");
    // The object stays inactive until both services are set and configure has run, so whatever
    // activation starts finds the graph complete.
    rootObject->SetActive(false);
    auto* executor = rootObject->AddComponent<Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour>();
    auto* market = rootObject->AddComponent<Orvix::Kit::BaseKit::MarketDistributions::MarketDistributionBehaviour>();
    parts.graph = rootObject->AddComponent<ApplicationPackage::ApplicationGraph>();
    parts.graph->_asyncJobExecutor = executor;
    parts.graph->_marketDistributionBehaviour = market;
    if (configure) configure(*parts.graph);
    rootObject->SetActive(true);

    auto* canvasObject = engine::ui::CreateUIObject("LaunchCanvas", nullptr);
    canvasObject->AddComponent<engine::ui::Canvas>();
    auto* scaler = canvasObject->AddComponent<engine::ui::CanvasScaler>();
    scaler->uiScaleMode = engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->SetReferenceResolution({1242, 2208});
    scaler->matchWidthOrHeight = 0.5f;
    engine::ui::RectTransform* root = &engine::ui::RectTransform::Of(*canvasObject);

    engine::ui::RectTransform* background = engine::ui::CreateRect("Background", root);
    background->SetAnchors({0, 0}, {1, 1});
    background->SetSizeDelta({0, 0});
    background->gameObject().AddComponent<engine::ui::Image>()->SetColor({0.08f, 0.07f, 0.14f, 1});

    engine::ui::RectTransform* bar = engine::ui::CreateRect("LoaderBar", root);
    bar->SetAnchors({0.15f, 0.2f}, {0.85f, 0.2f});
    // With equal vertical anchors the height is a fixed 24 units, while the width follows the
    // anchors: 0.85 - 0.15 is 70% of the parent, about 869 units on a canvas 1242 wide.
    bar->SetSizeDelta({0, 24});
    auto* fill = bar->gameObject().AddComponent<engine::ui::Image>();
    fill->SetColor({0.95f, 0.45f, 0.2f, 1});
    fill->SetType(engine::ui::Image::Type::Filled);
    fill->SetFillMethod(engine::ui::Image::FillMethod::Horizontal);
    fill->SetFillAmount(0.0f);
    engine::ui::RectTransform* tip = engine::ui::CreateRect("LoaderTip", bar);
    // Both anchors sit on the middle of the bar's left edge, matching a fill that starts at zero.
    tip->SetAnchors({0, 0.5f}, {0, 0.5f});
    tip->SetSizeDelta({36, 36});
    tip->gameObject().AddComponent<engine::ui::Image>()->SetColor({1, 1, 1, 1});

    auto* screenObject = engine::GameObject::Create("PatchLoadingScreen");
    parts.loader = screenObject->AddComponent<LaunchLoader>();
    parts.loader->_loaderImage = fill;
    parts.loader->_loaderTip = tip;
    parts.screen = screenObject->AddComponent<PatchLoadingScreen>();
    parts.screen->_launchLoader = parts.loader;
    parts.screen->_canvasScaler = scaler;
    // When no asset loads, the screen keeps its default-constructed local content.
    if (auto local = AdditionalContent::SamplePackLocalContentSo::LoadFromAssets()) parts.screen->_localContent = *local;
    return parts;
}

}  // namespace StompwellScripts::Launch
