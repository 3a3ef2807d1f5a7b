#include "app/AppScenes.h"

#include "app/PadSceneBuild.h"
#include "app/UiDemo.h"
#include "platform/tonvex/Tonvex.h"
#include "shell/launch/LaunchScene.h"
#include "shell/launch/PatchLoadingScreen.h"

namespace app {

using StompwellScripts::Launch::PatchLoadingScreen;

void RegisterAppScenes(engine::Engine& engine, AppSceneOptions options) {
    platform::tonvex::Tonvex::Register();
    auto& scenes = engine.scenes();
    const bool demo = options.uiDemo;
    auto configure = options.configureGraph;
    scenes.RegisterScene(PatchLoadingScreen::LaunchSceneIndex, "Launch", [demo, configure](engine::Scene&) {
        if (demo) BuildUiDemo();
        else StompwellScripts::Launch::BuildLaunchScene(configure);
    });
    auto built = options.padSceneBuilt;
    scenes.RegisterScene(PatchLoadingScreen::PadSceneIndex, "Pad", [built](engine::Scene&) {
        PadSceneParts parts = BuildPadScene();
        if (built) built(parts);
    });
    scenes.LoadSceneAsync(PatchLoadingScreen::LaunchSceneIndex);
}

}  // namespace app
