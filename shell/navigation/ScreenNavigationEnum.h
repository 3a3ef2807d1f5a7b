#pragma once
// Screen identifiers, used both as navigation origin and destination, with their analytics
// origin strings.
#include <optional>
#include <string>
#include <string_view>

namespace StompwellScripts::Common {

enum class ScreenNavigationEnum {
    None = 0,
    LaunchScreen = 1,
    LessonResultRestart = 2,
    LessonResultNext = 3,
    LessonResult = 4,
    LessonList = 5,
    IncentivePopup = 6,
    FreePad = 7,
    LessonPad = 8,
    PauseScreen = 9,
    CatalogueScreen = 12,
    SampleList = 13,
    SuggestionPack = 14,
    ClickOnItem = 16,
    RecordScreen = 17,
    PendingPerformanceScreen = 18,
    RenamePerformance = 19,
    DeletePerformance = 20,
    EditPerformance = 21,
    ToolsScreen = 22,
    FPSCounter = 23,
    HandPlacingPopup = 24,
    AllowNotificationPopup = 25,
    HandTutorialScreen = 26,
    LoadingScreen = 27,
    SavedPerformanceScreen = 28,
    TutorialResultScreen = 30,
    TutorialSkipScreen = 31,
    ProgressScreen = 32,
    TrophyUnlockedScreen = 33,
    SettingsScreen = 34,
};

// The identifier's own name ("LessonList"); "ScreenNavigationEnum(<n>)" for a value outside the enum.
std::string ToString(ScreenNavigationEnum value);

class ScreenNavigation {
public:
    // The analytics origin string. An id without one (LaunchScreen, TutorialSkipScreen,
    // ProgressScreen, TrophyUnlockedScreen, SettingsScreen, or a value outside the enum) throws
    // engine::ArgumentOutOfRangeException naming "screenNavigation".
    static std::string GetNavigationOriginStringForEnum(ScreenNavigationEnum screenNavigation);

    // The same lookup without the throw, for callers handed an origin from elsewhere that must log
    // and go on rather than fail half-way (making a take's pack current, for instance).
    static std::optional<std::string_view> TryGetNavigationOriginString(
        ScreenNavigationEnum screenNavigation);

    // For analytics: an id without origin string is logged as an error (naming `context`) and
    // gives nothing, so the caller drops its event instead of failing.
    static std::optional<std::string> GetNavigationOriginStringOrLog(ScreenNavigationEnum screenNavigation,
                                                                     std::string_view context);
};

}  // namespace StompwellScripts::Common
