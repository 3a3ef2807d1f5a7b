/*
 * Plays the animation styles of a page element as coroutines on a host. StartOwnAnimations starts
 * one Run per known style, and each Run calls Prepare at once, waits for the view and the delay,
 * then calls Apply per frame and End once per cycle. The routines share one AnimationTarget, so
 * two styles that move the same property overwrite each other. OnViewDidHide stops them and puts
 * the resting values back, which also allows the next start.
 */
#include "screens_kit/animation/ElementAnimations.h"

#include <cmath>

#include "engine/core/Time.h"
#include "screens_kit/animation/KitEasing.h"

namespace Orvix::Kit::DynamicView {

namespace {

constexpr float kBounceScale = 1.1f;
constexpr float kShakeDegrees = 8.0f;

bool IsSlide(const std::string& s) {
    return s == "slideLeft" || s == "slideRight" || s == "slideUp" || s == "slideDown";
}

// StartOwnAnimations filters with this list, while Prepare, Apply and End silently ignore names
// they don't handle. A new style has to be added here as well or it never starts.
bool IsKnownStyle(const std::string& s) {
    return s == "fadeIn" || s == "fadeOut" || s == "blink" || IsSlide(s) || s == "bounce" || s == "zoom" ||
           s == "shake";
}

float Lerp(float a, float b, float p) {
    return EasingUtils::Lerp(a, b, p);
}

// The four quarters of a double motion: phase 0 to 3 and the fraction within it.
std::pair<int, float> Quarter(float t, float d) {
    const float q = d / 4.0f;
    // The cap keeps rounding near the end from giving a phase 4. With d = 1 and t = 0.6, q is
    // 0.25, the phase is 2 and the fraction (0.6 - 0.5) / 0.25 = 0.4.
    const int phase = std::min(3, static_cast<int>(t / q));
    return {phase, (t - static_cast<float>(phase) * q) / q};
}

// Sets the starting look before the view shows. fadeOut and blink are absent because they start
// from the resting values.
void Prepare(const std::string& style, AnimationTarget& t) {
    if (style == "fadeIn") {
        t.SetOpacity(0);
        t.SetBorderAlpha(0);
    } else if (IsSlide(style)) {
        t.SetOffset(SlideStartOffset(style, t.Geometry()));
    } else if (style == "bounce") {
        t.SetScale(1);
    } else if (style == "zoom") {
        t.SetScale(0);
    } else if (style == "shake") {
        t.SetRotation(0);
    }
}

// Run calls this only while time < d, so d is above zero and the divisions hold. border and start
// are values Run read beforehand, since the target's own change during the animation.
void Apply(const std::string& style, AnimationTarget& t, float time, float d, float border, Offset start) {
    const float base = t.BaseAlpha();
    const float p = time / d;
    if (style == "fadeIn") {
        t.SetOpacity(Lerp(0, base, p));
        t.SetBorderAlpha(Lerp(0, border, p));
    } else if (style == "fadeOut") {
        t.SetOpacity(Lerp(base, 0, p));
        t.SetBorderAlpha(Lerp(border, 0, p));
    } else if (style == "blink") {
        const float half = d / 2.0f;
        if (time < half) {
            t.SetOpacity(Lerp(base, 0, time / half));
            t.SetBorderAlpha(Lerp(border, 0, time / half));
        } else {
            t.SetOpacity(Lerp(0, base, (time - half) / half));
            t.SetBorderAlpha(Lerp(0, border, (time - half) / half));
        }
    } else if (IsSlide(style)) {
        // The offset shrinks linearly to zero: a start of 320 is 160 at half time.
        const float f = EasingUtils::Clamp01(p);
        t.SetOffset({start.x - start.x * f, start.y - start.y * f});
    } else if (style == "bounce") {
        const auto [phase, f] = Quarter(time, d);
        const Vector3 one{1, 1, 1}, big{kBounceScale, kBounceScale, kBounceScale};
        // Even quarters grow to 1.1 and odd ones shrink back. The three components are equal, so
        // the first one stands for the scale.
        const Vector3 s =
            phase % 2 == 0 ? EasingUtils::LerpBounceIn(one, big, f) : EasingUtils::LerpBounceOut(big, one, f);
        t.SetScale(s[0]);
    } else if (style == "zoom") {
        t.SetScale(EasingUtils::Clamp01(p));
    } else if (style == "shake") {
        const auto [phase, f] = Quarter(time, d);
        // The first two quarters go to +8 degrees and back, the last two to -8 and back.
        const float to = phase < 2 ? kShakeDegrees : -kShakeDegrees;
        t.SetRotation(phase % 2 == 0 ? NlerpAngle(0, to, f) : NlerpAngle(to, 0, f));
    }
}

// Writes the exact end values, because the last Apply falls short of the full duration by up to a
// frame.
void End(const std::string& style, AnimationTarget& t, float border) {
    if (style == "fadeIn" || style == "blink") {
        t.SetOpacity(t.BaseAlpha());
        t.SetBorderAlpha(border);
    } else if (style == "fadeOut") {
        t.SetOpacity(0);
        t.SetBorderAlpha(0);
    } else if (IsSlide(style)) {
        t.SetOffset({0, 0});
    } else if (style == "bounce" || style == "zoom") {
        t.SetScale(1);
    } else if (style == "shake") {
        t.SetRotation(0);
    }
}

}  // namespace

Offset SlideStartOffset(const std::string& style, const SlideGeometry& g) {
    const float k = g.scaleFactor;
    // Puts the left edge on the screen's right edge. Pixels are divided by the scale factor to
    // give element units: width 1080, x0 0.1 and factor 3 give (1080 - 108) / 3 = 324.
    if (style == "slideRight") return {(g.screenWidth - g.x0 * g.screenWidth) / k, 0};
    // Puts the right edge on the screen's left edge; with x1 = 0.6 the same numbers give -648 / 3
    // = -216.
    if (style == "slideLeft") return {-(g.x0 * g.screenWidth + (g.x1 - g.x0) * g.screenWidth) / k, 0};
    if (style == "slideUp") return {0, (g.screenHeight - g.y0 * g.screenHeight) / k};
    if (style == "slideDown") return {0, -(g.y0 * g.screenHeight + (g.y1 - g.y0) * g.screenHeight) / k};
    return {};
}

float NlerpAngle(float fromDegrees, float toDegrees, float fraction) {
    const float f = EasingUtils::Clamp01(fraction);
    // Dividing by 360 rather than 180 gives half the angle in radians, as in a quaternion; w and s
    // below are its scalar and axis parts.
    const float a = fromDegrees * 3.1415927f / 360.0f;
    const float b = toDegrees * 3.1415927f / 360.0f;
    const float w = (1 - f) * std::cos(a) + f * std::cos(b);
    const float s = (1 - f) * std::sin(a) + f * std::sin(b);
    // atan2 depends on the ratio of s to w, so the blend needs no separate normalising. From 0 to
    // 8 degrees at 0.5 this gives 4.
    return 2.0f * std::atan2(s, w) * 180.0f / 3.1415927f;
}

ElementAnimator::ElementAnimator(engine::Behaviour& host, AnimationTarget& target,
                                 std::vector<AnimationParameters> animations)
    : _host(host), _target(target), _animations(std::move(animations)) {}

ElementAnimator::~ElementAnimator() {
    // The routines use this object and the target, so they must not resume after it is gone.
    for (auto& handle : _handles) handle.Stop();
}

void ElementAnimator::StartOwnAnimations() {
    // Handles of finished routines stay in the list, so a second call does nothing until
    // OnViewDidHide clears it.
    if (!_handles.empty()) return;
    // Must be read before any routine starts, because fadeIn's Prepare sets the border alpha to
    // zero.
    _restingBorderAlpha = _target.BorderAlpha();
    for (const auto& animation : _animations) {
        if (!IsKnownStyle(animation.style)) continue;
        _handles.push_back(_host.StartRoutine(Run(animation)));
    }
}

void ElementAnimator::OnViewDidHide() {
    for (auto& handle : _handles) handle.Stop();
    // Without a start, _restingBorderAlpha was not read for this showing, so writing it back could
    // spoil the border.
    if (_handles.empty()) return;
    _handles.clear();
    _target.SetOpacity(_target.BaseAlpha());
    _target.SetBorderAlpha(_restingBorderAlpha);
    _target.SetOffset({0, 0});
    _target.SetScale(1);
    _target.SetRotation(0);
}

// The parameters are taken by value so that they live in the coroutine's frame across its waits.
engine::Routine ElementAnimator::Run(AnimationParameters animation) {
    AnimationTarget& target = _target;
    const std::string style = animation.style;
    const auto duration = static_cast<float>(animation.duration);
    // Read before Prepare, which may zero it; Apply and End need the resting value.
    const float border = target.BorderAlpha();
    Prepare(style, target);
    co_await engine::WaitUntil([&target] { return target.ViewDidShow(); });
    if (animation.initialDelay > 0) co_await engine::WaitForSeconds(animation.initialDelay);
    // For a slide this is the offset Prepare set; later cycles start from it again although End
    // moved the target to zero.
    const Offset start = target.GetOffset();
    for (int cycle = 1;; ++cycle) {
        if (cycle > 1 && animation.loopDelay > 0) co_await engine::WaitForSeconds(animation.loopDelay);
        // Every cycle takes at least its first frame, so a zero duration with endless loops
        // and no delay still yields to the frame loop.
        float time = 0;
        do {
            if (time < duration) Apply(style, target, time, duration, border, start);
            co_await engine::WaitForNextFrame{};
            time += engine::Time::deltaTime();
        } while (time < duration);
        End(style, target, border);
        // loop counts repeats after the first cycle, and a negative value never stops. 0 gives one
        // cycle, 2 gives three, and 1.5 gives two, since 1.5 >= 1 but not >= 2.
        if (!(animation.loop < 0 || animation.loop >= cycle)) break;
    }
}

}  // namespace Orvix::Kit::DynamicView
