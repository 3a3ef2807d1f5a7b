#pragma once
// The app's two scenes: the launch scene (the application root and the start-up steps) and the
// pad scene it hands over to. main() and the end-to-end tests start the app the same way.
#include <functional>
#include <string>
#include <vector>

#include "app/composition/ApplicationGraph.h"
#include "engine/core/Engine.h"

namespace app {

struct PadSceneParts;

struct AppSceneOptions {
    // The renderer's check screen in place of the launch scene.
    bool uiDemo = false;
    // Runs on the application root before it wakes (tests choose the device facts there).
    std::function<void(StompwellScripts::ApplicationPackage::ApplicationGraph&)> configureGraph;
    // Called with the pad scene's parts once it is built.
    std::function<void(const PadSceneParts&)> padSceneBuilt;
    // A demo scene opened in place of the launch scene (one of DemoSceneNames()); empty for the app.
    std::string scene;
    // The size the host will give the screen, for the pictures drawn ahead of the launch scene;
    // 0 by 0 takes engine::ui::Screen's size as it is.
    int screenWidth = 0, screenHeight = 0;
};

// The kits' demo scenes, which the app itself never loads.
std::vector<std::string> DemoSceneNames();

// Registers the real native audio classes and both scenes, and starts loading the launch scene.
void RegisterAppScenes(engine::Engine& engine, AppSceneOptions options = {});

}  // namespace app
