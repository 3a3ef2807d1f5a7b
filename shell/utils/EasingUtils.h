/*
 * Easing curves that map a progress of 0..1 to an eased value, and a vector interpolation that
 * takes one of them as a plain function pointer. The Out and InOut forms of the back curves are
 * built by mirroring InBack.
 */
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace StompwellScripts::Utils {

using Vector3 = std::array<float, 3>;

class EasingUtils {
public:
    using EaseMethod = float (*)(float);

    static float EaseOutCube(float p) { return 1.0f - std::pow(1.0f - p, 3.0f); }
    static float EaseOutQuart(float p) { return 1.0f - std::pow(1.0f - p, 4.0f); }
    static float EaseOutQuint(float p) { return 1.0f - std::pow(1.0f - p, 5.0f); }
    static float InOutSine(float t) {
        return (std::sin((t - 0.5f) * std::numbers::pi_v<float>) + 1.0f) / 2.0f;
    }
    // Negative until t reaches about 0.63 (1.70158 / 2.70158): at 0.5 it gives about -0.088.
    static float InBack(float t) { return t * t * (2.70158f * t - 1.70158f); }
    static float OutBack(float t) { return 1.0f - InBack(1.0f - t); }
    static float InOutBack(float t) {
        return t < 0.5f ? InBack(2.0f * t) / 2.0f : (1.0f - InBack(2.0f - 2.0f * t)) / 2.0f + 0.5f;
    }
    // The overshoot grows with s; an s of 0 leaves the plain cube of t.
    static float InBack(float t, float s) { return t * t * ((s + 1.0f) * t - s); }
    static float OutBack(float t, float s) { return 1.0f - InBack(1.0f - t, s); }
    static float InOutBack(float t, float s) {
        return t < 0.5f ? InBack(2.0f * t, s) / 2.0f : (1.0f - InBack(2.0f - 2.0f * t, s)) / 2.0f + 0.5f;
    }

    // start + (end - start) * easing(progress), the eased value clamped to 0..1.
    static Vector3 Interpolate(EaseMethod easing, const Vector3& start, const Vector3& end, float progress) {
        // The clamp cuts off the overshoot of the back curves: OutBack(0.8) is about 1.046 and
        // becomes 1.
        const float e = std::clamp(easing(progress), 0.0f, 1.0f);
        return {start[0] + (end[0] - start[0]) * e, start[1] + (end[1] - start[1]) * e,
                start[2] + (end[2] - start[2]) * e};
    }
};

}  // namespace StompwellScripts::Utils
