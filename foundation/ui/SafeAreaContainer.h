#pragma once
// Keeps a rectangle that stretches over its parent inside the screen's safe area, in canvas
// units, with extra margins code can add per side (the banner reserves its height this way).
#include "engine/ui/Canvas.h"

namespace Orvix::Kit::UIKit::SafeArea {

class SafeAreaContainer final : public engine::ui::UIBehaviour {
public:
    explicit SafeAreaContainer(engine::ui::CanvasScaler* canvasScaler = nullptr) : _canvasScaler(canvasScaler) {}

    void SetCanvasScaler(engine::ui::CanvasScaler* scaler) { _canvasScaler = scaler; }
    void SetExtraMarginLeft(float margin);
    void SetExtraMarginTop(float margin);
    void SetExtraMarginRight(float margin);
    void SetExtraMarginBottom(float margin);
    void UpdateMargins();

    engine::Component* CloneOnto(engine::GameObject& target) const override;
    void RemapReferences(const engine::ui::CloneMap& map) override;

protected:
    void OnEnable() override { UpdateMargins(); }
    void OnRectTransformDimensionsChange() override { UpdateMargins(); }

private:
    engine::WeakRef<engine::ui::CanvasScaler> _canvasScaler;
    bool _isUpdatingMargins = false;
    float _extraMarginLeft = 0, _extraMarginTop = 0, _extraMarginRight = 0, _extraMarginBottom = 0;
};

}  // namespace Orvix::Kit::UIKit::SafeArea
