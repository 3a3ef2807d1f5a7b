#pragma once
// The layout component every UI object carries: a rectangle placed relative to its parent's
// rectangle by anchors (fractions of the parent), a pivot (fraction of itself), an anchored
// position (pivot relative to the anchor reference point) and a size delta (size beyond the
// anchors' span). Screen-space canvases make world units screen pixels, origin bottom-left.
#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Clone.h"
#include "engine/ui/Math.h"

namespace engine::ui {

class RectTransform final : public engine::Component, public Cloneable {
public:
    enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

    RectTransform() = default;

    // The rectangle of an object, added when it has none.
    static RectTransform& Of(engine::GameObject& object);

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    Vector3 localScale() const { return localScale_; }
    float localRotation() const { return rotationZ_; }  // degrees about z
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;

    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetSizeDelta(Vector2 v);
    void SetLocalScale(Vector3 v);
    void SetLocalRotation(float degrees);
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // The rectangle in its own space, relative to its pivot.
    Rect rect() const;
    Vector2 size() const { return rect().size(); }

    // Position of the pivot in the parent rectangle's space (relative to the parent's pivot).
    Vector3 localPosition() const;
    void SetLocalPosition(Vector3 p);
    // World position of the pivot; setting it keeps the anchors.
    Vector2 position() const;
    void SetPosition(Vector2 world);

    Matrix2D localToWorld() const;
    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector2, 4> GetWorldCorners() const;
    // The world-space bounds of the rectangle.
    Rect worldRect() const;

    // The rectangle and the local-to-world matrix together, as rect() and localToWorld() find
    // them. A walk down the tree makes each from its parent's (null: no parent rectangle)
    // instead of going up to the root for each object.
    struct Placement {
        Rect rect;
        Matrix2D toWorld;
    };
    Placement placement() const { return {rect(), localToWorld()}; }
    Placement PlacementUnder(const Placement* parent) const;
    static std::array<Vector2, 4> WorldCorners(const Placement& placement);
    static Rect Bounds(const std::array<Vector2, 4>& corners);
    // False when the rectangle is collapsed to nothing (a zero scale).
    bool ScreenPointToLocalPoint(Vector2 screen, Vector2& local) const;
    bool ContainsScreenPoint(Vector2 screen) const;

    RectTransform* parent() const;
    // Re-parents the object; with worldPositionStays it keeps its place on screen.
    void SetParent(RectTransform* parent, bool worldPositionStays = true);
    std::size_t childCount() const { return gameObject().childCount(); }
    RectTransform* GetChild(std::size_t index) const;

    // Raised when the rectangle's size changes, and reaches the UI behaviours on the object.
    engine::Event<> sizeChanged;
    // Checks the size against the last one seen and notifies this rectangle and its children.
    void NotifyIfSizeChanged();
    // Moves on whenever any rectangle's placement changes; a setter that changes nothing leaves it.
    static std::uint64_t LayoutGeneration() { return layoutGeneration_; }

    engine::Component* CloneOnto(engine::GameObject& target) const override;

private:
    Vector2 ParentSize() const;
    Vector2 AnchorReference() const;  // anchor point for the pivot, parent-pivot relative
    Rect RectIn(Vector2 parentSize) const;
    Vector2 AnchorReferenceIn(const Rect& parentRect) const;
    // Every value the placement is made of, compared bit for bit.
    struct Shape {
        Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        Vector3 localScale;
        float anchoredZ, rotationZ;
    };
    static_assert(sizeof(Shape) == 15 * sizeof(float), "compared as bytes: no padding");
    Shape shape() const;
    void Changed(const Shape& before, bool sizeMayChange);

    // rect() and localToWorld() as last worked out: each walks up to the root otherwise. Good
    // while no rectangle anywhere changed and no object changed its parent or components since.
    struct Stamp {
        std::uint64_t layout = 0, structure = 0;
        bool Fresh() const;
        void Take();
    };
    static void LayoutChanged() { ++layoutGeneration_; }
    static inline std::uint64_t layoutGeneration_ = 1;
    mutable Stamp rectStamp_, matrixStamp_;
    mutable Rect rect_;
    mutable Matrix2D toWorld_;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_{};
    float anchoredZ_ = 0.0f;
    Vector2 sizeDelta_{100, 100};
    Vector3 localScale_{1, 1, 1};
    float rotationZ_ = 0.0f;
    Vector2 lastSize_{100, 100};  // the size of a new rectangle
    bool sizeKnown_ = true;
};

// A new active UI object with its rectangle, under the parent's rectangle.
engine::GameObject* CreateUIObject(const std::string& name, engine::GameObject* parent);
RectTransform* CreateRect(const std::string& name, RectTransform* parent);

}  // namespace engine::ui
