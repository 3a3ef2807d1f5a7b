/*
 * Moves values along easing curves over time, one step per frame. The first tween added creates a
 * hidden runner component, whose Update hands both clocks to StepAll; Step then uses up the delay,
 * captures the start value through Begin and passes the total elapsed time to Goto, which finds
 * the lap, eases the progress and calls Apply. A Sequence is itself a tween: its Apply turns
 * progress into a position in seconds and places its children there with Goto, bypassing their
 * Step. The list of tweens and the runner reference are statics shared by these functions. A
 * killed tween can stay listed until the next sweep, so lookups test IsActive.
 */
#include "engine/anim/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine::anim {

// ----- easing

float Evaluate(Ease ease, float t) {
    // Progress is clamped on the way in, but the result may leave 0 to 1: the Back and Elastic
    // curves overshoot on purpose, so setters must accept values slightly past either end.
    constexpr float pi = 3.14159265358979f;
    constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1, c4 = 2 * pi / 3, c5 = 2 * pi / 4.5f;
    t = std::clamp(t, 0.0f, 1.0f);
    // Four parabolas that meet at height 1, each bounce lower than the last. At x = 1/2.75 the
    // first gives 7.5625/7.5625 = 1, and the second starts there with 0.25 + 0.75 = 1. For x = 0.5
    // the second applies: y is about -0.045 and the result about 0.766.
    auto outBounce = [](float x) {
        constexpr float n1 = 7.5625f, d1 = 2.75f;
        if (x < 1 / d1) return n1 * x * x;
        if (x < 2 / d1) {
            const float y = x - 1.5f / d1;
            return n1 * y * y + 0.75f;
        }
        if (x < 2.5f / d1) {
            const float y = x - 2.25f / d1;
            return n1 * y * y + 0.9375f;
        }
        const float y = x - 2.625f / d1;
        return n1 * y * y + 0.984375f;
    };
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * pi / 2);
        case Ease::OutSine:
            return std::sin(t * pi / 2);
        case Ease::InOutSine:
            return -(std::cos(pi * t) - 1) / 2;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        // The InOut curves run the In shape at double speed in the first half and its mirror in
        // the second. Here 0.25 gives 0.125 and 0.75 gives 0.875.
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - std::pow(1 - t, 3.0f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            return 1 - std::pow(1 - t, 4.0f);
        case Ease::InOutQuart:
            return t < 0.5f ? 8 * std::pow(t, 4.0f) : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
        case Ease::InQuint:
            return std::pow(t, 5.0f);
        case Ease::OutQuint:
            return 1 - std::pow(1 - t, 5.0f);
        case Ease::InOutQuint:
            return t < 0.5f ? 16 * std::pow(t, 5.0f) : 1 - std::pow(-2 * t + 2, 5.0f) / 2;
        // The power never reaches zero: at t = 0 it would give 2^-10, about 0.001. The exact ends
        // are therefore returned directly, so a tween starts and lands on its precise values; the
        // Elastic cases do the same.
        case Ease::InExpo:
            return t == 0 ? 0 : std::pow(2.0f, 10 * t - 10);
        case Ease::OutExpo:
            return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            if (t == 0 || t == 1) return t;
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        case Ease::InCirc:
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc:
            return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                            : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
        // c1 sets the size of the overshoot. At t = 0.5 InBack gives about -0.088 and OutBack
        // about 1.088.
        case Ease::InBack:
            return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack:
            return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                            : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        case Ease::InElastic:
            if (t == 0 || t == 1) return t;
            return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
        // A decaying sine around 1. At t = 0.15 the sine peaks and the result is 1 + 2^-1.5, about
        // 1.35.
        case Ease::OutElastic:
            if (t == 0 || t == 1) return t;
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
        case Ease::InOutElastic:
            if (t == 0 || t == 1) return t;
            return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                            : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
        // Bounce-in is bounce-out played backwards and upside down, so all three Bounce cases
        // share the one lambda.
        case Ease::InBounce:
            return 1 - outBounce(1 - t);
        case Ease::OutBounce:
            return outBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
    }
    // Reached only by a value outside the enumerators, which then acts as linear.
    return t;
}

// ----- the runner

namespace {

// A function-local static lives as long as the process, so it can outlast an engine; EnsureRunner
// and the runner's OnDestroy empty it for that reason.
std::vector<std::shared_ptr<Tween>>& Active() {
    static std::vector<std::shared_ptr<Tween>> active;
    return active;
}

// Passes both the scaled and the unscaled delta on, since each tween picks its own clock in
// StepAll.
class TweenRunner final : public engine::Behaviour {
protected:
    void Update() override {
        const auto& t = engine::Engine::Current().time();
        Tweens::StepAll(static_cast<float>(t.deltaTime), static_cast<float>(t.unscaledDeltaTime));
    }
    void OnDestroy() override { Active().clear(); }
};

engine::WeakRef<TweenRunner>& Runner() {
    static engine::WeakRef<TweenRunner> runner;
    return runner;
}

// Does nothing while the runner is alive. Otherwise it empties the list before making a new host,
// so it has to run before the new tween is pushed, as Tweens::Add does.
void EnsureRunner() {
    if (Runner()) return;
    Active().clear();  // tweens of an engine that is gone
    engine::GameObject* host = engine::GameObject::Create("[Tweens]");
    engine::Engine::Current().scenes().DontDestroyOnLoad(*host);
    Runner() = host->AddComponent<TweenRunner>();
}

// Callbacks are optional, and calling an empty std::function would throw, hence the test.
void Call(const std::function<void()>& fn, const char* what) {
    if (fn) engine::CallSafely(fn, what);
}

}  // namespace

void Tweens::Add(const std::shared_ptr<Tween>& tween) {
    EnsureRunner();
    Active().push_back(tween);
}

std::shared_ptr<Sequence> Tweens::NewSequence() {
    auto s = std::make_shared<Sequence>();
    Add(s);
    return s;
}

// Walks a copy because callbacks may add or kill tweens, which would otherwise disturb the loop. A
// tween added during the pass waits for the next one. Children of a sequence are skipped and then
// dropped from the list: To registers every tween before it can be handed to a sequence, which
// drives it from then on.
void Tweens::StepAll(float deltaTime, float unscaledDeltaTime) {
    auto snapshot = Active();
    for (auto& t : snapshot)
        if (t->IsActive() && !t->inSequence_) t->Step(t->unscaled_ ? unscaledDeltaTime : deltaTime);
    std::erase_if(Active(), [](const std::shared_ptr<Tween>& t) { return !t->IsActive() || t->inSequence_; });
}

// A null target matches the tweens that were given none. IsActive is tested right before each kill
// because the callbacks of an earlier kill may already have ended a later tween in the copy.
int Tweens::Kill(const engine::Object* target, bool complete) {
    int n = 0;
    auto snapshot = Active();
    for (auto& t : snapshot)
        if (t->IsActive() && t->target() == target) {
            t->Kill(complete);
            ++n;
        }
    return n;
}

void Tweens::KillAll(bool complete) {
    auto snapshot = Active();
    for (auto& t : snapshot) t->Kill(complete);
    Active().clear();
}

bool Tweens::IsTweening(const engine::Object* target) {
    for (auto& t : Active())
        if (t->IsActive() && t->target() == target) return true;
    return false;
}

// Killed tweens may still be in the list until StepAll sweeps them, so the size of the list is not
// the answer.
int Tweens::ActiveCount() {
    int n = 0;
    for (auto& t : Active()) n += t->IsActive() ? 1 : 0;
    return n;
}

// ----- tween

Tween& Tween::SetDelay(float seconds) {
    // A negative delay counts as none.
    delay_ = std::max(0.0f, seconds);
    return *this;
}
Tween& Tween::SetEase(Ease ease) {
    ease_ = ease;
    // Eased prefers a curve whenever one is set, so the old curve has to go for the enum to take
    // effect.
    curve_.reset();
    return *this;
}
Tween& Tween::SetEase(AnimationCurve curve) {
    curve_ = std::make_shared<AnimationCurve>(std::move(curve));
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    // Zero loops would make the total length zero, so it is taken as one. Any negative count loops
    // without end.
    loops_ = loops == 0 ? 1 : loops;
    loopType_ = type;
    return *this;
}
Tween& Tween::SetUpdate(bool ignoreTimeScale) {
    unscaled_ = ignoreTimeScale;
    return *this;
}
Tween& Tween::SetTarget(const engine::Object* target) {
    target_ = target;
    // An empty weak reference alone can't tell a tween that never had a target from one whose
    // target was destroyed; this flag keeps the two apart for targetGone. The raw pointer serves
    // comparisons by address.
    hasTarget_ = target != nullptr;
    targetRef_ = const_cast<engine::Object*>(target);
    return *this;
}
Tween& Tween::OnStart(std::function<void()> fn) {
    onStart_ = std::move(fn);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
    onUpdate_ = std::move(fn);
    return *this;
}
Tween& Tween::OnStepComplete(std::function<void()> fn) {
    onStepComplete_ = std::move(fn);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
    onComplete_ = std::move(fn);
    return *this;
}
Tween& Tween::OnKill(std::function<void()> fn) {
    onKill_ = std::move(fn);
    return *this;
}

bool Tween::targetGone() const {
    return hasTarget_ && !targetRef_;
}

float Tween::Eased(float t) const {
    return curve_ ? curve_->Evaluate(t) : Evaluate(ease_, t);
}

// With a duration of 2, an elapsed time of 5 and two laps completed, the time within the lap is 5
// - 2 * 2 = 1.
float Tween::Elapsed(bool includeLoops) const {
    if (includeLoops || duration_ <= 0) return elapsed_;
    return elapsed_ - static_cast<float>(completedLoops_) * duration_;
}

// A paused tween doesn't use up its delay either, because the playing test comes first.
void Tween::Step(float seconds) {
    if (killed_ || !playing_) return;
    if (targetGone()) {
        killed_ = true;  // nothing left to move: no callbacks
        return;
    }
    if (delayElapsed_ < delay_) {
        delayElapsed_ += seconds;
        if (delayElapsed_ < delay_) return;
        // Only the part of the frame beyond the delay is played. With a delay of 0.5 and frames of
        // 0.3, the second frame brings the sum to 0.6 and the tween starts 0.1 in.
        seconds = delayElapsed_ - delay_;
    }
    if (!started_) {
        started_ = true;
        // The start value is read only now, after the delay, so changes made to it while waiting
        // are respected. Begin comes before the start callback, which may kill the tween.
        Begin();
        Call(onStart_, "Tween start");
        if (killed_) return;
    }
    Goto(elapsed_ + seconds, false);
}

// Takes the total time since the start across all laps, not a delta.
void Tween::Goto(float elapsed, bool fromSequence) {
    if (killed_ || targetGone()) return;
    auto self = shared_from_this();  // a callback may drop the last reference
    elapsed_ = elapsed;
    const float total =
        loops_ < 0 ? std::numeric_limits<float>::infinity() : duration_ * static_cast<float>(loops_);
    // The zero-duration test also protects the divisions by duration_ further down. A tween of no
    // length ends here at once, even if set to loop without end.
    if (duration_ <= 0 || elapsed >= total) {
        const int loops = loops_ < 0 ? completedLoops_ + 1 : loops_;
        // A yoyo with an even number of laps comes to rest where it began: 2 laps end at progress
        // 0, 3 laps at 1.
        const bool backAtStart = loopType_ == LoopType::Yoyo && loops % 2 == 0;
        Apply(Eased(backAtStart ? 0.0f : 1.0f));
        Call(onUpdate_, "Tween update");
        while (completedLoops_ < loops && !killed_) {
            ++completedLoops_;
            Call(onStepComplete_, "Tween step");
        }
        if (killed_) return;
        if (loops_ < 0 && duration_ > 0) return;
        completed_ = true;
        Call(onComplete_, "Tween completion");
        // A sequence's child must not be killed at its end, since a later lap may move it again.
        // Kill passes true as well, because it sets the flag and calls the kill callback itself.
        if (!fromSequence && !killed_) {
            killed_ = true;
            Call(onKill_, "Tween kill");
        }
        return;
    }
    // With a duration of 2, an elapsed time of 2.5 is lap 1 and t = 0.25, which a yoyo turns into
    // 0.75. A long frame can cross several laps, and the loop reports each one.
    const int lap = static_cast<int>(std::floor(elapsed / duration_));
    while (completedLoops_ < lap && !killed_) {
        ++completedLoops_;
        Call(onStepComplete_, "Tween step");
    }
    if (killed_) return;
    float t = (elapsed - static_cast<float>(lap) * duration_) / duration_;
    if (loopType_ == LoopType::Yoyo && lap % 2 == 1) t = 1 - t;
    Apply(Eased(t));
    Call(onUpdate_, "Tween update");
}

void Tween::Kill(bool complete) {
    if (killed_) return;
    auto self = shared_from_this();
    // The completed_ test keeps a Kill(true) made inside the completion callback from completing
    // the tween again.
    if (complete && !completed_ && !targetGone()) {
        if (!started_) {
            started_ = true;
            // Without Begin, a tween killed during its delay would blend from a
            // default-constructed start value.
            Begin();
        }
        // An endless tween has no last lap to go to, so it jumps to the end value of a single lap.
        if (loops_ < 0) {
            Apply(Eased(1.0f));
            completed_ = true;
            Call(onComplete_, "Tween completion");
        } else {
            Goto(duration_ * static_cast<float>(loops_), true);
        }
    }
    if (killed_) return;
    // Set before the callback, so a Kill made from inside it returns at once.
    killed_ = true;
    Call(onKill_, "Tween kill");
}

// ----- sequence

void Sequence::Add(float at, const std::shared_ptr<Tween>& tween) {
    tween->inSequence_ = true;
    const float laps = tween->loops_ < 0 ? 1.0f : static_cast<float>(tween->loops_);
    const float start = at + tween->delay_;
    items_.push_back({start, tween, {}, false});
    duration_ = std::max(duration_, start + tween->duration_ * laps);
    ease_ = Ease::Linear;
}

Sequence& Sequence::Append(const std::shared_ptr<Tween>& tween) {
    // Remembered for Join. Appending A (1 s) and B (2 s), then joining C (3 s), starts both B and
    // C at 1 and makes the length max(3, 1 + 3) = 4.
    lastStart_ = duration_;
    Add(duration_, tween);
    return *this;
}

Sequence& Sequence::Join(const std::shared_ptr<Tween>& tween) {
    Add(lastStart_, tween);
    return *this;
}

Sequence& Sequence::Insert(float atTime, const std::shared_ptr<Tween>& tween) {
    // Leaves lastStart_ alone, so a later Join still lines up with the last appended tween.
    // Inserting past the end lengthens the sequence.
    Add(atTime, tween);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    duration_ += std::max(0.0f, seconds);
    ease_ = Ease::Linear;
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    // Placed at the current end without adding length, so whatever is appended next starts at the
    // same moment.
    items_.push_back({duration_, nullptr, std::move(fn), false});
    ease_ = Ease::Linear;
    return *this;
}

void Sequence::Apply(float eased) {
    const float position = eased * duration_;
    if (position < lastPosition_)
        for (auto& item : items_) item.called = false;  // a new lap
    lastPosition_ = position;
    for (auto& item : items_) {
        if (item.callback) {
            if (!item.called && position >= item.at) {
                item.called = true;
                Call(item.callback, "Sequence callback");
            }
            continue;
        }
        Tween& t = *item.tween;
        if (t.killed_) continue;
        const float local = position - item.at;
        // A child is left untouched until its start is reached, so its Begin sees the value that
        // children earlier in the list have just written.
        if (local < 0 && !t.started_) continue;
        if (!t.started_) {
            t.started_ = true;
            t.Begin();
            Call(t.onStart_, "Tween start");
        }
        const float laps = t.loops_ < 0 ? 1.0f : static_cast<float>(t.loops_);
        t.completed_ = false;
        t.completedLoops_ = std::min(t.completedLoops_,
                                     static_cast<int>(std::max(0.0f, local) / std::max(t.duration_, 1e-6f)));
        t.Goto(std::clamp(local, 0.0f, t.duration_ * laps), true);
    }
}

// ----- UI shorthands

using engine::ui::CanvasGroup;
using engine::ui::Graphic;
using engine::ui::Image;
using engine::ui::RectTransform;

// The getter runs when the tween starts, not here. Setting the target lets Kill find the tween,
// and lets Step end it before the captured reference is used once the component is destroyed. The
// other shorthands work the same way.
std::shared_ptr<Tween> Tweens::Fade(CanvasGroup& group, float alpha, float duration) {
    auto t = To<float>([&group] { return group.alpha(); }, [&group](float v) { group.SetAlpha(v); }, alpha,
                       duration);
    t->SetTarget(&group);
    return t;
}

std::shared_ptr<Tween> Tweens::Fade(Graphic& graphic, float alpha, float duration) {
    auto t = To<float>([&graphic] { return graphic.color().a; }, [&graphic](float v) { graphic.SetAlpha(v); },
                       alpha, duration);
    t->SetTarget(&graphic);
    return t;
}

// Blends all four channels, so the alpha of the target colour is applied too.
std::shared_ptr<Tween> Tweens::Color(Graphic& graphic, engine::ui::Color to, float duration) {
    auto t = To<engine::ui::Color>([&graphic] { return graphic.color(); },
                                   [&graphic](engine::ui::Color c) { graphic.SetColor(c); }, to, duration);
    t->SetTarget(&graphic);
    return t;
}

std::shared_ptr<Tween> Tweens::FillAmount(Image& image, float to, float duration) {
    auto t = To<float>([&image] { return image.fillAmount(); }, [&image](float v) { image.SetFillAmount(v); },
                       to, duration);
    t->SetTarget(&image);
    return t;
}

std::shared_ptr<Tween> Tweens::AnchorPosX(RectTransform& rect, float to, float duration) {
    auto t = To<float>([&rect] { return rect.anchoredPosition().x; },
                       [&rect](float v) {
                           // Reads y afresh on each step, so another tween or a layout change on
                           // that axis isn't overwritten.
                           rect.SetAnchoredPosition({v, rect.anchoredPosition().y});
                       },
                       to, duration);
    t->SetTarget(&rect);
    return t;
}

std::shared_ptr<Tween> Tweens::AnchorPos(RectTransform& rect, engine::ui::Vector2 to, float duration) {
    auto t = To<engine::ui::Vector2>([&rect] { return rect.anchoredPosition(); },
                                     [&rect](engine::ui::Vector2 v) { rect.SetAnchoredPosition(v); }, to,
                                     duration);
    t->SetTarget(&rect);
    return t;
}

std::shared_ptr<Tween> Tweens::Scale(RectTransform& rect, engine::ui::Vector3 to, float duration) {
    auto t = To<engine::ui::Vector3>([&rect] { return rect.localScale(); },
                                     [&rect](engine::ui::Vector3 v) { rect.SetLocalScale(v); }, to, duration);
    t->SetTarget(&rect);
    return t;
}

// The end angle is fixed at the time of the call but the start is read after the delay. From 30
// degrees, a turn by 90 ends at 120 even if the rect has meanwhile moved to 50.
std::shared_ptr<Tween> Tweens::RotateBy(RectTransform& rect, float degrees, float duration) {
    auto t =
        To<float>([&rect] { return rect.localRotation(); }, [&rect](float v) { rect.SetLocalRotation(v); },
                  rect.localRotation() + degrees, duration);
    t->SetTarget(&rect);
    return t;
}

}  // namespace engine::anim
