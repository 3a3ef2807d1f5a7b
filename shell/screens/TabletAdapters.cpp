/*
 * Adapts canvases and rectangles once, when their object wakes, so a later change of the screen's
 * size has no effect.
 */
#include "shell/screens/TabletAdapters.h"

#include <algorithm>

#include "engine/ui/Screen.h"
#include "shell/screens/ScreenBehaviour.h"

namespace StompwellScripts::Screen {

void TabletCanvasResizer::Awake() {
    if (_targets.empty() || !ScreenDevice::IsTablet()) return;
    for (auto& target : _targets)
        if (engine::ui::CanvasScaler* scaler = target.Get())
            scaler->SetReferenceResolution(TabletUtils::CanvasResolutionReference);
}

void GenericTabletAdapter::Awake() {
    const float w = static_cast<float>(engine::ui::Screen::width());
    const float h = static_cast<float>(engine::ui::Screen::height());
    const float shortSide = std::min(w, h);
    // Guards the division below while the screen has no size.
    if (shortSide <= 0) return;
    const float ratio = std::max(w, h) / shortSide;
    // 2048 by 1536 gives 1.33 and is scaled; 1920 by 1080 gives 1.78 and is left alone.
    if (ratio >= kTabletAspectLimit) return;
    for (auto& target : _rectTransforms)
        if (engine::ui::RectTransform* rect = target.Get())
            rect->SetLocalScale({ScaleFactor, ScaleFactor, 1});
}

}  // namespace StompwellScripts::Screen
