#pragma once
// The admin panel's switches. They exist only in the editor and in development builds; a
// production build never offers them, whatever its country, and every switch stays false. All
// switches start false with each process; only "Use longest localizations" is stored, as the
// int setting "AdminPanel_UseLongestLocalization" (1 on, anything else off).
#include "foundation/base/AsyncJobExecutor.h"
#include "foundation/base/DeviceManager.h"
#include "shell/admin/IAdminPanel.h"

namespace StompwellScripts::Admin {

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

private:
    bool Accepts(const char* switchName) const;
    void Set(bool& field, bool value, const char* switchName);

    const Orvix::Kit::BaseKit::Devices::DeviceManager* _deviceManager;
    bool _available = false;
    bool _greenScreenVisibility = false;
    bool _alwaysShowSamplePackSuggestionAfterScreenResult = false;
    bool _trophiesEasyToUnlock = false;
    bool _lessonsUnlocked = false;
    bool _clickDisplayScreen = false;
    bool _fpsScreen = false;
};

}  // namespace StompwellScripts::Admin
