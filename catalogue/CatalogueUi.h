#pragma once
// The catalogue's look: its colours and the few builders its templates share.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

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

constexpr Color WithAlpha(Color c, float a) {
    return {c.r, c.g, c.b, a};
}

// A child filling the parent, inset by `inset` on every side.
engine::ui::RectTransform& Stretch(engine::GameObject& object, float inset = 0);
engine::GameObject* Child(const std::string& name, engine::GameObject* parent);
// A child anchored at one point of the parent, with its pivot there too.
engine::ui::RectTransform& Place(engine::GameObject& object, Vector2 anchor, Vector2 size,
                                 Vector2 position = {0, 0});

engine::ui::Text* MakeText(engine::GameObject& object, int fontSize, Color color,
                           engine::ui::TextAnchor alignment = engine::ui::TextAnchor::MiddleLeft,
                           bool bold = false);
// An image of a code-made sprite ("rounded_rect", "circle", "icon_play"...), sliced when it has borders.
engine::ui::Image* MakeImage(engine::GameObject& object, const std::string& sprite, Color color,
                             bool raycast = false);
engine::ui::Button* MakeButton(engine::GameObject& object, engine::ui::Graphic* target);

}  // namespace StompwellScripts::Catalogue::Ui
