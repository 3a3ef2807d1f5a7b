#pragma once
// The safe-area margins of each side in canvas units, shared by both safe-area components.
#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"

namespace Orvix::Kit::UIKit::SafeArea {

struct SafeAreaMargins {
    float left = 0, top = 0, right = 0, bottom = 0;

    static SafeAreaMargins Read(const engine::ui::CanvasScaler* scaler) {
        const engine::ui::Rect safe = engine::ui::Screen::safeArea();
        const auto w = static_cast<float>(engine::ui::Screen::width());
        const auto h = static_cast<float>(engine::ui::Screen::height());
        const engine::ui::Vector2 reference = scaler ? scaler->referenceResolution() : engine::ui::Vector2{w, h};
        const float sx = reference.x / w;
        const float sy = reference.y / h;
        return {safe.xMin() * sx, (h - safe.yMax()) * sy, (w - safe.xMax()) * sx, safe.yMin() * sy};
    }

    // Sets the offsets only where they differ, so an unchanged result leaves the rectangle alone.
    static void Apply(engine::ui::RectTransform& rect, float left, float top, float right, float bottom) {
        const engine::ui::Vector2 upperRight{-right, -top};
        if (rect.offsetMax() != upperRight) rect.SetOffsetMax(upperRight);
        const engine::ui::Vector2 lowerLeft{left, bottom};
        if (rect.offsetMin() != lowerLeft) rect.SetOffsetMin(lowerLeft);
    }
};

}  // namespace Orvix::Kit::UIKit::SafeArea
