#pragma once
// Key-framed curves: cubic Hermite between keys with in and out tangents, keys kept in time
// order whatever order they are given in, and clamp, loop or ping-pong outside the keys.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace engine::anim {

enum class WrapMode : std::uint8_t { Default, Once, Loop, PingPong, ClampForever };

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;

    Keyframe() = default;
    Keyframe(float t, float v) : time(t), value(v) {}
    Keyframe(float t, float v, float in, float out) : time(t), value(v), inTangent(in), outTangent(out) {}
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line (tangents along it), a flat segment, and an ease in and out (flat tangents).
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

    // Index of the new key in time order.
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
    void RemoveKey(int index);
    // Replaces every key, in the storage the old ones used: a curve reshaped on each play.
    void SetKeys(std::span<const Keyframe> keys);
    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }
    float duration() const { return keys_.empty() ? 0.0f : keys_.back().time - keys_.front().time; }

    // Outside the keys: Once/ClampForever/Default hold the end values.
    WrapMode preWrapMode = WrapMode::ClampForever;
    WrapMode postWrapMode = WrapMode::ClampForever;

    float Evaluate(float time) const;

private:
    void Sort();
    std::vector<Keyframe> keys_;
};

}  // namespace engine::anim
