#pragma once
// Clips built at run time: float curves bound to a property of an object below the animated
// one (by a path of child names), and events that call named handlers on the animated object.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/GameObject.h"

namespace engine::anim {

struct AnimationEvent {
    float time = 0;
    std::string functionName;
    std::string stringParameter;
    float floatParameter = 0;
    int intParameter = 0;
};

// Mixed into components that take clip events: handlers are registered by function name.
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    void RegisterAnimationHandler(const std::string& functionName,
                                  std::function<void(const AnimationEvent&)> handler);
    // True when a handler of that name ran.
    bool ReceiveAnimationEvent(const AnimationEvent& e);

private:
    std::map<std::string, std::function<void(const AnimationEvent&)>> handlers_;
};

// Sends the event to every receiver on the object; logs an error when nobody takes it.
void SendAnimationEvent(engine::GameObject& object, const AnimationEvent& e, const std::string& clipName);

// Property names a curve can drive, with their setters. Built in: "anchoredPosition.x/y",
// "localPosition.x/y", "sizeDelta.x/y", "localScale.x/y/z", "localRotation.z" (degrees),
// "anchorMin.x/y", "anchorMax.x/y", "pivot.x/y" on the rectangle; "alpha" of a canvas group;
// "color.r/g/b/a" of a graphic; "fillAmount" of an image; "active" of the object (> 0.5).
class AnimatedProperties {
public:
    using Setter = std::function<void(engine::GameObject& target, float value)>;
    static void Register(const std::string& property, Setter setter);
    static const Setter* Find(const std::string& property);
};

class AnimationClip {
public:
    struct Binding {
        std::string path;  // "" for the animated object, "Child/Grandchild" below it
        std::string property;
        AnimationCurve curve;
        // The property's setter once found: clips sampled every frame look it up only once.
        mutable const AnimatedProperties::Setter* setter = nullptr;
    };

    explicit AnimationClip(std::string clipName = {}) : name(std::move(clipName)) {}

    std::string name;
    WrapMode wrapMode = WrapMode::Once;
    float frameRate = 60.0f;

    // A later curve for the same path and property replaces the earlier one.
    void SetCurve(const std::string& relativePath, const std::string& property, AnimationCurve curve);
    void ClearCurves() { bindings_.clear(); }
    void AddEvent(AnimationEvent e);
    const std::vector<Binding>& bindings() const { return bindings_; }
    // The curve of the binding at that index, to reshape it in place.
    AnimationCurve& curveAt(std::size_t index) { return bindings_.at(index).curve; }
    const std::vector<AnimationEvent>& events() const { return events_; }

    // The last key of any curve or event, unless set.
    float length() const;
    void SetLength(float seconds) { length_ = seconds; }
    bool isLooping() const { return wrapMode == WrapMode::Loop || wrapMode == WrapMode::PingPong; }

    // Applies every curve at the clip time to the objects below root.
    void SampleAnimation(engine::GameObject& root, float time) const;
    // Calls the events whose time lies in (from, to], in clip time without wrapping.
    void FireEvents(engine::GameObject& root, float from, float to) const;

private:
    std::vector<Binding> bindings_;
    std::vector<AnimationEvent> events_;
    float length_ = -1;
};

// Clip time at a running (unwrapped) time: clamped for clips that play once, wrapped for loops.
float WrapClipTime(const AnimationClip& clip, float time);
// Fires the events met between two running times, lap by lap for looping clips.
void FireEventsBetween(const AnimationClip& clip, engine::GameObject& root, float from, float to);

}  // namespace engine::anim
