#pragma once
// Small UI pieces shared by the screens: sliders with a value label or drag notifications, a
// button that tints all its layers, a pulsing star, a forced layout rebuild, an animation-event
// relay, a text with change events and the alpha setter.
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Tween.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace StompwellScripts::Utils {

class Extensions {
public:
    // Keeps the graphic's colour and replaces its alpha.
    static void SetAlpha(engine::ui::Graphic& graphic, float value);
};

// Text of a number in a custom numeric format: '0' digits always written, '#' digits written
// when significant, one '.' for the decimals, '%' multiplying by 100, anything else written as
// it is. Rounds halves away from zero: "000 %" gives 0.5 -> "050 %", 0.9996 -> "100 %".
std::string FormatCustomNumber(double value, const std::string& format);

class SliderController : public engine::Behaviour {
public:
    using FloatToStringFunction = std::function<std::string(float)>;

    std::string textFormat = "000 %";

    void SetValue(float value);
    void SetFloatParsingFunction(FloatToStringFunction function) { FloatToString = std::move(function); }

    void Wire(engine::ui::Slider* slider, engine::ui::Text* valueText) {
        _slider = slider;
        _valueText = valueText;
    }

protected:
    void Awake() override;

private:
    engine::WeakRef<engine::ui::Slider> _slider;
    engine::WeakRef<engine::ui::Text> _valueText;
    FloatToStringFunction FloatToString;
};

// Tells when the user starts and stops dragging the slider on its object.
class InteractableSlider : public engine::Behaviour,
                           public engine::ui::IPointerDownHandler,
                           public engine::ui::IPointerUpHandler {
public:
    engine::Event<> SlideStart;
    engine::Event<> SlideEnd;

    engine::ui::Slider* GetSlider() const { return _slider.Get(); }
    bool IsSliding() const { return _sliding; }

    void OnPointerDown(engine::ui::PointerEventData& data) override;
    void OnPointerUp(engine::ui::PointerEventData& data) override;

protected:
    void Awake() override;

private:
    bool Interactable() const;
    engine::WeakRef<engine::ui::Slider> _slider;
    bool _sliding = false;
};

// A button whose every layer (the active graphics below it, its own included) cross-fades to the
// state's colour.
class MultipleLayersButton : public engine::ui::Button {
public:
    const std::vector<engine::WeakRef<engine::ui::Graphic>>& sourceImages() const { return _sourceImages; }

protected:
    void Awake() override;
    void DoStateTransition(SelectionState state, bool instant) override;

private:
    std::vector<engine::WeakRef<engine::ui::Graphic>> _sourceImages;
};

// Scales the star to its end scale and back for ever, after a random delay when it animates by
// itself.
class AnimatedStar : public engine::Behaviour {
public:
    engine::WeakRef<engine::ui::RectTransform> _star;
    float _loopDuration = 1.0f;
    engine::ui::Vector3 _endScale{1.2f, 1.2f, 1};
    bool _autoAnimate = false;
    engine::ui::Vector2 _randomStartRange{0, 0};
    // The delay drawn between the two values; tests seed or replace it.
    std::function<float(float, float)> randomRange;

    void Animate();
    const std::shared_ptr<engine::anim::Tween>& tween() const { return _tween; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine StartLater(float delay);
    std::shared_ptr<engine::anim::Tween> _tween;
};

// Rebuilds the layout of its rectangle one frame after it becomes active, or when asked.
class ForceRecomputeSize : public engine::Behaviour {
public:
    void ForceRebuildNextFrame();
    void ForceRebuildLayout();
    int rebuildCount() const { return _rebuilds; }

protected:
    void OnEnable() override;

private:
    engine::Routine RebuildNextFrame();
    int _rebuilds = 0;
};

// Relays the "RaiseAnimationEvent" calls of clips as an event with the clip's text.
class AnimationEventThrower : public engine::Behaviour, public engine::anim::AnimationEventReceiver {
public:
    AnimationEventThrower();
    engine::Event<const std::string&> AnimationStringEvent;
    void RaiseAnimationEvent(const std::string& eventName);
};

}  // namespace StompwellScripts::Utils

// The old and the new text.
using OnTextChangedEvent = engine::Event<const std::string&, const std::string&>;

// A text that tells before and after each change of its text, even to the same text.
class TextWithEvent : public engine::ui::Text {
public:
    OnTextChangedEvent OnTextWillChangedEvent;
    OnTextChangedEvent OnTextHasChangedEvent;
    void SetText(std::string value);
};
