#pragma once
// The app's pictures made by code: shapes and icons drawn white with smooth edges (a tint
// colours them), and gradients. Rounded rectangles come with the borders that slice them
// without stretching their corners.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderTypes.h"

namespace engine::render {

struct MadeSprite {
    std::shared_ptr<const Bitmap> bitmap;
    Borders borders;  // for sliced drawing; zero for the rest
};

class SpriteFactory {
public:
    static MadeSprite RoundedRect(int width, int height, float radius);
    static MadeSprite Circle(int diameter);
    static MadeSprite Ring(int diameter, float thickness);
    // From `from` at the top (or left) to `to` at the bottom (or right).
    static MadeSprite Gradient(int width, int height, Color from, Color to, bool vertical);
    // Any simple polygon, corners in pixels of the width by height picture (y down).
    static MadeSprite Polygon(int width, int height, const std::vector<Point>& corners);

    // Lays the white coverage of `shape` at (x0, y0) over `into`, shaded from `top` on its first
    // row to `bottom` on its last; pixels outside `into` are dropped.
    static void PaintOver(Bitmap& into, const Bitmap& shape, int x0, int y0, Color top, Color bottom);

    // Icon names: "play", "pause", "stop", "record", "back", "close", "star", "lock", "check",
    // "plus", "menu", "heart". nullptr bitmap for another name.
    static MadeSprite Icon(const std::string& name, int size);
    static const std::vector<std::string>& IconNames();
};

// The named set the app draws with, made once on first use: "rounded_rect", "rounded_rect_small",
// "circle", "ring", "gradient_vertical", "gradient_horizontal" and "icon_<name>" for every icon.
class AppSprites {
public:
    static const MadeSprite* Find(const std::string& name);
    static std::vector<std::string> Names();
};

}  // namespace engine::render
