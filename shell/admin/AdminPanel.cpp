/*
 * Holds the test switches and puts them on the debug options panel. The constructor decides once
 * whether this build may use them, and every setter passes through Accepts, which refuses and logs
 * where it may not. Most values are plain fields that end with the process; the localization
 * switch lives in PlayerPrefs instead. On the options panel a change is stored first and then
 * followed by a scene action or an alert, and the buttons run scene actions alone.
 */
#include "shell/admin/AdminPanel.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "foundation/base/Precondition.h"
#include "platform/os/DebugOptionsPanel.h"
#include "platform/os/NativeAlertDialog.h"
#include "platform/sdk/Sdks.h"

namespace StompwellScripts::Admin {

namespace {
const engine::Logger kLog("AdminPanel");
}

AdminPanel::AdminPanel(const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager,
                       Orvix::Kit::BaseKit::Async::AsyncJobExecutor* /*asyncJobExecutor*/)
    : _deviceManager(deviceManager) {
    // Has to come before the line that sets _available, which dereferences the pointer. A null
    // device manager ends construction here with an exception.
    Orvix::Kit::BaseKit::Utils::Precondition::CheckNotNull(_deviceManager);
    // A country code is no gate: the panel unlocks content and forces adverts, so production
    // devices never get it.
    _available = _deviceManager->IsEditor() || _deviceManager->IsDevelopmentBuild();
}

// Exactly 1 counts as on: an absent key reads as the default 0, and a stored 2 is off as well.
// _available is not consulted, so a value stored earlier also holds in a production build.
bool AdminPanel::ShouldUseLongestLocalization() const {
    return engine::io::PlayerPrefs::GetInt(USE_LONGEST_LOCALIZATION_KEY, 0) == 1;
}

bool AdminPanel::Accepts(const char* switchName) const {
    if (_available) return true;
    kLog.Warning(std::string("the switch \"") + switchName + "\" exists only in development builds; ignored");
    return false;
}

// Takes the field by reference so that the plain switches share one gate. In a production build,
// Set(_fpsScreen, true, "Show FPS") logs the warning and _fpsScreen stays false.
void AdminPanel::Set(bool& field, bool value, const char* switchName) {
    if (Accepts(switchName)) field = value;
}

void AdminPanel::SetGreenScreenVisibility(bool visible) {
    Set(_greenScreenVisibility, visible, "Green screen");
}

void AdminPanel::SetSamplePackSuggestionAlwaysShownAfterScreenResult(bool alwaysShown) {
    Set(_alwaysShowSamplePackSuggestionAfterScreenResult, alwaysShown,
        "Display suggestion after every lesson");
}

void AdminPanel::SetTrophiesEasyToUnlock(bool easy) {
    Set(_trophiesEasyToUnlock, easy, "Trophies are easy to unlock");
}
void AdminPanel::SetLessonsUnlocked(bool unlocked) {
    Set(_lessonsUnlocked, unlocked, "All lessons unlocked");
}
void AdminPanel::SetClickScreenDisplayed(bool displayed) {
    Set(_clickDisplayScreen, displayed, "Display screen click");
}
void AdminPanel::SetFpsScreenShown(bool shown) {
    Set(_fpsScreen, shown, "Show FPS");
}

// Cannot go through Set, because the value has no field here: it asks Accepts itself and then
// writes the store. Save follows at once so that the choice survives the restart it needs to take
// effect.
void AdminPanel::SetUseLongestLocalization(bool useLongest) {
    if (!Accepts("Use longest localizations")) return;
    engine::io::PlayerPrefs::SetInt(USE_LONGEST_LOCALIZATION_KEY, useLongest ? 1 : 0);
    engine::io::PlayerPrefs::Save();
}

// Defined here because the header only forward-declares NativeAlertDialog, and unique_ptr needs
// the complete type to delete it. Defaulting it in the header would break files that include just
// the header.
AdminPanel::~AdminPanel() = default;

// Keeps to one alert at a time. The previous one is dismissed before the assignment destroys it,
// so toggling a switch quickly does not stack dialogs.
void AdminPanel::Alert(const std::string& title, const std::string& message) {
    if (_alert) _alert->Dismiss();
    _alert = std::make_unique<Orvix::Platform::Os::NativeAlertDialog>(title, message);
    _alert->AddAction("OK", {});
    _alert->Show();
}

// The callbacks added below capture this, so the admin panel must live for as long as the options
// panel can call them. A second call would add the rows and the visibility handler again.
void AdminPanel::AttachOptionsPanel(Orvix::Platform::Os::DebugOptionsPanel* panel) {
    if (!_available || panel == nullptr) return;
    panel->VisibilityChanged.Subscribe([this](bool visible) {
        // Hiding and later openings are ignored. The flag belongs to this object, so the first
        // opening is counted per AdminPanel.
        if (!visible || _firstOpen) return;
        _firstOpen = true;
        platform::sdk::CrashReporting::Shared().LogException("User entered admin panel", true);
    });
    // The setter runs before the action, so an action that asks AreLessonsUnlocked() already sees
    // the new value. The switches for clicks, FPS and trophies keep the same order.
    panel->AddSwitch(
        "All lessons unlocked", [this] { return _lessonsUnlocked; },
        [this](bool v) {
            SetLessonsUnlocked(v);
            Run(_actions.lessonsUnlocked, v);
        },
        CATEGORY_UNLOCK, 0);
    // Has no scene action: the alert asks the user to leave the pad view and return instead. Its
    // text is built around one verb, so true gives "activated" and false gives "deactivated".
    panel->AddSwitch(
        "Green screen", [this] { return _greenScreenVisibility; },
        [this](bool v) {
            SetGreenScreenVisibility(v);
            Alert("Green Screen", std::string("You just ") + (v ? "" : "de") +
                                      "activated the green screen\nplease leave the pad view and come back");
        },
        CATEGORY_UA, 0);
    panel->AddSwitch(
        "Display screen click", [this] { return _clickDisplayScreen; },
        [this](bool v) {
            SetClickScreenDisplayed(v);
            Run(_actions.clickScreenDisplayed, v);
        },
        CATEGORY_UA, 0);
    panel->AddSwitch(
        "Show FPS", [this] { return _fpsScreen; },
        [this](bool v) {
            SetFpsScreenShown(v);
            Run(_actions.fpsScreenShown, v);
        },
        CATEGORY_DEBUG, 0);
    panel->AddSwitch(
        "Display suggestion after every lesson",
        [this] { return _alwaysShowSamplePackSuggestionAfterScreenResult; },
        [this](bool v) { SetSamplePackSuggestionAlwaysShownAfterScreenResult(v); }, CATEGORY_SYSTEM, 0);
    panel->AddSwitch(
        "Trophies are easy to unlock", [this] { return _trophiesEasyToUnlock; },
        [this](bool v) {
            SetTrophiesEasyToUnlock(v);
            Run(_actions.trophiesEasyToUnlock, v);
        },
        CATEGORY_SYSTEM, 0);
    // The getter reads the store rather than a field, so the row shows what the next start will
    // use.
    panel->AddSwitch(
        "Use longest localizations", [this] { return ShouldUseLongestLocalization(); },
        [this](bool v) {
            SetUseLongestLocalization(v);
            Alert("Localization change",
                  "You just changed the language localization settings. Restart the application for the "
                  "changes to "
                  "take effect.");
        },
        CATEGORY_SYSTEM, 0);
    // The action is looked up when the button is pressed, not when it is added, so SetSceneActions
    // may be called after attaching. The result callback captures nothing and can still run after
    // the panel is gone.
    panel->AddButton(
        "Display interstitial",
        [this] {
            if (_actions.displayInterstitial) {
                _actions.displayInterstitial([](bool ok) {
                    engine::Log::Info(std::string("[AdminPanel] Displayed interstitial with success : ") +
                                      (ok ? "True" : "False"));
                });
            }
        },
        CATEGORY_ADS, 0);
    panel->AddButton(
        "Display Rewarded Video",
        [this] {
            if (_actions.displayRewardedVideo) {
                _actions.displayRewardedVideo([](bool ok) {
                    engine::Log::Info(std::string("[AdminPanel] Displayed RV with success : ") +
                                      (ok ? "True" : "False"));
                });
            }
        },
        CATEGORY_ADS, 0);
    // The banner and debugger actions take no callback, so unlike the two advert buttons above
    // they log no result.
    panel->AddButton(
        "Display Banner",
        [this] {
            if (_actions.displayBanner) _actions.displayBanner();
        },
        CATEGORY_ADS, 0);
    panel->AddButton(
        "Hide Banner",
        [this] {
            if (_actions.hideBanner) _actions.hideBanner();
        },
        CATEGORY_ADS, 0);
    panel->AddButton(
        "Display mediation debugger",
        [this] {
            if (_actions.displayMediationDebugger) _actions.displayMediationDebugger();
        },
        CATEGORY_ADS, 0);
}

}  // namespace StompwellScripts::Admin
