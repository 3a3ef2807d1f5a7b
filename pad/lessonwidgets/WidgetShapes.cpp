/*
 * Makes plain UI parts under a given rectangle, looks up texts by key and measures where a pad
 * lies within another rectangle. The parts hang on the parent through anchors, so they follow it
 * when it is resized. Images and frame bars let the pointer through to what lies beneath. No state
 * is kept between calls.
 */
#include "pad/lessonwidgets/WidgetShapes.h"

#include "engine/core/GameObject.h"
#include "engine/render/UiRenderer.h"
#include "shell/i18n/LocalizationManager.h"

namespace StompwellScripts::LessonWidgets {

using engine::ui::RectTransform;

RectTransform* Stretched(const std::string& name, RectTransform& parent, float margin) {
    RectTransform* rect = engine::ui::CreateRect(name, &parent);
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetOffsetMin({margin, margin});
    rect->SetOffsetMax({-margin, -margin});
    return rect;
}

engine::ui::Image* AddImage(RectTransform& rect, const std::string& sprite, engine::ui::Color color) {
    auto* image = rect.gameObject().AddComponent<engine::ui::Image>();
    image->SetSprite(engine::render::AppSprite(sprite));
    image->SetColor(color);
    image->SetRaycastTarget(false);
    return image;
}

void AddFrame(RectTransform& rect, float share, engine::ui::Color color) {
    struct Bar {
        const char* name;
        engine::ui::Vector2 min, max;
    };
    // The side bars stop short of the top and bottom ones, so no corner is drawn twice, which a
    // translucent colour would show. With a share of 0.1 the left bar covers x 0 to 0.1 and y 0.1
    // to 0.9.
    const Bar bars[] = {{"Top", {0, 1 - share}, {1, 1}},
                        {"Bottom", {0, 0}, {1, share}},
                        {"Left", {0, share}, {share, 1 - share}},
                        {"Right", {1 - share, share}, {1, 1 - share}}};
    for (const Bar& bar : bars) {
        RectTransform* edge = engine::ui::CreateRect(bar.name, &rect);
        edge->SetAnchors(bar.min, bar.max);
        edge->SetOffsetMin({0, 0});
        edge->SetOffsetMax({0, 0});
        auto* image = edge->gameObject().AddComponent<engine::ui::Image>();
        image->SetColor(color);
        image->SetRaycastTarget(false);
    }
}

std::string Localized(const char* key) {
    if (i18n::LocalizationManager::LoadedLanguage().empty()) return key;
    return i18n::LocalizationManager::GetLocalizedValue(key);
}

engine::ui::Vector2 CentreIn(const RectTransform& container, const RectTransform& pad) {
    const RectTransform::Placement in = container.placement();
    engine::ui::Matrix2D toLocal;
    // A transform that can't be inverted, such as one scaled to zero, yields the container's own
    // centre.
    if (!in.toWorld.Inverse(toLocal)) return {};
    const engine::ui::Rect padBounds = RectTransform::Bounds(RectTransform::WorldCorners(pad.placement()));
    const engine::ui::Vector2 local = toLocal.Apply(padBounds.center());
    // Taking the rectangle's centre off makes the result independent of the container's pivot.
    return local - in.rect.center();
}

}  // namespace StompwellScripts::LessonWidgets
