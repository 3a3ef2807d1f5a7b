/*
 * Builds the placeholder cover, a 64 by 64 gradient sprite, on the first call and returns that
 * same sprite later, through a function-local static.
 */
#include "lessons/ui/LessonScreenServices.h"

#include "engine/render/SpriteFactory.h"
#include "engine/render/UiRenderer.h"

namespace StompwellScripts::Lessons {

Sprite CoverPlaceholder() {
    static Sprite sprite =
        engine::render::MakeUiSprite(engine::render::SpriteFactory::Gradient(64, 64, {0.26f, 0.22f, 0.46f, 1},
                                                                             {0.12f, 0.1f, 0.22f, 1}, true),
                                     "cover");
    return sprite;
}

}  // namespace StompwellScripts::Lessons
