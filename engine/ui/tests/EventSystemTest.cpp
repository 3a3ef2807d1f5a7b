/*
 * Feeds pointer sequences to the event system and compares the exact order of the handler calls
 * they cause. Recorder and Dragger write to one shared log, which SetUp points at the fixture's
 * `trace`; Take() empties it, so each check sees only what came after the last one. Most sequences
 * play on two pads, A at x 100 to 300 and B at x 400 to 600, both at y 100 to 300. Input is given
 * first and handled in a Frame().
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/ui/Selectable.h"
#include "engine/ui/tests/UiFixture.h"

namespace engine::ui {
namespace {

// Components are added without arguments, so this is how they reach the fixture's log. It is null
// outside a test and is used unchecked, so no handler may run then.
std::vector<std::string>* g_log = nullptr;

class Recorder : public UIBehaviour,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerClickHandler {
public:
    bool throwOnDown = false;
    void OnPointerDown(PointerEventData& d) override {
        Note("down", d);
        // Thrown after the note, so the call is in the log even though it failed.
        if (throwOnDown) throw std::runtime_error("pad broke");
    }
    void OnPointerUp(PointerEventData& d) override { Note("up", d); }
    // Tells a finger that slides in while already down from a fresh arrival.
    void OnPointerEnter(PointerEventData& d) override { Note(d.pressing ? "enter-pressing" : "enter", d); }
    void OnPointerExit(PointerEventData& d) override { Note("exit", d); }
    void OnPointerClick(PointerEventData& d) override { Note("click", d); }
    engine::Component* CloneOnto(engine::GameObject&) const override { return nullptr; }

private:
    void Note(const std::string& what, const PointerEventData& d) {
        // The id is added only above 0: finger 1 gives "A.down#1", while finger 0 and the mouse,
        // -1, give "A.down".
        g_log->push_back(name() + "." + what + (d.pointerId > 0 ? "#" + std::to_string(d.pointerId) : ""));
    }
};

// Takes drags but no presses, so on an object it leaves down, up and click to other handlers.
// Positions are logged as whole x values.
class Dragger : public UIBehaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    void OnBeginDrag(PointerEventData&) override { g_log->push_back(name() + ".begin"); }
    void OnDrag(PointerEventData& d) override {
        g_log->push_back(name() + ".drag " + std::to_string(int(d.position.x)));
    }
    void OnEndDrag(PointerEventData&) override { g_log->push_back(name() + ".end"); }
    engine::Component* CloneOnto(engine::GameObject&) const override { return nullptr; }
};

class EventSystemTest : public testing::UiFixture {
protected:
    std::vector<std::string> trace;
    Recorder* a = nullptr;
    Recorder* b = nullptr;

    void SetUp() override {
        // The base comes first: it provides the `root` and `events` used from here on.
        UiFixture::SetUp();
        g_log = &trace;
        // Two pads side by side.
        a = ImageBox("A", root, 100, 100, 200, 200)->gameObject().AddComponent<Recorder>();
        b = ImageBox("B", root, 400, 100, 200, 200)->gameObject().AddComponent<Recorder>();
        Frame();
    }
    void TearDown() override {
        UiFixture::TearDown();
        // Cleared last, so a handler called while the scene is torn down still has a log to write
        // to.
        g_log = nullptr;
    }
    // Swaps in an empty vector but keeps `trace` itself in place, so g_log stays valid.
    std::vector<std::string> Take() { return std::exchange(trace, {}); }
    using V = std::vector<std::string>;
};

TEST_F(EventSystemTest, TapClicksAndLeavesTheElement) {
    events->PointerDown(0, {150, 150});
    events->PointerUp(0, {150, 150});
    Frame();
    // A lifted finger hovers over nothing, so the exit follows the click.
    EXPECT_EQ(Take(), (V{"A.enter", "A.down", "A.up", "A.click", "A.exit"}));
}

TEST_F(EventSystemTest, FingerSlidingOntoAnotherPadEntersItPressingAndReleaseOutsideDoesNotClick) {
    events->PointerDown(0, {150, 150});
    Frame();
    EXPECT_EQ(Take(), (V{"A.enter", "A.down"}));
    events->PointerMove(0, {450, 150});
    Frame();
    // A remains the press target while the hover moves on: B is entered but gets no down.
    EXPECT_EQ(Take(), (V{"A.exit", "B.enter-pressing"}));
    // Released over nothing: the press target gets its up, nobody a click.
    events->PointerMove(0, {900, 900});
    events->PointerUp(0, {900, 900});
    Frame();
    EXPECT_EQ(Take(), (V{"B.exit", "A.up"}));
}

TEST_F(EventSystemTest, MouseKeepsHoveringAfterRelease) {
    events->PointerMove(-1, {150, 150});
    events->PointerDown(-1, {150, 150});
    events->PointerUp(-1, {150, 150});
    Frame();
    // Unlike a finger, the mouse stays over A after its release, so there is no exit until it
    // moves away. B is then entered without the pressing mark, as the button is up.
    EXPECT_EQ(Take(), (V{"A.enter", "A.down", "A.up", "A.click"}));
    events->PointerMove(-1, {450, 150});
    Frame();
    EXPECT_EQ(Take(), (V{"A.exit", "B.enter"}));
}

TEST_F(EventSystemTest, TwoFingersPressTwoPadsIndependently) {
    events->PointerDown(1, {150, 150});
    events->PointerDown(2, {450, 150});
    Frame();
    // Touches also count as the first mouse button, which is released only when no finger is left.
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::touchCount(), 2);
    events->PointerUp(1, {150, 150});
    Frame();
    EXPECT_EQ(Input::touchCount(), 1);
    events->PointerUp(2, {450, 150});
    Frame();
    // The log spans all three frames. Each finger keeps its own hover and press, so lifting the
    // first sends nothing to B.
    EXPECT_EQ(Take(), (V{"A.enter#1", "A.down#1", "B.enter#2", "B.down#2", "A.up#1", "A.click#1", "A.exit#1",
                         "B.up#2", "B.click#2", "B.exit#2"}));
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(EventSystemTest, TopMostTargetWinsAndEventsBubbleToTheNearestHandler) {
    // A child image without handlers on top of A: its events reach A.
    ImageBox("Icon", &a->rectTransform(), 10, 10, 50, 50);
    // B moved on top of A, drawn later: it takes the overlap.
    b->rectTransform().SetAnchoredPosition({250, 100});
    Frame();
    // The raycast names the graphic that was hit, Icon, and not the ancestor that will handle the
    // event.
    EXPECT_EQ(events->RaycastTop({120, 120})->name(), "Icon");
    events->PointerDown(0, {120, 120});
    events->PointerUp(0, {120, 120});
    // x 280 lies in both pads, since A ends at 300 and the moved B starts at 250.
    events->PointerDown(0, {280, 150});
    events->PointerUp(0, {280, 150});
    Frame();
    EXPECT_EQ(Take(), (V{"A.enter", "A.down", "A.up", "A.click", "A.exit", "B.enter", "B.down", "B.up",
                         "B.click", "B.exit"}));
}

TEST_F(EventSystemTest, DisabledElementsAndGroupsThatLetRaycastsThroughReceiveNothing) {
    // Only the recorder is disabled; its image is still there to be hit, but the handler is passed
    // over.
    a->SetEnabled(false);
    events->PointerDown(0, {150, 150});
    events->PointerUp(0, {150, 150});
    Frame();
    EXPECT_TRUE(Take().empty());
    a->SetEnabled(true);

    // A group over B that lets raycasts through: B sees nothing, A behind an overlay does.
    auto* group = b->gameObject().AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    // Covers both pads and is created last, so without its group it would be the topmost hit and A
    // would get nothing.
    Image* overlay = ImageBox("Overlay", root, 0, 0, 1080, 1920);
    overlay->gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false;
    events->PointerDown(0, {450, 150});
    events->PointerUp(0, {450, 150});
    events->PointerDown(0, {150, 150});
    events->PointerUp(0, {150, 150});
    Frame();
    EXPECT_EQ(Take(), (V{"A.enter", "A.down", "A.up", "A.click", "A.exit"}));

    // Inactive objects are not hit at all.
    a->gameObject().SetActive(false);
    EXPECT_EQ(events->RaycastTop({150, 150}), nullptr);
}

TEST_F(EventSystemTest, MasksClipRaycastsOfTheirChildren) {
    RectTransform* viewport = Box("Viewport", root, 0, 1000, 300, 300);
    auto* mask = viewport->gameObject().AddComponent<RectMask2D>();
    ImageBox("Inside", viewport, 0, 0, 600, 100);
    EXPECT_EQ(events->RaycastTop({100, 1050})->name(), "Inside");
    // The child is 600 wide, so x 400 is inside it but outside the 300 wide viewport; the mask
    // alone makes this a miss, as the check with the mask disabled shows.
    EXPECT_EQ(events->RaycastTop({400, 1050}), nullptr);
    mask->SetEnabled(false);
    EXPECT_EQ(events->RaycastTop({400, 1050})->name(), "Inside");
}

TEST_F(EventSystemTest, DragBeginsPastTheThreshold) {
    // The same element takes the press and the drag: it is still clicked.
    a->gameObject().AddComponent<Dragger>();
    events->PointerDown(0, {150, 150});
    // A move of 5 stays under the drag threshold and logs nothing; the next one, 20 from the
    // press, passes it and brings both the begin and the first drag.
    events->PointerMove(0, {155, 150});
    events->PointerMove(0, {170, 150});
    events->PointerMove(0, {180, 150});
    events->PointerUp(0, {180, 150});
    Frame();
    // Moves given within one frame are not merged: 170 and 180 each get a drag. The end comes
    // after the click.
    EXPECT_EQ(Take(), (V{"A.enter", "A.down", "A.begin", "A.drag 170", "A.drag 180", "A.up", "A.click",
                         "A.end", "A.exit"}));
}

TEST_F(EventSystemTest, DragOfAnAncestorTakesThePressAwayFromTheElement) {
    // A handles no drags, so the search goes up to the canvas and finds this one.
    root->gameObject().AddComponent<Dragger>();
    events->PointerDown(0, {150, 150});
    events->PointerMove(0, {170, 150});
    events->PointerUp(0, {170, 150});
    Frame();
    // Once the ancestor begins the drag, A gets its up at once, before the first drag call. The
    // later release therefore brings A neither a second up nor a click.
    EXPECT_EQ(Take(),
              (V{"A.enter", "A.down", "Canvas.begin", "A.up", "Canvas.drag 170", "Canvas.end", "A.exit"}));
}

TEST_F(EventSystemTest, AThrowingHandlerIsLoggedAndTheSequenceGoesOn) {
    a->throwOnDown = true;
    events->PointerDown(0, {150, 150});
    events->PointerUp(0, {150, 150});
    Frame();
    // The exception stops neither the press nor what follows: A still gets its up and click, and
    // the message lands in the log.
    EXPECT_EQ(Take(), (V{"A.enter", "A.down", "A.up", "A.click", "A.exit"}));
    EXPECT_TRUE(log.ContainsError("pad broke"));
}

TEST_F(EventSystemTest, BackKeyIsRaisedOnceAndReadableForThatFrame) {
    int backs = 0;
    events->backPressed.Subscribe([&] { ++backs; });
    events->QueueBackKey();
    Frame();
    EXPECT_EQ(backs, 1);
    // The back key also reads as Escape, as a key-down that is gone in the next frame.
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_EQ(backs, 1);
}

TEST_F(EventSystemTest, ButtonClickRespectsInteractableAndCanvasGroups) {
    auto* button = ImageBox("Button", root, 700, 700, 100, 100)->gameObject().AddComponent<Button>();
    int clicks = 0;
    button->onClick.Subscribe([&] { ++clicks; });
    auto tap = [&] {
        events->PointerDown(0, {750, 750});
        events->PointerUp(0, {750, 750});
        Frame();
    };
    tap();
    EXPECT_EQ(clicks, 1);
    button->SetInteractable(false);
    tap();
    EXPECT_EQ(clicks, 1);
    button->SetInteractable(true);
    // The group sits on an ancestor, and it blocks the click although the button's own flag is on
    // again.
    root->gameObject().AddComponent<CanvasGroup>()->interactable = false;
    tap();
    EXPECT_EQ(clicks, 1);
}

// Pointers 7 and 8 leave no trace. Finger 9 only hovers, so its up brings an exit and no click.
// The second down of finger 3 first ends its press on A with an up and an exit, and the cancel
// does the same on B; neither counts as a click.
TEST_F(EventSystemTest, OutOfOrderPointerEventsDoNothingWrong) {
    events->PointerUp(7, {150, 150});                                    // up without a down
    events->QueuePointer(EventSystem::PointerPhase::Cancel, 8, {1, 1});  // cancel of nothing
    events->PointerMove(9, {150, 150});                                  // hover of a finger never down
    events->PointerUp(9, {150, 150});
    events->PointerDown(3, {150, 150});
    events->PointerDown(3, {450, 150});  // a second down without its up releases the first
    events->QueuePointer(EventSystem::PointerPhase::Cancel, 3, {450, 150});
    Frame();
    EXPECT_EQ(Take(), (V{"A.enter#9", "A.exit#9", "A.enter#3", "A.down#3", "A.up#3", "A.exit#3", "B.enter#3",
                         "B.down#3", "B.up#3", "B.exit#3"}));
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(EventSystemTest, ElementDestroyedDuringPressIsForgotten) {
    events->PointerDown(0, {150, 150});
    Frame();
    // A is both pressed and hovered at this point. It gets no exit and no up afterwards, and `a`
    // must not be used again.
    engine::GameObject::Destroy(&a->gameObject());
    events->PointerMove(0, {450, 150});
    events->PointerUp(0, {450, 150});
    Frame();
    // The finger is still down, so B is entered as pressing, but it never got the press and so
    // gets no up or click.
    EXPECT_EQ(Take(), (V{"A.enter", "A.down", "B.enter-pressing", "B.exit"}));
}

}  // namespace
}  // namespace engine::ui
