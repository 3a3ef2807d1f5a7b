/*
 * Checks how anchors, pivot, offsets, scale and rotation turn into a rectangle on the screen, and
 * that the answer stays right as things change. Most tests build rectangles under the root canvas,
 * which is 1080 x 1920 at first, and compare world rectangles with y upwards through ExpectRect.
 * Changes to rectangles are read back at once, while tests that resize the screen run Frame()
 * first, except the scaler's. The last test copies a live tree and checks that the copy stands on
 * its own.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/Canvas.h"
#include "engine/ui/Clone.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/tests/UiFixture.h"

namespace engine::ui {
namespace {

using RectTransformTest = testing::UiFixture;

// x and y are the lower left corner. The tolerance absorbs float rounding from anchors, scales and
// rotations.
void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, w, 1e-3f);
    EXPECT_NEAR(r.height, h, 1e-3f);
}

TEST_F(RectTransformTest, RootCanvasCoversTheScreenInPixels) {
    ExpectRect(root->worldRect(), 0, 0, 1080, 1920);
    Screen::SetSize(720, 1280);
    Frame();
    ExpectRect(root->worldRect(), 0, 0, 720, 1280);
}

// The size is the span between the anchors plus the size delta, and the pivot point lies at the
// anchored position from the anchors. In the second case the anchor is (0, 1920), so the pivot,
// here the top-left corner, is at (10, 1900) and the lower edge at 1900 - 50 = 1850.
TEST_F(RectTransformTest, AnchorsPivotAndOffsetsPlaceTheRectangle) {
    struct Case {
        Vector2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
        Rect world;
    };
    const Case cases[] = {
        // Centred fixed box.
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {440, 910, 200, 100}},
        // Top-left corner, pivot top-left, moved right and down.
        {{0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50}, {10, 1850, 100, 50}},
        // Stretched over the parent with a 30 unit inset on every side.
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-60, -60}, {30, 30, 1020, 1860}},
        // Stretched horizontally, anchored to the bottom, pivot at the bottom.
        {{0, 0}, {1, 0}, {0.5f, 0}, {0, 40}, {0, 120}, {0, 40, 1080, 120}},
    };
    for (const Case& c : cases) {
        RectTransform* r = CreateRect("r", root);
        r->SetAnchors(c.anchorMin, c.anchorMax);
        r->SetPivot(c.pivot);
        r->SetAnchoredPosition(c.anchored);
        r->SetSizeDelta(c.sizeDelta);
        ExpectRect(r->worldRect(), c.world.x, c.world.y, c.world.width, c.world.height);
    }
}

TEST_F(RectTransformTest, OffsetsAndLocalPositionAgreeWithAnchoredPosition) {
    RectTransform* r = CreateRect("r", root);
    r->SetAnchors({0, 0}, {1, 1});
    r->SetOffsetMin({10, 20});
    r->SetOffsetMax({-30, -40});
    ExpectRect(r->worldRect(), 10, 20, 1040, 1860);
    // Each offset is the distance of one corner from its own anchor, so setting the second must
    // leave the first alone: 1080 - 10 - 30 = 1040 wide.
    EXPECT_EQ(r->offsetMin(), Vector2(10, 20));
    EXPECT_EQ(r->offsetMax(), Vector2(-30, -40));

    RectTransform* holder = CreateRect("h", root);
    holder->SetAnchors({0, 1}, {0, 1});
    holder->SetPivot({0, 1});
    holder->SetLocalPosition({100, -50, 0});
    // The parent's pivot is its centre: x 100 from the centre is 640 on screen.
    EXPECT_NEAR(holder->position().x, 640, 1e-3f);
    EXPECT_NEAR(holder->position().y, 910, 1e-3f);
    // The anchored position counts from the anchor at the top-left corner, not from the parent's
    // pivot: the same point is 910 - 1920 = -1010 in y.
    EXPECT_NEAR(holder->anchoredPosition().x, 640, 1e-3f);
    EXPECT_NEAR(holder->anchoredPosition().y, -1010, 1e-3f);
}

TEST_F(RectTransformTest, ScaleAndRotationReachTheWorldCorners) {
    RectTransform* r = Box("r", root, 100, 100, 100, 50);
    r->SetLocalScale({2, 2, 1});
    // Box puts the pivot at the lower left, so that corner stays at (100, 100) under scaling and
    // rotation.
    ExpectRect(r->worldRect(), 100, 100, 200, 100);
    r->SetLocalScale({1, 1, 1});
    r->SetLocalRotation(90);
    // The quarter turn is counterclockwise: the width of 100 now points up and the height of 50
    // points left, to x 50. The point (150, 120), inside before the turn, is now outside.
    ExpectRect(r->worldRect(), 50, 100, 50, 100);
    EXPECT_TRUE(r->ContainsScreenPoint({75, 150}));
    EXPECT_FALSE(r->ContainsScreenPoint({150, 120}));
}

TEST_F(RectTransformTest, SizeChangeNotifiesTheRectangleAndStretchedChildrenOnlyOnRealChanges) {
    RectTransform* parent = Box("p", root, 0, 0, 300, 300);
    RectTransform* stretched = CreateRect("s", parent);
    stretched->SetAnchors({0, 0}, {1, 1});
    stretched->SetSizeDelta({0, 0});
    RectTransform* fixed = CreateRect("f", parent);
    int parentCount = 0, stretchedCount = 0, fixedCount = 0;
    // Subscribed only after the setup, so that the sizes given above are not counted.
    parent->sizeChanged.Subscribe([&] { ++parentCount; });
    stretched->sizeChanged.Subscribe([&] { ++stretchedCount; });
    fixed->sizeChanged.Subscribe([&] { ++fixedCount; });

    parent->SetSizeDelta({400, 300});
    EXPECT_EQ(parentCount, 1);
    EXPECT_EQ(stretchedCount, 1);
    EXPECT_EQ(fixedCount, 0);
    // The same size again and a plain move change no size, so neither may notify.
    parent->SetSizeDelta({400, 300});
    parent->SetAnchoredPosition({5, 5});
    EXPECT_EQ(parentCount, 1);
    EXPECT_EQ(stretchedCount, 1);
}

// rect() and the world matrix are kept between calls: each change above or on an object shows
// in what it reports next, the screen, a moved, resized or scaled parent, another parent, a
// rectangle added or removed between.
TEST_F(RectTransformTest, AKeptPlaceFollowsEveryChangeAboveIt) {
    RectTransform* parent = Box("p", root, 100, 200, 300, 100);
    RectTransform* child = CreateRect("c", parent);
    child->SetAnchors({0, 0}, {1, 1});
    child->SetSizeDelta({0, 0});
    // Each check also makes the object work out its place, so the next change meets a kept value
    // that has gone stale.
    ExpectRect(child->worldRect(), 100, 200, 300, 100);

    parent->SetAnchoredPosition({150, 200});
    ExpectRect(child->worldRect(), 150, 200, 300, 100);
    parent->SetSizeDelta({400, 100});
    // rect() is relative to the child's own pivot, its centre, hence -400 / 2 and -100 / 2.
    ExpectRect(child->rect(), -200, -50, 400, 100);
    parent->SetLocalScale({2, 1, 1});
    ExpectRect(child->worldRect(), 150, 200, 800, 100);
    parent->SetLocalScale({1, 1, 1});

    RectTransform* stretchedToRoot = CreateRect("r", root);
    stretchedToRoot->SetAnchors({0, 0}, {1, 1});
    stretchedToRoot->SetSizeDelta({0, 0});
    ExpectRect(stretchedToRoot->worldRect(), 0, 0, 1080, 1920);
    Screen::SetSize(720, 1280);
    Frame();
    ExpectRect(stretchedToRoot->worldRect(), 0, 0, 720, 1280);

    RectTransform* other = Box("o", root, 10, 20, 50, 60);
    child->gameObject().SetParent(&other->gameObject());
    ExpectRect(child->worldRect(), 10, 20, 50, 60);

    // A plain object between: no rectangle above the child until one is added to it.
    engine::GameObject* plain = engine::GameObject::Create("plain", &other->gameObject());
    child->gameObject().SetParent(plain);
    // Only the direct parent counts: "other" has a rectangle higher up, but the child has nothing
    // to stretch over and its size delta is zero.
    ExpectRect(child->rect(), 0, 0, 0, 0);
    RectTransform* added = plain->AddComponent<RectTransform>();
    added->SetAnchors({0, 0}, {1, 1});
    added->SetSizeDelta({0, 0});
    ExpectRect(child->worldRect(), 10, 20, 50, 60);
    engine::GameObject::Destroy(added);
    ExpectRect(child->rect(), 0, 0, 0, 0);
}

TEST_F(RectTransformTest, ScalerMatchesWidthOrHeightOfTheReference) {
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    struct Case {
        int w, h;
        Vector2 reference;
        float match;
        float scale;
    };
    // Match 0 takes the width ratio, 1 the height ratio, and values between blend them by powers.
    // In the last row the ratios are 1 and 1.21875, and half of each gives the square root, about
    // 1.104, not the mean of 1.109.
    const Case cases[] = {
        {1080, 1920, {1080, 1920}, 0, 1.0f},
        {540, 960, {1080, 1920}, 0.5f, 0.5f},
        {1536, 2048, {2484, 3312}, 0, 1536.0f / 2484.0f},
        {1536, 2048, {2484, 3312}, 1, 2048.0f / 3312.0f},
        {1080, 2340, {1080, 1920}, 0.5f, std::sqrt(2340.0f / 1920.0f)},
    };
    for (const Case& c : cases) {
        Screen::SetSize(c.w, c.h);
        scaler->matchWidthOrHeight = c.match;
        scaler->SetReferenceResolution(c.reference);
        // No Frame() runs before this, so the scale must already follow the screen, the match and
        // the reference.
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
        // The root's size is in canvas units, pixels divided by the scale: 540 / 0.5 = 1080. Its
        // world rectangle stays in pixels.
        EXPECT_NEAR(root->size().x, static_cast<float>(c.w) / c.scale, 0.01f);
        EXPECT_NEAR(root->worldRect().width, static_cast<float>(c.w), 0.01f);
    }
}

TEST_F(RectTransformTest, InstantiateCopiesALiveTreeAndRedirectsInnerReferences) {
    RectTransform* panel = Box("Panel", root, 100, 200, 300, 100);
    Image* background = panel->gameObject().AddComponent<Image>();
    background->SetColor(Color::red());
    auto* button = panel->gameObject().AddComponent<Button>();
    button->SetTargetGraphic(background);
    RectTransform* label = Box("Label", panel, 10, 10, 50, 20);
    label->gameObject().SetActive(false);
    int clicks = 0;
    button->onClick.Subscribe([&] { ++clicks; });

    RectTransform* other = Box("Other", root, 500, 500, 10, 10);
    other->SetLocalScale({2, 2, 1});
    // The last argument keeps the world place: the copy covers the same 300 x 100 although its new
    // parent is elsewhere and scaled by 2.
    engine::GameObject* copy = Instantiate(panel->gameObject(), &other->gameObject(), true);

    ASSERT_NE(copy, &panel->gameObject());
    EXPECT_EQ(copy->parent(), &other->gameObject());
    auto* copyRect = copy->GetComponent<RectTransform>();
    ExpectRect(copyRect->worldRect(), 100, 200, 300, 100);
    auto* copyButton = copy->GetComponent<Button>();
    ASSERT_NE(copyButton, nullptr);
    // A reference to something inside the copied tree must lead to its copy, or the new button
    // would drive the old image.
    EXPECT_EQ(copyButton->targetGraphic(), copy->GetComponent<Image>());
    EXPECT_EQ(copy->GetComponent<Image>()->color(), Color::red());
    ASSERT_EQ(copy->childCount(), 1u);
    EXPECT_FALSE(copy->GetChild(0)->activeSelf());
    // Run-time listeners stay with the original.
    copyButton->Press();
    EXPECT_EQ(clicks, 0);

    // A component can be removed from the copy and a fresh one added.
    engine::GameObject::Destroy(copyButton);
    auto* fresh = copy->AddComponent<Button>();
    // Adding 10 instead of 1 tells the listeners apart: a final 10 means this one ran once and the
    // original's never did.
    fresh->onClick.Subscribe([&] { clicks += 10; });
    fresh->Press();
    EXPECT_EQ(clicks, 10);
    EXPECT_EQ(copy->GetComponent<Button>(), fresh);
}

}  // namespace
}  // namespace engine::ui
