#pragma once
// Builds the launch scene: the composition root with its job executor and market distribution,
// and the patch-loading screen with its progress bar.
#include "app/composition/ApplicationGraph.h"
#include "app/launch/PatchLoadingScreen.h"
#include "engine/core/Scene.h"

namespace StompwellScripts::Launch {

struct LaunchSceneParts {
    ApplicationPackage::ApplicationGraph* graph = nullptr;
    PatchLoadingScreen* screen = nullptr;
    LaunchLoader* loader = nullptr;
};

// The configure step runs on the root before it wakes (tests choose the device facts there).
LaunchSceneParts BuildLaunchScene(
    const std::function<void(ApplicationPackage::ApplicationGraph&)>& configure = nullptr);

}  // namespace StompwellScripts::Launch
