#pragma once
// The record-name field of the performance screens, and the shake of their invalid-name message.
#include <functional>
#include <random>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"

namespace StompwellScripts::Performances {

// A one-line name field with its placeholder. A name wider than the field stays on one line,
// clipped on the left, so that its end, where typing goes on, stays in view.
engine::ui::InputField* NameField(engine::GameObject* parent, engine::ui::Vector2 anchor,
                                  engine::ui::Vector2 size, engine::ui::Vector2 position);

// Aligns a one-line label left, or right while its text is wider than the label.
class EndInViewLabel final : public engine::Behaviour {
public:
    void LateUpdate() override;
};

// Shakes its object sideways for half a second, the jitter decaying to nothing, then puts it
// back where it was.
class ShakeBehaviour final : public engine::Behaviour {
public:
    static constexpr float Duration = 0.5f;
    // World units are reference pixels here: the jitter of ±0.2 units a scene camera would show.
    static constexpr float PixelsPerUnit = 100.0f;
    // A uniform draw in [-0.2, 0.2]; tests give their own.
    void SetRandom(std::function<float()> random) { _random = std::move(random); }
    void Shake();
    bool IsShaking() const { return _shake.IsRunning(); }

private:
    engine::Routine Run();
    std::function<float()> _random;
    std::mt19937 _engine{std::random_device{}()};
    engine::RoutineHandle _shake;
    engine::ui::Vector2 _origin{0, 0};
};

}  // namespace StompwellScripts::Performances
