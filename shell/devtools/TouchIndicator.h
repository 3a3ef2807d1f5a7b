#pragma once
// The touch indicator for screen recordings: an overlay that draws a marker under the finger
// (or the held mouse button).
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/Math.h"
#include "engine/ui/RectTransform.h"

namespace StompwellScripts::ClickScreen {

// Each frame: up when no finger touches the screen, else down at the first touch; then down at
// the mouse while its primary button is held, else up.
class ClickDetector final : public engine::Behaviour {
public:
    engine::Event<engine::ui::Vector2> OnPointerDownEvent;
    engine::Event<> OnPointerUpEvent;

protected:
    void Update() override;
};

class ClickScreenBehavior final : public engine::Behaviour {
public:
    static constexpr const char* TemplateName = "TouchIndicator";

    ClickScreenBehavior(ClickDetector* detector, engine::ui::RectTransform* clickZone)
        : _clickDetector(detector), _clickZone(clickZone) {}

    bool ShouldDisplay() const { return _shouldDisplay; }
    engine::ui::RectTransform* clickZone() const { return _clickZone.Get(); }

    // The overlay tree; registered as the template the screen manager instantiates.
    static engine::GameObject* Build(engine::GameObject* parent);
    static void RegisterTemplate();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Down(engine::ui::Vector2 screenPosition);
    void Up();

    engine::WeakRef<ClickDetector> _clickDetector;
    engine::WeakRef<engine::ui::RectTransform> _clickZone;
    bool _shouldDisplay = false;
    engine::Subscription _down, _up;
};

}  // namespace StompwellScripts::ClickScreen
