/*
 * Checks that a rectangle's edges move in by the unsafe parts of the screen, converted from pixels
 * to canvas units. The fixture sets up a portrait phone and a stretched rectangle; the tests add a
 * component to it and read the offsets back after changing margins, sides or the canvas reference.
 * A resize counter shows whether an update touched the rectangle. Two further tests cover a button
 * that switches the reference resolution and a component that sets a renderer's sorting order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/tests/UiFixture.h"
#include "foundation/ui/AsymmetricSafeArea.h"
#include "foundation/ui/SafeAreaContainer.h"
#include "foundation/ui/SafeAreaDemoScreenBehaviour.h"
#include "foundation/ui/VfxSortingOrder.h"

namespace Orvix::Kit::UIKit::SafeArea {
namespace {

using engine::ui::Vector2;

// A phone of 1080 x 2340 pixels whose top 90 pixels are outside the safe area.
class SafeAreaTest : public engine::ui::testing::UiFixture {
protected:
    engine::ui::CanvasScaler* scaler = nullptr;
    engine::ui::RectTransform* area = nullptr;
    int resizes = 0;

    void SetUp() override {
        UiFixture::SetUp();
        engine::ui::Screen::SetSize(1080, 2340);
        engine::ui::Screen::SetSafeArea({0, 0, 1080, 2250});
        scaler = canvasObject->AddComponent<engine::ui::CanvasScaler>();
        scaler->uiScaleMode = engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler->SetReferenceResolution({1080, 1920});
        area = engine::ui::CreateRect("Safe", root);
        // With the anchors at the parent's corners, the offsets read directly as insets: offsetMin
        // holds left and bottom, offsetMax holds right and top, where moving inwards is negative.
        area->SetAnchors({0, 0}, {1, 1});
        area->SetSizeDelta({0, 0});
        area->sizeChanged.Subscribe([this] { ++resizes; });
    }
};

TEST_F(SafeAreaTest, ContainerMovesEachEdgeInByTheSafeAreaAndExtraMargins) {
    auto* container = area->gameObject().AddComponent<SafeAreaContainer>(scaler);
    // The canvas has 1920 units for 2340 pixels of height, so the 90 pixels at the top become
    // 73.85 units.
    const float top = 90.0f * 1920.0f / 2340.0f;
    EXPECT_NEAR(area->offsetMax().y, -top, 1e-3f);
    EXPECT_NEAR(top, 73.85f, 0.01f);
    EXPECT_EQ(area->offsetMax().x, 0);
    EXPECT_EQ(area->offsetMin(), Vector2(0, 0));
    // Extra margins are already in canvas units and are added after the conversion, so 150 stays
    // 150. The setters take effect at once, without a frame.
    container->SetExtraMarginBottom(150);
    EXPECT_EQ(area->offsetMin(), Vector2(0, 150));
    container->SetExtraMarginLeft(10);
    container->SetExtraMarginRight(20);
    container->SetExtraMarginTop(5);
    EXPECT_EQ(area->offsetMin(), Vector2(10, 150));
    EXPECT_NEAR(area->offsetMax().x, -20, 1e-4f);
    EXPECT_NEAR(area->offsetMax().y, -top - 5, 1e-3f);

    // An unchanged result leaves the rectangle alone.
    const int before = resizes;
    container->UpdateMargins();
    EXPECT_EQ(resizes, before);
}

TEST_F(SafeAreaTest, ContainerFollowsItsRectangleAndTheCanvasReference) {
    area->gameObject().AddComponent<SafeAreaContainer>(scaler);
    // Someone resizes the rectangle: the container puts its edges back.
    area->SetOffsetMax({0, 0});
    EXPECT_NEAR(area->offsetMax().y, -90.0f * 1920.0f / 2340.0f, 1e-3f);
    // A tablet reference gives the same pixels in other canvas units, on the next update.
    scaler->SetReferenceResolution({2484, 3312});
    // This resize triggers the new calculation: 90 pixels are now 90 * 3312 / 2340 = 127.4 units.
    area->SetOffsetMax({0, 0});
    EXPECT_NEAR(area->offsetMax().y, -90.0f * 3312.0f / 2340.0f, 1e-3f);
}

TEST_F(SafeAreaTest, AsymmetricAreaFollowsOnlyTheSidesSwitchedOn) {
    // The insets in pixels are 40 on the left, 60 at the bottom, 1080 - 1000 = 80 on the right and
    // 2340 - 2250 = 90 at the top.
    engine::ui::Screen::SetSafeArea(engine::ui::Rect::MinMax({40, 60}, {1000, 2250}));
    auto* asym = area->gameObject().AddComponent<StompwellScripts::Utils::AsymmetricSafeArea>(scaler);
    const float sx = 1080.0f / 1080.0f, sy = 1920.0f / 2340.0f;
    EXPECT_NEAR(area->offsetMin().x, 40 * sx, 1e-3f);
    EXPECT_NEAR(area->offsetMin().y, 60 * sy, 1e-3f);
    EXPECT_NEAR(area->offsetMax().x, -80 * sx, 1e-3f);
    EXPECT_NEAR(area->offsetMax().y, -90 * sy, 1e-3f);
    // A side that is switched off goes back to the parent's edge. Setting the same value again
    // causes no resize.
    asym->SetTopEnabled(false);
    EXPECT_FALSE(asym->TopEnabled());
    EXPECT_NEAR(area->offsetMax().y, 0, 1e-4f);
    const int before = resizes;
    asym->SetTopEnabled(false);
    EXPECT_EQ(resizes, before);
    asym->SetLeftEnabled(false);
    asym->SetRightEnabled(false);
    asym->SetBottomEnabled(false);
    EXPECT_EQ(area->offsetMin(), Vector2(0, 0));
    EXPECT_EQ(area->offsetMax(), Vector2(0, 0));
}

TEST_F(SafeAreaTest, DemoSwitchesBetweenThePhoneReferences) {
    auto* button =
        engine::ui::CreateUIObject("Button", &root->gameObject())->AddComponent<engine::ui::Button>();
    auto* demo =
        engine::GameObject::Create("Demo")->AddComponent<SafeAreaDemoScreenBehaviour>(scaler, button);
    (void)demo;
    // The canvas starts at 1080 x 1920, so the first press moves to the other reference. The
    // alternation carries on after the screen turns to landscape, with width and height swapped.
    button->Press();
    EXPECT_EQ(scaler->referenceResolution(), Vector2(1242, 2208));
    button->Press();
    EXPECT_EQ(scaler->referenceResolution(), Vector2(1080, 1920));
    engine::ui::Screen::SetSize(2340, 1080);
    button->Press();
    EXPECT_EQ(scaler->referenceResolution(), Vector2(2208, 1242));
    button->Press();
    EXPECT_EQ(scaler->referenceResolution(), Vector2(1920, 1080));
}

TEST_F(SafeAreaTest, VfxSortingOrderSetsTheRendererOnlyWhenValidated) {
    engine::GameObject* effect = engine::GameObject::Create("Sparkles");
    auto* renderer = effect->AddComponent<engine::ui::Renderer>();
    auto* order = effect->AddComponent<VfxSortingOrder>();
    order->_sortingOrder = 12;
    Frame();
    // A frame alone does not copy the value; the renderer keeps 0 until OnValidate runs.
    EXPECT_EQ(renderer->sortingOrder, 0);
    order->OnValidate();
    EXPECT_EQ(renderer->sortingOrder, 12);
}

}  // namespace
}  // namespace Orvix::Kit::UIKit::SafeArea
