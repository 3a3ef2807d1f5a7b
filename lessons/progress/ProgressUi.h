#pragma once
// The look the progress screen and the trophy popup share: colours and the few builders of
// their templates.
#include <memory>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "shell/utils/ui/UiUtils.h"

namespace StompwellScripts::Progress::Ui {

using engine::ui::Color;
using engine::ui::Vector2;

inline constexpr Color Backdrop{0.055f, 0.05f, 0.11f, 1};
inline constexpr Color Surface{0.12f, 0.11f, 0.22f, 1};
inline constexpr Color Accent{0.45f, 0.36f, 1.0f, 1};
inline constexpr Color Lavender{183 / 255.0f, 182 / 255.0f, 1.0f, 1};
inline constexpr Color Track{1, 1, 1, 0.12f};

engine::ui::RectTransform* Rect(const std::string& name, engine::ui::RectTransform* parent, Vector2 anchorMin,
                                Vector2 anchorMax, Vector2 sizeDelta = {0, 0}, Vector2 position = {0, 0});
// A child of fixed height in a vertical layout.
engine::ui::RectTransform* Row(const std::string& name, engine::ui::RectTransform* list, float height);
engine::ui::Image* AddImage(engine::ui::RectTransform* rect, std::shared_ptr<engine::ui::Sprite> sprite,
                            Color color, bool raycast = false);
// A code-made sprite by name ("rounded_rect", "circle"...), sliced when it has borders.
engine::ui::Image* AddShape(engine::ui::RectTransform* rect, const std::string& sprite, Color color,
                            bool raycast = false);
// A text following the localisation key, or a fixed text when the key is empty.
engine::ui::Text* AddText(engine::ui::RectTransform* rect, const std::string& key, int size,
                          engine::ui::TextAnchor alignment, Color color, bool bold = false);
engine::ui::Button* AddButton(engine::ui::RectTransform* rect, engine::ui::Graphic* target);
// A horizontal bar from 0 to 1 filled in the colour, driven by a controller writing "000 %"
// into the value text.
Utils::SliderController* AddBar(engine::ui::RectTransform* rect, Color fill, engine::ui::Text* valueText);

}  // namespace StompwellScripts::Progress::Ui
