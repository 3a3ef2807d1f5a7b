/*
 * Runs the layout components over small trees and checks where the children end up. Each test
 * builds boxes under the fixture's root, sets fields on the components and calls Frame() before it
 * reads anything, and does so again after every further edit. Places are compared through TopLeft,
 * which measures downwards although the rectangles have y upwards. The later tests change the tree
 * between frames, and once from inside the layout pass itself.
 */
#include <gtest/gtest.h>

#include <utility>

#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/tests/UiFixture.h"

namespace engine::ui {
namespace {

using LayoutTest = testing::UiFixture;

// Position of a child's top-left corner relative to its parent's top-left corner, y downwards.
Vector2 TopLeft(const RectTransform& child, const RectTransform& parent) {
    // World y grows upwards, so yMax is the top edge: a child's top at 970 under a parent's at
    // 1000 gives 30.
    const Rect c = child.worldRect();
    const Rect p = parent.worldRect();
    return {c.xMin() - p.xMin(), p.yMax() - c.yMax()};
}

TEST_F(LayoutTest, VerticalGroupStacksChildrenWithPaddingAndSpacing) {
    RectTransform* list = Box("list", root, 0, 0, 400, 1000);
    auto* group = list->gameObject().AddComponent<VerticalLayoutGroup>();
    // The order is left, right, top, bottom: rows start at x 10 and y 30, and 400 - 10 - 20 leaves
    // them 370 of width.
    group->padding = {10, 20, 30, 40};
    group->spacing = 5;
    // Neither controlled nor expanded, the rows keep their own heights and the spare height stays
    // below them.
    group->childControlHeight = false;
    group->childForceExpandHeight = false;
    std::vector<RectTransform*> rows;
    for (float h : {100.0f, 50.0f, 70.0f}) rows.push_back(Box("row", list, 0, 0, 80, h));
    Frame();
    EXPECT_EQ(TopLeft(*rows[0], *list), Vector2(10, 30));
    EXPECT_EQ(TopLeft(*rows[1], *list), Vector2(10, 135));
    EXPECT_EQ(TopLeft(*rows[2], *list), Vector2(10, 190));
    // Width is controlled and expanded to the inner width.
    EXPECT_FLOAT_EQ(rows[0]->size().x, 370);
    EXPECT_FLOAT_EQ(group->preferredHeight(), 30 + 100 + 5 + 50 + 5 + 70 + 40);

    // An inactive child leaves no gap.
    rows[1]->gameObject().SetActive(false);
    Frame();
    EXPECT_EQ(TopLeft(*rows[2], *list), Vector2(10, 135));
}

TEST_F(LayoutTest, HorizontalGroupSharesSurplusByFlexibleSizeAndAligns) {
    RectTransform* bar = Box("bar", root, 0, 0, 600, 100);
    auto* group = bar->gameObject().AddComponent<HorizontalLayoutGroup>();
    group->childForceExpandWidth = false;
    group->childForceExpandHeight = false;
    group->spacing = 10;
    RectTransform* a = Box("a", bar, 0, 0, 0, 0);
    auto* ea = a->gameObject().AddComponent<LayoutElement>();
    ea->preferredWidthValue = 100;
    ea->preferredHeightValue = 40;
    RectTransform* b = Box("b", bar, 0, 0, 0, 0);
    auto* eb = b->gameObject().AddComponent<LayoutElement>();
    eb->preferredWidthValue = 100;
    // Only b is flexible, so it takes the whole surplus: 600 - 10 - 200 = 390 on top of its
    // preferred 100.
    eb->flexibleWidthValue = 1;
    eb->preferredHeightValue = 40;
    Frame();
    EXPECT_FLOAT_EQ(a->size().x, 100);
    EXPECT_FLOAT_EQ(b->size().x, 490);  // 600 - 100 - 10
    EXPECT_EQ(TopLeft(*b, *bar), Vector2(110, 0));

    // Without flexible children, the row is placed by the alignment.
    eb->flexibleWidthValue = -1;
    // The negative value just set takes b out of the sharing, so both stay at 100 and the row to
    // centre is 210 wide.
    group->childAlignment = TextAnchor::MiddleCenter;
    Frame();
    EXPECT_EQ(TopLeft(*a, *bar), Vector2(195, 30));  // (600 - 210) / 2, (100 - 40) / 2
}

TEST_F(LayoutTest, GridPlacesCellsRowByRowAndHonoursColumnConstraint) {
    RectTransform* gridRect = Box("grid", root, 0, 0, 1000, 1000);
    auto* grid = gridRect->gameObject().AddComponent<GridLayoutGroup>();
    grid->cellSize = {300, 200};
    grid->spacing = {20, 10};
    grid->padding.left = 5;
    grid->padding.top = 7;
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 5; ++i) cells.push_back(Box("cell", gridRect, 0, 0, 1, 1));
    Frame();
    // (1000 - 5 + 20) / 320 = 3 columns.
    EXPECT_EQ(TopLeft(*cells[0], *gridRect), Vector2(5, 7));
    // One step is a cell plus its spacing, 320 across and 210 down: 5 + 2 x 320 = 645 here, and 7
    // + 210 = 217 for the row below.
    EXPECT_EQ(TopLeft(*cells[2], *gridRect), Vector2(645, 7));
    EXPECT_EQ(TopLeft(*cells[3], *gridRect), Vector2(5, 217));
    EXPECT_EQ(cells[4]->size(), Vector2(300, 200));

    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 2;
    // This reverses the filling order within a row, but the two columns still start at the left
    // padding: the first cell goes to 5 + 320 = 325 and the second to 5.
    grid->startCorner = GridLayoutGroup::Corner::UpperRight;
    Frame();
    EXPECT_EQ(TopLeft(*cells[0], *gridRect), Vector2(325, 7));
    EXPECT_EQ(TopLeft(*cells[1], *gridRect), Vector2(5, 7));
    EXPECT_EQ(TopLeft(*cells[4], *gridRect), Vector2(325, 427));
    EXPECT_FLOAT_EQ(grid->preferredHeight(), 7 + 3 * 210 - 10);
}

TEST_F(LayoutTest, ContentSizeFitterGrowsAListToItsPreferredHeight) {
    RectTransform* content = CreateRect("content", root);
    // Anchored along the top edge, the content takes its width from the root and its height from
    // the size delta alone, which leaves the height to the fitter. With the pivot at the top it
    // grows downwards.
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, 0});
    auto* group = content->gameObject().AddComponent<VerticalLayoutGroup>();
    group->childControlHeight = true;
    group->childForceExpandHeight = false;
    auto* fitter = content->gameObject().AddComponent<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < 4; ++i) {
        auto* label = CreateRect("label", content)->gameObject().AddComponent<Text>();
        label->SetFontSize(50);
        label->SetText("row");
    }
    Frame();
    // Four lines of 1.2 x 50 in the headless font model.
    EXPECT_FLOAT_EQ(content->size().y, 240);
    EXPECT_FLOAT_EQ(content->size().x, 1080);
}

// The canvas keeps the groups and fitters it found between frames: each change of shape must
// reach the next frame's layout.
TEST_F(LayoutTest, TheCanvasLayoutFollowsEachChangeOfTheHierarchysShape) {
    RectTransform* list = Box("list", root, 0, 0, 400, 1000);
    std::vector<RectTransform*> rows;
    for (int i = 0; i < 3; ++i) rows.push_back(Box("row", list, 0, 0, 80, 100));
    Frame();
    // With no group yet the rows lie at the list's bottom, so their tops are 1000 - 100 = 900
    // down.
    EXPECT_EQ(TopLeft(*rows[2], *list), Vector2(0, 900));

    auto* group = list->gameObject().AddComponent<VerticalLayoutGroup>();
    group->childControlHeight = false;
    group->childForceExpandHeight = false;
    Frame();
    EXPECT_EQ(TopLeft(*rows[2], *list), Vector2(0, 200));

    engine::GameObject::Destroy(&rows[0]->gameObject());
    Frame();
    EXPECT_EQ(TopLeft(*rows[2], *list), Vector2(0, 100));

    RectTransform* moved = Box("moved", root, 0, 0, 80, 100);
    // The new parent takes it as its last child; moving rows[1] to index 2 then gives the order
    // rows[2], moved, rows[1].
    moved->gameObject().SetParent(&list->gameObject());
    rows[1]->gameObject().SetSiblingIndex(2);
    Frame();
    EXPECT_EQ(TopLeft(*rows[2], *list), Vector2(0, 0));
    EXPECT_EQ(TopLeft(*moved, *list), Vector2(0, 100));
    EXPECT_EQ(TopLeft(*rows[1], *list), Vector2(0, 200));

    // A group that comes with a newly shown object lays it out too.
    RectTransform* inner = Box("inner", root, 0, 0, 300, 600);
    inner->gameObject().SetActive(false);
    RectTransform* innerRow = nullptr;
    for (int i = 0; i < 2; ++i) innerRow = Box("innerRow", inner, 0, 0, 80, 100);
    auto* innerGroup = inner->gameObject().AddComponent<VerticalLayoutGroup>();
    innerGroup->childControlHeight = false;
    innerGroup->childForceExpandHeight = false;
    // This frame runs while the object is hidden, so showing it is the one change the next frame
    // has to pick up.
    Frame();
    inner->gameObject().SetActive(true);
    Frame();
    EXPECT_EQ(TopLeft(*innerRow, *inner), Vector2(0, 100));

    // A disabled group leaves its rows where they are put.
    group->SetEnabled(false);
    // Anchored y is upwards, so -50 moves the row down; an enabled group would put it back at 0.
    rows[2]->SetAnchoredPosition(rows[2]->anchoredPosition() + Vector2{0, -50});
    Frame();
    EXPECT_EQ(TopLeft(*rows[2], *list), Vector2(0, 50));
}

// Shows its target the first time its rectangle is resized, from inside the layout pass.
class ShowsOnResize : public UIBehaviour {
public:
    engine::GameObject* target = nullptr;
    engine::Component* CloneOnto(engine::GameObject&) const override { return nullptr; }

protected:
    void OnRectTransformDimensionsChange() override {
        // The target is cleared before it is shown, so a resize caused by SetActive, or a later
        // one, finds null and does nothing.
        if (target) std::exchange(target, nullptr)->SetActive(true);
    }
};

TEST_F(LayoutTest, AGroupShownDuringTheCanvasLayoutIsLaidOutInTheSameFrame) {
    RectTransform* list = Box("list", root, 0, 0, 400, 1000);
    // The width is still controlled: stretching the row from 80 to 400 is the resize that sets off
    // ShowsOnResize during the layout.
    list->gameObject().AddComponent<VerticalLayoutGroup>()->childControlHeight = false;
    RectTransform* resized = Box("resized", list, 0, 0, 80, 100);
    auto* shows = resized->gameObject().AddComponent<ShowsOnResize>();

    RectTransform* inner = Box("inner", root, 0, 0, 300, 600);
    inner->gameObject().SetActive(false);
    RectTransform* innerRow = nullptr;
    for (int i = 0; i < 2; ++i) innerRow = Box("innerRow", inner, 0, 0, 80, 100);
    auto* innerGroup = inner->gameObject().AddComponent<VerticalLayoutGroup>();
    innerGroup->childControlHeight = false;
    innerGroup->childForceExpandHeight = false;
    shows->target = &inner->gameObject();

    Frame();
    ASSERT_TRUE(inner->gameObject().activeSelf());
    // Left as built, the row would lie at the bottom, 600 - 100 = 500 down, so 100 shows that the
    // group ran within the single Frame().
    EXPECT_EQ(TopLeft(*innerRow, *inner), Vector2(0, 100));
}

}  // namespace
}  // namespace engine::ui
