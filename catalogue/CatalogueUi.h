#pragma once
// The catalogue's colours.
#include "engine/ui/Graphic.h"

namespace StompwellScripts::Catalogue::Ui {

using engine::ui::Color;
using engine::ui::Vector2;

inline constexpr Color Background{0.055f, 0.05f, 0.11f, 1};
inline constexpr Color Surface{0.11f, 0.1f, 0.2f, 1};
inline constexpr Color Accent{0.45f, 0.36f, 1.0f, 1};
// The accent for text, readable over the accent's own highlight too.
inline constexpr Color AccentText{0.74f, 0.68f, 1.0f, 1};
// 183/182/255, the unselected tab label and the secondary text.
inline constexpr Color Lavender{183 / 255.0f, 182 / 255.0f, 1.0f, 1};

}  // namespace StompwellScripts::Catalogue::Ui
