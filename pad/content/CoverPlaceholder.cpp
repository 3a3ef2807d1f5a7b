/*
 * Builds the cover sprite on the first call and hands that same shared sprite to later callers.
 */
#include "pad/content/CoverPlaceholder.h"

#include "engine/render/SpriteFactory.h"
#include "engine/render/UiRenderer.h"
#include "pad/content/CatalogFormats.h"

namespace StompwellScripts::Content::Data {

std::shared_ptr<engine::ui::Sprite> CoverPlaceholder() {
    // The static keeps a reference of its own, so the sprite stays when callers drop theirs.
    static std::shared_ptr<engine::ui::Sprite> sprite =
        engine::render::MakeUiSprite(engine::render::SpriteFactory::Gradient(64, 64, {0.24f, 0.2f, 0.42f, 1},
                                                                             {0.12f, 0.1f, 0.22f, 1}, true),
                                     PlaceholderConstCOVER);
    return sprite;
}

}  // namespace StompwellScripts::Content::Data
