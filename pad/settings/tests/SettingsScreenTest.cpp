/*
 * Drives the settings screen through its real controls and checks what reaches the stored
 * preferences, the audio and haptic recorders, the opened addresses and the rendered pixels. A
 * test first sets the stored state, then calls Open, which installs the services and builds the
 * screen, and then works the controls through refs(). The services, the recorders and the list of
 * opened addresses belong to the fixture, while preferences, haptic requests and the installed
 * service set are global and are reset around the tests.
 */
#include "pad/settings/SettingsScreen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/Application.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/render/UiRenderer.h"
#include "engine/render/testing/UiShot.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/Screen.h"
#include "foundation/base/testing/FakeDeviceManager.h"
#include "pad/sample_manager/SampleManager.h"
#include "pad/sample_manager/tests/SampleFakes.h"
#include "platform/os/HapticFeedback.h"
#include "shell/i18n/LocalizationManager.h"

namespace StompwellScripts::SettingsScreen {
namespace {

using engine::io::PlayerPrefs;
using platform::os::HapticFeedback;
using Strings = std::vector<std::string>;

// Reports iOS to the haptics manager, so that requests are recorded even though the haptics row
// itself stays hidden in these tests.
struct IosDevice : Orvix::Kit::BaseKit::Devices::testing::FakeDeviceManager {
    Orvix::Kit::BaseKit::RuntimeType GetRuntimeType() const override {
        return Orvix::Kit::BaseKit::RuntimeType::Ios;
    }
};

// The screen over a real sample manager whose built-in sounds reach a recording audio manager,
// the real haptics gate on an iOS device, and links that record what they open.
class SettingsScreenTest : public engine::testing::EngineTest, protected Sample::testing::SampleManagerFakes {
protected:
    Sample::testing::FakeNativeAudioManager audio;
    std::unique_ptr<Sample::SampleManager> samples;
    IosDevice device;
    std::unique_ptr<Haptics::HapticsManager> haptics;
    Strings opened;
    SettingsScreenServices services;
    SettingsScreenBehaviour* screen = nullptr;

    // Preferences and recorded haptic requests are global, so leftovers from an earlier test would
    // change the starting switches or the counts.
    void SetUp() override {
        i18n::LocalizationManager::LoadLanguageFile(i18n::LocalizationManager::Language::English, false);
        PlayerPrefs::DeleteAll();
        HapticFeedback::ClearRequests();
        samples = std::make_unique<Sample::SampleManager>(&audio, &packs, raws, &configs, &lastUsed, &played,
                                                          &amplitude, &events, &switches, "Devevuz");
    }
    // The installed set points into this fixture, so it is withdrawn before the fixture is
    // destroyed.
    void TearDown() override {
        SettingsScreenServices::Override(nullptr);
        PlayerPrefs::DeleteAll();
    }

    // Call this after preparing the preferences and switches, as the screen reads them while it is
    // being built. Each call replaces the haptics manager, and an earlier screen's presenter still
    // points to the old one, so that screen must be destroyed first.
    void Open() {
        haptics = std::make_unique<Haptics::HapticsManager>(&device);
        services.hapticsManager = haptics.get();
        services.sampleManager = samples.get();
        services.audioManager = &switches;
        // The fourth address, TikTok's, is left empty so that its button takes the logging path
        // instead of opening anything.
        services.links = {"https://example.test/products/stompwell/tos", "https://facebook.test/p",
                          "https://instagram.test/p", "",
                          [this](const std::string& url) { opened.push_back(url); }};
        SettingsScreenServices::Override(&services);
        screen = SettingsScreenBehaviour::Build(nullptr);
        // Drops the calls recorded up to this point, so Clicks counts only what happens after the
        // screen is built. Haptic requests are not cleared here.
        audio.calls.clear();
    }
    const SettingsScreenBehaviour::Refs& refs() const { return screen->refs(); }
    // Counts played samples of any kind; a test that cares which sample it was compares the
    // recorded call itself.
    int Clicks() const {
        return static_cast<int>(std::count_if(audio.calls.begin(), audio.calls.end(),
                                              [](const std::string& c) { return c.starts_with("play:"); }));
    }
};

// Filling in the switches must not look like a user's change. The haptic check covers building as
// well as showing, since requests were last cleared in SetUp.
TEST_F(SettingsScreenTest, OpensOnTheStoredSwitchesWithoutFeedback) {
    PlayerPrefs::SetInt("HapticsEnabled", 0);
    switches.ui = true;
    Open();
    EXPECT_EQ(refs()._applicationVersionLabel->text(), "v" + engine::Application::version());
    EXPECT_FALSE(refs()._hapticToggle->isOn());
    EXPECT_TRUE(refs()._soundToggle->isOn());
    // No haptics are expected on this platform: the row and its divider are hidden together.
    EXPECT_FALSE(refs()._hapticRow->activeSelf());
    EXPECT_FALSE(refs()._hapticToggleDivider->activeSelf());

    screen->Show(Common::ScreenNavigationEnum::CatalogueScreen,
                 Screen::ScreenBehaviour::TransitionOrientation::NoTransition);
    // By the end of these frames the screen is Shown, so the presenter has refreshed the switches
    // a second time, now with their handlers bound.
    Frames(30);
    EXPECT_EQ(screen->GetCurrentVisibility(), Visibility::Shown);
    EXPECT_TRUE(HapticFeedback::Requests().empty());
    EXPECT_EQ(Clicks(), 0);
    // The default of -1 tells a missing key from a stored 0, so this also proves that the
    // preference was not removed.
    EXPECT_EQ(PlayerPrefs::GetInt("HapticsEnabled", -1), 0);
}

// Both switches start off, so the first SetIsOn(true) is a real change and must be confirmed
// exactly once; switching back stores the state and adds nothing.
TEST_F(SettingsScreenTest, SwitchesStoreTheirStateAndConfirmOnlyWhenTurnedOn) {
    PlayerPrefs::SetInt("HapticsEnabled", 0);
    switches.ui = false;
    Open();

    refs()._hapticToggle->SetIsOn(true);
    EXPECT_EQ(PlayerPrefs::GetInt("HapticsEnabled", -1), 1);
    EXPECT_EQ(HapticFeedback::Requests(), Strings{"Haptic 4"});  // one light impact
    refs()._hapticToggle->SetIsOn(false);
    EXPECT_EQ(PlayerPrefs::GetInt("HapticsEnabled", -1), 0);
    EXPECT_EQ(HapticFeedback::Requests().size(), 1u);

    refs()._soundToggle->SetIsOn(true);
    EXPECT_TRUE(switches.ui);
    EXPECT_EQ(Clicks(), 1);
    // The expected file name comes from the same sample manager, so the check does not depend on
    // how the click sample is named.
    EXPECT_EQ(audio.calls.back(),
              "play:" + samples->GetApplicationSample(Audio::ApplicationSoundUI::TapBarClick)->FileName());
    refs()._soundToggle->SetIsOn(false);
    EXPECT_FALSE(switches.ui);
    EXPECT_EQ(Clicks(), 1);
}

// Four presses give three opened addresses in the order of the presses; the fourth leaves only an
// error in the log.
TEST_F(SettingsScreenTest, LinkButtonsOpenTheirAddressesAndAMissingOneIsLogged) {
    Open();
    refs()._termsOfServiceButton->Press();
    refs()._facebookButton->Press();
    refs()._instagramButton->Press();
    refs()._tikTokButton->Press();
    EXPECT_EQ(opened, (Strings{"https://example.test/products/stompwell/tos", "https://facebook.test/p",
                               "https://instagram.test/p"}));
    EXPECT_TRUE(log.ContainsError("no address is configured"));
}

TEST_F(SettingsScreenTest, DestroyedScreenLeavesItsControlsUnbound) {
    Open();
    engine::ui::Toggle* sound = refs()._soundToggle;
    // Without its parent the toggle is no longer part of the screen's tree and survives the
    // Destroy below.
    sound->gameObject().SetParent(nullptr);  // the control outlives the screen
    engine::GameObject::Destroy(&screen->gameObject());
    switches.ui = false;
    // Inverting the current value makes this a change whatever the switch showed, so the event
    // fires. A handler still bound would call into the deleted presenter.
    sound->SetIsOn(!sound->isOn());
    EXPECT_FALSE(switches.ui);
}

TEST_F(SettingsScreenTest, OffscreenRenderShowsTheRowsOnPhoneAndTablet) {
    struct Size {
        const char* name;
        int width, height;
    };
    // Text needs font metrics to be measured and laid out, so they are installed before the first
    // screen is built and removed at the end.
    engine::render::UiRenderer::InstallFontMetrics();
    // Optional: when the variable is set, each picture is also saved to that folder, where it
    // outlasts the test's own.
    const char* keep = std::getenv("SETTINGS_SHOTS_DIR");
    Orvix::Kit::BaseKit::Devices::testing::FakeDeviceManager tablet;
    tablet.ratio = Orvix::Kit::BaseKit::ScreenRatio::ratio_4_3;
    for (Size size : {Size{"phone", 540, 960}, Size{"tablet", 768, 1024}, Size{"tablet_landscape", 1024, 768}}) {
        // Size and device are set before Open, so each screen is built and laid out for its own
        // format. Only the 540-wide phone runs without the 4:3 tablet device.
        engine::ui::Screen::SetSize(size.width, size.height);
        Screen::ScreenDevice::Set(size.width == 540 ? nullptr : &tablet);
        switches.ui = true;
        Open();
        screen->Show(Common::ScreenNavigationEnum::CatalogueScreen,
                     Screen::ScreenBehaviour::TransitionOrientation::NoTransition);
        Frames(30);
        engine::render::testing::UiShot shot(size.width, size.height);
        ASSERT_TRUE(shot.ok());
        shot.Draw();
        const std::string file = std::string("settings_") + size.name + ".png";
        ASSERT_TRUE(shot.Save((std::filesystem::path(folders.root()) / file).string()));
        if (keep) {
            ASSERT_TRUE(shot.Save((std::filesystem::path(keep) / file).string()));
        }
        // The sound switch is on: its track shows the orange of the drum pads.
        const engine::ui::Rect track = refs()._soundToggle->rectTransform().worldRect();
        // At 30% of the track's width, 45 of 150, the point lies left of the knob, which covers 74
        // to 142 when on. When off, the knob covers 8 to 76 and the point would be white, failing
        // the blue check. The orange has red at 255 and blue near 54.
        const auto pixel = shot.Pixel({track.x + track.width * 0.3f, track.y + track.height / 2});
        EXPECT_GT(pixel.r, 200) << size.name;
        EXPECT_LT(pixel.b, 120) << size.name;
        // The version stands under the social buttons, clear of the tab bar along the bottom.
        const engine::ui::Rect version = refs()._applicationVersionLabel->rectTransform().worldRect();
        const engine::ui::Rect links = refs()._facebookButton->rectTransform().worldRect();
        // World coordinates grow upwards, so a version label below the buttons has its top edge
        // under their bottom edge.
        EXPECT_LT(version.yMax(), links.yMin()) << size.name;
        // The lowest quarter is kept free for the tab bar: 240 of 960 on the phone, 256 of 1024
        // and 192 of 768 on the tablets.
        EXPECT_GT(version.yMin(), 0.25f * static_cast<float>(size.height)) << size.name;
        // Removed before the next pass, where Open replaces the haptics manager this screen's
        // presenter points to.
        engine::GameObject::Destroy(&screen->gameObject());
    }
    // The device points to a local of this test and the metrics are global, so both are reset
    // before returning.
    Screen::ScreenDevice::Set(nullptr);
    engine::ui::FontMetrics::Install(nullptr);
}

}  // namespace
}  // namespace StompwellScripts::SettingsScreen
