/*
 * Checks how a recycling list is positioned on a chosen entry and how, with magnetism on, a
 * released scroll settles on one. The magnetism tests follow a state machine: a scroll start
 * clears the focus and waits for the input to end, the release either picks a target at once or
 * watches a fast scroll coast, and Update then glides to the target, lands and reports the focus.
 * Some tests call the presenter directly, while others run frames or pointer events through the
 * scroll view.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "foundation/ui/tests/RecyclerFixture.h"

namespace Orvix::Kit::UIKit {
namespace {

using testing::Cell;
using testing::CellEntry;

// A horizontal row: window 1080 x 300 centred on the screen (x 0 .. 1080), entries 300 wide
// laid out from x 390, so the first and the last can sit centred.
class RecyclerMagnetismTest : public testing::RecyclerFixture {
protected:
    const EntryType cell = EntryType::Of<CellEntry>();
    std::vector<RecyclerEntryPtr> entries;
    std::vector<RecyclerEntryPtr> focusEvents;
    // Declared after focusEvents, so it is destroyed before the vector that its callback writes
    // to.
    engine::Subscription focus;

    void BuildRow(bool magnetism, int count = 10) {
        RecyclerViewBehaviour::Settings s;
        s._direction = Axis::Horizontal;
        // Ten entries make the content 390 + 3000 + 390 = 3780 wide, so the scroll range is 3780 -
        // 1080 = 2700 and entry k sits centred at x = -300k.
        s._startMargin = 390;
        s._endMargin = 390;
        s._magnetism = magnetism;
        Build({1080, 300}, s);
        View().Configure(cell, Template({300, 300}));
        entries = View().AddMultipleEntries(cell, Cells(count));
        // The listener is attached before StartDisplay, because with magnetism on the start itself
        // reports the focus on the first entry.
        focus =
            View().ScopedFocusedEntryChange([this](const RecyclerEntryPtr& e) { focusEvents.push_back(e); });
        View().StartDisplay();
    }
    float x() const { return content->anchoredPosition().x; }
    void SetX(float v) { content->SetAnchoredPosition({v, 0}); }
    // The anchored x at which entry k sits centred.
    static float Centred(int k) { return 540 - (390 + 300 * static_cast<float>(k)) - 150; }
};

TEST_F(RecyclerMagnetismTest, CenterOnEntryPlacesTheEntryInTheMiddleAndIgnoresTinyMoves) {
    BuildRow(false);
    View().CenterOnEntry(0, false);
    EXPECT_EQ(content->anchoredPosition(), Vector2(0, 0));
    // The y of 7 is a marker. Its survival shows that a distance of 0.005 makes the call return
    // without writing the position.
    content->SetAnchoredPosition({0.005f, 7});
    View().CenterOnEntry(entries[0], false);
    EXPECT_EQ(content->anchoredPosition(), Vector2(0.005f, 7));
    // Entry 3 starts at 390 + 900 = 1290 and has its middle at 1440; bringing that to the window's
    // middle at 540 takes x to -900. The indices -1 and 10 below are ignored.
    View().CenterOnEntry(3, false);
    EXPECT_FLOAT_EQ(x(), -900);
    View().CenterOnEntry(-1, false);
    View().CenterOnEntry(10, false);
    EXPECT_FLOAT_EQ(x(), -900);
    EXPECT_FLOAT_EQ(View().GetScrollPosition(), -900);
}

TEST_F(RecyclerMagnetismTest, PutEntryAsFirstPutsItsEdgeAtTheStartMargin) {
    BuildRow(false);
    // Entry 2 starts at 390 + 600 = 990. Keeping the start margin of 390 in front of it means
    // scrolling by 990 - 390 = 600.
    View().PutEntryAsFirst(2, false);
    EXPECT_FLOAT_EQ(x(), -600);
    // On screen: the entry's left edge is 390 from the window's left edge.
    auto e2 = std::dynamic_pointer_cast<RecyclableEntry>(entries[2]);
    Frame();
    ASSERT_NE(e2->Transform(), nullptr);
    EXPECT_NEAR(e2->Transform()->worldRect().xMin() - view->worldRect().xMin(), 390, 0.01f);
    View().PutEntryAsFirst(-1, false);
    View().PutEntryAsFirst(10, false);
    EXPECT_FLOAT_EQ(x(), -600);
    // An entry that is not laid out is a caller error.
    auto removed = entries[9];
    View().RemoveEntry(removed);
    // A bad index is ignored, but an entry object that has left the list throws.
    EXPECT_THROW(View().PutEntryAsFirst(removed, false), std::out_of_range);
    EXPECT_THROW(View().CenterOnEntry(removed, false), std::out_of_range);
}

TEST_F(RecyclerMagnetismTest, VerticalListsCentreAndPutFirstByTheTopEdge) {
    RecyclerViewBehaviour::Settings s;
    s._direction = Axis::Vertical;
    s._startMargin = 100;
    Build({400, 1000}, s);
    View().Configure(cell, Template({400, 200}));
    entries = View().AddMultipleEntries(cell, Cells(10));
    View().StartDisplay();
    View().CenterOnEntry(3, false);  // entry 3 spans 700 .. 900 from the content's top
    // The entry's middle at 800 less half the window, 500, gives 300. As first entry, its top at
    // 700 less the margin of 100 gives 600. Both are positive, since y grows towards later entries
    // where the horizontal x falls.
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 300);
    View().PutEntryAsFirst(3, false);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 600);
    Frame();
    auto e3 = std::dynamic_pointer_cast<RecyclableEntry>(entries[3]);
    EXPECT_NEAR(view->worldRect().yMax() - e3->Transform()->worldRect().yMax(), 100, 0.01f);
}

TEST_F(RecyclerMagnetismTest, StartDisplayFocusesTheFirstEntryAndDragStartsClearTheFocus) {
    BuildRow(true);
    EXPECT_EQ(presenter->MagnetismState(), ScrollMagnetismStatus::Snapped);
    ASSERT_EQ(focusEvents.size(), 1u);
    EXPECT_EQ(focusEvents[0], entries[0]);
    presenter->OnScrollStart();
    // A repeated start reports the cleared focus again, so listeners must cope with several nulls
    // in a row.
    presenter->OnScrollStart();
    EXPECT_EQ(focusEvents.size(), 3u);
    EXPECT_EQ(focusEvents[1], nullptr);
    EXPECT_EQ(focusEvents[2], nullptr);
    EXPECT_EQ(presenter->MagnetismState(), ScrollMagnetismStatus::WaitingForManualInputEnd);
}

TEST_F(RecyclerMagnetismTest, ReleaseSpeedAndDirectionChooseTheSnapTarget) {
    BuildRow(true);
    struct Case {
        float x;         // anchored x at the release
        float velocity;  // release speed
        int target;
        ScrollMagnetismStatus state;
    };
    // A negative velocity moves the content left, towards later entries. At x -100 entry 0 is 100
    // away and entry 1 is 200 away, yet a slow release at -150 takes entry 1 because it lies
    // ahead. At x -10 the distances are 10 and 290, and that ratio of 29 lets the nearest win. A
    // release at 500 is too fast to choose yet, so the -1 skips the target checks.
    const Case cases[] = {
        {-100, 150, 0, ScrollMagnetismStatus::AutomaticScroll},   // slow: snaps at once, ahead is entry 0
        {-100, -150, 1, ScrollMagnetismStatus::AutomaticScroll},  // towards later entries: entry 1 is ahead
        {-100, 2, 0, ScrollMagnetismStatus::AutomaticScroll},     // no direction: the nearest
        {-10, -150, 0, ScrollMagnetismStatus::AutomaticScroll},   // entry 1 is 29 times as far: the nearest
        {-100, 500, -1, ScrollMagnetismStatus::MonitoringInertia},
    };
    for (const Case& c : cases) {
        SetX(c.x);
        presenter->OnScrollStart();
        presenter->OnScrollEnd(c.velocity);
        EXPECT_EQ(presenter->MagnetismState(), c.state) << c.x << " " << c.velocity;
        if (c.target >= 0) {
            EXPECT_EQ(presenter->MagnetTarget(), entries[static_cast<std::size_t>(c.target)]);
            EXPECT_FLOAT_EQ(presenter->MagnetTargetPosition(), Centred(c.target));
        }
    }
}

TEST_F(RecyclerMagnetismTest, SnapCoversSpeedFactorOfTheGapPerFrameAndLandsExactly) {
    BuildRow(true);
    SetX(-200);  // between entries 0 and 1, nearer 1 (centred at -300)
    presenter->OnScrollStart();
    presenter->OnScrollEnd(0);
    ASSERT_EQ(presenter->MagnetTarget(), entries[1]);
    float gap = -300 - x();
    int frames = 0;
    // Each step covers 8/60 of the remaining gap: the first moves 100 * 8 / 60 = 13.33, from -200
    // to -213.33. Shrinking steps alone would not reach the target, so once the gap is under 5 the
    // position is set exactly. The cap of 200 frames keeps a glide that does not end from hanging
    // the test.
    while (presenter->MagnetismState() == ScrollMagnetismStatus::AutomaticScroll && frames < 200) {
        const float before = x();
        presenter->Update(1.0f / 60.0f);
        ++frames;
        if (presenter->MagnetismState() == ScrollMagnetismStatus::AutomaticScroll) {
            EXPECT_NEAR(x() - before, gap * 8.0f / 60.0f, 1e-3f);
            gap = -300 - x();
            EXPECT_GE(std::fabs(gap), 5.0f);
        }
    }
    EXPECT_EQ(presenter->MagnetismState(), ScrollMagnetismStatus::Snapped);
    EXPECT_FLOAT_EQ(x(), -300);
    EXPECT_EQ(focusEvents.back(), entries[1]);
    EXPECT_EQ(presenter->MagnetTarget(), nullptr);

    // A frame longer than 1/8 s jumps straight to the target.
    SetX(-650);
    presenter->OnScrollStart();
    presenter->OnScrollEnd(0);
    // The factor 0.2 * 8 = 1.6 exceeds the whole gap; uncapped, the content would go from -650
    // past -600 to -570.
    presenter->Update(0.2f);
    EXPECT_EQ(presenter->MagnetismState(), ScrollMagnetismStatus::Snapped);
    EXPECT_FLOAT_EQ(x(), -600);
}

TEST_F(RecyclerMagnetismTest, FastReleaseCoastsUntilTheScrollViewSlowsDown) {
    BuildRow(true);
    Frame();
    SetX(-1000);
    presenter->OnScrollStart();
    presenter->OnScrollEnd(500);
    scroll->SetVelocity({-500, 0});
    int coasting = 0;
    // Whole frames run here, not just the presenter's Update, because the scroll view has to slow
    // its own velocity while the presenter watches it.
    while (presenter->MagnetismState() == ScrollMagnetismStatus::MonitoringInertia && coasting < 200) {
        Frame();
        ++coasting;
    }
    // 500 decays below 200 after about 0.46 s.
    EXPECT_GT(coasting, 20);
    EXPECT_LT(coasting, 35);
    Frames(60);
    EXPECT_EQ(presenter->MagnetismState(), ScrollMagnetismStatus::Snapped);
    ASSERT_NE(presenter->FocusedEntry(), nullptr);
    // Where the row comes to rest depends on the coasting distance, so the expected position is
    // derived from the focused entry's id, which equals its index in a freshly filled row.
    auto* focused = dynamic_cast<RecyclableEntry*>(presenter->FocusedEntry().get());
    EXPECT_FLOAT_EQ(x(), Centred(focused->ID()));
}

TEST_F(RecyclerMagnetismTest, VelocityReadsZeroAtEitherEndOfTheRange) {
    BuildRow(true);
    Frame();
    scroll->SetVelocity({-800, 0});
    SetX(0);  // normalised 0
    EXPECT_FLOAT_EQ(recycler->ReadScrollVelocity(), 0);
    SetX(-1500);
    EXPECT_FLOAT_EQ(recycler->ReadScrollVelocity(), -800);
    // 2699.5 / 2700 = 0.9998 counts as the end. The tolerance of 0.01 covers 27 units of this
    // range; at -1500 the velocity comes through unchanged, sign included.
    SetX(-2700 + 0.5f);  // within 0.01 of the end (range 2700)
    EXPECT_FLOAT_EQ(recycler->ReadScrollVelocity(), 0);
}

TEST_F(RecyclerMagnetismTest, DragThroughTheEventSystemSnapsToTheNearestEntry) {
    BuildRow(true);
    Frame();
    // Drops the focus event from StartDisplay, so that the first one recorded is the null sent
    // when the drag begins.
    focusEvents.clear();
    // A slow drag to the left by 330 units, held still before the release.
    events->PointerDown(0, {800, 960});
    Frame();
    for (int i = 1; i <= 35; ++i) {
        events->PointerMove(0, {800 - 10.0f * float(i), 960});
        Frame();
    }
    // Holding still lets the drag speed die away before the release. At about -330, entry 1 is 30
    // away and entry 2 is 270 away.
    Frames(40);
    events->PointerUp(0, {450, 960});
    Frame();
    ASSERT_FALSE(focusEvents.empty());
    EXPECT_EQ(focusEvents.front(), nullptr);
    Frames(90);
    EXPECT_EQ(presenter->MagnetismState(), ScrollMagnetismStatus::Snapped);
    EXPECT_EQ(presenter->FocusedEntry(), entries[1]);
    EXPECT_FLOAT_EQ(x(), -300);
    // The windowing followed the content.
    EXPECT_EQ(StateOf(entries[1]), State::Visible);
}

TEST_F(RecyclerMagnetismTest, SetMagnetismTurnsTheStateOffAndEventsThenDoNothing) {
    BuildRow(true);
    View().SetMagnetism(false);
    EXPECT_EQ(presenter->MagnetismState(), ScrollMagnetismStatus::Off);
    presenter->OnScrollStart();
    presenter->OnScrollEnd(0);
    presenter->Update(0.1f);
    EXPECT_EQ(presenter->MagnetismState(), ScrollMagnetismStatus::Off);
    // The one event is from StartDisplay; the start, the release and the update added none.
    EXPECT_EQ(focusEvents.size(), 1u);
}

TEST_F(RecyclerMagnetismTest, EmptyOrEmptiedMagneticListsDoNothingWrong) {
    BuildRow(true, 0);
    EXPECT_EQ(presenter->MagnetismState(), ScrollMagnetismStatus::Snapped);
    EXPECT_TRUE(focusEvents.empty());
    // Without entries there is nothing to aim at, so a slow release returns to Snapped at once and
    // a fast one does so within the frames that follow.
    presenter->OnScrollStart();
    presenter->OnScrollEnd(0);
    EXPECT_EQ(presenter->MagnetismState(), ScrollMagnetismStatus::Snapped);
    presenter->OnScrollStart();
    presenter->OnScrollEnd(900);
    Frames(60);
    EXPECT_EQ(presenter->MagnetismState(), ScrollMagnetismStatus::Snapped);

    // Emptied while gliding to a target.
    View().AddMultipleEntries(cell, Cells(5));
    SetX(-200);
    presenter->OnScrollStart();
    presenter->OnScrollEnd(0);
    ASSERT_EQ(presenter->MagnetismState(), ScrollMagnetismStatus::AutomaticScroll);
    View().DetachAllEntries();
    // Clearing after the detach leaves just what the next update reports: the glide must end
    // without focusing an entry that is gone.
    focusEvents.clear();
    presenter->Update(1.0f / 60.0f);
    EXPECT_EQ(presenter->MagnetismState(), ScrollMagnetismStatus::Snapped);
    EXPECT_TRUE(focusEvents.empty());
    EXPECT_EQ(presenter->MagnetTarget(), nullptr);
    Frames(10);
}

TEST_F(RecyclerMagnetismTest, ScrollReportsIgnoreMovesUnderHalfAUnit) {
    RecyclerViewBehaviour::Settings s;
    s._direction = Axis::Vertical;
    Build({400, 350}, s);
    View().Configure(cell, Template({400, 100}));
    View().AddMultipleEntries(cell, Cells(20));
    View().StartDisplay();
    Frame();
    content->SetAnchoredPosition({0, 100});
    Frame();
    EXPECT_FLOAT_EQ(recycler->previousPosition(), 100);
    // The change is measured from the last reported position and not from the last frame. 100.4 is
    // 0.4 away from 100 and is ignored; 100.5 is exactly 0.5 away and is reported, although it is
    // 0.1 from the previous frame.
    content->SetAnchoredPosition({0, 100.4f});
    Frame();
    EXPECT_FLOAT_EQ(recycler->previousPosition(), 100);
    content->SetAnchoredPosition({0, 100.5f});
    Frame();
    EXPECT_FLOAT_EQ(recycler->previousPosition(), 100.5f);
}

TEST_F(RecyclerMagnetismTest, SetUpChecksAndAnEarlyPresenter) {
    // Magnetism with a grid: warned and forced to one entry per group.
    RecyclerViewBehaviour::Settings s;
    s._magnetism = true;
    s._maxElementsPerEntryGroup = 3;
    s._startMargin = 5;
    s._magnetismConfig.AutomaticCenteredExtremities = true;
    engine::GameObject* object = engine::ui::CreateUIObject("Carousel", &root->gameObject());
    // Keeping the object inactive while it is assembled holds back the component's set-up until
    // SetActive(true), which lets the view be requested before that.
    object->SetActive(false);
    engine::ui::RectTransform::Of(*object).SetSizeDelta({1080, 300});
    auto* sc = object->AddComponent<engine::ui::ScrollRect>();
    auto* c = engine::ui::CreateRect("Content", &engine::ui::RectTransform::Of(*object));
    c->SetAnchors({0, 0}, {0, 1});
    c->SetSizeDelta({0, 0});
    sc->SetContent(c);
    s._scrollRect = sc;
    auto* component = object->AddComponent<RecyclerViewBehaviour>(s);
    // A screen asks for the view before the component is set up.
    RecyclerView& early = component->LetMeTalkToYourManager();
    object->SetActive(true);
    // Set-up must keep the view that was handed out early, since callers may already hold a
    // reference to it.
    EXPECT_EQ(&component->LetMeTalkToYourManager(), &early);
    EXPECT_TRUE(
        log.Contains("The RecyclerView currently doesn't handle magnetism with more than 1 entry per group"));
    EXPECT_TRUE(
        log.Contains("Since AutomaticCenteredExtremities is active, it will override any given 'start/end "
                     "Margin' parameter"));
    EXPECT_EQ(component->settings()._maxElementsPerEntryGroup, 1);
    EXPECT_EQ(sc->movementType, engine::ui::ScrollRect::MovementType::Clamped);
    EXPECT_FALSE(sc->vertical);
    // Centred extremities: (1080 - 200) / 2 on both ends.
    early.Configure(cell, Template({200, 300}));
    EXPECT_FLOAT_EQ(component->presenter()->startMargin(), 440);
    EXPECT_FLOAT_EQ(component->presenter()->endMargin(), 440);

    // Masking.
    early.DisableMasking();
    EXPECT_TRUE(log.ContainsError("Can't disable Recycler masking - no mask"));
    BuildRow(false);
    ASSERT_NE(mask, nullptr);
    View().DisableMasking();
    EXPECT_FALSE(mask->enabled());
}

}  // namespace
}  // namespace Orvix::Kit::UIKit
