#include "shell/admin/AdminPanel.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "foundation/base/Precondition.h"

namespace StompwellScripts::Admin {

namespace {
const engine::Logger kLog("AdminPanel");
}

AdminPanel::AdminPanel(const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager,
                       Orvix::Kit::BaseKit::Async::AsyncJobExecutor* /*asyncJobExecutor*/)
    : _deviceManager(deviceManager) {
    Orvix::Kit::BaseKit::Utils::Precondition::CheckNotNull(_deviceManager);
    // A country code is no gate: the panel unlocks content and forces adverts, so production
    // devices never get it.
    _available = _deviceManager->IsEditor() || _deviceManager->IsDevelopmentBuild();
}

bool AdminPanel::ShouldUseLongestLocalization() const {
    return engine::io::PlayerPrefs::GetInt(USE_LONGEST_LOCALIZATION_KEY, 0) == 1;
}

bool AdminPanel::Accepts(const char* switchName) const {
    if (_available) return true;
    kLog.Warning(std::string("the switch \"") + switchName + "\" exists only in development builds; ignored");
    return false;
}

void AdminPanel::Set(bool& field, bool value, const char* switchName) {
    if (Accepts(switchName)) field = value;
}

void AdminPanel::SetGreenScreenVisibility(bool visible) { Set(_greenScreenVisibility, visible, "Green screen"); }

void AdminPanel::SetSamplePackSuggestionAlwaysShownAfterScreenResult(bool alwaysShown) {
    Set(_alwaysShowSamplePackSuggestionAfterScreenResult, alwaysShown, "Display suggestion after every lesson");
}

void AdminPanel::SetTrophiesEasyToUnlock(bool easy) { Set(_trophiesEasyToUnlock, easy, "Trophies are easy to unlock"); }
void AdminPanel::SetLessonsUnlocked(bool unlocked) { Set(_lessonsUnlocked, unlocked, "All lessons unlocked"); }
void AdminPanel::SetClickScreenDisplayed(bool displayed) { Set(_clickDisplayScreen, displayed, "Display screen click"); }
void AdminPanel::SetFpsScreenShown(bool shown) { Set(_fpsScreen, shown, "Show FPS"); }

void AdminPanel::SetUseLongestLocalization(bool useLongest) {
    if (!Accepts("Use longest localizations")) return;
    engine::io::PlayerPrefs::SetInt(USE_LONGEST_LOCALIZATION_KEY, useLongest ? 1 : 0);
    engine::io::PlayerPrefs::Save();
}

}  // namespace StompwellScripts::Admin
