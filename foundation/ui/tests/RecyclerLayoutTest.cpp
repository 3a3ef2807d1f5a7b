/*
 * Exercises how a recycling list positions its entries, decides which groups are loaded and passes
 * holder objects from entry to entry. The tests build a view, tie an entry type to a template with
 * Configure, add entries and call StartDisplay, after which scrolling, adding and removing act on
 * the live window. That window is four group indices: the hidden group before, the first visible,
 * the last visible and the hidden group after, with -1 where there is none. Instance counts and
 * pool sizes show whether holders were reused.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Exception.h"
#include "engine/ui/Layout.h"
#include "foundation/ui/tests/RecyclerFixture.h"

namespace Orvix::Kit::UIKit {
namespace {

using testing::Cell;
using testing::CellEntry;
using testing::TitleEntry;

class RecyclerLayoutTest : public testing::RecyclerFixture {
protected:
    const EntryType cell = EntryType::Of<CellEntry>();
    const EntryType title = EntryType::Of<TitleEntry>();

    // The margin of 20 separates one row from the next, while the gap between cells in a row comes
    // from the leftover width. A limit of 0 sets no cap on cells per row. The start margin of 10
    // applies along the scroll axis, so it shifts the first row down and not the first cell
    // sideways.
    RecyclerViewBehaviour::Settings Grid() {
        RecyclerViewBehaviour::Settings s;
        s._direction = Axis::Vertical;
        s._margin = 20;
        s._startMargin = 10;
        s._sideMargins = true;
        s._maxElementsPerEntryGroup = 0;
        return s;
    }
    // A vertical list of rows 100 high in a window 350 high.
    void BuildList(int rows) {
        RecyclerViewBehaviour::Settings s;
        s._direction = Axis::Vertical;
        Build({400, 350}, s);
        View().Configure(cell, Template({400, 100}));
        View().AddMultipleEntries(cell, Cells(rows));
    }
};

TEST_F(RecyclerLayoutTest, GridRowsTakeAsManyCellsAsFitWithEvenSpacing) {
    Build({1000, 1000}, Grid());
    View().Configure(cell, Template({300, 300}));
    // Three cells take 900 of the 1000 units, and side margins make four gaps of the remaining
    // 100: 100 / 4 = 25.
    EXPECT_FLOAT_EQ(presenter->SpacingOf(cell), 25);
    const auto entries = View().AddMultipleEntries(cell, Cells(20));
    View().StartDisplay();

    // Columns advance by 300 + 25 = 325 and rows by 300 + 20 = 320, so the fourth cell wraps to y
    // -(10 + 320). Entry 19 is in row 19 / 3 = 6, column 19 % 3 = 1.
    EXPECT_EQ(presenter->PositionOf(entries[0]), Vector2(25, -10));
    EXPECT_EQ(presenter->PositionOf(entries[1]), Vector2(350, -10));
    EXPECT_EQ(presenter->PositionOf(entries[2]), Vector2(675, -10));
    EXPECT_EQ(presenter->PositionOf(entries[3]), Vector2(25, -330));
    EXPECT_EQ(presenter->PositionOf(entries[19]), Vector2(350, -(10 + 6 * 320)));
    EXPECT_EQ(presenter->GroupCount(), 7u);
    // Rows end at 310, 630, 950 and 1270: the fourth is the last visible, the fifth waits hidden.
    EXPECT_EQ(CurrentWindow(), (Window{-1, 0, 3, 4}));
    ExpectWindowInvariant();
    // Five loaded groups of three make 15 entries. The instance count is also 15 because the one
    // made to measure the template serves as a holder too.
    EXPECT_EQ(presenter->LiveEntryCount(), 15u);
    EXPECT_EQ(instantiations, 15);
    // Content: start of the last row + its height, anchored one unit down the axis.
    EXPECT_FLOAT_EQ(content->size().y, 10 + 6 * 320 + 300);
    EXPECT_EQ(content->anchoredPosition(), Vector2(0, 1));
    // Holders sit at their entries' positions with the data prepared on them.
    auto e4 = std::dynamic_pointer_cast<RecyclableEntry>(entries[4]);
    EXPECT_EQ(e4->Transform()->localPosition().xy(), Vector2(350, -330));
    EXPECT_EQ(e4->Holder()->name(), "Entry 4");
}

TEST_F(RecyclerLayoutTest, AnotherEntryTypeStartsItsOwnGroup) {
    Build({1000, 1000}, Grid());
    View().Configure(cell, Template({300, 300}));
    View().Configure(title, Template({1000, 100}));
    auto a = View().AddEntry(cell, Cell());
    auto b = View().AddEntry(cell, Cell());
    auto t = View().AddEntry(title, Cell());
    auto c = View().AddEntry(cell, Cell());
    View().StartDisplay();
    // The last cell starts a third group although the first row had room for one more, because the
    // title closed that row.
    EXPECT_EQ(presenter->GroupCount(), 3u);
    EXPECT_EQ(presenter->PositionOf(t).y, -330);
    EXPECT_EQ(presenter->PositionOf(c), Vector2(25, -450));  // 330 + 100 + 20
    // Every group fits in the window: all visible, no last visible and no post-focus group.
    EXPECT_EQ(CurrentWindow(), (Window{-1, 0, -1, -1}));
    for (const auto& e : {a, b, t, c}) EXPECT_EQ(StateOf(e), State::Visible);
}

TEST_F(RecyclerLayoutTest, CrossSpacingHandlesTypesWiderThanTheWindowAndGroupLimits) {
    struct Case {
        float visible, size;
        int margin, limit;
        bool sides;
        float spacing;
    };
    // With n cells, side margins make n + 1 gaps; without them there are n - 1. The third case is
    // capped at two cells: (1000 - 600) / 3 = 133.3. The fourth is (1000 - 1200) / 2 = -100, which
    // keeps the wide cell centred. In the last there are zero gaps, so the spacing must be 0 and
    // not the result of a division by zero.
    const Case cases[] = {
        {1000, 300, 20, 0, true, 25},   // the documented example
        {1000, 300, 20, 0, false, 50},  // two gaps between three cells
        {1000, 300, 20, 2, true, 400.0f / 3},
        {1000, 1200, 0, 0, true, -100},  // wider than the window: one cell, sides share the excess
        {1000, 1000, 0, 1, false, 0},    // a single cell has no gap
    };
    for (const Case& c : cases) {
        RecyclerViewBehaviour::Settings s;
        s._direction = Axis::Vertical;
        s._margin = c.margin;
        s._maxElementsPerEntryGroup = c.limit;
        s._sideMargins = c.sides;
        // A new view is built for each case, since a type that is already configured keeps its
        // first size.
        Build({c.visible, 500}, s);
        View().Configure(cell, Template({c.size, 100}));
        EXPECT_FLOAT_EQ(presenter->SpacingOf(cell), c.spacing) << c.size << " " << c.limit;
    }
}

TEST_F(RecyclerLayoutTest, ScrollingMovesTheWindowGroupByGroupEvenForFlings) {
    BuildList(20);
    View().StartDisplay();
    EXPECT_EQ(CurrentWindow(), (Window{-1, 0, 3, 4}));
    struct Step {
        float position;
        bool forward;
        Window window;
    };
    // At 150 the window covers 150 to 500, so row 5, which starts exactly at 500, stays hidden. A
    // row that just touches an edge keeps the state it had: going forward to 1000, row 9 ends at
    // 1000 and remains first visible; going back to 850, row 12 starts at 850 + 350 = 1200 and
    // remains last visible. The order of the steps therefore matters.
    const Step steps[] = {
        {150, true, {0, 1, 4, 5}},      {1000, true, {8, 9, 13, 14}},  // a fling of eight groups in one call
        {850, false, {7, 8, 12, 13}},   {0, false, {-1, 0, 3, 4}},
        {1650, true, {15, 16, 19, -1}},  // the end of the list
    };
    for (const Step& s : steps) {
        presenter->HandleScroll(s.position, s.forward, true);
        EXPECT_EQ(CurrentWindow(), s.window) << s.position;
        ExpectWindowInvariant();
    }
    // Rows 15 to 19 are loaded at the end, so the groups passed on the way must have given their
    // holders back.
    EXPECT_LE(presenter->LiveEntryCount(), 6u);
}

TEST_F(RecyclerLayoutTest, ScrollViewMovementsReachTheWindowThroughTheComponent) {
    BuildList(20);
    View().StartDisplay();
    Frame();
    // The test moves just the content. The component has to notice this during the frame and pass
    // it on, with the same result as a direct HandleScroll to 150.
    content->SetAnchoredPosition({0, 150});
    Frame();
    EXPECT_EQ(CurrentWindow(), (Window{0, 1, 4, 5}));
    content->SetAnchoredPosition({0, 0});
    Frame();
    EXPECT_EQ(CurrentWindow(), (Window{-1, 0, 3, 4}));
}

TEST_F(RecyclerLayoutTest, AddingToAStartedViewRelaysOutOnceAndReusesHoldersLastInFirstOut) {
    BuildList(5);
    View().StartDisplay();
    std::vector<engine::GameObject*> before;
    for (const auto& e : presenter->Entries()) before.push_back(e->Holder());
    const int instantiated = instantiations;
    hooks.preparesById.clear();
    View().AddMultipleEntries(cell, Cells(50));
    for (int id = 0; id < 5; ++id) EXPECT_EQ(hooks.abandonsById[id], 1) << id;
    for (int id = 0; id < 5; ++id) EXPECT_EQ(hooks.preparesById[id], 1) << id;
    // Ids 0 to 4 account for the five keys, so none of the 50 new entries, which lie below the
    // window, was prepared.
    EXPECT_EQ(hooks.preparesById.size(), 5u);
    EXPECT_EQ(instantiations, instantiated);
    // The last holder given back is the first taken.
    EXPECT_EQ(presenter->Entries()[0]->Holder(), before[4]);
    EXPECT_EQ(presenter->Entries()[4]->Holder(), before[0]);
    EXPECT_EQ(CurrentWindow(), (Window{-1, 0, 3, 4}));
}

TEST_F(RecyclerLayoutTest, UnsizedTemplateIsMeasuredAndItsInstanceIsTheFirstHolder) {
    RecyclerViewBehaviour::Settings s;
    s._direction = Axis::Vertical;
    Build({400, 350}, s);
    engine::GameObject* measured = nullptr;
    // The object starts at zero size and gets 200 by 80 from its layout element and fitter, so its
    // size is known after a layout pass. The lambda captures a local by reference and must not be
    // called once the test body has returned.
    auto builder = HolderTemplate::Built([&](engine::GameObject* parent) {
        ++instantiations;
        engine::GameObject* o = engine::ui::CreateUIObject("Sized", parent);
        auto& r = engine::ui::RectTransform::Of(*o);
        r.SetSizeDelta({0, 0});
        auto* element = o->AddComponent<engine::ui::LayoutElement>();
        element->preferredWidthValue = 200;
        element->preferredHeightValue = 80;
        auto* fitter = o->AddComponent<engine::ui::ContentSizeFitter>();
        fitter->horizontalFit = fitter->verticalFit = engine::ui::ContentSizeFitter::FitMode::PreferredSize;
        if (!measured) measured = o;
        return o;
    });
    View().Configure(cell, builder);
    EXPECT_EQ(presenter->SizeOf(cell), Vector2(200, 80));
    EXPECT_EQ(presenter->PoolSize(cell), 1u);
    EXPECT_FALSE(measured->activeSelf());
    // Configuring the type again keeps the first template and size.
    View().Configure(cell, Template({999, 999}));
    EXPECT_EQ(presenter->SizeOf(cell), Vector2(200, 80));
    auto first = View().AddEntry(cell, Cell());
    View().StartDisplay();
    EXPECT_EQ(std::dynamic_pointer_cast<RecyclableEntry>(first)->Holder(), measured);
    EXPECT_EQ(instantiations, 1);
}

TEST_F(RecyclerLayoutTest, IdsAfterInsertsAndRemovals) {
    BuildList(0);
    auto ids = [&] {
        std::vector<int> out;
        for (const auto& e : presenter->Entries()) out.push_back(e->ID());
        return out;
    };
    auto five = View().AddMultipleEntries(cell, Cells(5));
    EXPECT_TRUE(View().RemoveEntry(five[2]));
    EXPECT_FALSE(View().RemoveEntry(five[2]));
    EXPECT_EQ(ids(), (std::vector<int>{0, 1, 3, 4}));
    // An appended entry takes the largest id + 1, so no two entries share an id.
    View().AddEntry(cell, Cell());
    EXPECT_EQ(ids(), (std::vector<int>{0, 1, 3, 4, 5}));

    View().DetachAllEntries();
    View().AddMultipleEntries(cell, Cells(4));
    // Inserting renumbers the list so that ids follow positions again, unlike appending, which
    // leaves gaps in place.
    auto inserted = View().InsertEntry(cell, Cell(), 1);
    EXPECT_EQ(ids(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(presenter->Entries()[1], inserted);
    View().InsertEntry(cell, Cell(), 99);
    EXPECT_EQ(presenter->EntryCount(), 6u);
    auto stranger = std::make_shared<CellEntry>();
    // A reference entry that is not in the list does not block the insertion: both calls add an
    // entry, taking the count from 6 to 8.
    View().InsertEntryAfter(cell, Cell(), stranger);
    View().InsertEntryBefore(cell, Cell(), stranger);
    EXPECT_EQ(presenter->EntryCount(), 8u);
    auto before = View().InsertEntryBefore(cell, Cell(), inserted);
    EXPECT_EQ(presenter->Entries()[1], before);
    // The insertion before it moved the reference entry to index 2, so the new one lands at 3.
    auto after = View().InsertEntryAfter(cell, Cell(), inserted);
    EXPECT_EQ(presenter->Entries()[3], after);
    EXPECT_THROW(View().InsertEntry(cell, Cell(), -1), engine::ArgumentOutOfRangeException);

    // False reports that an entry was not found, yet the known one is still removed: the count
    // goes from 10 to 9 here and to 7 after the next call.
    EXPECT_FALSE(View().RemoveEntries({presenter->Entries()[0], stranger}));
    EXPECT_TRUE(View().RemoveEntries({presenter->Entries()[0], presenter->Entries()[1]}));
    EXPECT_EQ(presenter->EntryCount(), 7u);
}

TEST_F(RecyclerLayoutTest, EmptyAndEmptiedListsDoNothingWrong) {
    RecyclerViewBehaviour::Settings s;
    s._direction = Axis::Vertical;
    s._endMargin = 30;
    Build({400, 350}, s);
    View().Configure(cell, Template({400, 100}));
    View().StartDisplay();
    EXPECT_FLOAT_EQ(content->size().y, 30);
    EXPECT_EQ(CurrentWindow(), (Window{-1, -1, -1, -1}));
    presenter->HandleScroll(500, true, true);
    presenter->HandleScroll(-500, false, true);
    content->SetAnchoredPosition({0, 200});
    Frames(3);
    EXPECT_EQ(instantiations, 1);  // the sizing instance only

    // Filled, scrolled, then emptied.
    View().AddMultipleEntries(cell, Cells(10));
    presenter->HandleScroll(300, true, true);
    // The entries are copied first, so the argument does not depend on the list that shrinks
    // during the call.
    auto all = std::vector<RecyclerEntryPtr>(presenter->Entries().begin(), presenter->Entries().end());
    EXPECT_TRUE(View().RemoveEntries(all));
    EXPECT_EQ(presenter->LiveEntryCount(), 0u);
    presenter->HandleScroll(600, true, true);
    Frames(3);
    EXPECT_FLOAT_EQ(content->size().y, 30);
}

TEST_F(RecyclerLayoutTest, DetachingReturnsEveryHolderAndTheViewCanBeRefilled) {
    BuildList(20);
    View().StartDisplay();
    presenter->HandleScroll(1000, true, true);
    const int made = instantiations;
    View().DetachAllEntries();
    EXPECT_FALSE(presenter->started());
    EXPECT_EQ(presenter->EntryCount(), 0u);
    EXPECT_EQ(CurrentWindow(), (Window{-1, -1, -1, -1}));
    EXPECT_FLOAT_EQ(content->size().y, 0);
    EXPECT_EQ(presenter->PoolSize(cell), static_cast<std::size_t>(made));
    // Detaching also stopped the display, so StartDisplay is needed again; the three rows then
    // draw on the pool.
    View().AddMultipleEntries(cell, Cells(3));
    View().StartDisplay();
    EXPECT_EQ(instantiations, made);
    EXPECT_EQ(presenter->LiveEntryCount(), 3u);
}

TEST_F(RecyclerLayoutTest, ProgrammingErrorsThrowAndDestroyedHoldersAreTolerated) {
    BuildList(6);
    View().AddEntry(title, Cell());  // never configured
    // Adding an entry of an unconfigured type is accepted; the failure comes when the display
    // starts. Detaching below drops that entry, so the same view can be started again.
    EXPECT_THROW(View().StartDisplay(), std::out_of_range);

    View().DetachAllEntries();
    auto entries = View().AddMultipleEntries(cell, Cells(6));
    View().StartDisplay();
    auto first = std::dynamic_pointer_cast<RecyclableEntry>(entries[0]);
    engine::GameObject::Destroy(first->Holder());
    // Removing row 0 brings the sixth entry into the loaded range. It needs a holder and would get
    // the destroyed one if that had gone back to the pool.
    EXPECT_TRUE(View().RemoveEntry(entries[0]));
    first->SetVisible(true);  // no holder: nothing happens
    EXPECT_EQ(first->State(), State::Unloaded);
    Frame();
    // The destroyed holder is neither pooled nor handed out again.
    EXPECT_EQ(presenter->LiveEntryCount(), 5u);
    for (const auto& e : presenter->Entries()) {
        if (e->State() != State::Unloaded) {
            EXPECT_FALSE(e->Holder()->IsDestroyed());
        }
    }
    ExpectWindowInvariant();
}

TEST_F(RecyclerLayoutTest, StartPositionRunsOneWindowingPass) {
    BuildList(20);
    View().StartDisplay(1000.0f);
    EXPECT_FLOAT_EQ(View().GetScrollPosition(), 1000);
    // The same window as after a fling from 0 to 1000, with row 9 first visible although it ends
    // exactly at 1000.
    EXPECT_EQ(CurrentWindow(), (Window{8, 9, 13, 14}));
    ExpectWindowInvariant();
}

}  // namespace
}  // namespace Orvix::Kit::UIKit
