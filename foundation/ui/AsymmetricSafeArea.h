#pragma once
// Keeps a rectangle that stretches over its parent inside the safe area on the sides that are
// switched on; a side switched off reaches the parent's edge.
#include "engine/ui/Canvas.h"

namespace StompwellScripts::Utils {

class AsymmetricSafeArea final : public engine::ui::UIBehaviour {
public:
    explicit AsymmetricSafeArea(engine::ui::CanvasScaler* canvasScaler = nullptr) : _canvasScaler(canvasScaler) {}

    void SetCanvasScaler(engine::ui::CanvasScaler* scaler) { _canvasScaler = scaler; }
    bool TopEnabled() const { return _top; }
    bool BottomEnabled() const { return _bottom; }
    bool LeftEnabled() const { return _left; }
    bool RightEnabled() const { return _right; }
    // Each setter updates at once on a real change and does nothing otherwise.
    void SetTopEnabled(bool value);
    void SetBottomEnabled(bool value);
    void SetLeftEnabled(bool value);
    void SetRightEnabled(bool value);
    void UpdateMargins();

    engine::Component* CloneOnto(engine::GameObject& target) const override;
    void RemapReferences(const engine::ui::CloneMap& map) override;

protected:
    void OnEnable() override { UpdateMargins(); }
    void OnRectTransformDimensionsChange() override { UpdateMargins(); }

private:
    engine::WeakRef<engine::ui::CanvasScaler> _canvasScaler;
    bool _top = true, _bottom = true, _left = true, _right = true;
    bool _isUpdatingMargins = false;
};

}  // namespace StompwellScripts::Utils

// The UI kit offers the same component under its own namespace.
namespace Orvix::Kit::UIKit::SafeArea {
using StompwellScripts::Utils::AsymmetricSafeArea;
}  // namespace Orvix::Kit::UIKit::SafeArea
