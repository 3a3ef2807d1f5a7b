/*
 * Builds the demo screens on the fixture's canvas, runs frames and checks what they show. An
 * entry's holder is read only after a frame has run. The grid is also driven as a user would, by
 * pointer presses and queued text, so those tests depend on where its controls lie on the screen.
 */
#include <gtest/gtest.h>

#include "engine/ui/tests/UiFixture.h"
#include "foundation/ui/RecyclerDemos.h"

namespace Orvix::Kit::UIKit::Demo {
namespace {

using DemoTest = engine::ui::testing::UiFixture;

// Expects a RecyclerViewBehaviour on the component's own object; there is no check for a missing
// one.
RecyclerViewPresenter& PresenterOf(engine::Component& c) {
    return *c.gameObject().GetComponent<RecyclerViewBehaviour>()->presenter();
}

TEST_F(DemoTest, ListAndCatalogueDemosShowTheirRows) {
    auto* list = BuildListDemo(*canvasObject);
    Frame();
    ASSERT_EQ(list->entries.size(), 11u);
    auto first = std::dynamic_pointer_cast<RecyclableEntry>(list->entries[0]);
    ASSERT_NE(first->Holder(), nullptr);
    EXPECT_EQ(first->Holder()->Find("Title")->GetComponent<engine::ui::Text>()->text(), "Entry 0");
    EXPECT_TRUE(first->Holder()->Find("Icon")->activeSelf());
    // Clears the canvas for the catalogue, which is built on the same object.
    engine::GameObject::Destroy(&list->gameObject());

    auto* catalog = BuildCatalogDemo(*canvasObject);
    Frame();
    ASSERT_EQ(catalog->entries.size(), 3u);
    auto blue = std::dynamic_pointer_cast<RecyclableEntry>(catalog->entries[2]);
    EXPECT_EQ(blue->Holder()->Find("Title")->GetComponent<engine::ui::Text>()->color(),
              engine::ui::Color::blue());
}

TEST_F(DemoTest, GridDemoRemovesAColourAtOnceAndPositionsByTypedIndex) {
    auto* grid = BuildGridDemo(*canvasObject);
    Frame();
    RecyclerViewPresenter& p = PresenterOf(*grid);
    // 2000 cells in blocks of 8 make 250 blocks, each with a title.
    EXPECT_EQ(p.EntryCount(), 2000u + 250u);
    // A title starts every block, so a block of 8 cells takes three rows.
    EXPECT_EQ(p.GroupCount(), 250u * 4);

    grid->RemoveColour(0);
    // No frame runs before this check, so the 1583 remaining entries show that the removal is
    // immediate.
    EXPECT_EQ(p.EntryCount(), 2250u - 667u);
    EXPECT_TRUE(grid->cellsOf(0).empty());
    grid->RemoveColour(0);  // nothing left of that colour
    EXPECT_EQ(p.EntryCount(), 2250u - 667u);

    // Type 12 in the index field and press "Put first".
    events->PointerDown(0, {30, 20});
    // The click puts the focus on the field, so the queued text goes there during the next frame.
    events->PointerUp(0, {30, 20});
    events->QueueText("12");
    Frame();
    EXPECT_EQ(grid->TypedIndex(), 12);
    events->PointerDown(0, {300, 40});
    events->PointerUp(0, {300, 40});
    Frame();
    // Positions run downwards as negative y, so the content has to move up by the same amount to
    // bring entry 12 to the start edge.
    const Vector2 pos = p.PositionOf(p.Entries()[12]);
    auto* content = grid->gameObject().GetComponent<RecyclerViewBehaviour>()->GetVisibleRoot();
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, -pos.y);  // start margin 0
    // Out of range: nothing moves.
    events->PointerDown(0, {30, 20});
    events->PointerUp(0, {30, 20});
    // Only 1583 entries are left, so this index lies past the end.
    events->QueueText("99999");
    events->PointerDown(0, {520, 40});
    events->PointerUp(0, {520, 40});
    Frame();
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, -pos.y);
}

}  // namespace
}  // namespace Orvix::Kit::UIKit::Demo
