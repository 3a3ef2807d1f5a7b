#include "lessons/guidance/GuidanceUi.h"

#include "engine/core/GameObject.h"
#include "engine/render/UiRenderer.h"
#include "shell/i18n/TranslatableElement.h"

namespace StompwellScripts::Tutorial::Ui {

using namespace engine::ui;

RectTransform* Rect(const std::string& name, engine::GameObject* parent, Vector2 anchorMin, Vector2 anchorMax,
                    Vector2 offsetMin, Vector2 offsetMax) {
    RectTransform& rect = RectTransform::Of(*CreateUIObject(name, parent));
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetOffsetMin(offsetMin);
    rect.SetOffsetMax(offsetMax);
    return &rect;
}

Image* AddImage(RectTransform* rect, Color color, const std::string& sprite) {
    auto* image = rect->gameObject().AddComponent<Image>();
    image->SetColor(color);
    if (!sprite.empty()) {
        image->SetSprite(engine::render::AppSprite(sprite));
        if (sprite.rfind("rounded_rect", 0) == 0) image->SetType(Image::Type::Sliced);
    }
    return image;
}

Text* AddLabel(RectTransform* rect, const std::string& key, int size, Color color, TextAnchor alignment,
               FontStyle style) {
    auto* text = rect->gameObject().AddComponent<Text>();
    text->SetFontSize(size);
    text->SetColor(color);
    text->SetAlignment(alignment);
    text->SetFontStyle(style);
    text->SetRaycastTarget(false);
    if (!key.empty()) {
        engine::WeakRef<Text> weak(text);
        rect->gameObject().AddComponent<i18n::TranslatableElement>(key, [weak](const std::string& value) {
            if (Text* t = weak.Get()) t->SetText(value);
        });
    }
    return text;
}

Button* AddButton(RectTransform* rect, Color color, const std::string& key, int size, Color labelColor) {
    Image* image = AddImage(rect, color, "rounded_rect");
    auto* button = rect->gameObject().AddComponent<Button>();
    button->SetTargetGraphic(image);
    AddLabel(Rect("Label", &rect->gameObject(), {0, 0}, {1, 1}, {24, 0}, {-24, 0}), key, size, labelColor);
    return button;
}

}  // namespace StompwellScripts::Tutorial::Ui
