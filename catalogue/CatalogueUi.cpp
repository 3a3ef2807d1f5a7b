/*
 * Small builders for laying out and drawing catalogue objects: some create or position a rect, the
 * others add one graphic or button component to an object the caller already has. None keeps any
 * state.
 */
#include "catalogue/CatalogueUi.h"

#include "engine/render/UiRenderer.h"

namespace StompwellScripts::Catalogue::Ui {

using engine::ui::RectTransform;

// Anchored to the parent's corners, the object follows the parent's size; an inset of 10 in a 100
// by 60 parent leaves 80 by 40.
engine::ui::RectTransform& Stretch(engine::GameObject& object, float inset) {
    RectTransform& rect = RectTransform::Of(object);
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetOffsetMin({inset, inset});
    rect.SetOffsetMax({-inset, -inset});
    return rect;
}

engine::GameObject* Child(const std::string& name, engine::GameObject* parent) {
    return engine::ui::CreateUIObject(name, parent);
}

// The pivot equals the anchor, so the position runs between matching points: with anchor {1, 0.5},
// x = -30 puts the right edge 30 inside the parent's.
engine::ui::RectTransform& Place(engine::GameObject& object, Vector2 anchor, Vector2 size, Vector2 position) {
    RectTransform& rect = RectTransform::Of(object);
    rect.SetAnchors(anchor, anchor);
    rect.SetPivot(anchor);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    return rect;
}

engine::ui::Text* MakeText(engine::GameObject& object, int fontSize, Color color,
                           engine::ui::TextAnchor alignment, bool bold) {
    auto* text = object.AddComponent<engine::ui::Text>();
    text->SetFontSize(fontSize);
    text->SetColor(color);
    text->SetAlignment(alignment);
    if (bold) text->SetFontStyle(engine::ui::FontStyle::Bold);
    // Lets a touch on a label reach the graphic behind it.
    text->SetRaycastTarget(false);
    return text;
}

engine::ui::Image* MakeImage(engine::GameObject& object, const std::string& sprite, Color color,
                             bool raycast) {
    return engine::render::AddAppImage(object, sprite, color, raycast);
}

engine::ui::Button* MakeButton(engine::GameObject& object, engine::ui::Graphic* target) {
    auto* button = object.AddComponent<engine::ui::Button>();
    if (target) {
        // Without raycasts the target would receive no taps, and MakeText turns them off.
        target->SetRaycastTarget(true);
        button->SetTargetGraphic(target);
    }
    return button;
}

}  // namespace StompwellScripts::Catalogue::Ui
