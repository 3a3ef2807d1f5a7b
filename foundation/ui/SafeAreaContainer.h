#pragma once
// Keeps a rectangle that stretches over its parent inside the screen's safe area, in canvas
// units, with extra margins code can add per side (the banner reserves its height this way).
#include "foundation/ui/SafeAreaMargins.h"

namespace Orvix::Kit::UIKit::SafeArea {

class SafeAreaContainer final : public SafeAreaFitter {
public:
    explicit SafeAreaContainer(engine::ui::CanvasScaler* canvasScaler = nullptr)
        : SafeAreaFitter(canvasScaler) {}

    void SetExtraMarginLeft(float margin) { Set(_extra.left, margin); }
    void SetExtraMarginTop(float margin) { Set(_extra.top, margin); }
    void SetExtraMarginRight(float margin) { Set(_extra.right, margin); }
    void SetExtraMarginBottom(float margin) { Set(_extra.bottom, margin); }

    engine::Component* CloneOnto(engine::GameObject& target) const override;

protected:
    SafeAreaMargins Margins(const SafeAreaMargins& safe) const override {
        return {safe.left + _extra.left, safe.top + _extra.top, safe.right + _extra.right,
                safe.bottom + _extra.bottom};
    }

private:
    void Set(float& side, float margin) {
        side = margin;
        UpdateMargins();
    }

    SafeAreaMargins _extra;
};

}  // namespace Orvix::Kit::UIKit::SafeArea
