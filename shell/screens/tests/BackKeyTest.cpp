/*
 * Runs the back key from the event system through GlobalInputManagerImpl to its listeners and to
 * the quit dialog. Test listeners write their names into one shared list, so a check on that list
 * shows who was asked and in what order. A listener that answers true ends the round, and one that
 * answers false passes the key on. A press is dispatched only after a quarter of a second without
 * another press, so a test has to let frames run before it looks at the list.
 */
#include <gtest/gtest.h>

#include "engine/testing/EngineTest.h"
#include "engine/ui/EventSystem.h"
#include "shell/screens/GlobalInputManager.h"
#include "shell/screens/QuitDialogManager.h"

namespace GlobalInput {
namespace {

using P = GlobalInputManager::Priority;

class Listener : public OnBackPressedListener {
public:
    Listener(std::string name, bool answer, std::vector<std::string>* log)
        : name_(std::move(name)), answer_(answer), log_(log) {}
    // The name is logged before the answer is given, so a listener that declines the key still
    // shows up in the list.
    bool OnBackPressed() override {
        log_->push_back(name_);
        return answer_;
    }

private:
    std::string name_;
    bool answer_;
    std::vector<std::string>* log_;
};

class BackKeyTest : public engine::testing::EngineTest {
protected:
    engine::ui::EventSystem* events = nullptr;
    GlobalInputManagerImpl* input = nullptr;
    std::vector<std::string> asked;

    void SetUp() override {
        events = engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
        input = engine::GameObject::Create("GlobalInput")->AddComponent<GlobalInputManagerImpl>();
    }
    // A press in the next frame, then frames until the dispatch delay has passed.
    void PressAndSettle() {
        // The frames add up to 0.01 + 20 * 0.02 = 0.41 seconds, well past the 0.25 second dispatch
        // delay.
        events->QueueBackKey();
        Frame(0.01);
        Frames(20, 0.02);
    }
};

TEST_F(BackKeyTest, PauseFirstThenNavigationBackNewestFirstThenQuit) {
    Listener pause("pause", false, &asked), a("A", false, &asked), b("B", true, &asked),
        quit("quit", true, &asked);
    // The listeners are added in another order than they are asked in, so the priority must decide
    // between the groups. Inside NavigationBack the later one, B, goes first.
    EXPECT_TRUE(input->AddOnBackPressedListeners(&quit, P::Quit));
    EXPECT_TRUE(input->AddOnBackPressedListeners(&a, P::NavigationBack));
    EXPECT_TRUE(input->AddOnBackPressedListeners(&b, P::NavigationBack));
    EXPECT_TRUE(input->AddOnBackPressedListeners(&pause, P::Pause));
    // A second add at the same priority is refused with false and leaves the listener registered
    // once.
    EXPECT_FALSE(input->AddOnBackPressedListeners(&b, P::NavigationBack));
    PressAndSettle();
    EXPECT_EQ(asked, (std::vector<std::string>{"pause", "B"}));

    asked.clear();
    input->RemoveOnBackPressedListeners(&b);
    PressAndSettle();
    // With B gone nobody before quit answers true, so the key falls through all three priorities.
    EXPECT_EQ(asked, (std::vector<std::string>{"pause", "A", "quit"}));
}

// A full-screen advert over the app takes the key: no listener hears a press made under it.
TEST_F(BackKeyTest, APressUnderACoveringAdvertReachesNoListener) {
    Listener quit("quit", true, &asked);
    input->AddOnBackPressedListeners(&quit, P::Quit);
    bool covered = true;
    // The condition is handed over as a function and asked again later: setting covered to false
    // is enough to let the next press through. The covered press is dropped, not kept, since just
    // one "quit" arrives afterwards.
    input->SetCoveredWhile([&] { return covered; });
    PressAndSettle();
    EXPECT_TRUE(asked.empty());
    covered = false;
    PressAndSettle();
    EXPECT_EQ(asked, (std::vector<std::string>{"quit"}));
}

TEST_F(BackKeyTest, NullListenerFailsThePrecondition) {
    EXPECT_THROW(input->AddOnBackPressedListeners(nullptr, P::Quit), engine::Exception);
}

TEST_F(BackKeyTest, AListenerAtTwoPrioritiesIsRemovedFromBoth) {
    // It must answer false, or the press would stop at the first of its two priorities and the
    // size would be 1.
    Listener both("both", false, &asked);
    EXPECT_TRUE(input->AddOnBackPressedListeners(&both, P::NavigationBack));
    EXPECT_TRUE(input->AddOnBackPressedListeners(&both, P::Pause));
    PressAndSettle();
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_TRUE(input->RemoveOnBackPressedListeners(&both));
    // The first removal took out both entries, so there is nothing left to remove and the answer
    // is false.
    EXPECT_FALSE(input->RemoveOnBackPressedListeners(&both));
    asked.clear();
    PressAndSettle();
    EXPECT_TRUE(asked.empty());
}

TEST_F(BackKeyTest, ADestroyedListenerIsSkipped) {
    Listener after("after", true, &asked);
    {
        // This listener dies at the end of the block without being removed by hand. The dispatcher
        // must neither call it nor go on counting it.
        Listener gone("gone", true, &asked);
        input->AddOnBackPressedListeners(&gone, P::Pause);
    }
    input->AddOnBackPressedListeners(&after, P::Pause);
    PressAndSettle();
    EXPECT_EQ(asked, (std::vector<std::string>{"after"}));
    EXPECT_EQ(input->ListenerCount(P::Pause), 1u);
}

TEST_F(BackKeyTest, PressesCloserThanTheDelayGiveOneDispatchAfterTheLast) {
    Listener l("l", true, &asked);
    input->AddOnBackPressedListeners(&l, P::NavigationBack);
    const double start = engine->time().time;
    double dispatchedAt = -1;
    for (int press = 0; press < 3; ++press) {
        // The second and third presses each come 0.1 seconds after the one before, inside the 0.25
        // second delay, so each restarts the wait.
        events->QueueBackKey();
        Frame(press == 0 ? 0.01 : 0.1);
    }
    const double lastPress = engine->time().time;
    // Steps of 0.01 seconds find the dispatch to within one frame, hence the tolerance of 0.011
    // below. Without a dispatch in 0.4 seconds dispatchedAt stays -1 and the check fails.
    for (int i = 0; i < 40 && dispatchedAt < 0; ++i) {
        Frame(0.01);
        if (!asked.empty()) dispatchedAt = engine->time().time;
    }
    (void)start;
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_NEAR(dispatchedAt - lastPress, 0.25, 0.011);
    // Another 0.6 seconds show that the earlier presses bring no late dispatch of their own.
    Frames(30, 0.02);
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(BackKeyTest, QuitDialogIsTheLastResortAndItsButtonsQuitOrCancel) {
    // The manager registers itself with the dispatcher it is given; no test adds it as a listener.
    QuitDialog::QuitDialogManagerImpl quit(*input);
    Listener nav("nav", true, &asked);
    input->AddOnBackPressedListeners(&nav, P::NavigationBack);
    PressAndSettle();
    EXPECT_FALSE(quit.dialog().IsShowing());

    input->RemoveOnBackPressedListeners(&nav);
    PressAndSettle();
    ASSERT_TRUE(quit.dialog().IsShowing());
    EXPECT_EQ(quit.dialog().title(), "Stompwell");
    EXPECT_EQ(quit.dialog().message(), "You are about to quit the game");
    // The order matters to the presses below, which choose a button by its index: 0 quits, 1
    // cancels.
    ASSERT_EQ(quit.dialog().actions().size(), 2u);
    EXPECT_EQ(quit.dialog().actions()[0].label, "Quit");
    EXPECT_EQ(quit.dialog().actions()[1].label, "Cancel");

    quit.dialog().PressButton(1);  // Cancel
    EXPECT_FALSE(quit.dialog().IsShowing());
    EXPECT_FALSE(engine->quitRequested());

    PressAndSettle();  // every back key shows it again
    ASSERT_TRUE(quit.dialog().IsShowing());
    quit.dialog().PressButton(0);
    EXPECT_TRUE(engine->quitRequested());
}

// The back key while the dialog is up closes it as Cancel does, at once, and reaches no listener
// under it; the next one shows the dialog again.
TEST_F(BackKeyTest, ABackKeyWhileTheQuitDialogIsUpClosesItAndAsksNoListener) {
    QuitDialog::QuitDialogManagerImpl quit(*input);
    // The dialog has to be up before the listeners are added, because pause answers true and would
    // keep this press from the quit manager.
    PressAndSettle();
    ASSERT_TRUE(quit.dialog().IsShowing());
    Listener pause("pause", true, &asked), nav("nav", true, &asked);
    input->AddOnBackPressedListeners(&pause, P::Pause);
    input->AddOnBackPressedListeners(&nav, P::NavigationBack);

    events->QueueBackKey();
    Frame(0.01);
    EXPECT_FALSE(quit.dialog().IsShowing());
    // The dispatch delay passes here, to show that the key which closed the dialog is not
    // dispatched afterwards as well.
    Frames(20, 0.02);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(asked.empty()) << asked.front();
    EXPECT_FALSE(quit.dialog().IsShowing());
    EXPECT_FALSE(engine->quitRequested());

    // Both listeners answer true, so they must go before a press can get down to the quit manager
    // again.
    input->RemoveOnBackPressedListeners(&pause);
    input->RemoveOnBackPressedListeners(&nav);
    PressAndSettle();
    EXPECT_TRUE(quit.dialog().IsShowing());
}

TEST_F(BackKeyTest, DestroyedQuitManagerNoLongerAnswers) {
    QuitDialog::QuitDialogManagerImpl quit(*input);
    quit.Destroy();
    EXPECT_EQ(input->ListenerCount(P::Quit), 0u);
    PressAndSettle();
    EXPECT_FALSE(quit.dialog().IsShowing());
}

}  // namespace
}  // namespace GlobalInput

namespace GlobalInput {
namespace {

// The dispatcher goes first (its scene unloads) while the dialog is up: the manager's Destroy
// still closes the dialog, touches no freed dispatcher (AddressSanitizer would stop here) and
// leaves the back key without a listener.
TEST_F(BackKeyTest, QuitManagerOutlivingItsDispatcherDestroysSafely) {
    QuitDialog::QuitDialogManagerImpl quit(*input);
    PressAndSettle();
    ASSERT_TRUE(quit.dialog().IsShowing());
    // The destruction takes effect with the frame that follows. The event system lives on an
    // object of its own and can still take a key afterwards.
    engine::GameObject::Destroy(&input->gameObject());
    Frame();
    quit.Destroy();
    EXPECT_FALSE(quit.dialog().IsShowing());
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    events->QueueBackKey();
    Frames(20, 0.02);
    EXPECT_FALSE(quit.dialog().IsShowing()) << "no dispatcher is left to answer the back key";
    EXPECT_FALSE(engine->quitRequested());
}

}  // namespace
}  // namespace GlobalInput
