// The pad screen's side of the first-time guidance: the overlays it holds.
#include "engine/core/Log.h"
#include "pad/screen/PadScreen.h"

namespace StompwellScripts::Pad {

namespace {
const engine::Logger kLog("PadScreen");
}

void PadScreen::SetGuidanceOverlays(engine::GameObject* autoModeTutorial,
                                    Lessons::IInterruptionScreen::Loader* interruption) {
    // The overlay is kept as a weak reference, so every use asks Get() again and copes with an
    // overlay that is gone. The loader is a plain pointer and must still exist when
    // LoadGuidanceOverlays runs.
    _autoModeTutorial = autoModeTutorial;
    _interruptionLoader = interruption;
}

// Needs SetGuidanceOverlays to have run first: without a loader the presenter stays null and
// manual hints end up only in the log.
void PadScreen::LoadGuidanceOverlays() {
    if (_interruptionLoader) _interruptionPresenter = _interruptionLoader->LoadPresenter();
    SetAutoModeTutorialVisibility(false);
}

// Hiding a missing overlay is silent, so LoadGuidanceOverlays can hide it unconditionally; only a
// request to show one is logged.
void PadScreen::SetAutoModeTutorialVisibility(bool visible) {
    if (engine::GameObject* overlay = _autoModeTutorial.Get())
        overlay->SetActive(visible);
    else if (visible)
        kLog.Warning("no automatic-mode tutorial overlay to show");
}

void PadScreen::DisplayLessonManualTutorial(const std::vector<PadSample*>& padSamples,
                                            const std::string& text) {
    if (!_interruptionPresenter) {
        kLog.Warning("no interruption overlay for the hint \"" + text + "\"");
        return;
    }
    _interruptionPresenter->Setup(padSamples, false, text);
}

}  // namespace StompwellScripts::Pad
