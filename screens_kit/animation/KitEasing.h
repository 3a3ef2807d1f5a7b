#pragma once
// The screens kit's easing functions (not the app shell's EasingUtils): the pager's snap and the
// bounce of element animations.
#include <algorithm>
#include <array>
#include <cmath>

namespace Orvix::Kit::DynamicView {

using Vector3 = std::array<float, 3>;

class EasingUtils {
public:
    static float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
    static float Lerp(float a, float b, float p) { return a + (b - a) * Clamp01(p); }
    // Ease-out cubic between two scroll positions.
    static float LerpScroll(float start, float end, float p) {
        return Lerp(start, end, EaseOutCube(Clamp01(p)));
    }
    static Vector3 LerpBounceIn(const Vector3& start, const Vector3& end, float p) {
        return Mix(start, end, Clamp01(EaseInCube(Clamp01(p))));
    }
    static Vector3 LerpBounceOut(const Vector3& start, const Vector3& end, float p) {
        return Mix(start, end, Clamp01(EaseOutCube(Clamp01(p))));
    }
    // These do not clamp.
    static float EaseInCube(float p) { return p * p * p; }
    static float EaseOutCube(float p) { return 1.0f - (1.0f - p) * (1.0f - p) * (1.0f - p); }
    static float EaseInQuart(float p) { return p * p * p * p; }
    static float EaseOutQuart(float p) { return 1.0f - std::pow(1.0f - p, 4.0f); }
    static float EaseInSine(float p) { return 1.0f - std::cos(p * 3.1415927f / 2.0f); }
    static float EaseInCirc(float p) { return 1.0f - std::sqrt(1.0f - p * p); }

private:
    static Vector3 Mix(const Vector3& a, const Vector3& b, float f) {
        return {a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f, a[2] + (b[2] - a[2]) * f};
    }
};

class MathUtils {
public:
    // -1 below -1, 0 above 0, else the value.
    static float NegativeClamp01(float v) { return v < -1.0f ? -1.0f : (v > 0.0f ? 0.0f : v); }
};

}  // namespace Orvix::Kit::DynamicView
