/*
 * Drives the touch indicator through the event system and checks where its marker stands and when
 * it is visible. The overlay is built as in the app and given a canvas scaler, so the conversion
 * from screen pixels to canvas units is tested with a scale other than 1.
 */
#include "shell/devtools/TouchIndicator.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"

namespace StompwellScripts::ClickScreen {
namespace {

class TouchIndicatorTest : public engine::testing::EngineTest {
protected:
    // The screen size is global state and would otherwise carry over into later tests.
    void TearDown() override { engine::ui::Screen::Reset(); }
};

// A canvas 1000 by 2000 over a screen 500 pixels wide and 1000 high: both axes scale by 2.
TEST_F(TouchIndicatorTest, TheMarkerFollowsThePointerInCanvasUnitsAndGoesOnRelease) {
    engine::ui::Screen::SetSize(500, 1000);
    auto* events = engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
    engine::GameObject* overlay = ClickScreenBehavior::Build(nullptr);
    auto* scaler = overlay->AddComponent<engine::ui::CanvasScaler>();
    scaler->uiScaleMode = engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    // The same 1:2 shape as the screen, so width and height ask for the same scale.
    scaler->SetReferenceResolution({1000, 2000});
    auto* indicator = overlay->GetComponent<ClickScreenBehavior>();
    // Lets the behaviour start and subscribe; with no pointer down the marker must stay hidden.
    Frame();
    EXPECT_FALSE(indicator->clickZone()->gameObject().activeSelf());

    const struct {
        // The centre, the bottom left corner and the top right corner of the screen.
        engine::ui::Vector2 pointer, marker;
    } kCases[] = {{{250, 500}, {0, 0}}, {{0, 0}, {-500, -1000}}, {{500, 1000}, {500, 1000}}};
    for (const auto& c : kCases) {
        events->PointerDown(0, c.pointer);
        Frame();
        EXPECT_TRUE(indicator->ShouldDisplay());
        EXPECT_TRUE(indicator->clickZone()->gameObject().activeSelf());
        EXPECT_NEAR(indicator->clickZone()->localPosition().x, c.marker.x, 0.5f);
        EXPECT_NEAR(indicator->clickZone()->localPosition().y, c.marker.y, 0.5f);
        events->PointerUp(0, c.pointer);
        Frame();
        EXPECT_FALSE(indicator->ShouldDisplay());
        EXPECT_FALSE(indicator->clickZone()->gameObject().activeSelf());
    }
}

}  // namespace
}  // namespace StompwellScripts::ClickScreen
