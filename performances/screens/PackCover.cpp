/*
 * Puts the placeholder into the image first and then asks the displayer for the picture, so a
 * missing displayer, an empty id or a failed request leaves the placeholder; a failed request is
 * also logged.
 */
#include "performances/screens/PackCover.h"

#include "engine/core/Log.h"
#include "pad/content/CoverPlaceholder.h"

namespace StompwellScripts::Performances {

void ShowCover(Orvix::Kit::UIKit::DistantTexture::IDistantTextureDisplayer* displayer,
               const std::string& coverId, engine::ui::Image* image) {
    if (image == nullptr) return;
    image->SetSprite(Content::Data::CoverPlaceholder());
    if (displayer == nullptr || coverId.empty()) return;
    displayer->DisplayOrvixFileTexture(
        coverId, image, Content::Data::CoverPlaceholder(),
        [coverId](const Orvix::Kit::BaseKit::Network::RequestError&) {
            engine::Log::Warning("[PerformanceScreens] cover " + coverId + " not shown");
        });
}

}  // namespace StompwellScripts::Performances
