/*
 * Builds a text field for entering a name and implements two behaviours. NameField layers a
 * background, a clipping viewport, the text and a placeholder, then hands both labels to the
 * InputField. EndInViewLabel sits on the text and realigns it as its width changes. ShakeBehaviour
 * jitters its object sideways in a routine and returns it to the position stored at the start.
 */
#include "performances/screens/NameField.h"

#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/kit/Build.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/utils/ui/Palette.h"

namespace StompwellScripts::Performances {

using engine::ui::RectTransform;
using engine::ui::Vector2;
using namespace engine::ui::kit;

engine::ui::InputField* NameField(engine::GameObject* parent, Vector2 anchor, Vector2 size,
                                  Vector2 position) {
    engine::GameObject* object = Place("NameField", parent, anchor, size, position);
    Picture(*object, "rounded_rect", Palette::Field, true);
    // The name stops as far short of the clear button at the right (90 wide, 20 in) as it starts
    // from the field's left, so a long name's end never runs against the button.
    engine::GameObject* viewport = Stretch("Viewport", object, {0, 0}, {1, 1}, {40, 0}, {-150, 0});
    viewport->AddComponent<engine::ui::RectMask2D>();
    engine::GameObject* textObject = Stretch("Text", viewport);
    engine::ui::Text* text =
        Label(*textObject, 46, engine::ui::Color::white(), engine::ui::TextAnchor::MiddleLeft);
    // Unwrapped, a long name runs past its rect, where the viewport's mask cuts it off. In a 600
    // wide field that rect is 600 - 40 - 150 = 410 wide.
    text->horizontalOverflow = engine::ui::Text::HorizontalWrapMode::Overflow;
    textObject->AddComponent<EndInViewLabel>();
    engine::GameObject* placeholderObject = Stretch("Placeholder", object, {0, 0}, {1, 1}, {40, 0});
    engine::ui::Text* placeholder =
        Label(*placeholderObject, 46, Palette::Lavender, engine::ui::TextAnchor::MiddleLeft);
    placeholder->SetText(i18n::Text("record_name_placeholder"));
    auto* field = object->AddComponent<engine::ui::InputField>();
    field->SetTextComponent(text);
    field->SetPlaceholder(placeholder);
    return field;
}

void EndInViewLabel::LateUpdate() {
    auto* text = gameObject().GetComponent<engine::ui::Text>();
    if (!text) return;
    // Right alignment keeps the end of an overlong name in view and cuts its start; an exact fit
    // stays left-aligned.
    const bool wider = text->MeasuredSize().x > RectTransform::Of(gameObject()).rect().width;
    text->SetAlignment(wider ? engine::ui::TextAnchor::MiddleRight : engine::ui::TextAnchor::MiddleLeft);
}

void ShakeBehaviour::Shake() {
    // A running shake has displaced the object, so it goes back first; otherwise _origin would
    // take in the offset and repeated shakes would drift.
    if (_shake.IsRunning()) {
        _shake.Stop();
        RectTransform::Of(gameObject()).SetAnchoredPosition(_origin);
    }
    _origin = RectTransform::Of(gameObject()).anchoredPosition();
    _shake = StartRoutine(Run());
}

engine::Routine ShakeBehaviour::Run() {
    RectTransform& rect = RectTransform::Of(gameObject());
    const double start = engine::Time::timeAsDouble();
    std::uniform_real_distribution<float> uniform(-0.2f, 0.2f);
    for (double elapsed = 0; elapsed < Duration; elapsed = engine::Time::timeAsDouble() - start) {
        // A set _random replaces the uniform draw, and its result is not clamped. The remaining
        // time scales the offset, so the uniform swing narrows from 0.2 * Duration * PixelsPerUnit
        // towards zero.
        const float r = _random ? _random() : uniform(_engine);
        rect.SetAnchoredPosition(
            {_origin.x + (Duration - static_cast<float>(elapsed)) * r * PixelsPerUnit, _origin.y});
        co_await engine::WaitForNextFrame();
    }
    // The loop's last offset is rarely exactly zero.
    rect.SetAnchoredPosition(_origin);
}

}  // namespace StompwellScripts::Performances
