#pragma once
// Screens of subsystems still to come: an empty screen showing its name, with a close control
// that hides it, registered as templates so navigation works end to end. Each subsystem
// replaces its own template when it lands.
#include <string>
#include <vector>

#include "engine/ui/Text.h"
#include "shell/screens/ScreenBehaviour.h"

namespace StompwellScripts::Screen {

class PlaceholderScreen : public ScreenBehaviour {
public:
    explicit PlaceholderScreen(ScreenNavigationEnum id) { _screenName = id; }

    // What the screen was bound to before its show (an id, a title, a list), in call order.
    void Record(std::string what) { _recorded.push_back(std::move(what)); }
    const std::vector<std::string>& recorded() const { return _recorded; }

    // Where the close control sends the user.
    ScreenNavigationEnum closeDestination = ScreenNavigationEnum::FreePad;
    void Close() { Hide(closeDestination, TransitionOrientation::NoTransition); }

private:
    std::vector<std::string> _recorded;
};

// The template names the screen manager instantiates, and their placeholder builders.
struct ScreenTemplateNames {
    static constexpr const char* LessonList = "LessonListScreen";
    static constexpr const char* Catalogue = "CatalogueScreen";
    static constexpr const char* SampleListPhone = "SampleListScreen";
    static constexpr const char* SampleListTablet = "SampleListScreenTablet";
    static constexpr const char* SuggestionPhone = "SamplePackSuggestionScreen";
    static constexpr const char* SuggestionTablet = "SamplePackSuggestionScreenTablet";
    static constexpr const char* PendingPerformance = "PendingPerformanceScreen";
    static constexpr const char* EditPerformance = "EditPerformanceScreen";
    static constexpr const char* DeletePerformance = "DeletePerformanceScreen";
    static constexpr const char* SavedPerformance = "SavedPerformanceScreen";
    static constexpr const char* RenamePerformance = "RenamePerformanceScreen";
    static constexpr const char* FpsCounter = "FPSCounterScreen";
    static constexpr const char* HandPlacing = "HandPlacingPopup";
    static constexpr const char* Progress = "ProgressScreen";
    static constexpr const char* TrophyUnlocked = "TrophyUnlockedScreen";
    static constexpr const char* TouchIndicator = "TouchIndicator";
    static constexpr const char* Settings = "SettingsScreen";
    static constexpr const char* IncentivePhone = "IncentiveLessonPopup";
    static constexpr const char* IncentiveTablet = "IncentiveLessonPopupTablet";
    // Optional: the plain bar of the screen framework stands in while it is not registered.
    static constexpr const char* BottomBar = "BottomTabBar";
};

class PlaceholderScreens {
public:
    // Registers a placeholder for every template name not registered yet.
    static void RegisterMissing();
    // One placeholder screen tree under the parent: its name centred, a close button at the top.
    static PlaceholderScreen* Build(engine::GameObject* parent, const std::string& name,
                                    ScreenNavigationEnum id);
};

}  // namespace StompwellScripts::Screen
