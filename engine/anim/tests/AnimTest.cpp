/*
 * Tests keyframe curves, the clips built from them, and the two players that run clips: Animator
 * through a state machine, Animation by clip name. The curve test needs no scene; the others build
 * a screen object with a child Hand, let clips move the hand and read its transform back. Clip
 * events go from the player through the Receiver on the same object into calls, so one list shows
 * which events fired and in what order. Time moves by simulated frames, six of them making 0.1 s,
 * and the expected positions are worked out from that.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine::anim {
namespace {

using engine::ui::RectTransform;

TEST(AnimationCurveTest, KeysAreSortedAndEvaluatedWithTangentsAndWrapModes) {
    AnimationCurve line = AnimationCurve::Linear(0, 0, 2, 10);
    EXPECT_FLOAT_EQ(line.Evaluate(1), 5);
    EXPECT_FLOAT_EQ(line.Evaluate(-1), 0);
    EXPECT_FLOAT_EQ(line.Evaluate(3), 10);

    // Keys given out of time order.
    AnimationCurve c{Keyframe(1, 10), Keyframe(0, 0), Keyframe(0.5f, 20)};
    ASSERT_EQ(c.length(), 3);
    EXPECT_FLOAT_EQ(c.keys()[1].time, 0.5f);
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 20);
    EXPECT_FLOAT_EQ(c.Evaluate(0.25f), 10);  // flat tangents: the middle of a smooth step
    // A smooth step is slow near its keys: 0.1 is a fifth of the way to the key at 0.5, which
    // gives about 2.1 of 20, where a straight line would give 4.
    EXPECT_GT(c.Evaluate(0.1f), 0);
    EXPECT_LT(c.Evaluate(0.1f), 10);
    // Reshaped in place: every key replaced, in time order whatever order they come in.
    const Keyframe reshaped[] = {Keyframe(2, 4), Keyframe(0, 0)};
    c.SetKeys(reshaped);
    ASSERT_EQ(c.length(), 2);
    EXPECT_FLOAT_EQ(c.keys()[0].time, 0);
    EXPECT_FLOAT_EQ(c.Evaluate(2), 4);
    EXPECT_FLOAT_EQ(c.Evaluate(1), 2);

    AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
    EXPECT_LT(ease.Evaluate(0.1f), 0.1f);

    line.postWrapMode = WrapMode::Loop;
    // Time 2.5 is 0.5 past the last key, so looping reads the line at 0.5. Ping-pong runs back
    // from the end instead and reads it at 1.5, which is 7.5.
    EXPECT_FLOAT_EQ(line.Evaluate(2.5f), 2.5f);
    line.postWrapMode = WrapMode::PingPong;
    EXPECT_FLOAT_EQ(line.Evaluate(2.5f), 7.5f);
    // AddKey returns the index the key takes in time order: 1, between the keys at 0 and 2.
    EXPECT_EQ(line.AddKey(1, 100), 1);
    EXPECT_FLOAT_EQ(line.Evaluate(1), 100);

    // An infinite outgoing tangent makes a step: the value 1 holds until the next key instead of
    // blending towards 2.
    AnimationCurve step{Keyframe(0, 1, 0, std::numeric_limits<float>::infinity()), Keyframe(1, 2)};
    EXPECT_FLOAT_EQ(step.Evaluate(0.9f), 1);
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(3), 0);
}

// An object with a child "Hand" and handlers for clip events.
class Receiver : public engine::Behaviour, public AnimationEventReceiver {};

// The raw pointers refer to scene objects made in SetUp and are not owned here. The handlers write
// to calls through this, so the fixture must exist for as long as clip events can fire.
class AnimFixture : public engine::testing::EngineTest {
protected:
    engine::GameObject* object = nullptr;
    RectTransform* hand = nullptr;
    Receiver* receiver = nullptr;
    std::vector<std::string> calls;

    void SetUp() override {
        object = engine::ui::CreateUIObject("Screen", nullptr);
        hand = engine::ui::CreateRect("Hand", &RectTransform::Of(*object));
        receiver = object->AddComponent<Receiver>();
        // The lambda copies the pointer name, which stays valid because it points at a string
        // literal. An entry in calls is the handler name, followed by a colon and the string
        // parameter when there is one.
        for (const char* name : {"OnShowAnimationEnd", "OnHideAnimationEnd", "RaiseAnimationEvent"})
            receiver->RegisterAnimationHandler(name, [this, name](const AnimationEvent& e) {
                calls.push_back(std::string(name) +
                                (e.stringParameter.empty() ? "" : ":" + e.stringParameter));
            });
    }
    // Drops the engine while calls and the other members still exist; C++ destroys a derived
    // class's members before those of its base.
    void TearDown() override { engine.reset(); }

    // The curve's last key sets how long the clip lasts, so with from 0, to 100 and length 0.5 the
    // hand moves 20 units in 0.1 s.
    static std::shared_ptr<AnimationClip> Move(const std::string& name, float from, float to, float length) {
        auto clip = std::make_shared<AnimationClip>(name);
        clip->SetCurve("Hand", "anchoredPosition.x", AnimationCurve::Linear(0, from, length, to));
        return clip;
    }
};

using AnimationClipTest = AnimFixture;

TEST_F(AnimationClipTest, ClipsDriveBoundPropertiesOfChildren) {
    auto clip = std::make_shared<AnimationClip>("Travel");
    // Three keys given out of order, as some clips are built.
    clip->SetCurve("Hand", "anchoredPosition.y",
                   AnimationCurve{Keyframe(1, 100), Keyframe(0, 0), Keyframe(0.5f, 50)});
    clip->SetCurve("Hand", "localScale.x", AnimationCurve::Linear(0, 1, 1, 2));
    clip->SetCurve("", "alpha", AnimationCurve::Linear(0, 0, 1, 1));
    // The next two curves have no target: one names a child that does not exist, the other an
    // unknown property. Neither may keep the remaining curves from being applied.
    clip->SetCurve("Missing/Path", "anchoredPosition.x", AnimationCurve::Linear(0, 0, 1, 1));
    clip->SetCurve("Hand", "noSuchProperty", AnimationCurve::Linear(0, 0, 1, 1));
    // SetCurve is given no object, so targets can only be looked up when the clip is sampled. The
    // group has to be on the object by then, not earlier.
    auto* group = object->AddComponent<engine::ui::CanvasGroup>();
    // The length comes from the latest key time, although the y curve lists that key first.
    EXPECT_FLOAT_EQ(clip->length(), 1);
    clip->SampleAnimation(*object, 0.5f);
    EXPECT_FLOAT_EQ(hand->anchoredPosition().y, 50);
    EXPECT_FLOAT_EQ(hand->localScale().x, 1.5f);
    EXPECT_FLOAT_EQ(group->alpha(), 0.5f);
}

using AnimatorTest = AnimFixture;

std::shared_ptr<AnimationClip> AnimationFixturePulse() {
    auto clip = std::make_shared<AnimationClip>("Pulse");
    clip->SetCurve("Hand", "localScale.x", AnimationCurve::Linear(0, 1, 0.2f, 1.2f));
    return clip;
}

// Builds the screen's state machine. Hidden, added first, is the state it starts in. Display moves
// it to Show and later to Hide, while Show and Hide go on by themselves when their clip has played
// once (exit time 1.0). The start trigger leads to Pulse from any state, and Pulse has no
// transition of its own out, so a test leaves it with Play.
std::shared_ptr<AnimatorController> ScreenController(const std::shared_ptr<AnimationClip>& show,
                                                     const std::shared_ptr<AnimationClip>& hide) {
    auto c = std::make_shared<AnimatorController>();
    c->AddParameter("Display", AnimatorControllerParameter::Type::Bool);
    c->AddParameter("start", AnimatorControllerParameter::Type::Trigger);
    c->AddState("Hidden");
    c->AddState("Show", show);
    c->AddState("Shown");
    c->AddState("Hide", hide);
    c->AddState("Pulse", AnimationFixturePulse());
    c->AddTransition("Hidden", "Show", {{AnimatorCondition::Mode::If, "Display", 0}});
    c->AddTransition("Show", "Shown", {}, true, 1.0f);
    c->AddTransition("Shown", "Hide", {{AnimatorCondition::Mode::IfNot, "Display", 0}});
    c->AddTransition("Hide", "Hidden", {}, true, 1.0f);
    c->AddAnyStateTransition("Pulse", {{AnimatorCondition::Mode::If, "start", 0}});
    return c;
}

TEST_F(AnimatorTest, BoolParametersDriveStatesAndClipEventsCallNamedHandlers) {
    auto show = Move("Show", 0, 100, 0.5f);
    // The event lies exactly on the clip's last moment, so it also checks that the end of the clip
    // is included when events are collected.
    show->AddEvent({0.5f, "OnShowAnimationEnd", {}, 0, 0});
    auto hide = Move("Hide", 100, 0, 0.5f);
    hide->AddEvent({0.25f, "RaiseAnimationEvent", "halfway", 0, 0});
    hide->AddEvent({0.5f, "OnHideAnimationEnd", {}, 0, 0});
    auto* animator = object->AddComponent<Animator>();
    std::vector<std::string> entered;
    // Subscribed before the controller is set, because setting it already enters Hidden, the first
    // entry expected in the list below.
    animator->stateEntered.Subscribe([&](const std::string& s) { entered.push_back(s); });
    animator->SetController(ScreenController(show, hide));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Hidden"));

    animator->SetBool("Display", true);
    Frame();
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Show"));
    Frames(6);  // 0.1 s
    // 0.1 s of a 0.5 s clip is 20 of 100. One frame more would give about 23.3, outside the
    // tolerance, so the frame that enters Show must not advance the clip as well.
    EXPECT_NEAR(hand->anchoredPosition().x, 20, 0.5f);
    EXPECT_TRUE(calls.empty());
    // Finishing skips the remaining 0.4 s at once: the pending event fires, the hand takes its
    // final position and the exit transition to Shown is followed, all without another frame.
    animator->FinishCurrentState();
    EXPECT_EQ(calls, (std::vector<std::string>{"OnShowAnimationEnd"}));
    EXPECT_FLOAT_EQ(hand->anchoredPosition().x, 100);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Shown"));

    animator->SetBool("Display", false);
    Frame();
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Hide"));
    Frames(45);  // 0.75 s: the clip ends and the exit time moves on
    EXPECT_EQ(calls, (std::vector<std::string>{"OnShowAnimationEnd", "RaiseAnimationEvent:halfway",
                                               "OnHideAnimationEnd"}));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Hidden"));
    EXPECT_EQ(entered, (std::vector<std::string>{"Hidden", "Show", "Shown", "Hide", "Hidden"}));
}

// Counts entries and exits. The test keeps its own shared pointer to the hook, so it can read the
// counts after handing it to the controller.
class EnterHook : public StateMachineBehaviour {
public:
    int enters = 0, exits = 0;
    void OnStateEnter(Animator&, const AnimatorStateInfo&) override { ++enters; }
    void OnStateExit(Animator&, const AnimatorStateInfo&) override { ++exits; }
};

TEST_F(AnimatorTest, TriggersAreConsumedAndPlayJumpsByHash) {
    auto controller = ScreenController(Move("Show", 0, 1, 1), Move("Hide", 1, 0, 1));
    auto hook = std::make_shared<EnterHook>();
    controller->FindState("Pulse")->behaviours.push_back(hook);
    auto* animator = object->AddComponent<Animator>();
    animator->SetController(controller);
    animator->SetTrigger("start");
    Frame();
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Pulse"));
    EXPECT_EQ(hook->enters, 1);
    // The transition from any state also applies in Pulse itself, so a trigger left set would
    // enter it again and raise the count.
    Frames(3);  // the trigger was used up: no re-entry
    EXPECT_EQ(hook->enters, 1);
    EXPECT_FALSE(animator->GetBool("start"));

    // Play changes the state at once, without a frame, and still runs the exit hook of the state
    // it leaves.
    animator->Play(Animator::StringToHash("Shown"));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Shown"));
    EXPECT_EQ(hook->exits, 1);
    animator->Play("Nowhere");
    EXPECT_TRUE(log.Contains("State could not be found"));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Shown"));

    animator->SetBool("Display", true);
    // No frame has run since Display was set, so the false below comes from Rebind, which resets
    // the parameters and returns to the first state.
    animator->Rebind();
    EXPECT_FALSE(animator->GetBool("Display"));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Hidden"));
    // A disabled animator stands still.
    animator->SetBool("Display", true);
    // Display is true here, so an enabled animator would move to Show in the next frame.
    animator->SetEnabled(false);
    Frame();
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Hidden"));
}

TEST_F(AnimatorTest, AnEventWithoutReceiverIsLoggedAndLoopingClipsFireEveryLap) {
    auto loop = Move("Idle", 0, 10, 0.5f);
    loop->wrapMode = WrapMode::Loop;
    loop->AddEvent({0.0f, "RaiseAnimationEvent", "lap", 0, 0});
    // The receiver has no handler of this name. The event must end up in the log and not disturb
    // the laps.
    loop->AddEvent({0.25f, "Unknown", {}, 0, 0});
    auto c = std::make_shared<AnimatorController>();
    c->AddState("Idle", loop);
    auto* animator = object->AddComponent<Animator>();
    animator->SetController(c);
    Frames(63);  // 1.05 s: laps starting at 0, 0.5 and 1.0
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_TRUE(log.ContainsError("AnimationEvent 'Unknown' on animation 'Idle' has no receiver!"));
    // Normalized time counts whole laps and does not wrap: 1.05 s over a 0.5 s clip is 2.1.
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 2.1f, 0.01f);
}

using ClipPlayerTest = AnimFixture;

TEST_F(ClipPlayerTest, NamedClipsPlayFromTheirTimeAtTheirSpeedAndStopAtTheEnd) {
    auto* player = object->AddComponent<Animation>();
    auto press = Move("PadPress", 0, 100, 1.0f);
    press->AddEvent({1.0f, "RaiseAnimationEvent", "pressed", 0, 0});
    player->AddClip(press, "PadPress");
    player->AddClip(Move("PadPressWrong", 0, -100, 1.0f), "PadPressWrong");
    EXPECT_EQ(player->GetClipCount(), 2);
    EXPECT_EQ((*player)["Missing"], nullptr);
    std::vector<std::string> stopped;
    player->stopped.Subscribe([&](const std::string& n) { stopped.push_back(n); });

    AnimationState* state = (*player)["PadPress"];
    // Time and speed belong to the clip's state and are set before Play, which starts from them
    // and applies the pose immediately: the hand is at 50 before any frame.
    state->time = 0.5f;
    state->speed = 2;
    EXPECT_TRUE(player->Play("PadPress"));
    EXPECT_FLOAT_EQ(hand->anchoredPosition().x, 50);
    Frames(6);  // 0.1 s at double speed
    EXPECT_NEAR(hand->anchoredPosition().x, 70, 0.01f);
    EXPECT_TRUE(player->IsPlaying("PadPress"));
    // Half a second at double speed covers 1.0 s, more than the 0.3 s left. The clip ends by
    // itself: the hand keeps its last position, the event at 1.0 fires once, and the state's time
    // returns to 0 for the next Play.
    Frames(30);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FLOAT_EQ(hand->anchoredPosition().x, 100);
    EXPECT_EQ(stopped, (std::vector<std::string>{"PadPress"}));
    EXPECT_EQ(calls, (std::vector<std::string>{"RaiseAnimationEvent:pressed"}));
    EXPECT_FLOAT_EQ(state->time, 0);

    // Playing another clip stops the first; Stop rewinds the pose to the first frame.
    player->Play("PadPress");
    Frames(3);
    player->Play("PadPressWrong");
    EXPECT_FALSE(player->IsPlaying("PadPress"));
    Frames(3);
    player->Stop();
    EXPECT_FLOAT_EQ(hand->anchoredPosition().x, 0);
    EXPECT_FALSE(player->Play("Missing"));
    stopped.clear();
}

}  // namespace
}  // namespace engine::anim
