#pragma once
// The kit's safe-area demo screen: its button flips the canvas scaler's reference resolution
// between two phone formats so that the safe-area components can be watched adapting.
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"

namespace Orvix::Kit::UIKit::SafeArea {

class SafeAreaDemoScreenBehaviour final : public engine::Behaviour {
public:
    SafeAreaDemoScreenBehaviour(engine::ui::CanvasScaler* canvasScaler, engine::ui::Button* button)
        : _canvasScaler(canvasScaler), _button(button) {}

    void SwitchReferenceResolution();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::WeakRef<engine::ui::CanvasScaler> _canvasScaler;
    engine::WeakRef<engine::ui::Button> _button;
    engine::Subscription subscription_;
};

}  // namespace Orvix::Kit::UIKit::SafeArea
