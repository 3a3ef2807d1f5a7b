#pragma once
// Automatic layout: elements report minimum, preferred and flexible sizes; layout groups place
// and size their children; content size fitters size their own rectangle. The canvas runs a
// full pass every frame before drawing (horizontal first, then vertical); code that needs the
// result at once calls LayoutRebuilder::ForceRebuildLayoutImmediate.
#include <cstdint>
#include <vector>

#include "engine/ui/UIBehaviour.h"

namespace engine::ui {

class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual float minWidth() const { return 0; }
    virtual float preferredWidth() const { return 0; }
    virtual float flexibleWidth() const { return -1; }
    virtual float minHeight() const { return 0; }
    virtual float preferredHeight() const { return 0; }
    virtual float flexibleHeight() const { return -1; }
    // Higher priorities win; -1 values never do.
    virtual int layoutPriority() const { return 0; }
};

// Explicit sizes that override what the other elements of the object report.
class LayoutElement : public UIBehaviour, public ILayoutElement {
public:
    bool ignoreLayout = false;
    float minWidthValue = -1, minHeightValue = -1;
    float preferredWidthValue = -1, preferredHeightValue = -1;
    float flexibleWidthValue = -1, flexibleHeightValue = -1;

    float minWidth() const override { return minWidthValue; }
    float preferredWidth() const override { return preferredWidthValue; }
    float flexibleWidth() const override { return flexibleWidthValue; }
    float minHeight() const override { return minHeightValue; }
    float preferredHeight() const override { return preferredHeightValue; }
    float flexibleHeight() const override { return flexibleHeightValue; }
    int layoutPriority() const override { return 1; }

    engine::Component* CloneOnto(engine::GameObject& target) const override;
};

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
};

enum class TextAnchor : std::uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class LayoutGroup : public UIBehaviour, public ILayoutElement {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    float minWidth() const override { return totalMin_[0]; }
    float preferredWidth() const override { return totalPreferred_[0]; }
    float flexibleWidth() const override { return totalFlexible_[0]; }
    float minHeight() const override { return totalMin_[1]; }
    float preferredHeight() const override { return totalPreferred_[1]; }
    float flexibleHeight() const override { return totalFlexible_[1]; }

    // Layout input of one axis (sizes of this group from its children), then the placement.
    virtual void CalculateLayoutInput(int axis) = 0;
    virtual void SetLayout(int axis) = 0;

protected:
    // Active children that take part in layout.
    std::vector<RectTransform*> Children() const;
    float StartOffset(int axis, float requiredSpaceWithoutPadding) const;
    float AlignmentOnAxis(int axis) const;
    void SetChildAlongAxis(RectTransform& child, int axis, float pos) const;
    void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) const;
    void SetTotals(int axis, float min, float preferred, float flexible);
    void CopyLayoutGroup(const LayoutGroup& from);

    float totalMin_[2] = {0, 0};
    float totalPreferred_[2] = {0, 0};
    float totalFlexible_[2] = {0, 0};
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool childControlWidth = true;
    bool childControlHeight = true;
    bool reverseArrangement = false;

    void CalculateLayoutInput(int axis) override;
    void SetLayout(int axis) override;

protected:
    virtual bool isVertical() const = 0;
    void GetChildSizes(RectTransform& child, int axis, bool controlSize, bool forceExpand, float& min,
                       float& preferred, float& flexible) const;
    void CopyHV(const HorizontalOrVerticalLayoutGroup& from);
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    engine::Component* CloneOnto(engine::GameObject& target) const override;

protected:
    bool isVertical() const override { return false; }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    engine::Component* CloneOnto(engine::GameObject& target) const override;

protected:
    bool isVertical() const override { return true; }
};

class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner : std::uint8_t { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Constraint : std::uint8_t { Flexible, FixedColumnCount, FixedRowCount };

    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void CalculateLayoutInput(int axis) override;
    void SetLayout(int axis) override;
    engine::Component* CloneOnto(engine::GameObject& target) const override;
};

class ContentSizeFitter : public UIBehaviour {
public:
    enum class FitMode : std::uint8_t { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void SetLayout(int axis);
    engine::Component* CloneOnto(engine::GameObject& target) const override;
};

class LayoutUtility {
public:
    static float GetMinSize(const RectTransform& rect, int axis);
    static float GetPreferredSize(const RectTransform& rect, int axis);
    static float GetFlexibleSize(const RectTransform& rect, int axis);
    static float GetMinWidth(const RectTransform& r) { return GetMinSize(r, 0); }
    static float GetPreferredWidth(const RectTransform& r) { return GetPreferredSize(r, 0); }
    static float GetMinHeight(const RectTransform& r) { return GetMinSize(r, 1); }
    static float GetPreferredHeight(const RectTransform& r) { return GetPreferredSize(r, 1); }
};

class LayoutRebuilder {
public:
    // Lays out the subtree of the rectangle now.
    static void ForceRebuildLayoutImmediate(RectTransform& root);
};

// A root's layout pass as the canvas runs it every frame: the same calls in the same order as
// ForceRebuildLayoutImmediate, with the groups and fitters found by one walk and kept while the
// hierarchy's shape stands (GameObject::HierarchyGeneration), so that a frame does not walk the
// objects that have no layout. A change of shape during the pass finishes it with a full walk.
class LayoutPlan {
public:
    void Run(RectTransform& root);

private:
    struct Controller {
        ContentSizeFitter* fitter = nullptr;
        LayoutGroup* group = nullptr;
    };
    bool Current(const RectTransform& root) const;
    void Find(RectTransform& root);
    void FindPostOrder(RectTransform& rect);
    void FindPreOrder(RectTransform& rect);
    bool RunAxis(int axis);

    const RectTransform* root_ = nullptr;
    std::uint64_t generation_ = 0;
    std::vector<LayoutGroup*> inputs_;     // children's groups before their parent's
    std::vector<Controller> controllers_;  // a parent's fitters, then its groups, before its children's
};

}  // namespace engine::ui
