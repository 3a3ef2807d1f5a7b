#include "platform/os/DebugOptionsPanel.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"

namespace Orvix::Platform::Os {
namespace {

using Strings = std::vector<std::string>;

class DebugOptionsPanelTest : public engine::testing::EngineTest {
protected:
    engine::ui::EventSystem* events =
        engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
    DebugOptionsPanel* panel = DebugOptionsPanel::Create(nullptr);
    bool green = false;
    int pressed = 0;
    std::vector<bool> visibility;

    void SetUp() override {
        engine::ui::Screen::SetSize(540, 960);
        panel->AddSwitch(
            "Green screen", [this] { return green; }, [this](bool v) { green = v; }, "ua", 0);
        panel->AddButton(
            "Display Banner", [this] { ++pressed; }, "ads", 0);
        panel->AddSwitch(
            "Show FPS", [] { return false; }, [](bool) {}, "ua", -1);
        panel->VisibilityChanged.Subscribe([this](bool v) { visibility.push_back(v); });
    }
    void TearDown() override { engine::ui::Screen::Reset(); }
};

TEST_F(DebugOptionsPanelTest, HoldingTheTopLeftCornerOpensItOncePerHold) {
    events->PointerDown(0, {10, 950});
    Frames(60);  // one second
    EXPECT_FALSE(panel->IsVisible());
    Frames(70);
    EXPECT_TRUE(panel->IsVisible());
    Frames(200);
    EXPECT_EQ(visibility, std::vector<bool>{true});
    panel->Hide();
    Frames(200);  // still the same hold
    EXPECT_FALSE(panel->IsVisible());
    events->PointerUp(0, {10, 950});
    events->PointerDown(0, {270, 480});  // elsewhere: nothing
    Frames(200);
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_EQ(visibility, (std::vector<bool>{true, false}));
}

TEST_F(DebugOptionsPanelTest, RowsFollowCategoriesAndSortOrderAndPressesActOnThem) {
    EXPECT_FALSE(panel->Press("Green screen"));  // closed
    panel->Show();
    EXPECT_EQ(panel->RowTexts(),
              (Strings{"[ua]", "Show FPS: off", "Green screen: off", "[ads]", "Display Banner"}));
    EXPECT_TRUE(panel->Press("Green screen"));
    EXPECT_TRUE(green);
    EXPECT_TRUE(panel->Press("Display Banner"));
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(panel->RowTexts()[2], "Green screen: on");
    EXPECT_FALSE(panel->Press("No such option"));
}

}  // namespace
}  // namespace Orvix::Platform::Os
