/*
 * Turns drags, wheel steps and leftover velocity into anchored positions for the content.
 * UpdateBounds measures view and content in the view's space and caches both; CalculateOffset
 * reads that cache to find how far a proposed move would leave a gap, so the bounds must be fresh
 * before it is called. Input handlers move the content at once, while LateUpdate springs it back,
 * lets it glide, samples the drag's velocity and reports changes against the previous frame's
 * snapshot.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>
#include <limits>

namespace engine::ui {
namespace {

// Moves current towards target as a critically damped spring, with velocity carried between calls
// by the caller. The polynomial in e stands in for exp(-x), which keeps large steps stable. From 0
// to 10 at rest, with smoothTime 0.1 and dt 0.05, x is 1, e about 0.368 and the result about 2.6.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float originalTo = target;
    target = current - change;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    // A step that would pass the target lands on it with zero velocity, so the spring does not
    // oscillate.
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        output = originalTo;
        velocity = dt > 0 ? (output - originalTo) / dt : 0.0f;
    }
    return output;
}

// Overshoot allowed for a given pull: it grows ever more slowly and stays below the view's size. A
// pull of 100 in a view of 100 gives about 35.5, with the sign of the pull.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

}  // namespace

RectTransform& ScrollRect::viewRect() const {
    if (RectTransform* v = viewport_.Get()) return *v;
    return rectTransform();
}

// Content's box in the view's space, taken over all four corners so that a rotated content is
// still enclosed. Without content, or with a view scaled to nothing, the box is empty.
ScrollRect::Bounds ScrollRect::ContentBounds() const {
    RectTransform* c = content_.Get();
    if (!c) return {};
    Matrix2D inv;
    if (!viewRect().localToWorld().Inverse(inv)) return {};
    const auto corners = c->GetWorldCorners();
    Vector2 mn{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vector2 mx{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    for (const auto& w : corners) {
        const Vector2 p = inv.Apply(w);
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
    }
    return {mn, mx};
}

void ScrollRect::UpdateBounds() const {
    const Rect vr = viewRect().rect();
    viewBounds_ = {vr.min(), vr.max()};
    Bounds cb = ContentBounds();
    RectTransform* c = content_.Get();
    if (!c) {
        contentBounds_ = {};
        return;
    }
    // A content smaller than the view behaves as if padded to the view's size around its pivot.
    Vector2 size = cb.size();
    Vector2 centre = (cb.min + cb.max) * 0.5f;
    const Vector2 excess = viewBounds_.size() - size;
    const Vector2 pivot = c->pivot();
    for (int a = 0; a < 2; ++a) {
        if (excess[a] > 0) {
            // The shift keeps the pivot's side in place. With a view 100 wide, content 60 wide and
            // pivot 0, the centre moves right by 20 and the left edge stays where it was.
            centre[a] -= excess[a] * (pivot[a] - 0.5f);
            size[a] = viewBounds_.size()[a];
        }
    }
    contentBounds_ = {centre - size * 0.5f, centre + size * 0.5f};
}

// Correction to add after moving by delta so that no gap opens at an edge; an axis that does not
// scroll gets 0. With the view at 0..100 and content at 0..300, a delta of +20 leaves a gap on the
// left and returns -20. The 0.001 margin ignores rounding noise.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset{};
    if (movementType == MovementType::Unrestricted) return offset;
    Vector2 mn = contentBounds_.min, mx = contentBounds_.max;
    if (horizontal) {
        mn.x += delta.x;
        mx.x += delta.x;
        const float maxOffset = viewBounds_.max.x - mx.x;
        const float minOffset = viewBounds_.min.x - mn.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (vertical) {
        mn.y += delta.y;
        mx.y += delta.y;
        const float maxOffset = viewBounds_.max.y - mx.y;
        const float minOffset = viewBounds_.min.y - mn.y;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* c = content_.Get();
    if (!c) return;
    // An axis that does not scroll keeps its present coordinate, whatever the caller computed for
    // it.
    if (!horizontal) position.x = c->anchoredPosition().x;
    if (!vertical) position.y = c->anchoredPosition().y;
    if (position != c->anchoredPosition()) {
        c->SetAnchoredPosition(position);
        // Later steps in the same frame read the cached bounds, so they must follow the move.
        UpdateBounds();
    }
}

// 0 means the content's lower or left edge meets the view's, 1 the opposite edge. With the view at
// 0..100 and content at -50..250, 50 of the 200 hidden units are passed, giving 0.25. Content that
// fits has nothing to divide by and reports 0 or 1.
float ScrollRect::NormalizedPosition(int axis) const {
    UpdateBounds();
    const float contentSize = contentBounds_.size()[axis];
    const float viewSize = viewBounds_.size()[axis];
    if (contentSize <= viewSize || std::fabs(contentSize - viewSize) < 1e-4f)
        return viewBounds_.min[axis] > contentBounds_.min[axis] ? 1.0f : 0.0f;
    return (viewBounds_.min[axis] - contentBounds_.min[axis]) / (contentSize - viewSize);
}

void ScrollRect::SetNormalizedPosition(Vector2 v) {
    SetNormalizedPosition(v.x, 0);
    SetNormalizedPosition(v.y, 1);
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
    RectTransform* c = content_.Get();
    if (!c) return;
    UpdateBounds();
    const float hidden = contentBounds_.size()[axis] - viewBounds_.size()[axis];
    // Where the content's low edge has to lie: for value 0.25 with 200 hidden, 50 below the view's
    // low edge. The value is not clamped here.
    const float contentMin = viewBounds_.min[axis] - value * hidden;
    Vector3 local = c->localPosition();
    const float current = axis == 0 ? local.x : local.y;
    const float wanted = current + contentMin - contentBounds_.min[axis];
    if (std::fabs(current - wanted) > 0.01f) {
        if (axis == 0)
            local.x = wanted;
        else
            local.y = wanted;
        c->SetLocalPosition(local);
        // Left-over speed would carry the content away from the position just set.
        velocity_[axis] = 0;
        UpdateBounds();
    }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    // Pressing on a gliding content stops it, even if no drag follows.
    velocity_ = {};
}

// Records the pointer and content positions that OnDrag measures from. Working from the start
// instead of adding up small moves avoids drift.
void ScrollRect::OnBeginDrag(PointerEventData& data) {
    RectTransform* c = content_.Get();
    if (!isActiveAndEnabled() || !c) return;
    UpdateBounds();
    pointerStartLocalCursor_ = {};
    viewRect().ScreenPointToLocalPoint(data.position, pointerStartLocalCursor_);
    contentStartPosition_ = c->anchoredPosition();
    dragging_ = true;
    dragBegan.Raise();
}

void ScrollRect::OnDrag(PointerEventData& data) {
    RectTransform* c = content_.Get();
    if (!dragging_ || !isActiveAndEnabled() || !c) return;
    Vector2 local;
    if (!viewRect().ScreenPointToLocalPoint(data.position, local)) return;
    UpdateBounds();
    const Vector2 pointerDelta = local - pointerStartLocalCursor_;
    Vector2 position = contentStartPosition_ + pointerDelta;
    // The cached bounds describe the content where it is now, so the correction is asked for the
    // move from there, not from the drag's start.
    const Vector2 offset = CalculateOffset(position - c->anchoredPosition());
    position += offset;
    if (movementType == MovementType::Elastic) {
        // The full correction has already put the content at the edge; taking part of it back
        // leaves a damped overshoot. A pull 100 past the edge of a 100-wide view shows about 35.5.
        if (offset.x != 0) position.x -= RubberDelta(offset.x, viewBounds_.size().x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, viewBounds_.size().y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    // OnDisable may already have ended the drag, in which case no event is raised. Velocity is
    // kept for the glide.
    if (!dragging_) return;
    dragging_ = false;
    dragEnded.Raise();
}

void ScrollRect::OnScroll(PointerEventData& data) {
    RectTransform* c = content_.Get();
    if (!isActiveAndEnabled() || !c) return;
    UpdateBounds();
    Vector2 delta = data.scrollDelta;
    // The vertical wheel axis runs opposite to the content's movement.
    delta.y *= -1;
    if (vertical && !horizontal) {
        // With a single scrolling axis, the stronger wheel direction drives it, so a sideways
        // wheel also scrolls a vertical list.
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    // The content moves in the viewport's units, which are drawn at the canvas's scale.
    const float scale = std::sqrt(std::fabs(viewRect().localToWorld().Determinant()));
    // At a canvas scale of 2, one notch of 60 pixels is 30 units. A scale near zero is replaced by
    // 1 to avoid a huge step.
    const float step = WheelNotchPixels * scrollSensitivity / (scale > 1e-4f ? scale : 1.0f);
    Vector2 position = c->anchoredPosition() + delta * step;
    if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition());
    // Softens the elastic return in the next LateUpdate, which then clears the flag.
    scrolling_ = true;
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEnable() {
    // The next LateUpdate takes a new snapshot first, so changes made while disabled are not
    // reported as movement.
    hasPrev_ = false;
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    scrolling_ = false;
    velocity_ = {};
}

void ScrollRect::UpdatePrevData() {
    RectTransform* c = content_.Get();
    prevPosition_ = c ? c->anchoredPosition() : Vector2{};
    prevViewBounds_ = viewBounds_;
    prevContentBounds_ = contentBounds_;
    hasPrev_ = true;
}

// Order matters: fresh bounds, then spring or glide, then velocity sampling, then the change
// report. A frame with zero dt skips the motion but still reports.
void ScrollRect::LateUpdate() {
    RectTransform* c = content_.Get();
    if (!c) return;
    UpdateBounds();
    if (!hasPrev_) UpdatePrevData();
    const auto dt = static_cast<float>(engine::Engine::Current().time().unscaledDeltaTime);
    const Vector2 offset = CalculateOffset({});
    if (dt > 0 && !dragging_ && (offset != Vector2{} || velocity_ != Vector2{})) {
        Vector2 position = c->anchoredPosition();
        for (int a = 0; a < 2; ++a) {
            // Being out of range takes precedence over inertia on that axis; the spring starts
            // from the current velocity, so a fast release flows into the return.
            if (movementType == MovementType::Elastic && offset[a] != 0) {
                float speed = velocity_[a];
                float smoothTime = elasticity;
                if (scrolling_) smoothTime *= 3.0f;
                position[a] = SmoothDamp(c->anchoredPosition()[a], c->anchoredPosition()[a] + offset[a],
                                         speed, smoothTime, dt);
                if (std::fabs(speed) < 1) speed = 0;
                velocity_[a] = speed;
            } else if (inertia) {
                // decelerationRate is the share of speed left after one second, independent of
                // frame rate: at 0.135, a speed of 1000 falls to 135. Below 1 unit per second it
                // stops.
                velocity_[a] *= std::pow(decelerationRate, dt);
                if (std::fabs(velocity_[a]) < 1) velocity_[a] = 0;
                position[a] += velocity_[a] * dt;
            } else {
                velocity_[a] = 0;
            }
        }
        if (movementType == MovementType::Clamped) {
            const Vector2 extra = CalculateOffset(position - c->anchoredPosition());
            position += extra;
        }
        SetContentAnchoredPosition(position);
    }
    if (dragging_ && inertia && dt > 0) {
        const Vector2 newVelocity = (c->anchoredPosition() - prevPosition_) / dt;
        // Blends towards the latest drag speed so that one jerky frame does not decide the glide:
        // a 0.016 s frame contributes 16%, and one of 0.1 s or longer replaces the value.
        velocity_ = Vector2::Lerp(velocity_, newVelocity, std::min(1.0f, dt * 10));
    }
    if (!(viewBounds_ == prevViewBounds_) || !(contentBounds_ == prevContentBounds_) ||
        c->anchoredPosition() != prevPosition_) {
        // The snapshot is taken before the event, so content moved by a listener is noticed on the
        // next frame.
        UpdatePrevData();
        onValueChanged.Raise(normalizedPosition());
    }
    scrolling_ = false;
}

// Copies settings only; velocity, drag state and listeners stay behind. The two references still
// name the source's rectangles until RemapReferences runs.
engine::Component* ScrollRect::CloneOnto(engine::GameObject& target) const {
    auto* s = target.AddComponent<ScrollRect>();
    s->CopyBase(*this);
    s->content_ = content_;
    s->viewport_ = viewport_;
    s->horizontal = horizontal;
    s->vertical = vertical;
    s->movementType = movementType;
    s->elasticity = elasticity;
    s->inertia = inertia;
    s->decelerationRate = decelerationRate;
    s->scrollSensitivity = scrollSensitivity;
    return s;
}

void ScrollRect::RemapReferences(const CloneMap& map) {
    content_ = Remapped(map, content_.Get());
    viewport_ = Remapped(map, viewport_.Get());
}

}  // namespace engine::ui
