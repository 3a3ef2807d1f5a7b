/*
 * Keeps one process-wide pair of callbacks in a function-local static, which Register replaces as
 * a whole and Clear empties.
 */
#include "app/launch/PadSceneEntry.h"

namespace StompwellScripts::Launch {

namespace {
struct Entry {
    std::function<bool()> initialized;
    std::function<engine::Routine()> launchScene;
};
Entry& Registered() {
    static Entry entry;
    return entry;
}
}  // namespace

void PadSceneEntry::Register(std::function<bool()> initialized,
                             std::function<engine::Routine()> launchScene) {
    Registered() = {std::move(initialized), std::move(launchScene)};
}

void PadSceneEntry::Clear() {
    Registered() = {};
}

bool PadSceneEntry::Initialized() {
    // Without a callback the answer is true, so a pad scene that never registers does not run the
    // launch into its deadline.
    return !Registered().initialized || Registered().initialized();
}

std::function<engine::Routine()> PadSceneEntry::LaunchScene() {
    return Registered().launchScene;
}

}  // namespace StompwellScripts::Launch
