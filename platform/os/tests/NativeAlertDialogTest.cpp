/*
 * Exercises the alert dialog through its own calls, through the overlay it draws and through
 * simulated pointer events. A dialog gets its actions first, then Show builds an overlay with a
 * panel, texts and buttons, and a press takes the overlay down and runs one action. Tests that
 * read positions bring the canvases up to date before asking for rectangles, and those that send a
 * tap or destroy an object run a frame before checking the outcome. The dialogs also share an
 * order of showing, which the static DismissShownLast works through from the newest.
 */
#include <gtest/gtest.h>

#include "engine/testing/EngineTest.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "platform/os/NativeAlertDialog.h"

namespace Orvix::Platform::Os {
namespace {

class NativeAlertDialogTest : public engine::testing::EngineTest {};

TEST_F(NativeAlertDialogTest, ShowsTextsAndButtonsAndEachButtonClosesThenCallsItsAction) {
    NativeAlertDialog dialog("Title", "Message");
    int quit = 0, cancel = 0;
    EXPECT_TRUE(dialog.AddAction("Quit", [&] { ++quit; }));
    EXPECT_TRUE(dialog.AddAction("Cancel", [&] { ++cancel; }));
    // Two actions are the limit: the refused third leaves no button behind, so button(2) is null
    // below.
    EXPECT_FALSE(dialog.AddAction("Third", [] {}));
    EXPECT_FALSE(dialog.PressButton(0));  // not showing

    dialog.Show();
    ASSERT_TRUE(dialog.IsShowing());
    // The search yields the first text in the overlay, so this also relies on the title coming
    // before the message and the button labels.
    EXPECT_EQ(dialog.overlay()->GetComponentInChildren<engine::ui::Text>()->text(), "Title");
    ASSERT_NE(dialog.button(1), nullptr);
    EXPECT_EQ(dialog.button(2), nullptr);

    // This presses the button component itself, while PressButton further down goes by index. Both
    // must end in the same close and action.
    dialog.button(1)->Press();
    EXPECT_FALSE(dialog.IsShowing());
    EXPECT_EQ(cancel, 1);
    EXPECT_EQ(quit, 0);

    dialog.Show();
    dialog.Show();  // already up: one overlay
    EXPECT_TRUE(dialog.PressButton(0));
    EXPECT_EQ(quit, 1);
    // The press before has closed the dialog, so a repeated press is refused and quit stays at 1.
    EXPECT_FALSE(dialog.PressButton(0));
}

TEST_F(NativeAlertDialogTest, TapOnTheDrawnButtonReachesTheAction) {
    engine::GameObject* es = engine::GameObject::Create("EventSystem");
    auto* events = es->AddComponent<engine::ui::EventSystem>();
    NativeAlertDialog dialog("T", "M");
    bool pressed = false;
    dialog.AddAction("OK", [&] { pressed = true; });
    dialog.Show();
    // No frame has run since Show, so the layout is brought up to date here. Otherwise the
    // rectangle read next might not be where the button ends up.
    engine::ui::Canvas::ForceUpdateCanvases();
    const engine::ui::Rect r = engine::ui::RectTransform::Of(dialog.button(0)->gameObject()).worldRect();
    // The middle is the surest point to hit: a button at x 100 with width 40 is tapped at x 120.
    const engine::ui::Vector2 centre{r.x + r.width / 2, r.y + r.height / 2};
    events->PointerDown(0, centre);
    events->PointerUp(0, centre);
    Frame();
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(dialog.IsShowing());
}

// The back key's way out: the dialog shown last goes first, with no action, and a dialog whose
// overlay went with its scene does not count as up.
TEST_F(NativeAlertDialogTest, DismissingTheShownLastTakesTheNewestDialogDownWithoutItsAction) {
    NativeAlertDialog first("First", "M"), second("Second", "M"), gone("Gone", "M");
    int called = 0;
    // One counter serves the three dialogs, so a single zero at the end proves that no dismissal
    // ran an action.
    for (NativeAlertDialog* d : {&first, &second, &gone}) d->AddAction("OK", [&] { ++called; });
    EXPECT_FALSE(NativeAlertDialog::DismissShownLast());

    first.Show();
    second.Show();
    // Had this call moved the first dialog to the end of the order, the dismissal below would take
    // it down in place of the second.
    first.Show();  // already up: it keeps its place
    EXPECT_TRUE(NativeAlertDialog::DismissShownLast());
    EXPECT_FALSE(second.IsShowing());
    EXPECT_TRUE(first.IsShowing());

    gone.Show();
    // The overlay is destroyed behind the dialog's back, and the frame lets that take effect. The
    // next dismissal must pass over this newest entry and reach the first dialog, and the one
    // after that finds nothing left.
    engine::GameObject::Destroy(gone.overlay());
    Frame();
    ASSERT_FALSE(gone.IsShowing());
    EXPECT_TRUE(NativeAlertDialog::DismissShownLast());
    EXPECT_FALSE(first.IsShowing());
    EXPECT_FALSE(NativeAlertDialog::DismissShownLast());
    EXPECT_EQ(called, 0);
}

// A long message makes the panel higher instead of being cut, and the buttons stay under it, on
// a phone's screen and on a 4:3 one.
TEST_F(NativeAlertDialogTest, TheLongMessageIsWhollyInsideAPanelThatGrowsWithinTheScreen) {
    const std::string longMessage =
        "You just changed the language localization settings. Some screens keep the texts they were "
        "built with until they are built again, and the lists keep theirs until the next start. Restart "
        "the application for the changes to take effect.";
    for (const auto& [width, height] : {std::pair{405, 720}, std::pair{768, 1024}}) {
        // The size is set before the dialog exists, so its overlay is laid out for this screen.
        // The dialog dies at the end of the round, and the next size starts with a fresh one.
        engine::ui::Screen::SetSize(width, height);
        NativeAlertDialog dialog("Localization change", longMessage);
        dialog.AddAction("OK", [] {});
        dialog.AddAction("Cancel", [] {});
        dialog.Show();
        engine::ui::Canvas::ForceUpdateCanvases();
        engine::GameObject* panelObject = dialog.overlay()->Find("Panel");
        const auto rectOf = [](engine::GameObject* o) {
            return engine::ui::RectTransform::Of(*o).worldRect();
        };
        const engine::ui::Rect screen = rectOf(dialog.overlay()), panel = rectOf(panelObject),
                               message = rectOf(panelObject->Find("Message"));
        const auto* text = panelObject->Find("Message")->GetComponent<engine::ui::Text>();
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        // Guards the test itself: a message that fitted in a few lines would prove nothing about
        // growth. At font size 20 the text must need more than 66 units.
        EXPECT_GT(text->preferredHeight(), 3 * text->fontSize() * 1.1f) << size;  // more than three lines
        // The half unit of slack absorbs rounding in the layout.
        EXPECT_LE(text->preferredHeight(),
                  engine::ui::RectTransform::Of(text->gameObject()).rect().height + 0.5f)
            << size;
        EXPECT_GE(panel.yMin(), screen.yMin()) << size;
        EXPECT_LE(panel.yMax(), screen.yMax()) << size;
        for (std::size_t i = 0; i < 2; ++i) {
            const engine::ui::Rect button =
                engine::ui::RectTransform::Of(dialog.button(i)->gameObject()).worldRect();
            // World y grows upwards, so a button lies under the message when its top edge is no
            // higher than the message's bottom edge.
            EXPECT_LE(button.yMax(), message.yMin()) << size;
            EXPECT_GE(button.yMin(), panel.yMin()) << size;
        }
    }
}

TEST_F(NativeAlertDialogTest, DestroyingTheDialogTakesTheOverlayDown) {
    engine::WeakRef<engine::GameObject> overlay;
    {
        NativeAlertDialog dialog("T", "M");
        dialog.Show();
        overlay = dialog.overlay();
    }
    // No frame runs between the end of the scope and this check, so the weak reference must
    // already read as empty once the destructor is done.
    EXPECT_FALSE(overlay);
}

}  // namespace
}  // namespace Orvix::Platform::Os
