#pragma once
// What a pack's cover shows until its picture is there, on every screen that shows covers.
#include <memory>

#include "engine/ui/Graphic.h"

namespace StompwellScripts::Content::Data {

// One sprite for the process: a violet gradient named "cover".
std::shared_ptr<engine::ui::Sprite> CoverPlaceholder();

}  // namespace StompwellScripts::Content::Data
