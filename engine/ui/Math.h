/*
 * Supplies the plain value arithmetic that rectangles and their transforms are computed with;
 * nothing here shares state or depends on a call order. A Rect keeps its lower-left corner and a
 * size, with y growing upwards, and a Matrix2D carries points from one space into another.
 * Equality is not uniform: vectors and colours compare with a tolerance, while Rect compares
 * exactly. Interpolation differs too, since Color::Lerp clamps its factor and the other two Lerp
 * functions extrapolate.
 */
#pragma once
// Small value types of the UI toolkit: vectors, rectangles, colours and a 2-D affine transform.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace engine::ui {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }

    // Index 0 is x and every other index is y, with no range check, so code can run the same steps
    // for both axes.
    float& operator[](int axis) { return axis == 0 ? x : y; }
    float operator[](int axis) const { return axis == 0 ? x : y; }

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }

    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    // The factor is not clamped: from 0 to 10, a t of 1.5 gives 15.
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
    // Equal when the square of the distance is below 1e-10, as the engine's vectors compare.
    bool operator==(Vector2 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
    bool operator!=(Vector2 o) const { return !(*this == o); }
};

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y) {}  // NOLINT: widening like the engine's
    constexpr Vector2 xy() const { return {x, y}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    bool operator==(const Vector3& o) const {
        float dx = x - o.x, dy = y - o.y, dz = z - o.z;
        return dx * dx + dy * dy + dz * dz < 1e-10f;
    }
};

struct Rect {
    float x = 0.0f;  // left
    float y = 0.0f;  // bottom
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    // The corners are not sorted, so a max below min gives a negative size.
    static Rect MinMax(Vector2 min, Vector2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width / 2, y + height / 2}; }
    // The left and bottom edges belong to the rectangle, the right and top ones do not. A point on
    // the border of two adjacent rectangles therefore hits just one, and an empty rectangle
    // contains no point.
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    // Strict comparisons mean that touching is not overlapping: spans 0..10 and 10..20 fail
    // because 10 < 10 is false.
    bool Overlaps(const Rect& o) const {
        return o.xMax() > x && o.x < xMax() && o.yMax() > y && o.y < yMax();
    }
    // Without a common area the size is clamped to zero rather than going negative: 0..10 with
    // 15..20 gives x0 = 15, x1 = 10 and width 0.
    Rect Intersect(const Rect& o) const {
        float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
        float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
        return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    bool operator==(const Rect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }

    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // Scales alpha along with the colour channels, and clamps none of them.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    static Color Lerp(const Color& a, const Color& b, float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
    bool operator==(const Color& o) const {
        auto near = [](float p, float q) { return std::fabs(p - q) < 1e-5f; };
        return near(r, o.r) && near(g, o.g) && near(b, o.b) && near(a, o.a);
    }
};

// 2-D affine transform: p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Matrix2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // Scales first, then rotates counter-clockwise, then translates. With t = (5, 0), 90 degrees
    // and s = (2, 1), the point (1, 0) becomes (2, 0), then (0, 2), then (5, 2).
    static Matrix2D TRS(Vector2 t, float degrees, Vector2 s) {
        const float rad = degrees * 3.14159265358979f / 180.0f;
        const float cs = std::cos(rad), sn = std::sin(rad);
        return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
    }
    // The right operand acts first, so parent * local takes a local point to the parent's space
    // and on from there.
    Matrix2D operator*(const Matrix2D& m) const {
        return {a * m.a + c * m.b, b * m.a + d * m.b,        a * m.c + c * m.d,
                b * m.c + d * m.d, a * m.tx + c * m.ty + tx, b * m.tx + d * m.ty + ty};
    }
    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    float Determinant() const { return a * d - b * c; }
    // False when the transform is degenerate (a zero scale).
    bool Inverse(Matrix2D& out) const {
        // The limit is absolute, so a uniform scale below about 1e-6 also counts as degenerate. On
        // failure out is left as it was.
        const float det = Determinant();
        if (std::fabs(det) < 1e-12f) return false;
        const float inv = 1.0f / det;
        out.a = d * inv;
        out.b = -b * inv;
        out.c = -c * inv;
        out.d = a * inv;
        // Uses the inverted a to d, so these must be assigned first. Fields of this matrix are
        // still read after out has been written, so out must be a different object.
        out.tx = -(out.a * tx + out.c * ty);
        out.ty = -(out.b * tx + out.d * ty);
        return true;
    }
};

// The values double as the index for Vector2::operator[].
enum class Axis : std::uint8_t { Horizontal = 0, Vertical = 1 };

inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
// Equal ends return 0 instead of dividing by zero. A descending range works as well: a = 10, b =
// 0, v = 2.5 gives -7.5 / -10 = 0.75.
inline float InverseLerp(float a, float b, float v) {
    return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}

}  // namespace engine::ui
