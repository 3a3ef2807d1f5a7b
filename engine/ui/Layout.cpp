/*
 * Measures and places UI children, one axis at a time. A walk from the leaves up lets groups total
 * the minimum, preferred and flexible sizes of their children; a walk from the root down then lets
 * fitters size their rectangles and groups place their children. Width is finished before height
 * begins, because a height can depend on the width already set. LayoutPlan remembers the groups
 * and fitters found under a root, so later runs skip the walk until the hierarchy generation
 * changes, and LayoutRebuilder does the same work without a plan.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/GameObject.h"

namespace engine::ui {
namespace {

// Asks the layout elements on one object for a value. The highest priority wins and equal
// priorities give the larger value: 50 and 80 at priority 0 with 30 at priority 1 give 30. With no
// answer at all the fallback is returned.
template <class Get>
float LayoutProperty(const RectTransform& rect, Get get, float fallback) {
    float best = fallback;
    int bestPriority = INT_MIN;
    for (const auto& c : rect.gameObject().components()) {
        if (c->IsDestroyed()) continue;
        auto* e = dynamic_cast<const ILayoutElement*>(c.get());
        if (!e) continue;
        // Elements that are not Behaviours have no enabled state, so they take part regardless.
        if (auto* b = dynamic_cast<const engine::Behaviour*>(c.get()); b && !b->isActiveAndEnabled())
            continue;
        const float v = get(*e);
        // A negative value means the element has no opinion. It must be skipped before priorities
        // are compared, or a high-priority -1 would hide a real value below it.
        if (v < 0) continue;
        const int priority = e->layoutPriority();
        if (priority > bestPriority) {
            bestPriority = priority;
            best = v;
        } else if (priority == bestPriority && v > best) {
            best = v;
        }
    }
    return best;
}

bool IgnoresLayout(const engine::GameObject& o) {
    // Asked of every laid-out child every frame: most have no element, and no list is made then.
    if (!o.GetComponent<LayoutElement>()) return false;
    // An object may carry several elements; one enabled element with the flag set is enough.
    for (auto* e : o.GetComponents<LayoutElement>())
        if (e->isActiveAndEnabled() && e->ignoreLayout) return true;
    return false;
}

void CalculatePostOrder(RectTransform& rect, int axis) {
    engine::GameObject& o = rect.gameObject();
    if (!o.activeInHierarchy()) return;
    // Children go first, so a nested group's totals are ready when its parent group asks for that
    // child's size.
    for (std::size_t i = 0; i < o.childCount(); ++i)
        if (auto* child = rect.GetChild(i)) CalculatePostOrder(*child, axis);
    for (auto* g : o.GetComponents<LayoutGroup>())
        if (g->isActiveAndEnabled()) g->CalculateLayoutInput(axis);
}

void SetPreOrder(RectTransform& rect, int axis) {
    engine::GameObject& o = rect.gameObject();
    if (!o.activeInHierarchy()) return;
    // Fitters run before groups on the same object, because a group spreads its children over the
    // size the fitter has just set.
    for (auto* f : o.GetComponents<ContentSizeFitter>())
        if (f->isActiveAndEnabled()) f->SetLayout(axis);
    for (auto* g : o.GetComponents<LayoutGroup>())
        if (g->isActiveAndEnabled()) g->SetLayout(axis);
    // Children come last: their own groups read a rectangle that this object's group may just have
    // resized.
    for (std::size_t i = 0; i < o.childCount(); ++i)
        if (auto* child = rect.GetChild(i)) SetPreOrder(*child, axis);
}

}  // namespace

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) {
    return LayoutProperty(
        rect, [axis](const ILayoutElement& e) { return axis == 0 ? e.minWidth() : e.minHeight(); }, 0);
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
    const float pref = LayoutProperty(
        rect,
        [axis](const ILayoutElement& e) { return axis == 0 ? e.preferredWidth() : e.preferredHeight(); }, 0);
    // The preferred size does not fall below the minimum: a minimum of 100 with a preferred size
    // of 60 gives 100.
    return std::max(GetMinSize(rect, axis), pref);
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
    return LayoutProperty(
        rect, [axis](const ILayoutElement& e) { return axis == 0 ? e.flexibleWidth() : e.flexibleHeight(); },
        0);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& root) {
    for (int axis = 0; axis < 2; ++axis) {
        // Both passes for width must finish before height is measured, since a flexible grid
        // derives its row count from its final width.
        CalculatePostOrder(root, axis);
        SetPreOrder(root, axis);
    }
}

// ----- plan

bool LayoutPlan::Current(const RectTransform& root) const {
    // The lists hold plain pointers, so they may be used only while the generation they were found
    // under still stands.
    return root_ == &root && generation_ == engine::GameObject::HierarchyGeneration();
}

void LayoutPlan::Run(RectTransform& root) {
    if (!Current(root)) Find(root);
    for (int axis = 0; axis < 2; ++axis) {
        if (!RunAxis(axis)) {
            // Forgetting the root makes the next Run search again. The rebuild then starts over
            // with both axes, since the interrupted pass may have left some objects done and
            // others not.
            root_ = nullptr;
            LayoutRebuilder::ForceRebuildLayoutImmediate(root);
            return;
        }
    }
}

// False as soon as a call changed the hierarchy's shape: what was found may be gone.
bool LayoutPlan::RunAxis(int axis) {
    for (LayoutGroup* g : inputs_) {
        // Asked again on each run, because a group found earlier may have been switched off since.
        if (g->isActiveAndEnabled()) g->CalculateLayoutInput(axis);
        // Checked after each call and before the next pointer is touched, as a layout call can
        // itself add or remove objects.
        if (generation_ != engine::GameObject::HierarchyGeneration()) return false;
    }
    for (const Controller& c : controllers_) {
        // An entry holds either a fitter or a group and leaves the other null, so one list keeps
        // their exact running order.
        if (c.fitter && c.fitter->isActiveAndEnabled()) c.fitter->SetLayout(axis);
        if (c.group && c.group->isActiveAndEnabled()) c.group->SetLayout(axis);
        if (generation_ != engine::GameObject::HierarchyGeneration()) return false;
    }
    return true;
}

void LayoutPlan::Find(RectTransform& root) {
    inputs_.clear();
    controllers_.clear();
    // Both walks finish before the generation is recorded, so the number describes the state the
    // lists were left in.
    FindPostOrder(root);
    FindPreOrder(root);
    root_ = &root;
    generation_ = engine::GameObject::HierarchyGeneration();
}

void LayoutPlan::FindPostOrder(RectTransform& rect) {
    engine::GameObject& o = rect.gameObject();
    if (!o.activeInHierarchy()) return;
    for (std::size_t i = 0; i < o.childCount(); ++i)
        if (auto* child = rect.GetChild(i)) FindPostOrder(*child);
    // Added after the children, giving the same order as CalculatePostOrder.
    for (auto* g : o.GetComponents<LayoutGroup>())
        if (g->isActiveAndEnabled()) inputs_.push_back(g);
}

void LayoutPlan::FindPreOrder(RectTransform& rect) {
    engine::GameObject& o = rect.gameObject();
    if (!o.activeInHierarchy()) return;
    // Must visit in the same order as SetPreOrder, or a planned run and a forced rebuild could
    // give different layouts.
    for (auto* f : o.GetComponents<ContentSizeFitter>())
        if (f->isActiveAndEnabled()) controllers_.push_back({f, nullptr});
    for (auto* g : o.GetComponents<LayoutGroup>())
        if (g->isActiveAndEnabled()) controllers_.push_back({nullptr, g});
    for (std::size_t i = 0; i < o.childCount(); ++i)
        if (auto* child = rect.GetChild(i)) FindPreOrder(*child);
}

// ----- LayoutGroup

std::vector<RectTransform*> LayoutGroup::Children() const {
    // Sibling order is kept and becomes the layout order. Inactive children, those that ignore
    // layout and those without a RectTransform take no space.
    std::vector<RectTransform*> out;
    const engine::GameObject& o = gameObject();
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        engine::GameObject* child = o.GetChild(i);
        if (!child->activeInHierarchy() || IgnoresLayout(*child)) continue;
        if (auto* r = child->GetComponent<RectTransform>()) out.push_back(r);
    }
    return out;
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
    // The alignment values run row by row through a three by three table, so the remainder is the
    // column and the quotient the row. Value 5 gives 1.0 across and 0.5 down.
    const int a = static_cast<int>(childAlignment);
    return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

// Returns where the content begins, measured from the left or top edge. With a size of 300,
// padding of 10 on both sides and content of 200, the surplus is 80; centred, the start is 10 + 40
// = 50. Content that is too large gives a negative surplus, so when centred it sticks out on both
// sides.
float LayoutGroup::StartOffset(int axis, float requiredSpaceWithoutPadding) const {
    const float required = requiredSpaceWithoutPadding +
                           static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    const float available = rectTransform().size()[axis];
    const float surplus = available - required;
    return static_cast<float>(axis == 0 ? padding.left : padding.top) + surplus * AlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos) const {
    // Moves the child but hands its present sizeDelta back as the size.
    SetChildAlongAxis(child, axis, pos, child.sizeDelta()[axis]);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) const {
    // Vertical positions are measured from the top edge, so a larger pos lies further down.
    child.SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos,
                                        size);
}

void LayoutGroup::SetTotals(int axis, float min, float preferred, float flexible) {
    totalMin_[axis] = min;
    totalPreferred_[axis] = preferred;
    totalFlexible_[axis] = flexible;
}

void LayoutGroup::CopyLayoutGroup(const LayoutGroup& from) {
    // The measured totals are left out; the clone gets its own at its next CalculateLayoutInput.
    CopyBase(from);
    padding = from.padding;
    childAlignment = from.childAlignment;
}

// ----- horizontal and vertical

void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform& child, int axis, bool controlSize,
                                                    bool forceExpand, float& min, float& preferred,
                                                    float& flexible) const {
    // A child whose size the group does not control reports its current size as both minimum and
    // preferred, so it is neither squeezed nor stretched.
    if (!controlSize) {
        min = child.sizeDelta()[axis];
        preferred = min;
        flexible = 0;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    // Applies to uncontrolled children too: their cell grows while they keep their size and are
    // aligned inside it.
    if (forceExpand) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalculateLayoutInput(int axis) {
    const float combinedPadding = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    const bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
    const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
    // True when the measured axis is not the one the children are stacked along: width for a
    // vertical group, height for a horizontal one.
    const bool alongOtherAxis = isVertical() ^ (axis == 1);
    const auto children = Children();
    for (RectTransform* child : children) {
        float min, preferred, flexible;
        GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
        // Across the stack the largest child decides; along it the sizes add up.
        if (alongOtherAxis) {
            totalMin = std::max(min + combinedPadding, totalMin);
            totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + spacing;
            totalPreferred += preferred + spacing;
            totalFlexible += flexible;
        }
    }
    // The loop added one gap per child, one more than there are between them. Three children of 50
    // with spacing 10 and padding 20 give 20 + 180 - 10 = 190.
    if (!alongOtherAxis && !children.empty()) {
        totalMin -= spacing;
        totalPreferred -= spacing;
    }
    // Keeps preferred at or above minimum, which SetLayout needs when it blends between the two.
    totalPreferred = std::max(totalMin, totalPreferred);
    SetTotals(axis, totalMin, totalPreferred, totalFlexible);
}

// Needs the totals that CalculateLayoutInput stored for the same axis, computed from the same
// children. Across the stack children are placed independently; along it they share the space in
// turn.
void HorizontalOrVerticalLayoutGroup::SetLayout(int axis) {
    const float size = rectTransform().size()[axis];
    const bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
    const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    const float alignment = AlignmentOnAxis(axis);
    const bool alongOtherAxis = isVertical() ^ (axis == 1);
    auto children = Children();
    // Reversed here and not when measuring, as sums and maxima do not depend on the order.
    if (reverseArrangement) std::reverse(children.begin(), children.end());
    const float combinedPadding = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    if (alongOtherAxis) {
        const float innerSize = size - combinedPadding;
        for (RectTransform* child : children) {
            float min, preferred, flexible;
            GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
            // With an inner size of 280, a minimum of 50 and a preferred size of 100, a rigid
            // child gets 100 and a flexible one 280. The inner max keeps the upper bound from
            // falling below the lower one, which std::clamp requires.
            const float required = std::clamp(innerSize, min, std::max(min, flexible > 0 ? size : preferred));
            const float start = StartOffset(axis, required);
            if (controlSize) {
                SetChildAlongAxis(*child, axis, start, required);
            } else {
                // Places the unresized child within its cell: 100 wide in a cell of 280, centred,
                // it moves by 90.
                const float offsetInCell = (required - child->sizeDelta()[axis]) * alignment;
                SetChildAlongAxis(*child, axis, start + offsetInCell);
            }
        }
        return;
    }
    float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
    float itemFlexibleMultiplier = 0;
    const float surplus = size - totalPreferred_[axis];
    if (surplus > 0) {
        // With nothing flexible, the whole block is shifted by the alignment. Padding is taken off
        // first because StartOffset adds it back. Otherwise the surplus is split by flexible
        // weight: 60 spare over a total weight of 3 gives 20 per unit.
        if (totalFlexible_[axis] == 0)
            pos = StartOffset(axis, totalPreferred_[axis] - combinedPadding);
        else if (totalFlexible_[axis] > 0)
            itemFlexibleMultiplier = surplus / totalFlexible_[axis];
    }
    float minMaxLerp = 0;
    // Equal totals would divide by zero. The blend then stays 0 and children start from their
    // minimum size.
    if (totalMin_[axis] != totalPreferred_[axis])
        minMaxLerp = Clamp01((size - totalMin_[axis]) / (totalPreferred_[axis] - totalMin_[axis]));
    for (RectTransform* child : children) {
        float min, preferred, flexible;
        GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
        // Between the totals all children move from minimum to preferred by the same fraction:
        // totals of 100 and 200 in a size of 150 give 0.5. With a surplus the blend is 1, unless
        // the totals are equal, and the flexible share comes on top.
        const float childSize = Lerp(min, preferred, minMaxLerp) + flexible * itemFlexibleMultiplier;
        if (controlSize) {
            SetChildAlongAxis(*child, axis, pos, childSize);
        } else {
            const float offsetInCell = (childSize - child->sizeDelta()[axis]) * alignment;
            SetChildAlongAxis(*child, axis, pos + offsetInCell);
        }
        // Advances by the cell, not by the child's own size, so an uncontrolled child does not
        // shift those after it.
        pos += childSize + spacing;
    }
}

void HorizontalOrVerticalLayoutGroup::CopyHV(const HorizontalOrVerticalLayoutGroup& from) {
    CopyLayoutGroup(from);
    spacing = from.spacing;
    childForceExpandWidth = from.childForceExpandWidth;
    childForceExpandHeight = from.childForceExpandHeight;
    childControlWidth = from.childControlWidth;
    childControlHeight = from.childControlHeight;
    reverseArrangement = from.reverseArrangement;
}

engine::Component* HorizontalLayoutGroup::CloneOnto(engine::GameObject& target) const {
    auto* c = target.AddComponent<HorizontalLayoutGroup>();
    c->CopyHV(*this);
    return c;
}

engine::Component* VerticalLayoutGroup::CloneOnto(engine::GameObject& target) const {
    auto* c = target.AddComponent<VerticalLayoutGroup>();
    c->CopyHV(*this);
    return c;
}

// ----- grid

void GridLayoutGroup::CalculateLayoutInput(int axis) {
    const auto count = static_cast<float>(Children().size());
    // A count below 1 is treated as 1, so the divisions below have a usable divisor.
    const float c = static_cast<float>(constraintCount > 0 ? constraintCount : 1);
    if (axis == 0) {
        float minColumns, preferredColumns;
        if (constraint == Constraint::FixedColumnCount) {
            minColumns = preferredColumns = c;
        } else if (constraint == Constraint::FixedRowCount) {
            // Rounds up to whole columns; the small subtraction keeps a quotient just above a
            // whole number from adding one. 7 children in 3 rows need 3 columns, 6 need 2.
            minColumns = preferredColumns = std::ceil(count / c - 0.001f);
        } else {
            // The grid can shrink to a single column but prefers a shape close to square: 10
            // children ask for 4 columns.
            minColumns = 1;
            preferredColumns = std::ceil(std::sqrt(count));
        }
        const float pad = static_cast<float>(padding.horizontal());
        // One trailing gap is taken off, as n columns have n - 1 gaps between them. The flexible
        // size of -1 is the value that LayoutProperty skips.
        SetTotals(0, pad + (cellSize.x + spacing.x) * minColumns - spacing.x,
                  pad + (cellSize.x + spacing.x) * preferredColumns - spacing.x, -1);
        return;
    }
    float minRows;
    if (constraint == Constraint::FixedColumnCount) {
        minRows = std::ceil(count / c - 0.001f);
    } else if (constraint == Constraint::FixedRowCount) {
        minRows = c;
    } else {
        // This is the width the horizontal pass has already set. A width of 330 without padding,
        // with cells of 100 and spacing of 10, fits 3 columns, so 10 children need 4 rows.
        const float width = rectTransform().size().x;
        const float cellCountX = std::max(
            1.0f, std::floor((width - static_cast<float>(padding.horizontal()) + spacing.x + 0.001f) /
                             (cellSize.x + spacing.x)));
        minRows = std::ceil(count / cellCountX);
    }
    const float minSpace =
        static_cast<float>(padding.vertical()) + (cellSize.y + spacing.y) * minRows - spacing.y;
    SetTotals(1, minSpace, minSpace, -1);
}

void GridLayoutGroup::SetLayout(int axis) {
    const auto children = Children();
    if (axis == 0) {
        // Sizes first; positions need both axes and are set in the vertical pass.
        for (RectTransform* child : children) {
            // Both anchors sit on one point, the top left corner, so sizeDelta is the full size of
            // the child.
            child->SetAnchors({0, 1}, {0, 1});
            child->SetSizeDelta(cellSize);
        }
        return;
    }
    const int count = static_cast<int>(children.size());
    if (count == 0) return;
    const Vector2 size = rectTransform().size();
    int cellCountX = 1, cellCountY = 1;
    const int cc = std::max(1, constraintCount);
    if (constraint == Constraint::FixedColumnCount) {
        cellCountX = cc;
        // Integer division rounded up: 7 children in 3 columns take 3 rows.
        if (count > cellCountX) cellCountY = count / cellCountX + (count % cellCountX > 0 ? 1 : 0);
    } else if (constraint == Constraint::FixedRowCount) {
        cellCountY = cc;
        if (count > cellCountY) cellCountX = count / cellCountY + (count % cellCountY > 0 ? 1 : 0);
    } else {
        // Counts how many cells fit. The gap is added to the space because the last cell needs
        // none after it, and the small term absorbs rounding when cells fit exactly.
        auto cells = [](float available, float cell, float gap) {
            if (cell + gap <= 0) return INT_MAX;
            return std::max(1, static_cast<int>(std::floor((available + gap + 0.001f) / (cell + gap))));
        };
        cellCountX = cells(size.x - static_cast<float>(padding.horizontal()), cellSize.x, spacing.x);
        cellCountY = cells(size.y - static_cast<float>(padding.vertical()), cellSize.y, spacing.y);
    }
    // The remainder picks the left or right side and the quotient the top or bottom, so value 3
    // starts at the bottom right.
    const int cornerX = static_cast<int>(startCorner) % 2;
    const int cornerY = static_cast<int>(startCorner) / 2;
    int cellsPerMainAxis, actualX, actualY;
    if (startAxis == Axis::Horizontal) {
        cellsPerMainAxis = cellCountX;
        // Counts the cells really used, so that alignment works on the occupied block: 4 children
        // in a row with room for 10 make a block 4 wide and 1 high.
        actualX = std::clamp(cellCountX, 1, count);
        actualY = std::clamp(cellCountY, 1, (count + cellsPerMainAxis - 1) / cellsPerMainAxis);
    } else {
        cellsPerMainAxis = cellCountY;
        actualY = std::clamp(cellCountY, 1, count);
        actualX = std::clamp(cellCountX, 1, (count + cellsPerMainAxis - 1) / cellsPerMainAxis);
    }
    const Vector2 required{
        static_cast<float>(actualX) * cellSize.x + static_cast<float>(actualX - 1) * spacing.x,
        static_cast<float>(actualY) * cellSize.y + static_cast<float>(actualY - 1) * spacing.y};
    const Vector2 start{StartOffset(0, required.x), StartOffset(1, required.y)};
    for (int i = 0; i < count; ++i) {
        int posX, posY;
        if (startAxis == Axis::Horizontal) {
            // The main axis fills before the other one advances: with 3 per row, child 4 lands in
            // column 1 of row 1.
            posX = i % cellsPerMainAxis;
            posY = i / cellsPerMainAxis;
        } else {
            posX = i / cellsPerMainAxis;
            posY = i % cellsPerMainAxis;
        }
        // Mirrored within the used block, not the whole rectangle: with 3 columns in use, column 0
        // becomes column 2.
        if (cornerX == 1) posX = actualX - 1 - posX;
        if (cornerY == 1) posY = actualY - 1 - posY;
        SetChildAlongAxis(*children[static_cast<std::size_t>(i)], 0,
                          start.x + (cellSize.x + spacing.x) * static_cast<float>(posX), cellSize.x);
        SetChildAlongAxis(*children[static_cast<std::size_t>(i)], 1,
                          start.y + (cellSize.y + spacing.y) * static_cast<float>(posY), cellSize.y);
    }
}

// Settings are copied but measured totals are not, so the clone has to be measured before it is
// laid out.
engine::Component* GridLayoutGroup::CloneOnto(engine::GameObject& target) const {
    auto* c = target.AddComponent<GridLayoutGroup>();
    c->CopyLayoutGroup(*this);
    c->cellSize = cellSize;
    c->spacing = spacing;
    c->startCorner = startCorner;
    c->startAxis = startAxis;
    c->constraint = constraint;
    c->constraintCount = constraintCount;
    return c;
}

// ----- fitter and element

void ContentSizeFitter::SetLayout(int axis) {
    const FitMode fit = axis == 0 ? horizontalFit : verticalFit;
    if (fit == FitMode::Unconstrained) return;
    RectTransform& r = rectTransform();
    // Measures the object the fitter sits on, so a group on that object must have had
    // CalculateLayoutInput called for this axis beforehand. Modes other than MinSize use the
    // preferred size.
    const float size = fit == FitMode::MinSize ? LayoutUtility::GetMinSize(r, axis)
                                               : LayoutUtility::GetPreferredSize(r, axis);
    r.SetSizeWithCurrentAnchors(axis == 0 ? Axis::Horizontal : Axis::Vertical, size);
}

engine::Component* ContentSizeFitter::CloneOnto(engine::GameObject& target) const {
    auto* c = target.AddComponent<ContentSizeFitter>();
    c->CopyBase(*this);
    c->horizontalFit = horizontalFit;
    c->verticalFit = verticalFit;
    return c;
}

// Copies the raw settings and starts no layout; they count the next time the clone is measured.
engine::Component* LayoutElement::CloneOnto(engine::GameObject& target) const {
    auto* c = target.AddComponent<LayoutElement>();
    c->CopyBase(*this);
    c->ignoreLayout = ignoreLayout;
    c->minWidthValue = minWidthValue;
    c->minHeightValue = minHeightValue;
    c->preferredWidthValue = preferredWidthValue;
    c->preferredHeightValue = preferredHeightValue;
    c->flexibleWidthValue = flexibleWidthValue;
    c->flexibleHeightValue = flexibleHeightValue;
    return c;
}

}  // namespace engine::ui
