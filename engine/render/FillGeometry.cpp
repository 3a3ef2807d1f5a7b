/*
 * Builds the triangle meshes for plain, filled, rounded, sliced and tiled images. Positions run
 * from 0 to 1 across the target, with v upwards, and each vertex also carries its place in the
 * source image, so sizes in pixels are divided out before a vertex is stored. Straight fills,
 * slices and tiles are sets of AddQuad quads; radial fills and rounded rectangles are fans or a
 * ring, and clear `cells`. RadialSweep serves both FilledMesh and InRadialFill, which keeps the
 * drawn shape and the point test in step. Sizes of zero or less give an empty mesh.
 */
#include "engine/render/FillGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::render {

namespace {

constexpr float kPi = 3.14159265358979f;

struct Sweep {
    float px, py;  // pivot in the unit square
    float start;   // degrees, counter-clockwise from +u
    float sweep;   // signed degrees: negative is clockwise
};

// Pivot and swept angle of a radial fill. Clockwise fills start on the side that a clockwise
// turn leaves from; counter-clockwise ones mirror it.
Sweep RadialSweep(FillMethod method, int origin, float amount, bool clockwise) {
    // Wraps the origin into 0..3, so the tables below are not overrun: 5 counts as 1.
    const int o = origin & 3;
    Sweep s{};
    float total = 360.0f;
    if (method == FillMethod::Radial360) {
        const float starts[4] = {270, 0, 90, 180};  // bottom, right, top, left
        s.px = 0.5f;
        s.py = 0.5f;
        s.start = starts[o];
    } else if (method == FillMethod::Radial180) {
        // Bottom, left, top, right edge centres, and the direction pointing into the square.
        const float pivots[4][2] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
        const float inward[4] = {90, 0, 270, 180};
        s.px = pivots[o][0];
        s.py = pivots[o][1];
        // The half turn is centred on the inward direction. From the bottom edge, clockwise starts
        // at 90 + 90 = 180 degrees (left) and ends at 0 (right).
        s.start = clockwise ? inward[o] + 90 : inward[o] - 90;
        total = 180.0f;
    } else {
        // Bottom-left, top-left, top-right, bottom-right corners.
        const float pivots[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        const float inward[4] = {45, 315, 225, 135};
        s.px = pivots[o][0];
        s.py = pivots[o][1];
        // From the bottom-left corner, clockwise starts at 45 + 45 = 90 degrees, up the left edge,
        // and ends along the bottom.
        s.start = clockwise ? inward[o] + 45 : inward[o] - 45;
        total = 90.0f;
    }
    s.sweep = (clockwise ? -1.0f : 1.0f) * total * std::clamp(amount, 0.0f, 1.0f);
    return s;
}

// Where a ray from a point inside (or on the edge of) the unit square leaves it.
void RayExit(float px, float py, float degrees, float& x, float& y) {
    float dx = std::cos(degrees * kPi / 180.0f);
    float dy = std::sin(degrees * kPi / 180.0f);
    // The cosine of 90 degrees can come out as a tiny negative number. From a pivot on the left
    // edge, the ray would then meet that edge at distance 0 and never leave the pivot.
    if (std::fabs(dx) < 1e-6f) dx = 0;
    if (std::fabs(dy) < 1e-6f) dy = 0;
    // The nearest edge ahead of the ray decides how far it goes.
    float t = std::numeric_limits<float>::infinity();
    if (dx > 0) t = std::min(t, (1 - px) / dx);
    if (dx < 0) t = std::min(t, -px / dx);
    if (dy > 0) t = std::min(t, (1 - py) / dy);
    if (dy < 0) t = std::min(t, -py / dy);
    if (!std::isfinite(t)) t = 0;
    x = std::clamp(px + dx * t, 0.0f, 1.0f);
    y = std::clamp(py + dy * t, 0.0f, 1.0f);
}

}  // namespace

void Mesh::AddQuad(float u0, float v0, float u1, float v1, float s0, float t0, float s1, float t1) {
    // Offsets the indices past the vertices already there: a second quad has base 4 and uses 4, 5,
    // 6 and 4, 6, 7.
    const int base = static_cast<int>(vertices.size());
    vertices.push_back({u0, v0, s0, t0});
    vertices.push_back({u0, v1, s0, t1});
    vertices.push_back({u1, v1, s1, t1});
    vertices.push_back({u1, v0, s1, t0});
    for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
}

Mesh SimpleMesh() {
    Mesh m;
    m.AddQuad(0, 0, 1, 1, 0, 0, 1, 1);
    return m;
}

Mesh FilledMesh(FillMethod method, int origin, float amount, bool clockwise) {
    Mesh m;
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0.0f) return m;
    if (method == FillMethod::Horizontal) {
        // An odd origin fills from the far side. The source is cut with the quad, so the image is
        // uncovered, not squeezed: 0.25 from the right shows 0.75..1 of both.
        if ((origin & 1) == 1)
            m.AddQuad(1 - amount, 0, 1, 1, 1 - amount, 0, 1, 1);
        else
            m.AddQuad(0, 0, amount, 1, 0, 0, amount, 1);
        return m;
    }
    if (method == FillMethod::Vertical) {
        if ((origin & 1) == 1)
            m.AddQuad(0, 1 - amount, 1, 1, 0, 1 - amount, 1, 1);
        else
            m.AddQuad(0, 0, 1, amount, 0, 0, 1, amount);
        return m;
    }
    if (amount >= 1.0f) return SimpleMesh();

    // Example: Radial360 from the bottom, clockwise, amount 0.5, starts at 270 and sweeps -180.
    // The corners lie 45, 315, 225 and 135 degrees along the turn, so 45 and 135 are kept. The
    // rays are 270, 225, 135 and 90, which outline the left half.
    const Sweep s = RadialSweep(method, origin, amount, clockwise);
    // Ray angles: the two ends of the sweep and every square corner seen from the pivot
    // strictly between them, so the fan follows the square's outline.
    std::vector<float> angles{s.start};
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<float> inner;
    for (const auto& c : corners) {
        const float dx = c[0] - s.px, dy = c[1] - s.py;
        // A corner that is the pivot itself has no direction.
        if (dx * dx + dy * dy < 1e-12f) continue;
        const float a = std::atan2(dy, dx) * 180.0f / kPi;
        float delta = s.sweep < 0 ? s.start - a : a - s.start;
        // fmod keeps the sign of its input, so the second pass brings negatives into 0..360: -30
        // becomes 330.
        delta = std::fmod(std::fmod(delta, 360.0f) + 360.0f, 360.0f);
        // The margin drops corners that lie on either end of the sweep, as those rays are added
        // anyway.
        if (delta > 1e-4f && delta < std::fabs(s.sweep) - 1e-4f) inner.push_back(delta);
    }
    // The corners come in a fixed order, but the fan needs them in the order of the turn, or its
    // triangles would overlap.
    std::sort(inner.begin(), inner.end());
    for (float d : inner) angles.push_back(s.sweep < 0 ? s.start - d : s.start + d);
    angles.push_back(s.start + s.sweep);

    m.cells = false;
    m.vertices.push_back({s.px, s.py, s.px, s.py});
    for (float a : angles) {
        float x = 0, y = 0;
        RayExit(s.px, s.py, a, x, y);
        m.vertices.push_back({x, y, x, y});
    }
    // Vertex 0 is the pivot; four rays give the triangles 0-1-2, 0-2-3 and 0-3-4.
    for (int i = 1; i + 1 < static_cast<int>(m.vertices.size()); ++i) {
        m.indices.push_back(0);
        m.indices.push_back(i);
        m.indices.push_back(i + 1);
    }
    return m;
}

namespace {

// The outline of a rounded rectangle inset by `inset`, counter-clockwise from the bottom-right
// corner's arc, in pixels with y up.
std::vector<std::pair<float, float>> RoundedOutline(float w, float h, float r, float inset, int segments) {
    std::vector<std::pair<float, float>> points;
    // An inset larger than the radius shrinks the arc to its centre point: radius 10 gives 6 for
    // an inset of 4 and 0 for an inset of 12.
    const float ri = std::max(0.0f, r - inset);
    const float centres[4][2] = {{w - r, r}, {w - r, h - r}, {r, h - r}, {r, r}};
    const float startDeg[4] = {270, 0, 90, 180};
    for (int c = 0; c < 4; ++c) {
        // Both ends of each arc are included, so the outline has 4 * (segments + 1) points
        // whatever the inset. The ring relies on this to pair outer and inner points by index.
        for (int i = 0; i <= segments; ++i) {
            const float a =
                (startDeg[c] + 90.0f * static_cast<float>(i) / static_cast<float>(segments)) * kPi / 180.0f;
            points.emplace_back(centres[c][0] + ri * std::cos(a), centres[c][1] + ri * std::sin(a));
        }
    }
    return points;
}

}  // namespace

// Makes a filled fan around the centre when there is no border, and otherwise only the band
// between two outlines, leaving the inside open.
Mesh RoundedRectMesh(float width, float height, float radius, float border, int segmentsPerCorner) {
    Mesh m;
    if (width <= 0 || height <= 0) return m;
    m.cells = false;
    // At most half the shorter side, so that opposite arcs do not cross: 100 by 40 with radius 30
    // uses 20.
    const float r = std::clamp(radius, 0.0f, std::min(width, height) / 2);
    const int segments = r > 0 ? std::max(1, segmentsPerCorner) : 1;
    auto vertex = [&](float x, float y) {
        // Corners of zero radius repeat a point; harmless in a fan.
        const float u = x / width, v = y / height;
        return MeshVertex{u, v, u, v};
    };
    const auto outer = RoundedOutline(width, height, r, 0.0f, segments);
    const int n = static_cast<int>(outer.size());
    // Capped the same way, which also keeps the lower bound of the clamps below from passing the
    // upper one.
    const float b = std::min(border, std::min(width, height) / 2);
    if (b <= 0) {
        m.vertices.push_back(vertex(width / 2, height / 2));
        for (const auto& [x, y] : outer) m.vertices.push_back(vertex(x, y));
        for (int i = 0; i < n; ++i) {
            m.indices.push_back(0);
            m.indices.push_back(1 + i);
            // The modulo joins the last outline point to the first and closes the shape.
            m.indices.push_back(1 + (i + 1) % n);
        }
        return m;
    }
    // The inner outline keeps the corner centres, so the band has the same width all round.
    auto inner = RoundedOutline(width, height, r, b, segments);
    // Matters where the border is wider than the radius. With radius 4 and border 10 the inner
    // arcs have shrunk to points 4 from the edges; the clamp moves them to 10, giving square inner
    // corners.
    for (auto& [x, y] : inner) {
        x = std::clamp(x, b, width - b);
        y = std::clamp(y, b, height - b);
    }
    for (int i = 0; i < n; ++i) {
        m.vertices.push_back(
            vertex(outer[static_cast<std::size_t>(i)].first, outer[static_cast<std::size_t>(i)].second));
        m.vertices.push_back(
            vertex(inner[static_cast<std::size_t>(i)].first, inner[static_cast<std::size_t>(i)].second));
    }
    for (int i = 0; i < n; ++i) {
        // Outer points have even indices and inner ones odd. For i = 0 the band piece is 0-2-3 and
        // 0-3-1.
        const int o0 = 2 * i, i0 = 2 * i + 1, o1 = 2 * ((i + 1) % n), i1 = 2 * ((i + 1) % n) + 1;
        for (int k : {o0, o1, i1, o0, i1, i0}) m.indices.push_back(k);
    }
    return m;
}

// Tells whether a point of the unit square lies in the filled part, by how far along the turn its
// angle comes. Meant for radial methods: anything but Radial360 and Radial180 is taken as a corner
// fill. With a clockwise fill of 0.5 from the bottom-left corner, (0.25, 0.75) lies about 18
// degrees along, within the 45 filled, while (0.75, 0.25) lies about 72 along and is outside.
bool InRadialFill(FillMethod method, int origin, float amount, bool clockwise, float u, float v) {
    if (u < 0 || u > 1 || v < 0 || v > 1) return false;
    if (amount >= 1.0f) return true;
    if (amount <= 0.0f) return false;
    const Sweep s = RadialSweep(method, origin, amount, clockwise);
    const float dx = u - s.px, dy = v - s.py;
    // The pivot has no angle of its own and counts as filled.
    if (dx * dx + dy * dy < 1e-12f) return true;
    const float a = std::atan2(dy, dx) * 180.0f / kPi;
    float delta = s.sweep < 0 ? s.start - a : a - s.start;
    delta = std::fmod(std::fmod(delta, 360.0f) + 360.0f, 360.0f);
    return delta <= std::fabs(s.sweep);
}

Mesh SlicedMesh(float quadWidth, float quadHeight, float sourceWidth, float sourceHeight, const Borders& b,
                float pixelScale, bool fillCenter) {
    Mesh m;
    if (quadWidth <= 0 || quadHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return m;
    float l = b.left * pixelScale, r = b.right * pixelScale;
    float bo = b.bottom * pixelScale, t = b.top * pixelScale;
    // Borders too wide for the quad shrink in proportion: 30 and 30 in a width of 40 become 20 and
    // 20. The source cuts below stay as they are, so the border image is squeezed, not cropped.
    if (l + r > quadWidth && l + r > 0) {
        const float k = quadWidth / (l + r);
        l *= k;
        r *= k;
    }
    if (bo + t > quadHeight && bo + t > 0) {
        const float k = quadHeight / (bo + t);
        bo *= k;
        t *= k;
    }
    // Target and source are cut at different places, which stretches only the middle. A border of
    // 10 at scale 2 in a width of 200 cuts the target at 0.1 and 0.9, and a 40 wide source at 0.25
    // and 0.75.
    const float us[4] = {0, l / quadWidth, 1 - r / quadWidth, 1};
    const float vs[4] = {0, bo / quadHeight, 1 - t / quadHeight, 1};
    const float ss[4] = {0, b.left / sourceWidth, 1 - b.right / sourceWidth, 1};
    const float ts[4] = {0, b.bottom / sourceHeight, 1 - b.top / sourceHeight, 1};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            if (x == 1 && y == 1 && !fillCenter) continue;
            // Skips strips without area, such as an absent border or a middle that the borders
            // have used up.
            if (us[x + 1] - us[x] <= 0 || vs[y + 1] - vs[y] <= 0) continue;
            m.AddQuad(us[x], vs[y], us[x + 1], vs[y + 1], ss[x], ts[y], ss[x + 1], ts[y + 1]);
        }
    }
    return m;
}

namespace {

// One axis of a tiled image: spans of output (0..length) with their source part (0..1).
struct Span {
    float o0, o1, s0, s1;
    bool middle;
};

// Splits one axis into the leading border, the repeated middle and the trailing border. Only the
// middle tiles take `grow`; the borders keep their scaled width unless they do not fit.
std::vector<Span> TileSpans(float length, float b0, float b1, float sourceLength, float scale, float grow) {
    float out0 = b0 * scale, out1 = b1 * scale;
    if (out0 + out1 > length && out0 + out1 > 0) {
        const float k = length / (out0 + out1);
        out0 *= k;
        out1 *= k;
    }
    std::vector<Span> spans;
    const float s0 = b0 / sourceLength, s1 = 1 - b1 / sourceLength;
    if (out0 > 0) spans.push_back({0, out0, 0, s0, false});
    const float midStart = out0, midEnd = length - out1;
    const float tile = (sourceLength - b0 - b1) * scale * grow;
    if (midEnd > midStart) {
        // A source without a middle has no tile length to step by, so the gap is covered by one
        // stretched span; the loop below would not advance.
        if (tile <= 0) {
            spans.push_back({midStart, midEnd, s0, s1, true});
        } else {
            // The small margin keeps rounding from adding a sliver of a tile at the end.
            for (float x = midStart; x < midEnd - 1e-4f; x += tile) {
                const float w = std::min(tile, midEnd - x);
                // The last tile is cut, not squeezed: 40 long tiles without borders over 100 give
                // 0..40, 40..80 and 80..100, the last with half of the source.
                spans.push_back({x, x + w, s0, s0 + (s1 - s0) * (w / tile), true});
            }
        }
    }
    if (out1 > 0) spans.push_back({length - out1, length, s1, 1, false});
    return spans;
}

}  // namespace

Mesh TiledMesh(float quadWidth, float quadHeight, float sourceWidth, float sourceHeight, float pixelScale,
               const Borders& borders, bool fillCenter, int maxTiles) {
    Mesh m;
    if (quadWidth <= 0 || quadHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0 || pixelScale <= 0)
        return m;
    const float midW = (sourceWidth - borders.left - borders.right) * pixelScale;
    const float midH = (sourceHeight - borders.bottom - borders.top) * pixelScale;
    float grow = 1.0f;
    if (midW > 0 && midH > 0) {
        // Counted over the whole quad, borders included, so it can exceed the number of middle
        // tiles really laid.
        const double count = std::ceil(quadWidth / midW) * std::ceil(quadHeight / midH);
        // Both axes grow by the same factor, hence the root: 20 by 20 tiles with a limit of 100
        // give sqrt(4) = 2, so 10 by 10. The inner max keeps a limit of zero or less from spoiling
        // the division.
        if (count > maxTiles) grow = static_cast<float>(std::sqrt(count / std::max(1, maxTiles)));
    }
    const auto xs = TileSpans(quadWidth, borders.left, borders.right, sourceWidth, pixelScale, grow);
    const auto ys = TileSpans(quadHeight, borders.bottom, borders.top, sourceHeight, pixelScale, grow);
    for (const Span& y : ys) {
        for (const Span& x : xs) {
            // Without borders the whole image is middle, so it is drawn even when fillCenter is
            // false.
            if (x.middle && y.middle && !fillCenter && borders.any()) continue;
            m.AddQuad(x.o0 / quadWidth, y.o0 / quadHeight, x.o1 / quadWidth, y.o1 / quadHeight, x.s0, y.s0,
                      x.s1, y.s1);
        }
    }
    return m;
}

}  // namespace engine::render
