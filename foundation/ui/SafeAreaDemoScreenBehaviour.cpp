/*
 * Ties a button's click to a toggle of the canvas scaler's reference resolution, from Awake until
 * OnDestroy. Both components are held weakly and looked up at the moment of use, so a missing one
 * makes that step do nothing.
 */
#include "foundation/ui/SafeAreaDemoScreenBehaviour.h"

#include "engine/ui/Screen.h"

namespace Orvix::Kit::UIKit::SafeArea {

void SafeAreaDemoScreenBehaviour::Awake() {
    if (engine::ui::Button* b = _button.Get())
        subscription_ = b->onClick.Scoped([this] { SwitchReferenceResolution(); });
}

void SafeAreaDemoScreenBehaviour::OnDestroy() {
    subscription_.Reset();
}

void SafeAreaDemoScreenBehaviour::SwitchReferenceResolution() {
    engine::ui::CanvasScaler* scaler = _canvasScaler.Get();
    if (!scaler) return;
    const engine::ui::Vector2 current = scaler->referenceResolution();
    const bool portrait = engine::ui::Screen::width() < engine::ui::Screen::height();
    // Only the larger format is recognised: in portrait {1242, 2208} becomes {1080, 1920}, and any
    // other value, a landscape one included, becomes {1242, 2208}.
    if (portrait)
        scaler->SetReferenceResolution(current == engine::ui::Vector2{1242, 2208}
                                           ? engine::ui::Vector2{1080, 1920}
                                           : engine::ui::Vector2{1242, 2208});
    else
        scaler->SetReferenceResolution(current == engine::ui::Vector2{2208, 1242}
                                           ? engine::ui::Vector2{1920, 1080}
                                           : engine::ui::Vector2{2208, 1242});
}

}  // namespace Orvix::Kit::UIKit::SafeArea
