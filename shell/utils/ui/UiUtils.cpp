/*
 * The code behind the small UI pieces, most of them components driven by engine callbacks. Awake
 * looks up or collects what a component works on, and later calls go through weak references that
 * are tested before use. Work spread over time runs as routines or tweens: the star waits, then
 * pulses, and the layout rebuild waits one frame. Sliders, buttons, animation events and texts
 * report to their listeners through events, and the slider label gets its text from
 * FormatCustomNumber.
 */
#include "shell/utils/ui/UiUtils.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "shell/utils/StringUtils.h"

namespace StompwellScripts::Utils {

void Extensions::SetAlpha(engine::ui::Graphic& graphic, float value) {
    engine::ui::Color c = graphic.color();
    c.a = value;
    graphic.SetColor(c);
}

// Works in two passes over the format: the first counts placeholders, the second writes the text.
// Between them the value is rounded once, to the decimals the format has, and split into whole and
// fraction.
std::string FormatCustomNumber(double value, const std::string& format) {
    std::size_t intDigits = 0, intZeros = 0, decZeros = 0, decDigits = 0;
    bool percent = false, seenDot = false;
    for (char ch : format) {
        if (ch == '%') percent = true;
        if (ch == '.') seenDot = true;
        if (ch == '0' || ch == '#') {
            if (seenDot) {
                ++decDigits;
                // Remembers the place of the last '0' decimal, the point below which trailing
                // zeros are not trimmed: "0.0#" keeps at least one decimal.
                if (ch == '0') decZeros = decDigits;
            } else {
                ++intDigits;
                if (ch == '0') ++intZeros;
            }
        }
    }
    if (percent) value *= 100.0;
    const bool negative = value < 0;
    const double scale = std::pow(10.0, static_cast<double>(decDigits));
    // Away from zero at the half, on the digits the format keeps.
    const double scaled = std::floor(std::fabs(value) * scale + 0.5);
    // Splitting after the rounding lets a carry reach the whole part: 1.999 in "0.00" is 200
    // hundredths, so 2 and 0, written "2.00".
    const auto whole = static_cast<long long>(std::floor(scaled / scale));
    long long fraction = static_cast<long long>(scaled - static_cast<double>(whole) * scale);
    std::string intText = std::to_string(whole);
    // With only '#' before the dot a zero whole part is left out, so 0.5 in "#.##" gives ".5".
    if (whole == 0 && intZeros == 0) intText.clear();
    while (intText.size() < intZeros) intText.insert(intText.begin(), '0');
    std::string decText;
    if (decDigits > 0) {
        // The fraction of 1.05 in "0.00" is the number 5, so it is padded on the left to "05"
        // before optional zeros are trimmed on the right.
        decText = std::to_string(fraction);
        while (decText.size() < decDigits) decText.insert(decText.begin(), '0');
        while (decText.size() > decZeros && !decText.empty() && decText.back() == '0') decText.pop_back();
    }
    // Writes the format, the integer digits in place of the first digit placeholder.
    std::string out;
    bool intWritten = false, inDecimals = false;
    std::size_t decIndex = 0;
    for (char ch : format) {
        if (ch == '0' || ch == '#') {
            if (inDecimals) {
                if (decIndex < decText.size()) out += decText[decIndex];
                ++decIndex;
            } else if (!intWritten) {
                // No sign on a value that rounds to zero: -0.001 in "0.00" gives "0.00".
                if (negative && (whole != 0 || fraction != 0)) out += '-';
                out += intText;
                intWritten = true;
            }
        } else if (ch == '.') {
            inDecimals = true;
            if (!decText.empty()) out += '.';
        } else {
            out += ch;
        }
    }
    // A format without an integer placeholder still gets the whole part in front: 12.5 in ".00"
    // gives "12.50".
    if (!intWritten && intDigits == 0) out = (negative ? "-" : "") + intText + out;
    return out;
}

void SliderController::Awake() {
    // Replaces a function set before Awake; one set afterwards stays. The format is read at each
    // call, so a later change of textFormat takes effect.
    FloatToString = [this](float v) { return FormatCustomNumber(v, textFormat); };
}

void SliderController::SetValue(float value) {
    engine::ui::Slider* slider = _slider.Get();
    if (slider != nullptr) {
        slider->SetValue(value);
        // The handle is hidden when the value is within 1e-6 of 1 and shown again below that.
        if (engine::ui::RectTransform* handle = slider->handleRect())
            handle->gameObject().SetActive(!Floats::AreEquals(value, 1.0f, 1e-6f));
    }
    if (engine::ui::Text* text = _valueText.Get()) {
        // Covers a SetValue that comes before Awake, since calling an empty std::function throws.
        if (!FloatToString) FloatToString = [this](float v) { return FormatCustomNumber(v, textFormat); };
        text->SetText(FloatToString(value));
    }
}

void InteractableSlider::Awake() {
    _slider = GetComponent<engine::ui::Slider>();
}

bool InteractableSlider::Interactable() const {
    engine::ui::Slider* slider = _slider.Get();
    return slider != nullptr && slider->IsInteractable();
}

void InteractableSlider::OnPointerDown(engine::ui::PointerEventData&) {
    if (!Interactable()) return;
    _sliding = true;
    SlideStart.Raise();
}

void InteractableSlider::OnPointerUp(engine::ui::PointerEventData&) {
    // A slider that stops being interactable in mid-drag still raises SlideEnd, so the listeners
    // told of the start also hear of the end.
    if (!Interactable() && !_sliding) return;
    _sliding = false;
    SlideEnd.Raise();
}

namespace {
// Goes depth first, and an inactive object is skipped together with everything below it.
void CollectGraphics(engine::GameObject& object, std::vector<engine::WeakRef<engine::ui::Graphic>>& out) {
    if (!object.activeSelf()) return;
    for (auto* g : object.GetComponents<engine::ui::Graphic>()) out.emplace_back(g);
    for (std::size_t i = 0; i < object.childCount(); ++i) CollectGraphics(*object.GetChild(i), out);
}
}  // namespace

void MultipleLayersButton::Awake() {
    Button::Awake();
    _sourceImages.clear();
    // The layers are gathered once, here; graphics added or activated later are not tinted.
    CollectGraphics(gameObject(), _sourceImages);
}

void MultipleLayersButton::DoStateTransition(SelectionState state, bool instant) {
    const engine::ui::ColorBlock block = colors();
    engine::ui::Color target = engine::ui::Color::white();
    switch (state) {
        case SelectionState::Normal:
            target = block.normalColor;
            break;
        case SelectionState::Highlighted:
            target = block.highlightedColor;
            break;
        case SelectionState::Pressed:
            target = block.pressedColor;
            break;
        case SelectionState::Selected:
            target = block.selectedColor;
            break;
        case SelectionState::Disabled:
            target = block.disabledColor;
            break;
    }
    // Listeners hear of the state before the fades are started.
    stateTransition.Raise(state, instant);
    const float duration = instant ? 0.0f : block.fadeDuration;
    for (auto& ref : _sourceImages)
        if (engine::ui::Graphic* g = ref.Get()) g->CrossFadeColor(target, duration, true, true);
}

void AnimatedStar::Start() {
    if (!_autoAnimate) return;
    const float lo = _randomStartRange.x, hi = _randomStartRange.y;
    float delay = lo;
    if (randomRange) {
        // A replacement function is asked even when the range is empty; without one, an empty or
        // reversed range gives the lower value.
        delay = randomRange(lo, hi);
    } else if (hi > lo) {
        // One generator, seeded on first use, serves all stars, so they draw different delays from
        // a single sequence.
        static std::mt19937 engine{std::random_device{}()};
        delay = std::uniform_real_distribution<float>(lo, hi)(engine);
    }
    StartRoutine(StartLater(delay));
}

engine::Routine AnimatedStar::StartLater(float delay) {
    if (delay > 0) co_await engine::WaitForSeconds(delay);
    Animate();
}

void AnimatedStar::Animate() {
    engine::ui::RectTransform* star = _star.Get();
    if (star == nullptr) return;
    // Ends the earlier loop first, so that repeated calls do not leave two tweens scaling the same
    // star.
    if (_tween) _tween->Kill();
    _tween = engine::anim::Tweens::Scale(*star, _endScale, _loopDuration);
    _tween->SetLoops(-1, engine::anim::LoopType::Yoyo);
}

void AnimatedStar::OnDestroy() {
    // The loop has no end of its own, so it is stopped with the component.
    if (_tween) _tween->Kill();
}

void ForceRecomputeSize::OnEnable() {
    StartRoutine(RebuildNextFrame());
}

void ForceRecomputeSize::ForceRebuildNextFrame() {
    // Each call starts its own routine, so two calls in one frame lead to two rebuilds.
    StartRoutine(RebuildNextFrame());
}

engine::Routine ForceRecomputeSize::RebuildNextFrame() {
    co_await engine::WaitForNextFrame();
    ForceRebuildLayout();
}

void ForceRecomputeSize::ForceRebuildLayout() {
    ++_rebuilds;
    engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(engine::ui::RectTransform::Of(gameObject()));
}

AnimationEventThrower::AnimationEventThrower() {
    // The handler captures this object, and its name is the one that clips must call.
    RegisterAnimationHandler("RaiseAnimationEvent", [this](const engine::anim::AnimationEvent& e) {
        RaiseAnimationEvent(e.stringParameter);
    });
}

void AnimationEventThrower::RaiseAnimationEvent(const std::string& eventName) {
    AnimationStringEvent.Raise(eventName);
}

}  // namespace StompwellScripts::Utils

void TextWithEvent::SetText(std::string value) {
    // Copied before the base class replaces the text, so that the second event can still report
    // the old one.
    const std::string old = text();
    OnTextWillChangedEvent.Raise(old, value);
    engine::ui::Text::SetText(value);
    OnTextHasChangedEvent.Raise(old, value);
}
