#pragma once
// The button the guidance overlays and popups share.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace StompwellScripts::Tutorial::Ui {

// A rounded button of the colour with a bold label translated from the key (none without one).
engine::ui::Button* RoundedButton(engine::GameObject& object, engine::ui::Color color, const std::string& key,
                                  int size, engine::ui::Color labelColor);

}  // namespace StompwellScripts::Tutorial::Ui
