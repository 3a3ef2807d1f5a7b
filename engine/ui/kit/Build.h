#pragma once
// The builders of code-built screens: where a node sits in its parent, and the text, picture,
// button and group it carries. Every screen template speaks this one vocabulary.
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine::ui::kit {

constexpr Color Alpha(Color c, float a) {
    return {c.r, c.g, c.b, a};
}

// Fills the parent, inset by `inset` on every side.
RectTransform& Stretch(GameObject& object, float inset = 0);
// Spans [anchorMin, anchorMax] of the parent, its corners moved by the two offsets.
RectTransform& Stretch(GameObject& object, Vector2 anchorMin, Vector2 anchorMax, Vector2 offsetMin = {0, 0},
                       Vector2 offsetMax = {0, 0});
// A fixed size at one point of the parent, with its pivot at that point too.
RectTransform& Place(GameObject& object, Vector2 anchor, Vector2 size, Vector2 position = {0, 0});
// Spans [anchorMin, anchorMax] of the parent grown by `size`, its centre moved by `position`.
RectTransform& Span(GameObject& object, Vector2 anchorMin, Vector2 anchorMax, Vector2 size = {0, 0},
                    Vector2 position = {0, 0});
// The same four on a new child of the parent, which they return.
GameObject* Stretch(const std::string& name, GameObject* parent, float inset = 0);
GameObject* Stretch(const std::string& name, GameObject* parent, Vector2 anchorMin, Vector2 anchorMax,
                    Vector2 offsetMin = {0, 0}, Vector2 offsetMax = {0, 0});
GameObject* Place(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 size,
                  Vector2 position = {0, 0});
GameObject* Span(const std::string& name, GameObject* parent, Vector2 anchorMin, Vector2 anchorMax,
                 Vector2 size = {0, 0}, Vector2 position = {0, 0});
// A span under a parent's rectangle, for trees built of rectangles.
RectTransform* Span(const std::string& name, RectTransform* parent, Vector2 anchorMin, Vector2 anchorMax,
                    Vector2 size = {0, 0}, Vector2 position = {0, 0});

// A text that lets touches through to what lies under it.
Text* Label(GameObject& object, int fontSize, Color color, TextAnchor alignment = TextAnchor::MiddleCenter,
            bool bold = false);
// An image of a code-made sprite ("rounded_rect", "circle", "icon_play"...), sliced when the sprite
// has borders; an empty name draws a plain rectangle.
Image* Picture(GameObject& object, const std::string& sprite, Color color, bool raycast = false);
// An image of the sprite as it is given, never sliced.
Image* Picture(GameObject& object, std::shared_ptr<Sprite> sprite, Color color, bool raycast = false);
// A button pressed through the target, which then catches touches.
Button* Clickable(GameObject& object, Graphic* target);
CanvasGroup* Group(GameObject& object, float alpha = 1);

struct LabelledButton {
    Button* button;
    Text* label;
};
struct IconButton {
    Button* button;
    Image* icon;
};
// The object as a button on a rounded picture of the colour, with a bold label centred between its
// sides moved in by `inset`.
LabelledButton RoundedButton(GameObject& object, Color color, int fontSize, Color labelColor,
                             float inset = 0);
// The object as a button on a circle of the colour, with the sprite at half its size in the middle.
IconButton RoundButton(GameObject& object, Color color, const std::string& sprite);

}  // namespace engine::ui::kit
