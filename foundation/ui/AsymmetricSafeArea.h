#pragma once
// Keeps a rectangle that stretches over its parent inside the safe area on the sides that are
// switched on; a side switched off reaches the parent's edge.
#include "foundation/ui/SafeAreaMargins.h"

namespace StompwellScripts::Utils {

class AsymmetricSafeArea final : public Orvix::Kit::UIKit::SafeArea::SafeAreaFitter {
public:
    explicit AsymmetricSafeArea(engine::ui::CanvasScaler* canvasScaler = nullptr)
        : SafeAreaFitter(canvasScaler) {}

    bool TopEnabled() const { return _top; }
    bool BottomEnabled() const { return _bottom; }
    bool LeftEnabled() const { return _left; }
    bool RightEnabled() const { return _right; }
    // Each setter updates at once on a real change and does nothing otherwise.
    void SetTopEnabled(bool value) { Switch(_top, value); }
    void SetBottomEnabled(bool value) { Switch(_bottom, value); }
    void SetLeftEnabled(bool value) { Switch(_left, value); }
    void SetRightEnabled(bool value) { Switch(_right, value); }

    engine::Component* CloneOnto(engine::GameObject& target) const override;

protected:
    Orvix::Kit::UIKit::SafeArea::SafeAreaMargins Margins(
        const Orvix::Kit::UIKit::SafeArea::SafeAreaMargins& safe) const override {
        return {_left ? safe.left : 0, _top ? safe.top : 0, _right ? safe.right : 0,
                _bottom ? safe.bottom : 0};
    }

private:
    void Switch(bool& side, bool value) {
        if (side == value) return;
        side = value;
        UpdateMargins();
    }

    bool _top = true, _bottom = true, _left = true, _right = true;
};

}  // namespace StompwellScripts::Utils
