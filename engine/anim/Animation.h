#pragma once
// The clip player: named clips added at run time, each with its playing state (time, speed,
// wrap mode), played one at a time from its current time. A clip that plays once stops at its
// end, rewinds its state and raises `stopped`; Stop rewinds to the first frame.
#include <map>
#include <memory>
#include <string>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine::anim {

class AnimationState {
public:
    std::string name;
    std::shared_ptr<AnimationClip> clip;
    float time = 0;
    float speed = 1;
    float weight = 1;
    bool enabled = false;
    WrapMode wrapMode = WrapMode::Default;  // Default: the clip's

    float length() const { return clip ? clip->length() : 0.0f; }
    float normalizedTime() const { return length() > 0 ? time / length() : 0.0f; }
    void SetNormalizedTime(float n) { time = n * length(); }
    WrapMode effectiveWrapMode() const {
        return wrapMode == WrapMode::Default && clip ? clip->wrapMode : wrapMode;
    }
};

class Animation : public engine::Behaviour {
public:
    // The clip played by Play() without a name.
    std::shared_ptr<AnimationClip> clip;
    bool playAutomatically = false;

    void AddClip(std::shared_ptr<AnimationClip> newClip, const std::string& newName);
    void RemoveClip(const std::string& clipName);
    int GetClipCount() const { return static_cast<int>(states_.size()); }
    // nullptr for a name never added.
    AnimationState* operator[](const std::string& clipName) { return GetState(clipName); }
    AnimationState* GetState(const std::string& clipName);

    // False when there is no such clip.
    bool Play();
    bool Play(const std::string& clipName);
    void Stop();
    void Stop(const std::string& clipName);
    void Rewind(const std::string& clipName);
    bool isPlaying() const;
    bool IsPlaying(const std::string& clipName) const;
    // Applies the playing clip at its current time.
    void Sample();
    // Advances the playing clip by the given seconds (the frame does it with its delta time).
    void Tick(float seconds);

    // Raised with the clip name when a clip stops at its end.
    engine::Event<const std::string&> stopped;

protected:
    void Start() override;
    void Update() override;

private:
    void StopState(AnimationState& state, bool rewindPose);
    std::map<std::string, std::unique_ptr<AnimationState>> states_;
    float lastEventTime_ = -1;
};

}  // namespace engine::anim
