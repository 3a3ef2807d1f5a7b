#pragma once
// Small builders shared by the guidance overlays and popups.
#include <memory>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace StompwellScripts::Tutorial::Ui {

// A rectangle under the parent between the anchors, inset by the offsets.
engine::ui::RectTransform* Rect(const std::string& name, engine::GameObject* parent,
                                engine::ui::Vector2 anchorMin, engine::ui::Vector2 anchorMax,
                                engine::ui::Vector2 offsetMin = {}, engine::ui::Vector2 offsetMax = {});
engine::ui::Image* AddImage(engine::ui::RectTransform* rect, engine::ui::Color color,
                            const std::string& sprite = {});
// A label translated from the key (kept in step with the language), or fixed text without one.
engine::ui::Text* AddLabel(engine::ui::RectTransform* rect, const std::string& key, int size,
                           engine::ui::Color color,
                           engine::ui::TextAnchor alignment = engine::ui::TextAnchor::MiddleCenter,
                           engine::ui::FontStyle style = engine::ui::FontStyle::Bold);
// A rounded button of the colour with a translated label.
engine::ui::Button* AddButton(engine::ui::RectTransform* rect, engine::ui::Color color,
                              const std::string& key, int size, engine::ui::Color labelColor);

}  // namespace StompwellScripts::Tutorial::Ui
