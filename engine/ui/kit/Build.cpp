/*
 * Places UI nodes by their anchors and hangs text, images, buttons and groups on them. The layouts
 * that take an object do the work; the named forms first create a child with CreateUIObject and
 * hand it over, so both give the same rectangle. The compound buttons join the small pieces: a
 * picture becomes the target of a button on the same node, then a child node carries the label or
 * icon.
 */
#include "engine/ui/kit/Build.h"

#include "engine/render/UiRenderer.h"

namespace engine::ui::kit {

RectTransform& Stretch(GameObject& object, float inset) {
    return Stretch(object, {0, 0}, {1, 1}, {inset, inset}, {-inset, -inset});
}

RectTransform& Stretch(GameObject& object, Vector2 anchorMin, Vector2 anchorMax, Vector2 offsetMin,
                       Vector2 offsetMax) {
    RectTransform& rect = RectTransform::Of(object);
    rect.SetAnchors(anchorMin, anchorMax);
    // The offsets are measured from the anchor corners, so a negative offsetMax pulls that corner
    // inwards.
    rect.SetOffsetMin(offsetMin);
    rect.SetOffsetMax(offsetMax);
    return rect;
}

RectTransform& Place(GameObject& object, Vector2 anchor, Vector2 size, Vector2 position) {
    RectTransform& rect = RectTransform::Of(object);
    // With both anchors in one point the size delta is the whole size, whatever the parent
    // measures.
    rect.SetAnchors(anchor, anchor);
    // Anchor {1, 0} also puts the pivot in that corner of the child, so a position of {-5, 5} is a
    // margin inwards.
    rect.SetPivot(anchor);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    return rect;
}

RectTransform& Span(GameObject& object, Vector2 anchorMin, Vector2 anchorMax, Vector2 size,
                    Vector2 position) {
    RectTransform& rect = RectTransform::Of(object);
    rect.SetAnchors(anchorMin, anchorMax);
    // Added to the anchored span: -40 on a 400 wide span leaves 360. The pivot is left as it is,
    // and it decides which sides share the change.
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    return rect;
}

GameObject* Stretch(const std::string& name, GameObject* parent, float inset) {
    return &Stretch(*CreateUIObject(name, parent), inset).gameObject();
}

GameObject* Stretch(const std::string& name, GameObject* parent, Vector2 anchorMin, Vector2 anchorMax,
                    Vector2 offsetMin, Vector2 offsetMax) {
    return &Stretch(*CreateUIObject(name, parent), anchorMin, anchorMax, offsetMin, offsetMax).gameObject();
}

GameObject* Place(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 size,
                  Vector2 position) {
    return &Place(*CreateUIObject(name, parent), anchor, size, position).gameObject();
}

GameObject* Span(const std::string& name, GameObject* parent, Vector2 anchorMin, Vector2 anchorMax,
                 Vector2 size, Vector2 position) {
    return &Span(*CreateUIObject(name, parent), anchorMin, anchorMax, size, position).gameObject();
}

RectTransform* Span(const std::string& name, RectTransform* parent, Vector2 anchorMin, Vector2 anchorMax,
                    Vector2 size, Vector2 position) {
    // The parent is dereferenced here, so it must not be null.
    return &RectTransform::Of(*Span(name, &parent->gameObject(), anchorMin, anchorMax, size, position));
}

Text* Label(GameObject& object, int fontSize, Color color, TextAnchor alignment, bool bold) {
    auto* text = object.AddComponent<Text>();
    text->SetFontSize(fontSize);
    text->SetColor(color);
    text->SetAlignment(alignment);
    if (bold) text->SetFontStyle(FontStyle::Bold);
    text->SetRaycastTarget(false);
    return text;
}

Image* Picture(GameObject& object, const std::string& sprite, Color color, bool raycast) {
    // Slicing is settled behind this call; the overload below leaves the image type alone.
    return render::AddAppImage(object, sprite, color, raycast);
}

Image* Picture(GameObject& object, std::shared_ptr<Sprite> sprite, Color color, bool raycast) {
    auto* image = object.AddComponent<Image>();
    image->SetSprite(std::move(sprite));
    image->SetColor(color);
    image->SetRaycastTarget(raycast);
    return image;
}

Button* Clickable(GameObject& object, Graphic* target) {
    auto* button = object.AddComponent<Button>();
    // Without a target the button is still added, but no graphic is made to catch touches for it.
    if (target) {
        target->SetRaycastTarget(true);
        button->SetTargetGraphic(target);
    }
    return button;
}

LabelledButton RoundedButton(GameObject& object, Color color, int fontSize, Color labelColor, float inset) {
    Button* button = Clickable(object, Picture(object, "rounded_rect", color, true));
    // The inset narrows the sides only: 24 on a 300 x 100 button leaves 252 x 100.
    GameObject* label = Stretch("Label", &object, {0, 0}, {1, 1}, {inset, 0}, {-inset, 0});
    return {button, Label(*label, fontSize, labelColor, TextAnchor::MiddleCenter, true)};
}

IconButton RoundButton(GameObject& object, Color color, const std::string& sprite) {
    Button* button = Clickable(object, Picture(object, "circle", color, true));
    // The size delta is the real size only when the anchors coincide, as after Place, so lay the
    // object out first. The icon does not follow a later resize.
    const Vector2 size = RectTransform::Of(object).sizeDelta();
    GameObject* icon = Place("Icon", &object, {0.5f, 0.5f}, {size.x * 0.5f, size.y * 0.5f});
    return {button, Picture(*icon, sprite, Color::white())};
}

CanvasGroup* Group(GameObject& object, float alpha) {
    auto* group = object.AddComponent<CanvasGroup>();
    group->SetAlpha(alpha);
    return group;
}

}  // namespace engine::ui::kit
