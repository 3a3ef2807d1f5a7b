#pragma once
// What both safe-area components share: the safe-area margins of each side in canvas units, and
// the fitting of a stretched rectangle inside them, redone when it is enabled or resized.
#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Clone.h"
#include "engine/ui/Screen.h"

namespace Orvix::Kit::UIKit::SafeArea {

struct SafeAreaMargins {
    float left = 0, top = 0, right = 0, bottom = 0;

    static SafeAreaMargins Read(const engine::ui::CanvasScaler* scaler) {
        const engine::ui::Rect safe = engine::ui::Screen::safeArea();
        const auto w = static_cast<float>(engine::ui::Screen::width());
        const auto h = static_cast<float>(engine::ui::Screen::height());
        const engine::ui::Vector2 reference =
            scaler ? scaler->referenceResolution() : engine::ui::Vector2{w, h};
        const float sx = reference.x / w;
        const float sy = reference.y / h;
        return {safe.xMin() * sx, (h - safe.yMax()) * sy, (w - safe.xMax()) * sx, safe.yMin() * sy};
    }

    // Sets the offsets only where they differ, so an unchanged result leaves the rectangle alone.
    void Apply(engine::ui::RectTransform& rect) const {
        const engine::ui::Vector2 upperRight{-right, -top};
        if (rect.offsetMax() != upperRight) rect.SetOffsetMax(upperRight);
        const engine::ui::Vector2 lowerLeft{left, bottom};
        if (rect.offsetMin() != lowerLeft) rect.SetOffsetMin(lowerLeft);
    }
};

class SafeAreaFitter : public engine::ui::UIBehaviour {
public:
    void SetCanvasScaler(engine::ui::CanvasScaler* scaler) { _canvasScaler = scaler; }
    void UpdateMargins() {
        // Changing the rectangle notifies this component again.
        if (_isUpdatingMargins) return;
        _isUpdatingMargins = true;
        Margins(SafeAreaMargins::Read(_canvasScaler.Get())).Apply(rectTransform());
        _isUpdatingMargins = false;
    }
    void RemapReferences(const engine::ui::CloneMap& map) override {
        _canvasScaler = engine::ui::Remapped(map, _canvasScaler.Get());
    }

protected:
    explicit SafeAreaFitter(engine::ui::CanvasScaler* canvasScaler) : _canvasScaler(canvasScaler) {}
    // The margins to keep, from the screen's safe-area margins.
    virtual SafeAreaMargins Margins(const SafeAreaMargins& safe) const = 0;
    engine::ui::CanvasScaler* canvasScaler() const { return _canvasScaler.Get(); }

    void OnEnable() override { UpdateMargins(); }
    void OnRectTransformDimensionsChange() override { UpdateMargins(); }

private:
    engine::WeakRef<engine::ui::CanvasScaler> _canvasScaler;
    bool _isUpdatingMargins = false;
};

}  // namespace Orvix::Kit::UIKit::SafeArea
