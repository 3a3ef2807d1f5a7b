/*
 * Works out where a rectangle lies from its anchors, pivot, size delta and anchored position, and
 * announces size changes down the tree. Sizes and matrices come from the parent downwards, and
 * rect() and localToWorld() cache them behind stamps of two generation counters. Setters take a
 * shape() snapshot, write the fields and then call Changed(), which invalidates the caches before
 * it compares sizes. PlacementUnder() does the same geometry without the caches, from a parent
 * placement passed in.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/ui/UIBehaviour.h"

namespace engine::ui {

RectTransform& RectTransform::Of(engine::GameObject& object) {
    if (auto* r = object.GetComponent<RectTransform>()) return *r;
    return *object.AddComponent<RectTransform>();
}

engine::GameObject* CreateUIObject(const std::string& name, engine::GameObject* parent) {
    auto* object = engine::GameObject::Create(name, parent);
    object->AddComponent<RectTransform>();
    return object;
}

RectTransform* CreateRect(const std::string& name, RectTransform* parent) {
    return &RectTransform::Of(*CreateUIObject(name, parent ? &parent->gameObject() : nullptr));
}

// Null for an object without a parent and also for one whose parent has no RectTransform; either
// way this rectangle is computed as a root.
RectTransform* RectTransform::parent() const {
    engine::GameObject* p = gameObject().parent();
    return p ? p->GetComponent<RectTransform>() : nullptr;
}

// The index must name an existing child, as the result is dereferenced unchecked. A child without
// a RectTransform gives null.
RectTransform* RectTransform::GetChild(std::size_t index) const {
    return gameObject().GetChild(index)->GetComponent<RectTransform>();
}

// A root sees a parent of size zero, so its anchors add nothing and its size is sizeDelta_ alone.
Vector2 RectTransform::ParentSize() const {
    const RectTransform* p = parent();
    return p ? p->size() : Vector2{};
}

// The layout counter is shared by all rectangles, so a change to one makes the cached values of
// all stale. That spares a walk up the ancestors to find out which of them moved.
bool RectTransform::Stamp::Fresh() const {
    return layout == layoutGeneration_ && structure == engine::GameObject::StructureGeneration();
}

void RectTransform::Stamp::Take() {
    layout = layoutGeneration_;
    structure = engine::GameObject::StructureGeneration();
}

Rect RectTransform::rect() const {
    if (!rectStamp_.Fresh()) {
        rect_ = RectIn(ParentSize());
        rectStamp_.Take();
    }
    return rect_;
}

// The result is in local space with the pivot at the origin. For a 200x100 parent, anchors (0, 0)
// to (1, 0.5), size delta (-20, 10) and a centred pivot, span is (200, 50), the size (180, 60) and
// the rectangle starts at (-90, -30).
Rect RectTransform::RectIn(Vector2 parentSize) const {
    const Vector2 span = Vector2::Scale(parentSize, anchorMax_ - anchorMin_);
    const Vector2 s = span + sizeDelta_;
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Vector2 RectTransform::AnchorReference() const {
    const RectTransform* p = parent();
    return p ? AnchorReferenceIn(p->rect()) : Vector2{};
}

// Gives the point in the parent's space from which anchoredPosition_ is measured: the pivot's
// share of the way between the anchors. With a parent spanning -100 to 100, anchors 0 and 1 and
// pivot 0.25, x is -100 + 0.25 * 200 = -50.
Vector2 RectTransform::AnchorReferenceIn(const Rect& pr) const {
    const Vector2 ref{Lerp(anchorMin_.x, anchorMax_.x, pivot_.x), Lerp(anchorMin_.y, anchorMax_.y, pivot_.y)};
    return pr.min() + Vector2::Scale(ref, pr.size());
}

// Distance of the lower-left corner from the lower-left anchor. The parent's size cancels out, so
// no parent is needed.
Vector2 RectTransform::offsetMin() const {
    return anchoredPosition_ - Vector2::Scale(sizeDelta_, pivot_);
}
Vector2 RectTransform::offsetMax() const {
    return anchoredPosition_ + Vector2::Scale(sizeDelta_, Vector2::one() - pivot_);
}

// Changed() sees only what is listed here; a new field that affects placement must be added or its
// changes leave the caches standing.
RectTransform::Shape RectTransform::shape() const {
    return {anchorMin_, anchorMax_,  pivot_,     anchoredPosition_,
            sizeDelta_, localScale_, anchoredZ_, rotationZ_};
}

// A setter that leaves every value as it was (a layout pass placing what it placed before) moves
// no generation, so that what was worked out from the rectangles stands; the size is still
// checked, as a rectangle moved under a parent of another size may not have been told.
void RectTransform::Changed(const Shape& before, bool sizeMayChange) {
    const Shape now = shape();
    // The bytes are compared because Vector2's == would swallow tiny moves. The generation has to
    // move before the size check, which would otherwise read the old cached rectangle.
    if (std::memcmp(&before, &now, sizeof now) != 0) LayoutChanged();
    if (sizeMayChange) NotifyIfSizeChanged();
}

void RectTransform::SetAnchorMin(Vector2 v) {
    const Shape before = shape();
    anchorMin_ = v;
    Changed(before, true);
}
void RectTransform::SetAnchorMax(Vector2 v) {
    const Shape before = shape();
    anchorMax_ = v;
    Changed(before, true);
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    const Shape before = shape();
    anchorMin_ = min;
    anchorMax_ = max;
    Changed(before, true);
}
void RectTransform::SetPivot(Vector2 v) {
    const Shape before = shape();
    pivot_ = v;
    // The pivot shifts the rectangle around its origin but does not enter its size, so no size
    // check is needed.
    Changed(before, false);
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
    const Shape before = shape();
    anchoredPosition_ = v;
    Changed(before, false);
}
void RectTransform::SetSizeDelta(Vector2 v) {
    const Shape before = shape();
    sizeDelta_ = v;
    Changed(before, true);
}
void RectTransform::SetLocalScale(Vector3 v) {
    const Shape before = shape();
    localScale_ = v;
    Changed(before, false);
}
void RectTransform::SetLocalRotation(float degrees) {
    const Shape before = shape();
    rotationZ_ = degrees;
    Changed(before, false);
}

// Moves the lower-left corner and keeps the upper-right one. With size delta 100, pivot 0.5 and
// position 0, changing the offset from -50 to -30 gives size delta 80 and position 10, so
// offsetMax stays 50.
void RectTransform::SetOffsetMin(Vector2 v) {
    const Shape before = shape();
    const Vector2 offset = v - offsetMin();
    sizeDelta_ -= offset;
    anchoredPosition_ += Vector2::Scale(offset, Vector2::one() - pivot_);
    Changed(before, true);
}

void RectTransform::SetOffsetMax(Vector2 v) {
    const Shape before = shape();
    const Vector2 offset = v - offsetMax();
    sizeDelta_ += offset;
    // Here the lower-left corner stays put, so the position shifts by the pivot's share, not by
    // the remainder as in SetOffsetMin().
    anchoredPosition_ += Vector2::Scale(offset, pivot_);
    Changed(before, true);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float value) {
    const Shape before = shape();
    const int a = static_cast<int>(axis);
    // Solves RectIn() for the size delta: parent 200, anchors 0.25 to 0.75 and value 150 give 150
    // - 100 = 50. With anchors apart, a later resize of the parent changes the size again.
    sizeDelta_[a] = value - ParentSize()[a] * (anchorMax_[a] - anchorMin_[a]);
    Changed(before, true);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float value) {
    const Shape before = shape();
    const int a = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    const bool end = edge == Edge::Top || edge == Edge::Right;
    const float anchor = end ? 1.0f : 0.0f;
    // Both anchors move to the same edge, so the size on this axis no longer depends on the
    // parent.
    anchorMin_[a] = anchor;
    anchorMax_[a] = anchor;
    sizeDelta_[a] = value;
    // The position is that of the pivot, and insets point inwards, hence negative at the top and
    // right. For the right edge with inset 10, value 40 and pivot 0.5 it is -30, which puts the
    // right side at -10.
    anchoredPosition_[a] = end ? -inset - value * (1.0f - pivot_[a]) : inset + value * pivot_[a];
    Changed(before, true);
}

Vector3 RectTransform::localPosition() const {
    const Vector2 p = AnchorReference() + anchoredPosition_;
    return {p.x, p.y, anchoredZ_};
}

void RectTransform::SetLocalPosition(Vector3 p) {
    const Shape before = shape();
    anchoredPosition_ = p.xy() - AnchorReference();
    anchoredZ_ = p.z;
    Changed(before, false);
}

Matrix2D RectTransform::localToWorld() const {
    if (matrixStamp_.Fresh()) return toWorld_;
    const Matrix2D local = Matrix2D::TRS(localPosition().xy(), rotationZ_, {localScale_.x, localScale_.y});
    const RectTransform* p = parent();
    // Recurses upwards until it meets an ancestor whose matrix is still fresh, or a root.
    toWorld_ = p ? p->localToWorld() * local : local;
    matrixStamp_.Take();
    return toWorld_;
}

// The placement passed must be that of this rectangle's parent, with null standing for a root. A
// walk down the tree can then hand each result on to the children.
RectTransform::Placement RectTransform::PlacementUnder(const Placement* parent) const {
    if (!parent)
        return {RectIn({}),
                Matrix2D::TRS(Vector2{} + anchoredPosition_, rotationZ_, {localScale_.x, localScale_.y})};
    const Vector2 at = AnchorReferenceIn(parent->rect) + anchoredPosition_;
    const Matrix2D local = Matrix2D::TRS(at, rotationZ_, {localScale_.x, localScale_.y});
    return {RectIn(parent->rect.size()), parent->toWorld * local};
}

Vector2 RectTransform::position() const {
    return localToWorld().Apply({0, 0});
}

void RectTransform::SetPosition(Vector2 world) {
    Vector2 local = world;
    if (const RectTransform* p = parent()) {
        Matrix2D inv;
        // A parent scaled to zero has no inverse, so the call leaves the rectangle unchanged.
        if (!p->localToWorld().Inverse(inv)) return;
        local = inv.Apply(world);
    }
    SetLocalPosition({local.x, local.y, anchoredZ_});
}

std::array<Vector2, 4> RectTransform::GetWorldCorners() const {
    return WorldCorners(placement());
}

std::array<Vector2, 4> RectTransform::WorldCorners(const Placement& placement) {
    const Rect& r = placement.rect;
    const Matrix2D& m = placement.toWorld;
    // The order is lower-left, upper-left, upper-right, lower-right as seen in local space;
    // rotation or mirroring can put them elsewhere in the world.
    return {m.Apply({r.xMin(), r.yMin()}), m.Apply({r.xMin(), r.yMax()}), m.Apply({r.xMax(), r.yMax()}),
            m.Apply({r.xMax(), r.yMin()})};
}

Rect RectTransform::worldRect() const {
    return Bounds(GetWorldCorners());
}

// The box is axis-aligned, so it grows with rotation: a square of side 2 turned by 45 degrees
// gives one about 2.83 wide.
Rect RectTransform::Bounds(const std::array<Vector2, 4>& c) {
    Vector2 mn = c[0], mx = c[0];
    for (const auto& p : c) {
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
    }
    return Rect::MinMax(mn, mx);
}

bool RectTransform::ScreenPointToLocalPoint(Vector2 screen, Vector2& local) const {
    Matrix2D inv;
    if (!localToWorld().Inverse(inv)) return false;
    local = inv.Apply(screen);
    return true;
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
    Vector2 local;
    // Testing in local space follows a rotated rectangle's real outline, not its bounding box. One
    // scaled to zero contains no point.
    return ScreenPointToLocalPoint(screen, local) && rect().Contains(local);
}

void RectTransform::SetParent(RectTransform* newParent, bool worldPositionStays) {
    // Must be read before the parent changes, as the matrix depends on it.
    const Matrix2D before = localToWorld();
    gameObject().SetParent(newParent ? &newParent->gameObject() : nullptr);
    if (worldPositionStays) {
        // The lengths of the matrix columns are the world scales. Dividing by the parent's gives
        // the local scale: 2 under a parent of 4 becomes 0.5.
        const float sx = std::sqrt(before.a * before.a + before.b * before.b);
        const float sy = std::sqrt(before.c * before.c + before.d * before.d);
        float psx = 1, psy = 1;
        if (newParent) {
            const Matrix2D pm = newParent->localToWorld();
            psx = std::sqrt(pm.a * pm.a + pm.b * pm.b);
            psy = std::sqrt(pm.c * pm.c + pm.d * pm.d);
        }
        if (psx > 0 && psy > 0) SetLocalScale({sx / psx, sy / psy, localScale_.z});
        SetPosition({before.tx, before.ty});
    }
    // Stretched anchors can give another size under the new parent even when no setter ran.
    NotifyIfSizeChanged();
}

void RectTransform::NotifyIfSizeChanged() {
    const Vector2 now = size();
    if (sizeKnown_ && now == lastSize_) return;
    sizeKnown_ = true;
    // Stored before the callbacks, so that a handler which leads back here with the size unchanged
    // returns at once.
    lastSize_ = now;
    // A handler may destroy this object, so the weak reference is checked before members are used
    // again.
    engine::WeakRef<RectTransform> self(this);
    sizeChanged.Raise();
    if (!self) return;
    for (auto* ui : gameObject().GetComponents<UIBehaviour>()) {
        if (!ui->isActiveAndEnabled()) continue;
        engine::CallSafely([&] { ui->OnRectTransformDimensionsChange(); }, "OnRectTransformDimensionsChange");
        if (!self) return;
    }
    // Reached only when this size changed. A child whose anchors coincide normally keeps its size
    // and ends the descent there.
    for (std::size_t i = 0; i < gameObject().childCount(); ++i)
        if (auto* child = GetChild(i)) child->NotifyIfSizeChanged();
}

engine::Component* RectTransform::CloneOnto(engine::GameObject& target) const {
    RectTransform& r = Of(target);
    r.anchorMin_ = anchorMin_;
    r.anchorMax_ = anchorMax_;
    r.pivot_ = pivot_;
    r.anchoredPosition_ = anchoredPosition_;
    r.anchoredZ_ = anchoredZ_;
    r.sizeDelta_ = sizeDelta_;
    r.localScale_ = localScale_;
    r.rotationZ_ = rotationZ_;
    // Taking over the last known size keeps the clone from announcing a size that its source
    // already announced.
    r.lastSize_ = lastSize_;
    r.sizeKnown_ = sizeKnown_;
    // The fields were written without the setters, so the caches are invalidated once here and no
    // size callbacks run.
    LayoutChanged();
    return &r;
}

}  // namespace engine::ui
