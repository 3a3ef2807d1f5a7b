/*
 * Drives the debug panel as a user would, by pointer presses and passing frames, and reads back
 * its rows, its visibility events and the options' effects. The fixture makes the event system and
 * the panel, then registers two switches and a button whose callbacks change its own fields.
 * Screen size is shared state, so it is set before each test and reset after it.
 */
#include "platform/os/DebugOptionsPanel.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/ScrollRect.h"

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
        // Added last but with sort order -1, so it must come before "Green screen", whose order is
        // 0.
        panel->AddSwitch(
            "Show FPS", [] { return false; }, [](bool) {}, "ua", -1);
        panel->VisibilityChanged.Subscribe([this](bool v) { visibility.push_back(v); });
    }
    void TearDown() override { engine::ui::Screen::Reset(); }
};

TEST_F(DebugOptionsPanelTest, HoldingTheTopLeftCornerOpensItOncePerHold) {
    // The y axis points up: on a screen 960 high, 950 is ten below the top edge.
    events->PointerDown(0, {10, 950});
    Frames(60);  // one second
    EXPECT_FALSE(panel->IsVisible());
    // 130 frames in all, a little over two seconds at 60 a second, so the hold time needed lies
    // between one second and that.
    Frames(70);
    EXPECT_TRUE(panel->IsVisible());
    Frames(200);
    EXPECT_EQ(visibility, std::vector<bool>{true});
    // Hidden while the pointer is still down: time held must not open the panel again until a new
    // press.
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
    // "ua" comes before "ads", so categories are not sorted by letter; within "ua" the sort order
    // decides, not the order of adding.
    EXPECT_EQ(panel->RowTexts(),
              (Strings{"[ua]", "Show FPS: off", "Green screen: off", "[ads]", "Display Banner"}));
    EXPECT_TRUE(panel->Press("Green screen"));
    EXPECT_TRUE(green);
    EXPECT_TRUE(panel->Press("Display Banner"));
    EXPECT_EQ(pressed, 1);
    // The text is read anew after the press; row 2 is "Green screen", as the category headings
    // count as rows.
    EXPECT_EQ(panel->RowTexts()[2], "Green screen: on");
    EXPECT_FALSE(panel->Press("No such option"));
}

// Many rows on a short screen: they scroll between the title and Close, the last one scrolled
// into view lies wholly above Close, and a tap there reaches it.
TEST_F(DebugOptionsPanelTest, EveryRowCanBeScrolledIntoViewClearOfCloseAndTapped) {
    for (int i = 0; i < 24; ++i)
        panel->AddButton(
            "Option " + std::to_string(i), [] {}, "more", i);
    std::string last;
    // Order 100 puts it after the options numbered 0 to 23, so it is the last row.
    panel->AddButton(
        "Display mediation debugger", [&] { last = "pressed"; }, "more", 100);
    for (const auto& [width, height] : {std::pair{405, 720}, std::pair{768, 1024}}) {
        engine::ui::Screen::SetSize(width, height);
        // Closed and shown again so that the overlay is built for the new size.
        panel->Hide();
        panel->Show();
        engine::GameObject* overlay = panel->gameObject().GetChild(0);
        engine::GameObject* rows = overlay->Find("Panel")->Find("Rows");
        auto* scroll = rows->GetComponent<engine::ui::ScrollRect>();
        Frame();
        // 0 is the bottom end of the list. The frame before it lets the rows be laid out first;
        // the frame and the forced update after it bring the rectangles up to date.
        scroll->SetVerticalNormalizedPosition(0);
        Frame();
        engine::ui::Canvas::ForceUpdateCanvases();
        const auto rectOf = [](engine::GameObject* o) {
            return engine::ui::RectTransform::Of(*o).worldRect();
        };
        engine::GameObject* content = rows->Find("Content");
        engine::GameObject* lastRow = content->GetChild(content->childCount() - 1);
        const engine::ui::Rect row = rectOf(lastRow), view = rectOf(rows),
                               close = rectOf(overlay->Find("Panel")->Find("Close"));
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        // Half a unit is allowed for rounding; the check against Close below allows none.
        EXPECT_GE(row.yMin(), view.yMin() - 0.5f) << size;
        EXPECT_LE(row.yMax(), view.yMax() + 0.5f) << size;
        EXPECT_GT(row.yMin(), close.yMax()) << size;
        const engine::ui::Vector2 centre{row.x + row.width / 2, row.y + row.height / 2};
        events->PointerDown(0, centre);
        events->PointerUp(0, centre);
        Frames(2);
        EXPECT_EQ(last, "pressed") << size;
        // Emptied so that the next size has to earn its own press.
        last.clear();
        // The rebuild after the press keeps the rows scrolled to the end.
        engine::GameObject* rebuilt = panel->gameObject().GetChild(0)->Find("Panel")->Find("Rows");
        // The rows are looked up again, because the press rebuilt them and the earlier pointers
        // may be stale.
        EXPECT_LT(rebuilt->GetComponent<engine::ui::ScrollRect>()->verticalNormalizedPosition(), 0.01f)
            << size;
    }
}

}  // namespace
}  // namespace Orvix::Platform::Os
