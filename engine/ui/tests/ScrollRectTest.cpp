/*
 * Drives a ScrollRect through pointer drags, wheel events and direct velocity changes, then checks
 * where the content comes to rest. SetUp builds a view and content with a scroll range of 3000 -
 * 1000 = 2000 units, and the tests read the position back through y(), the normalised position or
 * the recorded values. Input takes effect as frames run, so events and velocity changes are
 * followed by Frame or Frames before the result is checked.
 */
#include <gtest/gtest.h>

#include "engine/ui/ScrollRect.h"
#include "engine/ui/tests/UiFixture.h"

namespace engine::ui {
namespace {

// A vertical list: viewport 400 x 1000 at the bottom-left, content 3000 high anchored at the
// top, so anchored y 0 shows the start and 2000 the end.
class ScrollRectTest : public testing::UiFixture {
protected:
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    std::vector<Vector2> values;

    // The base SetUp must run first, because it creates root, which the view is parented to, and
    // events, which Drag uses.
    void SetUp() override {
        UiFixture::SetUp();
        Image* view = ImageBox("Scroll", root, 0, 0, 400, 1000);
        scroll = view->gameObject().AddComponent<ScrollRect>();
        content = CreateRect("Content", &view->rectTransform());
        // Anchored across the parent's top edge with a width delta of 0, the content is as wide as
        // the view. With the pivot at its top-left, a positive y moves it up and reveals later
        // rows.
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0, 1});
        content->SetSizeDelta({0, 3000});
        scroll->SetContent(content);
        scroll->horizontal = false;
        scroll->movementType = ScrollRect::MovementType::Clamped;
        scroll->onValueChanged.Subscribe([this](Vector2 v) { values.push_back(v); });
        Frame();
    }
    float y() const { return content->anchoredPosition().y; }
    // Presses at fromY, moves in equal steps with a frame after each, and releases at toY. The
    // last step already lands on toY, so the release itself adds no distance. The step count sets
    // the pointer's speed: fewer steps over the same distance mean a faster drag.
    void Drag(float fromY, float toY, int steps) {
        events->PointerDown(0, {200, fromY});
        Frame();
        for (int i = 1; i <= steps; ++i) {
            events->PointerMove(0, {200, fromY + (toY - fromY) * float(i) / float(steps)});
            Frame();
        }
        events->PointerUp(0, {200, toY});
        Frame();
    }
};

TEST_F(ScrollRectTest, DragMovesTheContentAndReportsNormalisedPositions) {
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
    scroll->inertia = false;
    int began = 0, ended = 0;
    scroll->dragBegan.Subscribe([&] { ++began; });
    scroll->dragEnded.Subscribe([&] { ++ended; });
    // The drag starts where the pointer passed the threshold, at 300.
    Drag(200, 700, 5);
    // Five moves make one drag, so began and ended are 1 and not a count of the moves.
    EXPECT_EQ(began, 1);
    EXPECT_EQ(ended, 1);
    // The moves are 100 units long, so the first reaches 300 and the rest carry the content 700 -
    // 300 = 400. The normalised position runs from 1 at the start to 0 at the end: 1 - 400 / 2000
    // = 0.8.
    EXPECT_NEAR(y(), 400, 0.01f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.8f, 1e-4f);
    ASSERT_FALSE(values.empty());
    EXPECT_NEAR(values.back().y, 0.8f, 1e-4f);
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(y(), 2000, 0.01f);
}

TEST_F(ScrollRectTest, InertiaCoastsAndDecaysAfterTheRelease) {
    Drag(200, 500, 10);  // 30 units a frame, about 1800 a second
    const float atRelease = y();
    const float v0 = scroll->velocity().y;
    EXPECT_GT(v0, 500);
    Frame();
    const float v1 = scroll->velocity().y;
    // Velocity keeps 0.135 of itself per second, which at 60 frames a second is a factor of about
    // 0.967 a frame.
    EXPECT_NEAR(v1, v0 * std::pow(0.135f, 1.0f / 60.0f), 1.0f);
    EXPECT_GT(y(), atRelease);
    // At 1800 a second the coast covers roughly 900 units, which ends short of 2000, so the
    // content stops by decay and not at the end of the range.
    Frames(600);
    EXPECT_FLOAT_EQ(scroll->velocity().y, 0);
    const float rest = y();
    Frames(10);
    EXPECT_FLOAT_EQ(y(), rest);
    // The stop comes before a frame has applied the velocity, so the content must not move at all.
    scroll->SetVelocity({0, 800});
    scroll->StopMovement();
    Frame();
    EXPECT_FLOAT_EQ(y(), rest);
}

TEST_F(ScrollRectTest, ClampedContentStopsAtTheEnds) {
    scroll->inertia = false;
    Drag(200, 100, 4);  // towards before the start
    EXPECT_FLOAT_EQ(y(), 0);
    scroll->inertia = true;
    content->SetAnchoredPosition({0, 1900});
    // 5000 a second is about 83 units a frame and only 100 are left, so the end is reached within
    // a few frames and must hold for the rest.
    scroll->SetVelocity({0, 5000});
    Frames(30);
    EXPECT_FLOAT_EQ(y(), 2000);
}

// A notch moves the list the same screen distance, about a row, on any canvas scale.
TEST_F(ScrollRectTest, AWheelNotchMovesTheContentAFixedScreenDistance) {
    for (float scale : {1.0f, 0.33f}) {
        SCOPED_TRACE(scale);
        canvas->SetScaleFactor(scale);
        // Starting at 500 leaves room both ways, so clamping does not shorten either movement.
        content->SetAnchoredPosition({0, 500});
        Frame();
        const Vector2 at = scroll->rectTransform().worldRect().center();
        events->QueuePointer(EventSystem::PointerPhase::Scroll, -1, at, {0, -1});  // towards the end
        Frame();
        // y() is in canvas units; multiplying by the scale turns the distance into screen pixels.
        EXPECT_NEAR((y() - 500) * scale, ScrollRect::WheelNotchPixels, 0.01f);
        events->QueuePointer(EventSystem::PointerPhase::Scroll, -1, at, {0, 3});
        Frame();
        // The first notch went one step past 500 and these three go back, which leaves the content
        // two steps before 500.
        EXPECT_NEAR((500 - y()) * scale, 2 * ScrollRect::WheelNotchPixels, 0.01f);
    }
}

TEST_F(ScrollRectTest, ElasticContentSpringsBackWithinRange) {
    scroll->movementType = ScrollRect::MovementType::Elastic;
    scroll->inertia = false;
    Drag(500, 300, 4);  // 200 before the start, rubber-banded to less
    EXPECT_LT(y(), 0);
    EXPECT_GT(y(), -200);
    // Two seconds of frames. The spring has to work with inertia switched off.
    Frames(120);
    EXPECT_NEAR(y(), 0, 0.5f);
}

TEST_F(ScrollRectTest, ContentSmallerThanTheViewDoesNotMove) {
    // Content of 500 in a view of 1000 gives a negative range, which must count as no room to
    // scroll.
    content->SetSizeDelta({0, 500});
    scroll->inertia = false;
    Drag(200, 600, 4);
    EXPECT_FLOAT_EQ(y(), 0);
}

}  // namespace
}  // namespace engine::ui
