#pragma once
// The look the progress screen and the trophy popup share: colours, the rows of their lists and
// the accuracy bars.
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

// A child of fixed height in a vertical layout.
engine::ui::RectTransform* Row(const std::string& name, engine::ui::RectTransform* list, float height);
// A horizontal bar from 0 to 1 filled in the colour, driven by a controller writing "000 %"
// into the value text.
Utils::SliderController* AddBar(engine::ui::RectTransform* rect, Color fill, engine::ui::Text* valueText);

}  // namespace StompwellScripts::Progress::Ui
