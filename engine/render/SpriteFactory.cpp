/*
 * Draws small pictures in code. Shapes are signed distance functions, which Shape samples at the
 * pixel centres and turns into white pixels whose alpha carries the smooth edge; the SpriteFactory
 * methods choose and combine those functions, while Gradient fills its bitmap directly. PaintOver
 * blends the alpha of a finished shape into another bitmap with a vertical colour ramp. AppSprites
 * maps a fixed set of names to factory calls and keeps the results in one map behind a mutex, so a
 * picture is kept once and its address stays the same for later callers.
 */
#include "engine/render/SpriteFactory.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

namespace engine::render {

namespace {

constexpr float kPi = 3.14159265358979f;

struct V {
    float x, y;
};
V operator-(V a, V b) {
    return {a.x - b.x, a.y - b.y};
}
float Dot(V a, V b) {
    return a.x * b.x + a.y * b.y;
}
float Len(V a) {
    return std::sqrt(Dot(a, a));
}

// Signed distances in pixels, negative inside.
float Circle(V p, V c, float r) {
    return Len(p - c) - r;
}

// hw and hh are half the box's width and height, and the radius is cut to the smaller of them. The
// box is shrunk by r, the distance to that inner box is measured, and r is taken off again, which
// rounds the corners. With hw = hh = 48 and r = 24, a point 48 to the right of the centre has qx =
// 24 and qy = -24, so the result is 24 + 0 - 24 = 0, on the edge.
float RoundBox(V p, V c, float hw, float hh, float r) {
    r = std::min({r, hw, hh});
    const float qx = std::fabs(p.x - c.x) - hw + r, qy = std::fabs(p.y - c.y) - hh + r;
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Distance to the nearest point of the segment from a to b, less the half width. Because h is
// clamped to 0..1, points beyond an end measure to that end, which makes the ends round.
float Capsule(V p, V a, V b, float halfWidth) {
    const V pa = p - a, ba = b - a;
    // The floor of 1e-6 keeps the division finite when a and b are the same point; h is then 0 and
    // the capsule becomes a circle.
    const float h = std::clamp(Dot(pa, ba) / std::max(1e-6f, Dot(ba, ba)), 0.0f, 1.0f);
    return Len({pa.x - ba.x * h, pa.y - ba.y * h}) - halfWidth;
}

// Any simple polygon.
float Polygon(V p, const std::vector<V>& v) {
    // v needs at least one corner here. Distances stay squared through the loop, so a single
    // square root at the end is enough.
    float d = Dot(p - v[0], p - v[0]);
    float s = 1.0f;
    // j trails i by one and starts at the last corner, so the first pass handles the edge that
    // closes the polygon.
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const V e = v[j] - v[i], w = p - v[i];
        const float h = std::clamp(Dot(w, e) / Dot(e, e), 0.0f, 1.0f);
        const V b{w.x - e.x * h, w.y - e.y * h};
        d = std::min(d, Dot(b, b));
        // Counts the edges crossed by a horizontal line running right from p, flipping the sign at
        // each, so an odd count ends negative, inside. The test works for corners in either
        // direction, and pairing >= with < counts a corner shared by two edges only once.
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// The picture is at least 1 by 1, even for a zero or negative size. sdf is called once for each
// pixel.
std::shared_ptr<Bitmap> Shape(int w, int h, const std::function<float(V)>& sdf) {
    auto b = std::make_shared<Bitmap>(std::max(1, w), std::max(1, h));
    for (int y = 0; y < b->height; ++y) {
        for (int x = 0; x < b->width; ++x) {
            const float d = sdf({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
            // The edge fades over one pixel: a centre on the outline (d = 0) gets coverage 0.5 and
            // alpha 128, half a pixel inside gives 255, and half a pixel outside gives 0.
            const float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
            std::uint8_t* px = b->At(x, y);
            // Pixels outside the shape are white as well, so interpolating between neighbours at
            // an edge changes only the alpha and brings in no dark fringe.
            px[0] = px[1] = px[2] = 255;
            px[3] = static_cast<std::uint8_t>(std::lround(coverage * 255.0f));
        }
    }
    return b;
}

MadeSprite Plain(std::shared_ptr<Bitmap> b) {
    return {std::move(b), {}};
}

}  // namespace

MadeSprite SpriteFactory::RoundedRect(int width, int height, float radius) {
    const float hw = static_cast<float>(width) / 2, hh = static_cast<float>(height) / 2;
    // A radius beyond half the shorter side is cut back, which turns the short ends into half
    // circles.
    radius = std::clamp(radius, 0.0f, std::min(hw, hh));
    MadeSprite s = Plain(Shape(width, height, [=](V p) { return RoundBox(p, {hw, hh}, hw, hh, radius); }));
    // One pixel past the rounded-up radius, so the whole arc lies inside the corner slice. A 96
    // pixel square with radius 24 gets borders of 25, which leaves 46 pixels in the middle to
    // stretch.
    const float border = std::ceil(radius) + 1;
    s.borders = {border, border, border, border};
    return s;
}

MadeSprite SpriteFactory::Circle(int diameter) {
    const float r = static_cast<float>(diameter) / 2;
    // The render:: prefix is needed: inside this class a bare Circle would find the member and not
    // the distance function.
    return Plain(Shape(diameter, diameter, [=](V p) { return render::Circle(p, {r, r}, r); }));
}

MadeSprite SpriteFactory::Ring(int diameter, float thickness) {
    const float r = static_cast<float>(diameter) / 2;
    // mid is the radius of the band's centre line, placed so that the outer edge touches the
    // picture's side. For diameter 128 and thickness 12 it is 58, and the band runs from 52 to 64.
    const float mid = r - thickness / 2;
    return Plain(Shape(diameter, diameter, [=](V p) {
        return std::fabs(Len(p - V{r, r}) - mid) - thickness / 2;
    }));
}

MadeSprite SpriteFactory::Gradient(int width, int height, Color from, Color to, bool vertical) {
    auto b = std::make_shared<Bitmap>(std::max(1, width), std::max(1, height));
    for (int y = 0; y < b->height; ++y) {
        for (int x = 0; x < b->width; ++x) {
            const int i = vertical ? y : x;
            const int n = vertical ? b->height : b->width;
            // Dividing by n - 1 makes the last row or column exactly `to`: with 256 rows, row 255
            // gives t = 1. An axis of one pixel would divide by zero, so it takes `from`.
            const float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
            std::uint8_t* px = b->At(x, y);
            const float c[4] = {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
                                from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
            for (int k = 0; k < 4; ++k)
                px[k] = static_cast<std::uint8_t>(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255));
        }
    }
    return Plain(std::move(b));
}

MadeSprite SpriteFactory::Polygon(int width, int height, const std::vector<Point>& corners) {
    std::vector<V> v;
    for (const Point& c : corners) v.push_back({c.x, c.y});
    // Fewer than three corners enclose nothing, so the bitmap is returned without drawing. This
    // also keeps render::Polygon from reading v[0] of an empty list.
    if (v.size() < 3) return Plain(std::make_shared<Bitmap>(std::max(1, width), std::max(1, height)));
    return Plain(Shape(width, height, [v](V p) { return render::Polygon(p, v); }));
}

void SpriteFactory::PaintOver(Bitmap& into, const Bitmap& shape, int x0, int y0, Color top, Color bottom) {
    // At least 1, so a shape of a single row does not divide by zero; that row has t = 0 and takes
    // `top`.
    const float rows = static_cast<float>(std::max(1, shape.height - 1));
    for (int y = 0; y < shape.height; ++y) {
        const float t = static_cast<float>(y) / rows;
        const Color c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                      top.b + (bottom.b - top.b) * t, top.a + (bottom.a - top.a) * t};
        for (int x = 0; x < shape.width; ++x) {
            const int tx = x0 + x, ty = y0 + y;
            // Tested pixel by pixel, so x0 and y0 may be negative or the shape may hang over any
            // side.
            if (tx < 0 || ty < 0 || tx >= into.width || ty >= into.height) continue;
            // Only the alpha of `shape` is read; its colour channels play no part.
            const float a = static_cast<float>(shape.At(x, y)[3]) / 255.0f * c.a;
            // Besides saving work, this keeps `out` above zero for the division in mix.
            if (a <= 0) continue;
            std::uint8_t* p = into.At(tx, ty);
            // Source-over blending with colours not multiplied by alpha. With a = 0.5 over an
            // opaque pixel, below is 0.5 and out is 1, so white over black gives 0.5, stored as
            // 128.
            const float below = static_cast<float>(p[3]) / 255.0f * (1 - a);
            const float out = a + below;
            auto mix = [&](float over, std::uint8_t under) {
                const float value = (over * a + static_cast<float>(under) / 255.0f * below) / out;
                return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
            };
            p[0] = mix(c.r, p[0]);
            p[1] = mix(c.g, p[1]);
            p[2] = mix(c.b, p[2]);
            p[3] = static_cast<std::uint8_t>(std::lround(out * 255.0f));
        }
    }
    // Goes up once per call, even if no pixel landed inside `into`.
    ++into.revision;
}

// AppSprites offers an icon for each name in this list, so a new name needs its branch in Icon
// too. Without one, Icon returns a null bitmap, and AppSprites::Find would store that and hand it
// out as a found sprite.
const std::vector<std::string>& SpriteFactory::IconNames() {
    static const std::vector<std::string> names{"play",  "pause", "stop",  "record", "back",
                                                "close", "star",  "lock",  "check",  "plus",
                                                "menu",  "heart", "retry", "share",  "export"};
    return names;
}

// Coordinates are fractions of the size, so an icon keeps its proportions at any size. Parts are
// joined by taking the smallest of their distances, which is the union of the shapes. An unknown
// name returns before anything is drawn.
MadeSprite SpriteFactory::Icon(const std::string& name, int size) {
    const float s = static_cast<float>(size);
    const V c{s / 2, s / 2};
    const float stroke = s * 0.06f;  // half the width of line icons
    // Called only after the branches have ended, so the lambdas must capture by value: locals such
    // as tri, pts and arc are gone by then.
    std::function<float(V)> sdf;
    if (name == "play") {
        const std::vector<V> tri{{s * 0.28f, s * 0.18f}, {s * 0.28f, s * 0.82f}, {s * 0.84f, s * 0.5f}};
        // Taking a constant off the distance grows the triangle outward and rounds its corners, by
        // 1.92 pixels at size 96.
        sdf = [=](V p) { return render::Polygon(p, tri) - s * 0.02f; };
    } else if (name == "pause") {
        sdf = [=](V p) {
            return std::min(RoundBox(p, {s * 0.34f, c.y}, s * 0.09f, s * 0.3f, s * 0.03f),
                            RoundBox(p, {s * 0.66f, c.y}, s * 0.09f, s * 0.3f, s * 0.03f));
        };
    } else if (name == "stop") {
        sdf = [=](V p) { return RoundBox(p, c, s * 0.3f, s * 0.3f, s * 0.06f); };
    } else if (name == "record") {
        sdf = [=](V p) { return render::Circle(p, c, s * 0.32f); };
    } else if (name == "back") {
        sdf = [=](V p) {
            return std::min(Capsule(p, {s * 0.62f, s * 0.2f}, {s * 0.34f, s * 0.5f}, stroke),
                            Capsule(p, {s * 0.34f, s * 0.5f}, {s * 0.62f, s * 0.8f}, stroke));
        };
    } else if (name == "close") {
        sdf = [=](V p) {
            return std::min(Capsule(p, {s * 0.24f, s * 0.24f}, {s * 0.76f, s * 0.76f}, stroke),
                            Capsule(p, {s * 0.76f, s * 0.24f}, {s * 0.24f, s * 0.76f}, stroke));
        };
    } else if (name == "star") {
        std::vector<V> pts;
        for (int i = 0; i < 10; ++i) {
            const float r = (i % 2 == 0) ? s * 0.46f : s * 0.19f;
            // Ten corners 36 degrees apart, alternating between the outer and inner radius. The
            // first, at -90 degrees, points up because y grows downward. The centre sits at 0.53
            // since a five-pointed star reaches further up than down: it spans about 0.07 to 0.90
            // of the height.
            const float a = -kPi / 2 + static_cast<float>(i) * kPi / 5;
            pts.push_back({c.x + r * std::cos(a), s * 0.53f + r * std::sin(a)});
        }
        sdf = [=](V p) { return render::Polygon(p, pts); };
    } else if (name == "lock") {
        const V arc{c.x, s * 0.4f};
        const float r = s * 0.18f;
        sdf = [=](V p) {
            const float body = RoundBox(p, {c.x, s * 0.66f}, s * 0.3f, s * 0.22f, s * 0.05f);
            // The max with p.y - arc.y cuts the ring down to its upper half. The legs carry it on
            // from 0.4 to 0.5, into the body, whose top is at 0.44.
            const float ring = std::max(std::fabs(Len(p - arc) - r) - stroke, p.y - arc.y);
            const float legs = std::min(Capsule(p, {arc.x - r, arc.y}, {arc.x - r, s * 0.5f}, stroke),
                                        Capsule(p, {arc.x + r, arc.y}, {arc.x + r, s * 0.5f}, stroke));
            return std::min({body, ring, legs});
        };
    } else if (name == "check") {
        sdf = [=](V p) {
            return std::min(Capsule(p, {s * 0.2f, s * 0.52f}, {s * 0.42f, s * 0.74f}, stroke * 1.2f),
                            Capsule(p, {s * 0.42f, s * 0.74f}, {s * 0.82f, s * 0.28f}, stroke * 1.2f));
        };
    } else if (name == "plus") {
        sdf = [=](V p) {
            return std::min(Capsule(p, {c.x, s * 0.2f}, {c.x, s * 0.8f}, stroke),
                            Capsule(p, {s * 0.2f, c.y}, {s * 0.8f, c.y}, stroke));
        };
    } else if (name == "menu") {
        sdf = [=](V p) {
            float d = 1e9f;
            for (float y : {0.28f, 0.5f, 0.72f})
                d = std::min(d, Capsule(p, {s * 0.2f, s * y}, {s * 0.8f, s * y}, stroke));
            return d;
        };
    } else if (name == "heart") {
        sdf = [=](V p) {
            const float lobes = std::min(render::Circle(p, {s * 0.34f, s * 0.38f}, s * 0.18f),
                                         render::Circle(p, {s * 0.66f, s * 0.38f}, s * 0.18f));
            // The triangle's upper corners lie just inside the lobes, so the outline has no step:
            // at y = 0.43 the left circle reaches out to x = 0.167, and the corner is at 0.17.
            const std::vector<V> tip{{s * 0.17f, s * 0.43f}, {s * 0.83f, s * 0.43f}, {s * 0.5f, s * 0.84f}};
            return std::min(lobes, render::Polygon(p, tip));
        };
    } else if (name == "retry") {
        // A clockwise arrow round a circle, open at the top right, its head at the top.
        const float r = s * 0.28f;
        sdf = [=](V p) {
            float d = 1e9f;
            constexpr int kSegments = 24;
            const float from = -kPi / 6, to = 1.5f * kPi;  // -30 degrees round to the top
            // The 300 degrees are drawn as 24 straight capsules of 12.5 degrees each, whose round
            // ends cover the joints. With y down, a growing angle runs clockwise on screen.
            for (int i = 0; i < kSegments; ++i) {
                const float a0 = from + (to - from) * static_cast<float>(i) / kSegments;
                const float a1 = from + (to - from) * static_cast<float>(i + 1) / kSegments;
                d = std::min(d, Capsule(p, {c.x + r * std::cos(a0), c.y + r * std::sin(a0)},
                                        {c.x + r * std::cos(a1), c.y + r * std::sin(a1)}, stroke));
            }
            const float top = c.y - r;
            const std::vector<V> head{{c.x - s * 0.03f, top - s * 0.15f},
                                      {c.x - s * 0.03f, top + s * 0.15f},
                                      {c.x + s * 0.17f, top}};
            return std::min(d, render::Polygon(p, head));
        };
    } else if (name == "share") {
        // Three nodes joined by two lines, as Android draws sharing.
        const V a{s * 0.7f, s * 0.24f}, b{s * 0.3f, s * 0.5f}, e{s * 0.7f, s * 0.76f};
        sdf = [=](V p) {
            const float nodes = std::min({render::Circle(p, a, s * 0.12f), render::Circle(p, b, s * 0.12f),
                                          render::Circle(p, e, s * 0.12f)});
            return std::min({nodes, Capsule(p, a, b, stroke * 0.75f), Capsule(p, b, e, stroke * 0.75f)});
        };
    } else if (name == "export") {
        // An arrow up out of an open box, as iOS draws sharing.
        sdf = [=](V p) {
            const float arrow = std::min({Capsule(p, {c.x, s * 0.14f}, {c.x, s * 0.58f}, stroke),
                                          Capsule(p, {c.x, s * 0.14f}, {s * 0.34f, s * 0.3f}, stroke),
                                          Capsule(p, {c.x, s * 0.14f}, {s * 0.66f, s * 0.3f}, stroke)});
            // Two sides and a floor. The sides start at 0.44, below the arrowhead's tips at 0.3,
            // which keeps the two parts apart.
            const float box = std::min({Capsule(p, {s * 0.26f, s * 0.44f}, {s * 0.26f, s * 0.84f}, stroke),
                                        Capsule(p, {s * 0.26f, s * 0.84f}, {s * 0.74f, s * 0.84f}, stroke),
                                        Capsule(p, {s * 0.74f, s * 0.84f}, {s * 0.74f, s * 0.44f}, stroke)});
            return std::min(arrow, box);
        };
    } else {
        return {};
    }
    return Plain(Shape(size, size, sdf));
}

namespace {
// Gives nullopt for an unknown name, so that Find can answer null without storing an entry for it.
std::optional<MadeSprite> DrawAppSprite(const std::string& name) {
    if (name == "rounded_rect") return SpriteFactory::RoundedRect(96, 96, 24);
    if (name == "rounded_rect_small") return SpriteFactory::RoundedRect(48, 48, 8);
    if (name == "circle") return SpriteFactory::Circle(128);
    if (name == "ring") return SpriteFactory::Ring(128, 12);
    // The gradients are only 4 pixels across, as the colour does not change that way. Along the
    // 256 pixels, alpha falls by one per pixel from 255 to 0.
    if (name == "gradient_vertical")
        return SpriteFactory::Gradient(4, 256, Color::White(), Color::White().WithAlpha(0), true);
    if (name == "gradient_horizontal")
        return SpriteFactory::Gradient(256, 4, Color::White(), Color::White().WithAlpha(0), false);
    const auto& icons = SpriteFactory::IconNames();
    // The prefix is five characters long, and testing it first means substr(5) is never called on
    // a shorter name, where it would throw.
    if (name.starts_with("icon_") && std::find(icons.begin(), icons.end(), name.substr(5)) != icons.end())
        return SpriteFactory::Icon(name.substr(5), 96);
    return std::nullopt;
}
}  // namespace

// The pointer stays good after the lock is released, because a std::map does not move its entries
// when it grows and nothing here erases or replaces one.
const MadeSprite* AppSprites::Find(const std::string& name) {
    // Each is drawn the first time it is asked for: a screen uses a few of them.
    // Drawn outside the lock: the worker that draws them all ahead would otherwise keep a caller
    // waiting through sprite after sprite. Two threads drawing the same one keep the first.
    static std::mutex mutex;
    static std::map<std::string, MadeSprite> made;
    {
        std::lock_guard lock(mutex);
        if (auto it = made.find(name); it != made.end()) return &it->second;
    }
    std::optional<MadeSprite> sprite = DrawAppSprite(name);
    if (!sprite) return nullptr;
    std::lock_guard lock(mutex);
    // emplace leaves an existing entry alone, so a thread that lost the race drops its own drawing
    // and returns the same address as the winner.
    return &made.emplace(name, std::move(*sprite)).first->second;
}

// The plain names are written out by hand and must match the tests in DrawAppSprite; the icons
// follow IconNames.
std::vector<std::string> AppSprites::Names() {
    std::vector<std::string> names{"rounded_rect", "rounded_rect_small", "circle",
                                   "ring",         "gradient_vertical",  "gradient_horizontal"};
    for (const std::string& icon : SpriteFactory::IconNames()) names.push_back("icon_" + icon);
    return names;
}

}  // namespace engine::render
