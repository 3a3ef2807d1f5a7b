/*
 * Holds one flag for the whole process, false until SetSceneInitialized stores true.
 */
#include "pad/scene/PadSceneServices.h"

namespace StompwellScripts::PadScene {

namespace {
bool initialized = false;
}

bool SceneInitialized() {
    return initialized;
}

void SetSceneInitialized(bool value) {
    initialized = value;
}

}  // namespace StompwellScripts::PadScene
