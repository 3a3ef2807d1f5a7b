#pragma once
// Tablet adaptation of canvases and rectangles outside screens.
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace StompwellScripts::Screen {

// On a 4:3 device every listed scaler takes the tablet reference resolution.
class TabletCanvasResizer : public engine::Behaviour {
public:
    std::vector<engine::WeakRef<engine::ui::CanvasScaler>> _targets;

protected:
    void Awake() override;
};

// Scales the listed rectangles by ScaleFactor when the screen's pixels are squarer than 1.7
// (long side over short side); it reads the pixel size, not the device's ratio class.
class GenericTabletAdapter : public engine::Behaviour {
public:
    static constexpr float kTabletAspectLimit = 1.7f;
    float ScaleFactor = 1.0f;
    std::vector<engine::WeakRef<engine::ui::RectTransform>> _rectTransforms;

protected:
    void Awake() override;
};

// Marks objects laid out for tablets; no behaviour.
class IpadScreenAdapter : public engine::Behaviour {};

// Base of simple views; no behaviour.
class SimpleViewBehavior : public engine::Behaviour {
public:
    ~SimpleViewBehavior() override = 0;
};
inline SimpleViewBehavior::~SimpleViewBehavior() = default;

}  // namespace StompwellScripts::Screen
