#include "engine/render/AppLogo.h"

#include <algorithm>
#include <cmath>

#include "engine/render/SpriteFactory.h"

namespace engine::render {

namespace {

// Vertical shading: `top` at the first row to `bottom` at the last.
struct Shade {
    Color top, bottom;
    Color At(float t) const {
        return {top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                top.b + (bottom.b - top.b) * t, 1};
    }
};

Shade PadShade(Color c) {
    auto scaled = [&c](float k) {
        return Color{std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), 1};
    };
    return {scaled(1.15f), scaled(0.8f)};
}

// Lays the white coverage `shape` at (x0, y0) over `into`, coloured by the shade.
void Over(Bitmap& into, const Bitmap& shape, int x0, int y0, const Shade& shade) {
    const float rows = static_cast<float>(std::max(1, shape.height - 1));
    for (int y = 0; y < shape.height; ++y) {
        const Color c = shade.At(static_cast<float>(y) / rows);
        for (int x = 0; x < shape.width; ++x) {
            const int tx = x0 + x, ty = y0 + y;
            if (tx < 0 || ty < 0 || tx >= into.width || ty >= into.height) continue;
            const float a = static_cast<float>(shape.At(x, y)[3]) / 255.0f;
            if (a <= 0) continue;
            std::uint8_t* p = into.At(tx, ty);
            const float below = static_cast<float>(p[3]) / 255.0f * (1 - a);
            const float out = a + below;
            auto mix = [&](float top, std::uint8_t under) {
                const float v = (top * a + static_cast<float>(under) / 255.0f * below) / out;
                return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
            };
            p[0] = mix(c.r, p[0]);
            p[1] = mix(c.g, p[1]);
            p[2] = mix(c.b, p[2]);
            p[3] = static_cast<std::uint8_t>(std::lround(out * 255.0f));
        }
    }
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
    const int pad = (size - 2 * margin - gap) / 2;
    const MadeSprite face = SpriteFactory::RoundedRect(pad, pad, 0.22f * static_cast<float>(pad));
    for (int i = 0; i < 4; ++i) {
        const int x = margin + (i % 2) * (pad + gap), y = margin + (i / 2) * (pad + gap);
        Over(*logo, *face.bitmap, x, y, PadShade(kLogoPadColours[static_cast<std::size_t>(i)]));
    }
    return logo;
}

}  // namespace engine::render
