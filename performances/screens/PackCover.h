#pragma once
// The pack cover the performance screens show.
#include <string>

#include "engine/ui/Graphic.h"
#include "foundation/ui/DistantTexture.h"

namespace StompwellScripts::Performances {

// The files-kit picture of that id in the image, the "cover" placeholder until it is there.
void ShowCover(Orvix::Kit::UIKit::DistantTexture::IDistantTextureDisplayer* displayer,
               const std::string& coverId, engine::ui::Image* image);

}  // namespace StompwellScripts::Performances
