#pragma once
// The launch progress bar: the fill closes 5 % of the gap to its target each frame and snaps to
// it once within 0.05; the tip rides on the head of the fill.
#include "engine/core/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace StompwellScripts::Launch {

class LaunchLoader final : public engine::Behaviour {
public:
    engine::ui::Image* _loaderImage = nullptr;
    engine::ui::RectTransform* _loaderTip = nullptr;

    void SetLoadValue(float value) { _targetValue = value; }
    float TargetValue() const { return _targetValue; }
    float CurrentValue() const { return _currentValue; }
    // One frame of the bar's movement.
    void Advance();

protected:
    void Update() override { Advance(); }

private:
    float _targetValue = 0.0f;
    float _currentValue = 0.0f;
    engine::ui::Vector2 _anchors{0.0f, 0.5f};
};

}  // namespace StompwellScripts::Launch
