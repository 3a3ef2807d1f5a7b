#pragma once
// Value types of the renderer. Coordinates are output pixels with the origin at the top-left
// corner and y growing downwards, as SDL has them; the UI walker converts from the UI's
// bottom-left origin.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine::render {

struct Point {
    float x = 0.0f;
    float y = 0.0f;
};

struct RectF {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    float right() const { return x + w; }
    float bottom() const { return y + h; }
    bool empty() const { return w <= 0.0f || h <= 0.0f; }
    RectF Intersect(const RectF& o) const {
        const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
        const float x1 = std::min(right(), o.right()), y1 = std::min(bottom(), o.bottom());
        return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
};

// Straight (not premultiplied) colour, each channel 0..1.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Rgb8(int r, int g, int b, int a = 255) {
        return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                static_cast<float>(b) / 255.0f, static_cast<float>(a) / 255.0f};
    }
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
};

// One pixel read back from a render target.
struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba8&) const = default;
};

// A quadrilateral in output pixels, corners in the UI's order: bottom-left, top-left,
// top-right, bottom-right (bottom meaning the lower edge on screen). A plain rectangle and a
// rotated or scaled UI rectangle are drawn the same way.
struct Quad {
    Point bl, tl, tr, br;

    static Quad FromRect(const RectF& r) {
        return {{r.x, r.bottom()}, {r.x, r.y}, {r.right(), r.y}, {r.right(), r.bottom()}};
    }
    // The point at (u, v) of the unit square, u left to right and v bottom to top.
    Point At(float u, float v) const {
        const float a = (1 - u) * (1 - v), b = u * (1 - v), c = (1 - u) * v, d = u * v;
        return {bl.x * a + br.x * b + tl.x * c + tr.x * d, bl.y * a + br.y * b + tl.y * c + tr.y * d};
    }
    float width() const;
    float height() const;
    RectF Bounds() const;
};

// Pixels in memory, 4 bytes per pixel in R, G, B, A order, rows top to bottom.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    // Bumped whenever the pixels change, so the renderer uploads them again.
    std::uint64_t revision = 0;

    Bitmap() = default;
    Bitmap(int w, int h)
        : width(w), height(h), rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0) {}
    std::uint8_t* At(int x, int y) {
        return rgba.data() +
               (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
                   4;
    }
    const std::uint8_t* At(int x, int y) const {
        return rgba.data() +
               (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
                   4;
    }
};

// Pixels the renderer may draw, identified by an owner it can watch: the upload is kept while
// the owner lives and its revision stays the same.
struct ImageRef {
    std::shared_ptr<const void> owner;
    int width = 0;
    int height = 0;
    const std::uint8_t* rgba = nullptr;
    std::uint64_t revision = 0;

    static ImageRef Of(const std::shared_ptr<const Bitmap>& bitmap) {
        if (!bitmap) return {};
        return {bitmap, bitmap->width, bitmap->height, bitmap->rgba.data(), bitmap->revision};
    }
    bool valid() const { return owner && width > 0 && height > 0 && rgba; }
};

enum class ImageKind : std::uint8_t { Simple, Sliced, Tiled, Filled };
enum class FillMethod : std::uint8_t { Horizontal, Vertical, Radial90, Radial180, Radial360 };

// Borders of a sliced image, in texture pixels.
struct Borders {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool any() const { return left > 0 || bottom > 0 || right > 0 || top > 0; }
};

struct ImageStyle {
    ImageKind kind = ImageKind::Simple;
    // Part of the texture drawn, in texture pixels (y down); empty means the whole texture.
    std::optional<RectF> source;
    // Sliced and tiled: output pixels per texture pixel for the borders and the tiles.
    Borders borders;
    float pixelScale = 1.0f;
    bool fillCenter = true;
    // Filled. Origins: horizontal Left 0, Right 1; vertical Bottom 0, Top 1; radial 90
    // BottomLeft 0, TopLeft 1, TopRight 2, BottomRight 3; radial 180 Bottom 0, Left 1, Top 2,
    // Right 3; radial 360 Bottom 0, Right 1, Top 2, Left 3.
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    float fillAmount = 1.0f;
    bool fillClockwise = true;
};

// How a picture meets its rectangle: stretched to it, fitted inside it (bars left clear) or
// filling it (the overflow cut).
enum class ImageFit : std::uint8_t { Stretch, Fit, Fill };

struct RoundedStyle {
    float cornerRadius = 0.0f;  // output pixels
    float borderWidth = 0.0f;   // output pixels; 0: no border
    Color borderColor = Color::Clear();
    ImageFit fit = ImageFit::Stretch;
};

enum class HAlign : std::uint8_t { Left, Center, Right };
enum class VAlign : std::uint8_t { Top, Middle, Bottom };

enum class TextStyle : std::uint8_t { Normal = 0, Bold = 1, Italic = 2, BoldItalic = 3 };

struct TextFormat {
    std::string fontPath;  // empty: the system's default sans font
    float size = 14.0f;    // output pixels
    TextStyle style = TextStyle::Normal;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wrap = true;
    // Lines that do not fit the rectangle's height are dropped unless overflow is allowed.
    bool verticalOverflow = false;
    float lineSpacing = 1.0f;
};

}  // namespace engine::render
