#include "lessons/ui/LessonUi.h"

#include <algorithm>

#include "engine/render/UiRenderer.h"
#include "lessons/engine/Lesson.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/screens/ScreenBehaviour.h"
#include "shell/utils/ui/UiUtils.h"

namespace StompwellScripts::Lessons::Ui {

using engine::ui::RectTransform;

engine::GameObject* Node(engine::GameObject* parent, const std::string& name, Vector2 anchorMin,
                         Vector2 anchorMax, Vector2 offsetMin, Vector2 offsetMax) {
    engine::GameObject* object = engine::ui::CreateUIObject(name, parent);
    RectTransform& rect = RectTransform::Of(*object);
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetOffsetMin(offsetMin);
    rect.SetOffsetMax(offsetMax);
    return object;
}

engine::GameObject* Pinned(engine::GameObject* parent, const std::string& name, Vector2 anchor, Vector2 size,
                           Vector2 position) {
    engine::GameObject* object = engine::ui::CreateUIObject(name, parent);
    RectTransform& rect = RectTransform::Of(*object);
    rect.SetAnchors(anchor, anchor);
    rect.SetPivot(anchor);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    return object;
}

engine::ui::Image* Picture(engine::GameObject& object, const std::string& sprite, Color color, bool raycast) {
    return engine::render::AddAppImage(object, sprite, color, raycast);
}

engine::ui::Text* Label(engine::GameObject& object, int fontSize, Color color,
                        engine::ui::TextAnchor alignment, bool bold) {
    auto* text = object.AddComponent<engine::ui::Text>();
    text->SetFontSize(fontSize);
    text->SetColor(color);
    text->SetAlignment(alignment);
    if (bold) text->SetFontStyle(engine::ui::FontStyle::Bold);
    text->SetRaycastTarget(false);
    return text;
}

engine::ui::Button* Clickable(engine::GameObject& object, engine::ui::Graphic* target) {
    auto* button = object.AddComponent<engine::ui::Button>();
    if (target) {
        target->SetRaycastTarget(true);
        button->SetTargetGraphic(target);
    }
    return button;
}

engine::ui::CanvasGroup* Group(engine::GameObject& object, float alpha) {
    auto* group = object.AddComponent<engine::ui::CanvasGroup>();
    group->SetAlpha(alpha);
    return group;
}

std::string Text(const std::string& key) {
    if (i18n::LocalizationManager::LoadedLanguage().empty()) return key;
    return i18n::LocalizationManager::GetLocalizedValue(key);
}

int StarsOf(float score) {
    return LessonUtils::ConvertToNumberOfStars(std::clamp(score, 0.0f, 1.0f));
}

std::string CoverId(const Content::Data::SamplePack& pack, Content::Data::CoverSize size) {
    if (!pack.Images) return "";
    if (const auto* device = Screen::ScreenDevice::Get()) return pack.GetCoverId(size, *device);
    const Content::Data::SamplePackImages& i = *pack.Images;
    switch (size) {
        case Content::Data::CoverSize::Small:
            return i.Small2x;
        case Content::Data::CoverSize::Medium:
            return i.Medium2x;
        case Content::Data::CoverSize::Large:
            return i.Large2x;
    }
    return "";
}

std::string PercentText(float percent) {
    return Utils::FormatCustomNumber(percent, "0") + "%";
}

}  // namespace StompwellScripts::Lessons::Ui

namespace StompwellScripts::Lessons::Ui {

std::string Format(std::string text, const std::vector<std::string>& arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string placeholder = "{" + std::to_string(i) + "}";
        for (std::size_t at = text.find(placeholder); at != std::string::npos;
             at = text.find(placeholder, at + arguments[i].size()))
            text.replace(at, placeholder.size(), arguments[i]);
    }
    return text;
}

}  // namespace StompwellScripts::Lessons::Ui
