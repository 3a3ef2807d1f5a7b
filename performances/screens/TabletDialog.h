#pragma once
// The size of the performance dialogs on a 4:3 screen.
#include "engine/core/GameObject.h"

namespace StompwellScripts::Performances {

// On a 4:3 screen the canvas is twice a phone's width and one and a half its height: a dialog's
// panel grows by half there, so that it reads as large as on a phone.
inline constexpr float TabletScale = 1.5f;
void GrowForTablet(engine::GameObject* panel);

}  // namespace StompwellScripts::Performances
