#pragma once
// Small building blocks of the lesson widgets, made by code.
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace StompwellScripts::LessonWidgets {

// A child filling its parent, inset by the margin on every side.
engine::ui::RectTransform* Stretched(const std::string& name, engine::ui::RectTransform& parent,
                                     float margin = 0);
// An image of the app's code-made sprite set; it never takes the pointer.
engine::ui::Image* AddImage(engine::ui::RectTransform& rect, const std::string& sprite,
                            engine::ui::Color color);
// Four bars along the rectangle's edges, the thickness a share of its width.
void AddFrame(engine::ui::RectTransform& rect, float thicknessShare, engine::ui::Color color);
// The text of a key in the loaded language; the key itself while no language is loaded (screens
// can be built before).
std::string Localized(const char* key);
// The point of the pad rectangle's centre in the container's space, relative to the container's
// centre.
engine::ui::Vector2 CentreIn(const engine::ui::RectTransform& container,
                             const engine::ui::RectTransform& pad);

}  // namespace StompwellScripts::LessonWidgets
