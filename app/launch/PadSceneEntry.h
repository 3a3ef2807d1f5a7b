#pragma once
// Where the pad scene's root tells the launch that it is built and how to run its own launch
// routine. A pad scene that registers nothing is taken as built with nothing to run.
#include <functional>

#include "engine/core/Routine.h"

namespace StompwellScripts::Launch {

class PadSceneEntry {
public:
    static void Register(std::function<bool()> initialized, std::function<engine::Routine()> launchScene);
    static void Clear();
    static bool Initialized();
    // Empty when nothing is registered.
    static std::function<engine::Routine()> LaunchScene();
};

}  // namespace StompwellScripts::Launch
