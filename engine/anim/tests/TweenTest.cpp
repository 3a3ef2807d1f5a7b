/*
 * Tests tweens of UI properties by starting them on one panel, running simulated frames and
 * reading the property back. A tween is configured through chained calls before frames run; its
 * callbacks append to events, which shows whether and in what order they fired. The cases cover
 * delay and easing, loops, ending early by Complete, Kill or a destroyed target, unscaled time,
 * sequences and throwing callbacks. The last test checks the easing functions alone, without an
 * engine.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/anim/Tween.h"
#include "engine/core/Time.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine::anim {
namespace {

class TweenTest : public engine::testing::EngineTest {
protected:
    engine::ui::RectTransform* rect = nullptr;
    engine::ui::CanvasGroup* group = nullptr;
    std::vector<std::string> events;

    void SetUp() override {
        rect = engine::ui::CreateRect("Panel", nullptr);
        group = rect->gameObject().AddComponent<engine::ui::CanvasGroup>();
    }
    // The engine goes first, while events, which tween callbacks write to, is still there.
    void TearDown() override { engine.reset(); }
};

TEST_F(TweenTest, DelayThenEasedValueThenCompletion) {
    group->SetAlpha(0);
    Tweens::Fade(*group, 1, 0.3f)
        ->SetDelay(0.3f)
        .SetEase(Ease::Linear)
        .OnStart([&] { events.push_back("start"); })
        .OnComplete([&] { events.push_back("complete"); });
    // The delay lasts 18 frames, so this stops one frame short of it.
    Frames(17);  // within the 0.3 s delay
    EXPECT_FLOAT_EQ(group->alpha(), 0);
    EXPECT_TRUE(events.empty());
    // 27 frames are 0.45 s: 0.15 s into a 0.3 s fade, hence 0.5. One frame changes alpha by about
    // 0.056, so the tolerance of 0.02 catches a start that is a frame early or late.
    Frames(10);  // half way
    EXPECT_NEAR(group->alpha(), 0.5f, 0.02f);
    EXPECT_EQ(events, (std::vector<std::string>{"start"}));
    Frames(12);
    EXPECT_FLOAT_EQ(group->alpha(), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "complete"}));
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, YoyoLoopsComeBackAndInfiniteLoopsStopOnlyWhenKilled) {
    rect->SetLocalScale({1, 1, 1});
    auto t = Tweens::Scale(*rect, {2, 2, 1}, 0.5f);
    t->SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo).OnStepComplete([&] { events.push_back("lap"); });
    Frames(15);  // 0.25 s
    EXPECT_NEAR(rect->localScale().x, 1.5f, 0.01f);
    // The second lap runs backwards, so 0.75 s gives the same 1.5 as 0.25 s did. The final scale
    // of 1 tells this apart from a lap that restarts, which would end at 2.
    Frames(30);  // 0.75 s: on the way back
    EXPECT_NEAR(rect->localScale().x, 1.5f, 0.01f);
    Frames(30);
    EXPECT_FLOAT_EQ(rect->localScale().x, 1);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_FALSE(t->IsActive());

    auto pulse = Tweens::Scale(*rect, {1.2f, 1.2f, 1}, 0.2f);
    pulse->SetLoops(-1, LoopType::Yoyo);
    bool killed = false;
    pulse->OnKill([&] { killed = true; });
    // Two seconds are ten laps of 0.2 s, and the tween is still active. Kill then returns 1
    // because the finished tween t no longer counts for this target.
    Frames(120);
    EXPECT_TRUE(pulse->IsActive());
    EXPECT_TRUE(Tweens::IsTweening(rect));
    EXPECT_EQ(Tweens::Kill(rect), 1);
    EXPECT_TRUE(killed);
    const float frozen = rect->localScale().x;
    Frames(10);
    EXPECT_FLOAT_EQ(rect->localScale().x, frozen);
    EXPECT_FALSE(Tweens::IsTweening(rect));
}

TEST_F(TweenTest, CompleteJumpsToTheEndAndKillWithoutCompleteLeavesTheValue) {
    rect->SetAnchoredPosition({0, 0});
    auto move = Tweens::AnchorPosX(*rect, 300, 1);
    bool done = false;
    move->OnComplete([&] { done = true; });
    Frames(6);
    // Only 0.1 s of the 1 s has run. Complete sets the end value and calls OnComplete at once,
    // without waiting for a frame.
    move->Complete();
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 300);
    EXPECT_TRUE(done);

    auto back = Tweens::AnchorPosX(*rect, 0, 1);
    back->SetEase(Ease::Linear);
    done = false;
    back->OnComplete([&] { done = true; });
    Frames(30);
    back->Kill();
    // Half of the way from 300 back to 0. A frame moves the panel by 5, so the tolerance allows
    // for one frame of difference.
    EXPECT_NEAR(rect->anchoredPosition().x, 150, 6);
    EXPECT_FALSE(done);
}

TEST_F(TweenTest, UnscaledTweensRunWhileTimeIsStopped) {
    engine::Time::SetTimeScale(0);
    group->SetAlpha(0);
    auto* image = rect->gameObject().AddComponent<engine::ui::Image>();
    image->SetFillAmount(0);
    // SetUpdate(true) makes the fade ignore the time scale. The fill below has the same length but
    // not this setting, so it stays at 0.
    Tweens::Fade(*group, 1, 0.1f)->SetUpdate(true);
    Tweens::FillAmount(*image, 1, 0.1f);
    Frames(10);
    EXPECT_FLOAT_EQ(group->alpha(), 1);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0);
    // The time scale is set by a static call, not on a fixture member, so the test puts it back
    // itself.
    engine::Time::SetTimeScale(1);
}

TEST_F(TweenTest, SequencesRunInOrderWithJoinsAndCallbacks) {
    rect->SetAnchoredPosition({0, 0});
    group->SetAlpha(0);
    auto seq = Tweens::NewSequence();
    // Join starts together with the tween appended before it and adds no time: move and fade cover
    // 0 to 0.5, the callback comes at 0.5, the interval lasts until 1.0 and the move back until
    // 1.5.
    seq->Append(Tweens::AnchorPosX(*rect, 100, 0.5f))
        .Join(Tweens::Fade(*group, 1, 0.5f))
        .AppendCallback([&] { events.push_back("moved"); })
        .AppendInterval(0.5f)
        .Append(Tweens::AnchorPosX(*rect, 0, 0.5f));
    seq->OnComplete([&] { events.push_back("done"); });
    EXPECT_FLOAT_EQ(seq->duration(), 1.5f);
    Frames(33);  // 0.55 s
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 100);
    EXPECT_FLOAT_EQ(group->alpha(), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"moved"}));
    Frames(24);  // 0.95 s: the interval
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 100);
    Frames(36);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"moved", "done"}));
}

TEST_F(TweenTest, ADestroyedTargetEndsItsTweenQuietlyAndUpdatesSeeElapsedTime) {
    std::vector<float> elapsed;
    auto t = Tweens::RotateBy(*rect, -360, 1);
    t->OnUpdate([&] { elapsed.push_back(t->Elapsed()); }).OnComplete([&] { events.push_back("complete"); });
    Frames(3);
    // Stops the test here if there are fewer entries, since elapsed[2] would then read past the
    // end.
    ASSERT_EQ(elapsed.size(), 3u);
    EXPECT_NEAR(elapsed[2], 0.05f, 1e-4f);
    EXPECT_LT(rect->localRotation(), 0);
    engine::GameObject::Destroy(&rect->gameObject());
    // Two seconds are twice the tween's length, so a tween that outlived its target would have
    // reported completion by now.
    Frames(120);
    EXPECT_FALSE(t->IsActive());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, ThrowingCallbacksAreLoggedAndTheTweenGoesOn) {
    // The callback throws on every update, yet the fade must still reach its end value within the
    // ten frames.
    Tweens::Fade(*group, 0, 0.1f)->OnUpdate([] { throw std::runtime_error("fade broke"); });
    Frames(10);
    EXPECT_FLOAT_EQ(group->alpha(), 0);
    EXPECT_TRUE(log.ContainsError("fade broke"));
}

TEST(EaseTest, EasesStartAtZeroAndEndAtOne) {
    // Casting the counter relies on the enumerators being consecutive, with InOutBounce last; an
    // ease added after it would not be tested. A failure prints the number of the ease.
    for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
        EXPECT_NEAR(Evaluate(static_cast<Ease>(e), 0), 0, 1e-4f) << e;
        EXPECT_NEAR(Evaluate(static_cast<Ease>(e), 1), 1, 1e-4f) << e;
    }
    // Cubic ease-out is 1 - (1 - t)^3, so 0.5 gives 1 - 0.125 = 0.875.
    EXPECT_NEAR(Evaluate(Ease::OutCubic, 0.5f), 0.875f, 1e-5f);
    EXPECT_LT(Evaluate(Ease::InOutBack, 0.1f), 0);  // overshoots backwards first
}

}  // namespace
}  // namespace engine::anim
