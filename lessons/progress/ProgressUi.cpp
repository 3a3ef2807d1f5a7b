#include "lessons/progress/ProgressUi.h"

#include "engine/render/UiRenderer.h"
#include "engine/ui/Layout.h"
#include "lessons/progress/ProgressServices.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/i18n/TranslatableElement.h"

namespace StompwellScripts::Progress {

std::string FormatText(std::string_view text, const std::string& argument) {
    std::string out(text);
    for (std::size_t at = out.find("{0}"); at != std::string::npos;
         at = out.find("{0}", at + argument.size()))
        out.replace(at, 3, argument);
    return out;
}

std::string Localized(const std::string& key) {
    if (i18n::LocalizationManager::LoadedLanguage().empty()) return key;
    return i18n::LocalizationManager::GetLocalizedValue(key);
}

std::string LocalizedCount(const std::string& key, int count) {
    if (i18n::LocalizationManager::LoadedLanguage().empty()) return FormatText(key, std::to_string(count));
    return i18n::LocalizationManager::GetLocalizedCount(key, count);
}

}  // namespace StompwellScripts::Progress

namespace StompwellScripts::Progress::Ui {

using namespace engine::ui;

RectTransform* Rect(const std::string& name, RectTransform* parent, Vector2 anchorMin, Vector2 anchorMax,
                    Vector2 sizeDelta, Vector2 position) {
    RectTransform* rect = CreateRect(name, parent);
    rect->SetAnchors(anchorMin, anchorMax);
    rect->SetSizeDelta(sizeDelta);
    rect->SetAnchoredPosition(position);
    return rect;
}

RectTransform* Row(const std::string& name, RectTransform* list, float height) {
    RectTransform* row = CreateRect(name, list);
    row->gameObject().AddComponent<LayoutElement>()->preferredHeightValue = height;
    return row;
}

Image* AddImage(RectTransform* rect, std::shared_ptr<Sprite> sprite, Color color, bool raycast) {
    auto* image = rect->gameObject().AddComponent<Image>();
    image->SetSprite(std::move(sprite));
    image->SetColor(color);
    image->SetRaycastTarget(raycast);
    return image;
}

Image* AddShape(RectTransform* rect, const std::string& sprite, Color color, bool raycast) {
    Image* image = AddImage(rect, engine::render::AppSprite(sprite), color, raycast);
    if (const auto* made = engine::render::AppSprites::Find(sprite); made && made->borders.any())
        image->SetType(Image::Type::Sliced);
    return image;
}

Text* AddText(RectTransform* rect, const std::string& key, int size, TextAnchor alignment, Color color,
              bool bold) {
    auto* text = rect->gameObject().AddComponent<Text>();
    text->SetFontSize(size);
    text->SetAlignment(alignment);
    text->SetColor(color);
    text->SetFontStyle(bold ? FontStyle::Bold : FontStyle::Normal);
    text->SetRaycastTarget(false);
    if (!key.empty()) {
        engine::WeakRef<Text> weak(text);
        rect->gameObject().AddComponent<i18n::TranslatableElement>(key, [weak](const std::string& value) {
            if (Text* t = weak.Get()) t->SetText(value);
        });
    }
    return text;
}

Button* AddButton(RectTransform* rect, Graphic* target) {
    auto* button = rect->gameObject().AddComponent<Button>();
    button->SetTargetGraphic(target);
    return button;
}

Utils::SliderController* AddBar(RectTransform* rect, Color fill, Text* valueText) {
    AddShape(rect, "rounded_rect_small", Track);
    RectTransform* area = Rect("FillArea", rect, {0, 0}, {1, 1});
    RectTransform* bar = Rect("Fill", area, {0, 0}, {1, 1});
    AddShape(bar, "rounded_rect_small", fill);
    auto* slider = rect->gameObject().AddComponent<Slider>();
    slider->SetInteractable(false);
    slider->SetFillRect(bar);
    slider->SetMinValue(0);
    slider->SetMaxValue(1);
    auto* controller = rect->gameObject().AddComponent<Utils::SliderController>();
    controller->Wire(slider, valueText);
    return controller;
}

}  // namespace StompwellScripts::Progress::Ui
