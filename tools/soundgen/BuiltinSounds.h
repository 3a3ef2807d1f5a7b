#pragma once
// The app's 28 built-in sounds, each synthesized from code.
#include <string>
#include <vector>

#include "tools/synth/Synth.h"

namespace tools::soundgen {

struct BuiltinSound {
    std::string name;  // asset name: "SamplesOrvix/" + name + ".opus"
    synth::Audio audio;
};

// The asset names in the app's table order.
const std::vector<std::string>& BuiltinSoundNames();
// Renders one sound by asset name; throws std::invalid_argument for an unknown name.
synth::Audio RenderBuiltinSound(const std::string& name);

}  // namespace tools::soundgen
