/*
 * Builds the launch scene in code: first the application root with its services, then the view,
 * and last the loading screen that drives the view's bar. The caller gets back the graph, loader
 * and screen to work with.
 */
#include "app/launch/LaunchScene.h"

#include "app/launch/LaunchView.h"
#include "engine/core/GameObject.h"
#include "services/events/EventManager.h"
#include "shell/i18n/FontsManager.h"

namespace StompwellScripts::Launch {

LaunchSceneParts BuildLaunchScene(
    const std::function<void(ApplicationPackage::ApplicationGraph&)>& configure) {
    LaunchSceneParts parts;

    auto* rootObject = engine::GameObject::Create("ApplicationGraph");
    // Kept inactive while components are added and fields set, so that the graph comes up with its
    // collaborators already in place.
    rootObject->SetActive(false);
    auto* executor = rootObject->AddComponent<Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour>();
    auto* market =
        rootObject->AddComponent<Orvix::Kit::BaseKit::MarketDistributions::MarketDistributionBehaviour>();
    parts.graph = rootObject->AddComponent<ApplicationPackage::ApplicationGraph>();
    parts.graph->_asyncJobExecutor = executor;
    parts.graph->_marketDistributionBehaviour = market;
    // The caller's last chance to change the graph before it is activated; an empty function is
    // skipped.
    if (configure) configure(*parts.graph);
    // The once-per-installation check of the system fonts, run when the root is up.
    rootObject->AddComponent<i18n::FontsManager>(i18n::FontsManager::Collaborators{
        [] { return ApplicationPackage::ApplicationGraph::Initialized(); },
        [] { return ApplicationPackage::ApplicationGraph::GetDeviceManager(); },
        [](const std::string& eventType, const std::string& json) {
            ApplicationPackage::ApplicationGraph::GetEventManager()->SendEvent(eventType, json);
        }});
    // Comes after all the wiring above and before the screen objects are created.
    rootObject->SetActive(true);

    LaunchView view = BuildLaunchView();

    auto* screenObject = engine::GameObject::Create("PatchLoadingScreen");
    parts.loader = screenObject->AddComponent<LaunchLoader>();
    parts.loader->_loaderImage = view.fill;
    parts.loader->_loaderTip = view.tip;
    parts.screen = screenObject->AddComponent<PatchLoadingScreen>();
    parts.screen->_launchLoader = parts.loader;
    parts.screen->_canvasScaler = view.scaler;
    // Without local content in the assets, the screen keeps its default value.
    if (auto local = AdditionalContent::SamplePackLocalContentSo::LoadFromAssets())
        parts.screen->_localContent = *local;
    return parts;
}

}  // namespace StompwellScripts::Launch
