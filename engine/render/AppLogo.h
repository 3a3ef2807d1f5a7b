#pragma once
// The app's logo, drawn by code at any size: a dark rounded tile holding a two-by-two grid of
// pads in the colours of the drums, bass, lead and fx pads, each lighter at the top as the pad
// faces are. The launch screen shows it and the desktop window takes it as its icon.
#include <array>
#include <memory>

#include "engine/render/RenderTypes.h"

namespace engine::render {

// Drums, bass, lead and fx, as the pad faces colour them (pad/screen/PadSprites.cpp).
inline constexpr std::array<Color, 4> kLogoPadColours = {
    Color{1.00f, 0.42f, 0.21f, 1}, Color{0.22f, 0.55f, 1.00f, 1}, Color{0.80f, 0.30f, 1.00f, 1},
    Color{0.16f, 0.85f, 0.62f, 1}};

// Straight (not premultiplied) RGBA, `size` by `size` pixels, transparent outside the tile.
std::shared_ptr<Bitmap> DrawAppLogo(int size);

}  // namespace engine::render
