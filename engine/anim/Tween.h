#pragma once
// Tweens for UI values: a value moved from where it is to a target over a duration, after a
// delay, through an easing, with loops (restart or yoyo), callbacks, sequences, completion and
// kill, on the scaled or the unscaled clock. Tweens run in the Update phase of the frame after
// they were made; a tween whose target was destroyed is killed without its callbacks.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Object.h"
#include "engine/ui/Math.h"

namespace engine::ui {
class CanvasGroup;
class Graphic;
class Image;
class RectTransform;
}  // namespace engine::ui

namespace engine::anim {

enum class Ease : std::uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce
};
float Evaluate(Ease ease, float t);

enum class LoopType : std::uint8_t { Restart, Yoyo };

class Sequence;

class Tween : public std::enable_shared_from_this<Tween> {
public:
    virtual ~Tween() = default;

    Tween& SetDelay(float seconds);
    Tween& SetEase(Ease ease);
    Tween& SetEase(AnimationCurve curve);
    // -1 loops for ever.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // true runs on the unscaled clock.
    Tween& SetUpdate(bool ignoreTimeScale);
    // Kill-by-target finds the tween by this object; its destruction ends the tween.
    Tween& SetTarget(const engine::Object* target);
    Tween& OnStart(std::function<void()> fn);
    Tween& OnUpdate(std::function<void()> fn);
    Tween& OnStepComplete(std::function<void()> fn);
    Tween& OnComplete(std::function<void()> fn);
    Tween& OnKill(std::function<void()> fn);

    // Ends the tween; with complete it first jumps to its end and calls OnComplete.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    void Pause() { playing_ = false; }
    void Play() { playing_ = true; }

    bool IsActive() const { return !killed_; }
    bool IsPlaying() const { return playing_ && !killed_; }
    bool IsComplete() const { return completed_; }
    float duration() const { return duration_; }
    // Seconds played, without the delay; with includeLoops the laps before this one count too.
    float Elapsed(bool includeLoops = true) const;
    int CompletedLoops() const { return completedLoops_; }
    const engine::Object* target() const { return target_; }

    // Moves the tween by the given seconds (the runner does it once a frame).
    void Step(float seconds);

protected:
    explicit Tween(float duration) : duration_(duration > 0 ? duration : 0) {}
    // Captures the start values when the tween starts after its delay.
    virtual void Begin() {}
    // Applies the eased progress, 0 at the start value and 1 at the end value.
    virtual void Apply(float eased) = 0;
    bool targetGone() const;

private:
    friend class Sequence;
    friend class Tweens;
    void Goto(float elapsed, bool fromSequence);
    float Eased(float t) const;

    float duration_;
    float delay_ = 0;
    float delayElapsed_ = 0;
    float elapsed_ = 0;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    int completedLoops_ = 0;
    Ease ease_ = Ease::OutQuad;
    std::shared_ptr<AnimationCurve> curve_;
    bool unscaled_ = false;
    bool playing_ = true;
    bool started_ = false;
    bool completed_ = false;
    bool killed_ = false;
    bool inSequence_ = false;
    const engine::Object* target_ = nullptr;
    engine::WeakRef<engine::Object> targetRef_;
    bool hasTarget_ = false;
    std::function<void()> onStart_, onUpdate_, onStepComplete_, onComplete_, onKill_;
};

// A value between two ends of type T (float, Vector2, Vector3, Color) through a getter and a
// setter.
template <class T>
class ValueTween final : public Tween {
public:
    ValueTween(std::function<T()> getter, std::function<void(T)> setter, T end, float duration)
        : Tween(duration), getter_(std::move(getter)), setter_(std::move(setter)), end_(end) {}

protected:
    void Begin() override { start_ = getter_(); }
    void Apply(float eased) override { setter_(Mix(start_, end_, eased)); }

private:
    static float Mix(float a, float b, float t) { return a + (b - a) * t; }
    static engine::ui::Vector2 Mix(engine::ui::Vector2 a, engine::ui::Vector2 b, float t) {
        return a + (b - a) * t;
    }
    static engine::ui::Vector3 Mix(engine::ui::Vector3 a, engine::ui::Vector3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static engine::ui::Color Mix(const engine::ui::Color& a, const engine::ui::Color& b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
    std::function<T()> getter_;
    std::function<void(T)> setter_;
    T start_{};
    T end_;
};

// Tweens played one after another (Append), alongside the last one (Join) or at a time (Insert).
class Sequence final : public Tween {
public:
    Sequence() : Tween(0) {}
    Sequence& Append(const std::shared_ptr<Tween>& tween);
    Sequence& Join(const std::shared_ptr<Tween>& tween);
    Sequence& Insert(float atTime, const std::shared_ptr<Tween>& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);

protected:
    void Begin() override {}
    void Apply(float eased) override;

private:
    struct Item {
        float at;
        std::shared_ptr<Tween> tween;
        std::function<void()> callback;
        bool called = false;
    };
    void Add(float at, const std::shared_ptr<Tween>& tween);
    std::vector<Item> items_;
    float lastStart_ = 0;
    float lastPosition_ = -1;
};

// The running tweens of the current engine.
class Tweens {
public:
    template <class T>
    static std::shared_ptr<ValueTween<T>> To(std::function<T()> getter, std::function<void(T)> setter, T end,
                                             float duration) {
        auto t = std::make_shared<ValueTween<T>>(std::move(getter), std::move(setter), end, duration);
        Add(t);
        return t;
    }
    static std::shared_ptr<Sequence> NewSequence();

    // UI shorthands, each targeting the component it moves.
    static std::shared_ptr<Tween> Fade(engine::ui::CanvasGroup& group, float alpha, float duration);
    static std::shared_ptr<Tween> Fade(engine::ui::Graphic& graphic, float alpha, float duration);
    static std::shared_ptr<Tween> Color(engine::ui::Graphic& graphic, engine::ui::Color to, float duration);
    static std::shared_ptr<Tween> FillAmount(engine::ui::Image& image, float to, float duration);
    static std::shared_ptr<Tween> AnchorPosX(engine::ui::RectTransform& rect, float to, float duration);
    static std::shared_ptr<Tween> AnchorPos(engine::ui::RectTransform& rect, engine::ui::Vector2 to,
                                            float duration);
    static std::shared_ptr<Tween> Scale(engine::ui::RectTransform& rect, engine::ui::Vector3 to,
                                        float duration);
    // Rotates about the local z axis by the given degrees.
    static std::shared_ptr<Tween> RotateBy(engine::ui::RectTransform& rect, float degrees, float duration);

    // Kills the tweens of the target; returns how many.
    static int Kill(const engine::Object* target, bool complete = false);
    static void KillAll(bool complete = false);
    static bool IsTweening(const engine::Object* target);
    static int ActiveCount();
    // Moves every running tween on (the runner calls it in the Update phase).
    static void StepAll(float deltaTime, float unscaledDeltaTime);

private:
    friend class Tween;
    static void Add(const std::shared_ptr<Tween>& tween);
};

}  // namespace engine::anim
