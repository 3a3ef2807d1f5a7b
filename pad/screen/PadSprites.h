#pragma once
// The default pad face of each sample group: a rounded pad in the group's colour, lighter at the
// top, drawn by code so the app needs no picture files for its pads.
#include "pad/samples/SampleConfigs.h"

namespace StompwellScripts::Pad {

Sample::SampleConfigs MakePadSampleConfigs();
// The face of a pad whose group has no picture of its own.
std::shared_ptr<engine::ui::Sprite> NeutralPadSprite();

}  // namespace StompwellScripts::Pad
