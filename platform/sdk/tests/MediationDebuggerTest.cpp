/*
 * Opens the mediation debugger of the shared AdMediation on the test engine's main thread and
 * checks what it shows and how it closes. The sheet appears some frames after the call, so Open
 * pumps until it exists. What is on it is read by walking its object tree for Text components, and
 * taps go through an EventSystem at positions taken from the laid-out rectangles.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/testing/EngineTest.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "platform/sdk/AdMediation.h"
#include "platform/sdk/MediationDebugger.h"

namespace platform::sdk {
namespace {

class MediationDebuggerTest : public engine::testing::EngineTest {
protected:
    AdMediation& ads = AdMediation::Shared();

    void SetUp() override {
        ads.Reset();
        ads.AttachOverlay(engine->mainThread());
    }
    // The sheet is hidden while its overlay is still attached; the reset comes last, so the shared
    // instance carries nothing into the next test.
    void TearDown() override {
        if (MediationDebugger* shown = ads.debugger()) shown->Hide();
        ads.DetachOverlay();
        ads.Reset();
    }
    MediationDebugger* Open() {
        ads.ShowMediationDebugger();
        PumpUntil([&] { return ads.debugger() != nullptr; });
        return ads.debugger();
    }
    // Depth first, each text closed by a bar: children reading "Set" and "Refused" give
    // "Set|Refused|".
    static std::string Texts(const engine::GameObject* object) {
        std::string all;
        if (const auto* text = object->GetComponent<engine::ui::Text>()) all += text->text() + "|";
        for (std::size_t i = 0; i < object->childCount(); ++i) all += Texts(object->GetChild(i));
        return all;
    }
    // The bar pins the end of a text but not its start: "set" would also be found in "Not set|",
    // while "Not" alone would not.
    static bool Shows(const MediationDebugger* debugger, const std::string& value) {
        return Texts(debugger->root()).find(value + "|") != std::string::npos;
    }
};

// The sheet tells the SDK's state as it is when opened: before the start every adapter is
// waiting, after it both networks of the waterfalls are initialised.
TEST_F(MediationDebuggerTest, ListsEveryNetworkWithTheStateOfItsAdapter) {
    MediationDebugger* before = Open();
    ASSERT_NE(before, nullptr);
    EXPECT_TRUE(Shows(before, "Mediation Debugger"));
    EXPECT_TRUE(Shows(before, "Missing")) << "no SDK key yet";
    EXPECT_TRUE(Shows(before, "Not set")) << "no consent told yet";
    EXPECT_TRUE(Shows(before, "Not initialized"));
    // Needed before the second Open: with the old sheet still up its wait would end at once and
    // return that one, which shows the earlier state.
    before->Hide();

    ads.SetSdkKey("key");
    ads.SetHasUserConsent(false);
    ads.InitializeSdk();
    PumpUntil([&] { return ads.IsInitialized(); });
    MediationDebugger* after = Open();
    ASSERT_NE(after, nullptr);
    for (const char* shown :
         {"Orvix Backfill", "Orvix Test Network", "Adapter 1.4.2 - SDK 1.4", "Set", "Refused"})
        EXPECT_TRUE(Shows(after, shown)) << shown;
    EXPECT_FALSE(Shows(after, "Not initialized"));
    EXPECT_TRUE(ads.WasAsked("ShowMediationDebugger"));
}

// A real tap on the X closes it; the sheet takes the taps meant for the app under it.
TEST_F(MediationDebuggerTest, TheCloseButtonTakesItDownAndTheSheetCoversTheApp) {
    MediationDebugger* debugger = Open();
    ASSERT_NE(debugger, nullptr);
    auto* events = engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
    // Lays the sheet out now, so that the rectangles read below hold real positions for the taps.
    engine::ui::Canvas::ForceUpdateCanvases();
    const engine::ui::Rect sheet = engine::ui::RectTransform::Of(*debugger->root()).worldRect();
    events->PointerDown(0, sheet.center());
    events->PointerUp(0, sheet.center());
    Frame();
    EXPECT_NE(ads.debugger(), nullptr) << "a tap on the sheet leaves it up";

    const engine::ui::Rect close =
        engine::ui::RectTransform::Of(debugger->closeButton()->gameObject()).worldRect();
    events->PointerDown(0, close.center());
    events->PointerUp(0, close.center());
    Frame();
    EXPECT_EQ(ads.debugger(), nullptr);
}

// Without a window there is nothing to draw on: the call is only recorded.
TEST_F(MediationDebuggerTest, WithoutAnOverlayNothingShows) {
    // TearDown detaches once more, so DetachOverlay has to bear being called twice.
    ads.DetachOverlay();
    ads.ShowMediationDebugger();
    // An absence can't be waited for, so a few frames give a late sheet the chance to appear.
    Frames(5);
    EXPECT_EQ(ads.debugger(), nullptr);
    EXPECT_TRUE(ads.WasAsked("ShowMediationDebugger"));
}

}  // namespace
}  // namespace platform::sdk
