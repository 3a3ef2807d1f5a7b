/*
 * Drives ElementAnimator frame by frame against a fake target that just stores what it is given,
 * and checks the stored values at chosen times. Animate replaces the animator and starts its
 * routines; Run then advances the engine in steps of 1/64 s. Between cases the target is reset
 * before the next Animate, because the animator reads its resting border alpha at the start. The
 * last test checks the easing functions directly, without the engine.
 */
#include "screens_kit/animation/ElementAnimations.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"
#include "screens_kit/animation/KitEasing.h"

namespace {

using namespace Orvix::Kit::DynamicView;

constexpr double kFrame = 1.0 / 64;  // exact in binary, so key times fall on frames

struct Target : AnimationTarget {
    float baseAlpha = 0.8f;
    // Shown from the start, so routines begin without waiting unless a test clears this.
    bool shown = true;
    SlideGeometry geometry{1080, 1920, 0.1f, 0.5f, 0.6f, 0.7f, 3};
    // The opacity starts equal to baseAlpha, so the fake begins at rest and a restored value can
    // be told from a changed one.
    float border = 0.5f, opacity = 0.8f, scale = 1, rotation = 0;
    Offset offset;

    float BaseAlpha() const override { return baseAlpha; }
    bool ViewDidShow() const override { return shown; }
    SlideGeometry Geometry() const override { return geometry; }
    float BorderAlpha() const override { return border; }
    void SetBorderAlpha(float a) override { border = a; }
    void SetOpacity(float o) override { opacity = o; }
    Offset GetOffset() const override { return offset; }
    void SetOffset(Offset o) override { offset = o; }
    void SetScale(float s) override { scale = s; }
    void SetRotation(float d) override { rotation = d; }
};

struct Host : engine::Behaviour {};

class ElementAnimationsTest : public engine::testing::EngineTest {
protected:
    Target target;
    Host& host = *engine::GameObject::Create("element")->AddComponent<Host>();
    // Declared after target so that it is destroyed first: its destructor stops routines that
    // still refer to the target.
    std::unique_ptr<ElementAnimator> animator;

    void Animate(std::vector<AnimationParameters> animations) {
        // Assigning the new animator destroys the previous one and so stops its routines before
        // the new ones start.
        animator = std::make_unique<ElementAnimator>(host, target, std::move(animations));
        animator->StartOwnAnimations();
    }
    // Rounds to the nearest whole frame: 0.125 s is 8 frames, and 0.3 s is 19.2, so 19.
    void Run(double seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5), kFrame); }
};

TEST_F(ElementAnimationsTest, BounceAndShakeReachTheirPeaksAtTheQuarters) {
    // The two styles move different properties, scale and rotation, so they can run side by side.
    // A quarter lasts 0.25 s for the bounce and 0.125 s for the shake.
    Animate({{"bounce", 1.0, 0, 0, 0}, {"shake", 0.5, 0, 0, 0}});
    Run(0.125);
    EXPECT_NEAR(target.rotation, 8.0f, 1e-3) << "shake: +8 at a quarter";
    Run(0.125);
    EXPECT_NEAR(target.scale, 1.1f, 1e-4) << "bounce at 0.25 s";
    EXPECT_NEAR(target.rotation, 0.0f, 1e-3);
    Run(0.125);
    EXPECT_NEAR(target.rotation, -8.0f, 1e-3) << "shake: -8 at three quarters";
    Run(0.125);
    EXPECT_NEAR(target.scale, 1.0f, 1e-4) << "bounce at 0.5 s";
    // Compared exactly because End writes 0 itself; the near checks above read interpolated
    // values.
    EXPECT_EQ(target.rotation, 0.0f) << "shake ended";
    Run(0.25);
    EXPECT_NEAR(target.scale, 1.1f, 1e-4) << "bounce at 0.75 s";
    Run(0.25);
    EXPECT_EQ(target.scale, 1.0f) << "bounce at 1 s";
}

TEST_F(ElementAnimationsTest, FadeInWaitsForTheSlideAndItsDelayThenReachesTheRestingAlpha) {
    target.shown = false;
    Animate({{"fadeIn", 0.5, 1.0, 0, 0}});
    // No frame has run yet, so the routine must have set this inside StartOwnAnimations.
    EXPECT_EQ(target.opacity, 0.0f) << "invisible from the start";
    EXPECT_EQ(target.border, 0.0f);
    Run(2.0);
    EXPECT_EQ(target.opacity, 0.0f) << "the slide has not appeared";
    target.shown = true;
    Frame(kFrame);  // the frame in which the routine sees the slide shown
    Run(1.0);
    EXPECT_EQ(target.opacity, 0.0f) << "still within the initial delay";
    Run(0.25);
    // Half of the 0.5 s fade has passed: 0.8 * 0.5 = 0.4, and the border is at 0.5 * 0.5 = 0.25.
    EXPECT_NEAR(target.opacity, 0.4f, 0.02f);
    EXPECT_NEAR(target.border, 0.25f, 0.02f);
    Run(0.3);
    EXPECT_EQ(target.opacity, 0.8f);
    EXPECT_EQ(target.border, 0.5f);
}

TEST_F(ElementAnimationsTest, ZoomCyclesAsItsLoopCountSaysWithPausesBetween) {
    struct Case {
        double loop;
        int growths;
    };
    // A count of 0 still plays once, 2 plays three times, and the fraction 1.5 plays twice.
    for (const Case c : {Case{0, 1}, Case{2, 3}, Case{1.5, 2}}) {
        target = Target{};
        Animate({{"zoom", 0.25, 0, 0.5, c.loop}});
        int growths = 0;
        // Starting at 1 makes the zero scale set at the start count as the first growth.
        float previous = 1;
        int fullFrames = 0;
        for (int frame = 0; frame < 400; ++frame) {
            // A cycle starts at scale 0 after the previous one ended at 1, so each drop to zero
            // marks one growth. The 400 frames last 6.25 s, well beyond the 1.75 s that three
            // growths and two pauses take.
            if (target.scale == 0.0f && previous > 0.0f) ++growths;
            if (target.scale == 1.0f) ++fullFrames;
            previous = target.scale;
            Frame(kFrame);
        }
        EXPECT_EQ(growths, c.growths) << "loop " << c.loop;
    }
    target = Target{};
    Animate({{"zoom", 0.25, 0, 0.5, -1}});
    Run(10);
    // One growth and its pause take 0.75 s, so 14 rounds end at 10.5 s. At 10.625 s the next
    // growth is 0.125 s in, half of its 0.25 s.
    Run(0.5 + 0.125);
    EXPECT_NEAR(target.scale, 0.5f, 0.02f) << "a negative loop goes on";
}

TEST_F(ElementAnimationsTest, SlidesEnterFromTheirEdgeAndHidingRestoresTheRestingValues) {
    Animate({{"slideUp", 0.5, 0, 0, 0}});
    // The start offset is 960 / 3 = 320 and is in place before the first frame.
    EXPECT_EQ(target.offset, (Offset{0, 0.5f * 1920 / 3})) << "the lower edge on the top of the screen";
    Run(0.25);
    EXPECT_NEAR(target.offset.y, 160.0f, 3.0f);
    Run(0.25);
    EXPECT_EQ(target.offset, (Offset{0, 0}));

    const SlideGeometry g{1080, 1920, 0.1f, 0.5f, 0.6f, 0.7f, 3};
    // The left edge is at 108 pixels, so this is 972 / 3 = 324; slideLeft gives -648 / 3 = -216
    // and slideDown -1344 / 3 = -448.
    EXPECT_EQ(SlideStartOffset("slideRight", g), (Offset{(1080 - 108.0f) / 3, 0}));
    EXPECT_EQ(SlideStartOffset("slideLeft", g), (Offset{-(108.0f + 0.5f * 1080) / 3, 0}));
    EXPECT_NEAR(SlideStartOffset("slideDown", g).y, -(960.0f + 0.2f * 1920) / 3, 1e-3);

    target = Target{};
    // "spin" is not a known style; it is skipped without keeping the fade beside it from running.
    Animate({{"fadeOut", 1.0, 0, 0, 0}, {"spin", 1.0, 0, 0, 0}});
    Run(0.5);
    EXPECT_NEAR(target.opacity, 0.4f, 0.02f);
    animator->OnViewDidHide();
    EXPECT_EQ(target.opacity, 0.8f);
    EXPECT_EQ(target.border, 0.5f);
    Run(1.0);
    // Had the routine gone on, the fade would have reached 0 by now.
    EXPECT_EQ(target.opacity, 0.8f) << "stopped";

    target = Target{};
    Animate({{"spin", 1.0, 0, 0, 0}});
    EXPECT_FALSE(animator->HasRoutines()) << "an unknown style starts nothing";
}

TEST_F(ElementAnimationsTest, ZeroDurationCyclesTakeOneFrameEach) {
    // Counts the cycles' end values per frame, and ends a routine that spins within one.
    struct Counting : Target {
        // With a zero duration Apply is never called and fadeOut prepares nothing, so each
        // SetOpacity call comes from End and counts one cycle.
        int ends = 0, endsThisFrame = 0;
        void SetOpacity(float o) override {
            Target::SetOpacity(o);
            ++ends;
            if (++endsThisFrame > 1000) throw std::runtime_error("the cycles never yield");
        }
    };
    struct Case {
        double loop, loopDelay;
        int cycles;  // in 100 frames
    };
    // Without a delay a cycle takes one frame, so 100 frames hold 100 cycles, and a loop of 2
    // stops after three. A delay of two frames makes each round three frames long, which gives
    // cycles at frames 1, 4 and so on up to 100, 34 in all.
    for (const Case c : {Case{-1, 0, 100}, Case{2, 0, 3}, Case{-1, 2 * kFrame, 34}}) {
        Counting counting;
        ElementAnimator zero(host, counting, {{"fadeOut", 0, 0, c.loopDelay, c.loop}});
        zero.StartOwnAnimations();
        for (int frame = 0; frame < 100; ++frame) {
            counting.endsThisFrame = 0;
            Frame(kFrame);
        }
        EXPECT_NEAR(counting.ends, c.cycles, 1) << "loop " << c.loop << ", delay " << c.loopDelay;
        EXPECT_EQ(counting.opacity, 0.0f) << "each cycle ends at the style's end value";
        // Restoring calls SetOpacity once more, so this has to come after the counts are checked.
        zero.OnViewDidHide();
    }
}

TEST(KitEasingTest, ValuesAtTheirPoints) {
    // Ease-out at 0.5 is 1 - 0.5 * 0.5 * 0.5 = 0.875, which is 87.5 of 100.
    EXPECT_FLOAT_EQ(EasingUtils::LerpScroll(0, 100, 0.5f), 87.5f);
    EXPECT_FLOAT_EQ(EasingUtils::LerpScroll(0, 100, 2.0f), 100.0f) << "clamped";
    // Ease-in at 0.5 is 0.125, so 2 becomes 0.25; the ease-out below gives 0.875 * 2 = 1.75.
    EXPECT_FLOAT_EQ(EasingUtils::LerpBounceIn({0, 0, 0}, {2, 2, 2}, 0.5f)[1], 0.25f);
    EXPECT_FLOAT_EQ(EasingUtils::LerpBounceOut({0, 0, 0}, {2, 2, 2}, 0.5f)[2], 1.75f);
    EXPECT_FLOAT_EQ(EasingUtils::EaseInCube(2.0f), 8.0f) << "not clamped";
    EXPECT_FLOAT_EQ(EasingUtils::EaseOutCube(0.5f), 0.875f);
    EXPECT_FLOAT_EQ(EasingUtils::EaseInQuart(0.5f), 0.0625f);
    EXPECT_FLOAT_EQ(EasingUtils::EaseOutQuart(0.5f), 0.9375f);
    EXPECT_NEAR(EasingUtils::EaseInSine(1.0f), 1.0f, 1e-6);
    // 1 - sqrt(1 - 0.36) = 1 - 0.8 = 0.2.
    EXPECT_FLOAT_EQ(EasingUtils::EaseInCirc(0.6f), 0.2f);
    EXPECT_EQ(MathUtils::NegativeClamp01(-2.0f), -1.0f);
    EXPECT_EQ(MathUtils::NegativeClamp01(0.5f), 0.0f);
    EXPECT_EQ(MathUtils::NegativeClamp01(-0.3f), -0.3f);
}

}  // namespace
