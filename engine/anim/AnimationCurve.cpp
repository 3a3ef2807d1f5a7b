/*
 * Stores keys in time order and evaluates the cubic between the two keys around a time.
 * Constructors, AddKey and SetKeys each keep that order, which the binary search in Evaluate
 * depends on. Times outside the keys are first brought back inside by the wrap mode of that side.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine::anim {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : keys_(keys) {
    Sort();
}
AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    Sort();
}

void AnimationCurve::Sort() {
    // A stable sort keeps keys of equal time in the order given, which matches AddKey placing a
    // new key after its equals.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Two keys at one time would divide by zero, so the slope falls back to 0.
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve{Keyframe(t0, v0, 0, slope), Keyframe(t1, v1, slope, 0)};
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return AnimationCurve{Keyframe(t0, value), Keyframe(t1, value)};
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    // Keys built from time and value alone have zero tangents, and that flatness at both ends
    // makes the ease.
    return AnimationCurve{Keyframe(t0, v0), Keyframe(t1, v1)};
}

int AnimationCurve::AddKey(const Keyframe& key) {
    auto it = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    it = keys_.insert(it, key);
    return static_cast<int>(it - keys_.begin());
}

void AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= length()) return;
    keys_.erase(keys_.begin() + index);
}

void AnimationCurve::SetKeys(std::span<const Keyframe> keys) {
    keys_.assign(keys.begin(), keys.end());
    // Keys given in order need no sort, whose buffer would be the one allocation left.
    if (!std::is_sorted(keys_.begin(), keys_.end(),
                        [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; }))
        Sort();
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    if (keys_.size() == 1) return keys_.front().value;
    const float start = keys_.front().time;
    const float end = keys_.back().time;
    const float span = end - start;
    // For keys from 1 to 3, time 3.5 becomes 1.5 under Loop and 2.5 under PingPong. A curve whose
    // keys share one time has no span to wrap by, so it clamps.
    auto wrap = [&](WrapMode mode, float t) {
        if (span <= 0) return std::clamp(t, start, end);
        if (mode == WrapMode::Loop) {
            float local = std::fmod(t - start, span);
            if (local < 0) local += span;
            return start + local;
        }
        if (mode == WrapMode::PingPong) {
            float local = std::fmod(t - start, 2 * span);
            if (local < 0) local += 2 * span;
            return start + (local > span ? 2 * span - local : local);
        }
        return std::clamp(t, start, end);
    };
    if (time < start)
        time = wrap(preWrapMode, time);
    else if (time > end)
        time = wrap(postWrapMode, time);

    auto hi = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    if (hi == keys_.begin()) return keys_.front().value;
    // At the last key's own time the search finds no later key, so the end value is returned
    // exactly.
    if (hi == keys_.end()) return keys_.back().value;
    const Keyframe& k0 = *(hi - 1);
    const Keyframe& k1 = *hi;
    const float dt = k1.time - k0.time;
    if (dt <= 0) return k1.value;
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;  // stepped
    const float t = (time - k0.time) / dt;
    const float t2 = t * t, t3 = t2 * t;
    // Tangents are value per unit of time while t runs from 0 to 1, so they are scaled by the
    // segment's length. For Linear(0, 0, 2, 4) at time 1, both become 4 and the sum is 0.5 + 2 -
    // 0.5 = 2.
    const float m0 = k0.outTangent * dt;
    const float m1 = k1.inTangent * dt;
    return (2 * t3 - 3 * t2 + 1) * k0.value + (t3 - 2 * t2 + t) * m0 + (-2 * t3 + 3 * t2) * k1.value +
           (t3 - t2) * m1;
}

}  // namespace engine::anim
