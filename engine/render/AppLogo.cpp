/*
 * Paints the logo in layers on one bitmap: first the tile over the whole area, then one pad shape
 * four times, each with its own shading. All lengths are fractions of the size, rounded to whole
 * pixels.
 */
#include "engine/render/AppLogo.h"

#include <algorithm>
#include <cmath>

#include "engine/render/SpriteFactory.h"

namespace engine::render {

namespace {

// Vertical shading: `top` at the first row to `bottom` at the last.
struct Shade {
    Color top, bottom;
};

// Channels are capped at 1: orange (1.00, 0.42, 0.21) gives about (1.00, 0.48, 0.24) at the top
// and (0.80, 0.34, 0.17) at the bottom.
Shade PadShade(Color c) {
    auto scaled = [&c](float k) {
        return Color{std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), 1};
    };
    return {scaled(1.15f), scaled(0.8f)};
}

void Over(Bitmap& into, const Bitmap& shape, int x0, int y0, const Shade& shade) {
    SpriteFactory::PaintOver(into, shape, x0, y0, shade.top, shade.bottom);
}

}  // namespace

std::shared_ptr<Bitmap> DrawAppLogo(int size) {
    size = std::max(8, size);
    const float s = static_cast<float>(size);
    auto logo = std::make_shared<Bitmap>(size, size);
    const MadeSprite tile = SpriteFactory::RoundedRect(size, size, 0.23f * s);
    Over(*logo, *tile.bitmap, 0, 0, {{0.21f, 0.18f, 0.36f, 1}, {0.10f, 0.09f, 0.19f, 1}});

    const int margin = static_cast<int>(std::lround(0.16f * s));
    const int gap = std::max(1, static_cast<int>(std::lround(0.07f * s)));
    // At size 100 the margin is 16, the gap 7 and a pad 61 / 2 = 30; the odd pixel is left at the
    // far side.
    const int pad = (size - 2 * margin - gap) / 2;
    const MadeSprite face = SpriteFactory::RoundedRect(pad, pad, 0.22f * static_cast<float>(pad));
    for (int i = 0; i < 4; ++i) {
        const int x = margin + (i % 2) * (pad + gap), y = margin + (i / 2) * (pad + gap);
        Over(*logo, *face.bitmap, x, y, PadShade(kLogoPadColours[static_cast<std::size_t>(i)]));
    }
    return logo;
}

}  // namespace engine::render
