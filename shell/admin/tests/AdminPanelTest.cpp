/*
 * Checks the admin panel at three levels. The first test runs every setter and getter pair in each
 * kind of build, the second the one switch kept in PlayerPrefs, and the third presses the rows of
 * a real debug options panel and watches the values, actions, alerts and crash reports that
 * follow. PlayerPrefs, the SDK fakes and the log are shared state, so the tests clear them between
 * cases or at their ends.
 */
#include "shell/admin/AdminPanel.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Exception.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/testing/EngineTest.h"
#include "foundation/base/testing/FakeDeviceManager.h"
#include "platform/os/DebugOptionsPanel.h"
#include "platform/os/NativeAlertDialog.h"
#include "platform/sdk/Sdks.h"

namespace StompwellScripts::Admin {
namespace {

using engine::io::PlayerPrefs;
using Orvix::Kit::BaseKit::Devices::testing::FakeDeviceManager;

// Makes the editor answer settable. The development flag and the country used below come from the
// base class.
struct Device final : FakeDeviceManager {
    bool editor = false;
    bool IsEditor() const override { return editor; }
};

class AdminPanelTest : public engine::testing::EngineTest {};

TEST_F(AdminPanelTest, SwitchesExistOnlyInTheEditorAndDevelopmentBuildsAndStartOff) {
    struct Case {
        const char* name;
        bool editor, development;
        const char* country;
        bool available;
    };
    // The first two rows each set just one of the two flags, which shows that either is enough.
    // The last two differ only in country, which must not change the answer.
    const Case cases[] = {
        {"development build", false, true, "FR", true},
        {"editor", true, false, "FR", true},
        {"production build in any country", false, false, "FR", false},
        {"production build in a debug-looking country", false, false, "ZZ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device device;
        device.editor = c.editor;
        device.development = c.development;
        device.country = c.country;
        AdminPanel panel(&device, nullptr);
        EXPECT_EQ(panel.IsAvailable(), c.available);
        // The reads go through the interface, as the rest of the app makes them. The three
        // switches that IAdminPanel lacks are read from the panel itself.
        const IAdminPanel& flags = panel;
        EXPECT_FALSE(flags.IsGreenScreenVisible());
        EXPECT_FALSE(flags.IsSamplePackSuggestionAlwaysShownAfterScreenResult());
        EXPECT_FALSE(flags.AreTrophiesEasyToUnlock());
        EXPECT_FALSE(flags.ShouldUseLongestLocalization());

        // Matched by index with getters below: entry i there must read what entry i here writes. A
        // new switch needs a line at the same place in both arrays.
        const std::function<void(bool)> setters[] = {
            [&](bool v) { panel.SetGreenScreenVisibility(v); },
            [&](bool v) { panel.SetSamplePackSuggestionAlwaysShownAfterScreenResult(v); },
            [&](bool v) { panel.SetTrophiesEasyToUnlock(v); },
            [&](bool v) { panel.SetLessonsUnlocked(v); },
            [&](bool v) { panel.SetClickScreenDisplayed(v); },
            [&](bool v) { panel.SetFpsScreenShown(v); },
            [&](bool v) { panel.SetUseLongestLocalization(v); },
        };
        const std::function<bool()> getters[] = {
            [&] { return flags.IsGreenScreenVisible(); },
            [&] { return flags.IsSamplePackSuggestionAlwaysShownAfterScreenResult(); },
            [&] { return flags.AreTrophiesEasyToUnlock(); },
            [&] { return panel.AreLessonsUnlocked(); },
            [&] { return panel.IsClickScreenDisplayed(); },
            [&] { return panel.IsFpsScreenShown(); },
            [&] { return flags.ShouldUseLongestLocalization(); },
        };
        for (std::size_t i = 0; i < std::size(setters); ++i) {
            SCOPED_TRACE(i);
            // In a production build the setter is refused, so the getter must still say false;
            // elsewhere it must say true. Turning the switch off again also leaves 0 in
            // PlayerPrefs, without which the next case would start with longest localizations on.
            setters[i](true);
            EXPECT_EQ(getters[i](), c.available);
            setters[i](false);
            EXPECT_FALSE(getters[i]());
        }
        // Refusals must be logged exactly where the panel is unavailable. The log is cleared
        // afterwards, or the warnings of one production case would count for the case after it.
        EXPECT_EQ(log.Contains("exists only in development builds"), !c.available);
        log.Clear();
    }
    EXPECT_THROW(AdminPanel(nullptr, nullptr), engine::Exception);
}

TEST_F(AdminPanelTest, LongestLocalizationFollowsTheStoreInEveryBuild) {
    Device production;
    production.development = false;
    // Keeps the fake's defaults, which have to describe a development build for the setters below
    // to be accepted.
    Device development;
    struct Case {
        const char* name;
        bool stored;
        int value;
        bool expected;
    };
    // The "absent" row never writes its value, so it tests the default. The "2" row shows that the
    // setting is compared with 1 and not just tested for being non-zero.
    const Case cases[] = {
        {"absent", false, 0, false},
        {"1", true, 1, true},
        {"0", true, 0, false},
        {"2", true, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerPrefs::DeleteKey(AdminPanel::USE_LONGEST_LOCALIZATION_KEY);
        // The key is written out here and deleted through the constant above. If the constant were
        // renamed, this would no longer match and the "1" row would fail, which protects settings
        // already stored on devices.
        if (c.stored) PlayerPrefs::SetInt("AdminPanel_UseLongestLocalization", c.value);
        EXPECT_EQ(AdminPanel(&production, nullptr).ShouldUseLongestLocalization(), c.expected);
        EXPECT_EQ(AdminPanel(&development, nullptr).ShouldUseLongestLocalization(), c.expected);
    }

    // The switch is on disk at once and outlives the process; the other switches do not.
    AdminPanel panel(&development, nullptr);
    panel.SetUseLongestLocalization(true);
    panel.SetGreenScreenVisibility(true);
    // Dropping the loaded settings stands in for the end of the process: the read that follows can
    // succeed only if the setter saved by itself.
    PlayerPrefs::Unload();
    EXPECT_EQ(PlayerPrefs::GetInt("AdminPanel_UseLongestLocalization"), 1);
    // A production panel picks up the value a development panel stored, since reading is not
    // gated. The green screen was a field of the old panel and is gone.
    AdminPanel next(&production, nullptr);
    EXPECT_TRUE(next.ShouldUseLongestLocalization());
    EXPECT_FALSE(next.IsGreenScreenVisible());
}

// The options in the debug panel: present only in a development build, each switch storing its
// value and running its action, the alerts' texts, and one crash report for the first opening.
TEST_F(AdminPanelTest, DebugPanelOptionsActOnTheSwitchesAndTheFirstOpeningIsReported) {
    // Crash reports are shared by the whole process, so they are reset before counting and again
    // at the end for the tests that follow.
    platform::sdk::ResetAll();
    Device production;
    production.development = false;
    AdminPanel closed(&production, nullptr);
    auto* none = Orvix::Platform::Os::DebugOptionsPanel::Create(nullptr);
    // Attaching returns before it adds any row, so this panel opens empty. It also gets no
    // visibility handler, which is why opening it does not add to the crash count checked at the
    // end.
    closed.AttachOptionsPanel(none);
    none->Show();
    EXPECT_TRUE(none->RowTexts().empty());

    Device device;
    AdminPanel panel(&device, nullptr);
    std::vector<std::string> actions;
    AdminSceneActions scene;
    // Only three actions are filled in. The others stay empty, and a switch or button whose action
    // is empty must still work without calling anything.
    scene.fpsScreenShown = [&](bool v) { actions.push_back(std::string("fps ") + (v ? "on" : "off")); };
    scene.lessonsUnlocked = [&](bool v) { actions.push_back(std::string("lessons ") + (v ? "on" : "off")); };
    // Reports success at once, so the log line from the panel's callback is there as soon as the
    // press returns.
    scene.displayInterstitial = [&](std::function<void(bool)> done) {
        actions.push_back("interstitial");
        done(true);
    };
    // The actions are passed by value, so later changes to scene would not reach the panel.
    panel.SetSceneActions(scene);
    auto* options = Orvix::Platform::Os::DebugOptionsPanel::Create(nullptr);
    panel.AttachOptionsPanel(options);
    options->Show();
    // Rows are grouped under their category, in the order in which the categories were first used,
    // so moving a row in AttachOptionsPanel can change this list. The heading is the constant's
    // text: CATEGORY_SYSTEM shows as "[systems]".
    EXPECT_EQ(options->RowTexts(),
              (std::vector<std::string>{"[unlock]", "All lessons unlocked: off", "[ua]", "Green screen: off",
                                        "Display screen click: off", "[debug]", "Show FPS: off", "[systems]",
                                        "Display suggestion after every lesson: off",
                                        "Trophies are easy to unlock: off", "Use longest localizations: off",
                                        "[ads]", "Display interstitial", "Display Rewarded Video",
                                        "Display Banner", "Hide Banner", "Display mediation debugger"}));

    // Each press flips a switch that starts off, so the actions receive true. They are recorded in
    // the order of the presses, not of the rows.
    options->Press("Show FPS");
    options->Press("All lessons unlocked");
    options->Press("Display interstitial");
    EXPECT_TRUE(panel.IsFpsScreenShown());
    EXPECT_TRUE(panel.AreLessonsUnlocked());
    EXPECT_EQ(actions, (std::vector<std::string>{"fps on", "lessons on", "interstitial"}));
    EXPECT_TRUE(log.Contains("[AdminPanel] Displayed interstitial with success : True"));

    options->Press("Green screen");
    ASSERT_NE(panel.alert(), nullptr);
    EXPECT_EQ(panel.alert()->message(),
              "You just activated the green screen\nplease leave the pad view and come back");
    // The second press turns the switch off and replaces the first alert, so alert() must now
    // return the new text.
    options->Press("Green screen");
    EXPECT_EQ(panel.alert()->message(),
              "You just deactivated the green screen\nplease leave the pad view and come back");
    options->Press("Use longest localizations");
    EXPECT_EQ(panel.alert()->title(), "Localization change");
    EXPECT_EQ(PlayerPrefs::GetInt(AdminPanel::USE_LONGEST_LOCALIZATION_KEY, 0), 1);

    // Opens the panel a second time in the same run. The single report was made at the first Show,
    // and this one must not add another.
    options->Hide();
    options->Show();
    EXPECT_EQ(platform::sdk::CrashReporting::Shared().Calls().size(), 1u);
    PlayerPrefs::DeleteAll();
    platform::sdk::ResetAll();
}

}  // namespace
}  // namespace StompwellScripts::Admin
