#pragma once
// The admin panel's switches. They exist only in the editor and in development builds; a
// production build never offers them, whatever its country, and every switch stays false. All
// switches start false with each process; only "Use longest localizations" is stored, as the
// int setting "AdminPanel_UseLongestLocalization" (1 on, anything else off).
#include <functional>
#include <memory>

#include "foundation/base/AsyncJobExecutor.h"
#include "foundation/base/DeviceManager.h"
#include "shell/admin/IAdminPanel.h"

namespace Orvix::Platform::Os {
class DebugOptionsPanel;
class NativeAlertDialog;
}  // namespace Orvix::Platform::Os

namespace StompwellScripts::Admin {

// What the options do beyond their switch, on the services of the pad scene once it is up;
// an empty one does nothing.
struct AdminSceneActions {
    std::function<void(bool)> lessonsUnlocked;
    std::function<void(bool)> clickScreenDisplayed;
    std::function<void(bool)> fpsScreenShown;
    std::function<void(bool)> trophiesEasyToUnlock;
    std::function<void(std::function<void(bool)>)> displayInterstitial;
    std::function<void(std::function<void(bool)>)> displayRewardedVideo;
    std::function<void()> displayBanner;
    std::function<void()> hideBanner;
    std::function<void()> displayMediationDebugger;
};

class AdminPanel final : public IAdminPanel {
public:
    static constexpr const char* CATEGORY_UNLOCK = "unlock";
    static constexpr const char* CATEGORY_UA = "ua";
    static constexpr const char* CATEGORY_SYSTEM = "systems";
    static constexpr const char* CATEGORY_DEBUG = "debug";
    static constexpr const char* CATEGORY_ADS = "ads";
    static constexpr const char* USE_LONGEST_LOCALIZATION_KEY = "AdminPanel_UseLongestLocalization";

    // The device manager must outlive the panel; the executor is for the panel's own jobs.
    AdminPanel(const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager,
               Orvix::Kit::BaseKit::Async::AsyncJobExecutor* asyncJobExecutor);

    // Whether this build offers the switches: the editor or a development build.
    bool IsAvailable() const { return _available; }

    bool IsGreenScreenVisible() const override { return _greenScreenVisibility; }
    bool IsSamplePackSuggestionAlwaysShownAfterScreenResult() const override {
        return _alwaysShowSamplePackSuggestionAfterScreenResult;
    }
    bool AreTrophiesEasyToUnlock() const override { return _trophiesEasyToUnlock; }
    bool ShouldUseLongestLocalization() const override;

    bool AreLessonsUnlocked() const { return _lessonsUnlocked; }
    bool IsClickScreenDisplayed() const { return _clickDisplayScreen; }
    bool IsFpsScreenShown() const { return _fpsScreen; }

    // What the panel's switches store. Where the panel is not available a change is refused
    // (logged) and the switch keeps its value.
    void SetGreenScreenVisibility(bool visible);
    void SetSamplePackSuggestionAlwaysShownAfterScreenResult(bool alwaysShown);
    void SetTrophiesEasyToUnlock(bool easy);
    void SetLessonsUnlocked(bool unlocked);
    void SetClickScreenDisplayed(bool displayed);
    void SetFpsScreenShown(bool shown);
    // Stores 1 or 0 and saves the settings at once; it takes effect at the next start.
    void SetUseLongestLocalization(bool useLongest);

    // Adds the switches and buttons to the debug options panel, where the panel is available,
    // and reports the panel's first opening in the process to the crash reporter.
    void AttachOptionsPanel(Orvix::Platform::Os::DebugOptionsPanel* panel);
    void SetSceneActions(AdminSceneActions actions) { _actions = std::move(actions); }
    // The alert the last switch showed, while it is up.
    Orvix::Platform::Os::NativeAlertDialog* alert() const { return _alert.get(); }

    ~AdminPanel() override;

private:
    bool Accepts(const char* switchName) const;
    void Alert(const std::string& title, const std::string& message);
    static void Run(const std::function<void(bool)>& action, bool value) {
        if (action) action(value);
    }
    void Set(bool& field, bool value, const char* switchName);

    const Orvix::Kit::BaseKit::Devices::DeviceManager* _deviceManager;
    bool _available = false;
    bool _greenScreenVisibility = false;
    bool _alwaysShowSamplePackSuggestionAfterScreenResult = false;
    bool _trophiesEasyToUnlock = false;
    bool _lessonsUnlocked = false;
    bool _clickDisplayScreen = false;
    bool _fpsScreen = false;
    bool _firstOpen = false;
    AdminSceneActions _actions;
    std::unique_ptr<Orvix::Platform::Os::NativeAlertDialog> _alert;
};

}  // namespace StompwellScripts::Admin
