#pragma once
// The size of the performance dialogs on a 4:3 screen.
#include "engine/core/GameObject.h"

namespace StompwellScripts::Performances {

// On a 4:3 screen held upright the canvas is twice a phone's width and one and a half its height:
// a dialog's panel grows by half there, so that it reads as large as on a phone. Held in landscape
// the canvas is lower than a phone's, so the panel keeps the phone's size and still fits.
inline constexpr float TabletScale = 1.5f;
bool GrowsForTablet();
void GrowForTablet(engine::GameObject* panel);

}  // namespace StompwellScripts::Performances
