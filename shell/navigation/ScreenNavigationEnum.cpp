/*
 * Looks up screen identifiers in one constant table that gives each a name and, for some, an
 * analytics origin string. TryGetNavigationOriginString decides whether an origin exists, and the
 * other two origin functions build on it: one turns a missing origin into an exception, the other
 * into a logged error and an empty optional. Nothing here changes after start-up, so calls do not
 * depend on earlier ones.
 */
#include "shell/navigation/ScreenNavigationEnum.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"

namespace StompwellScripts::Common {

namespace {

struct Row {
    ScreenNavigationEnum id;
    const char* name;
    const char* origin;  // nullptr: no origin string
};

// The ids have gaps at 10, 11, 15 and 29, so rows are found by comparing ids rather than by index.
// Origins are spelled out because they cannot be derived from the names: SuggestionPack maps to
// "PACK_SUGGESTION" and ClickOnItem to "ITEM_CLICK". A new enumerator needs a row even when it has
// no origin, so that messages can show its name.
constexpr Row kRows[] = {
    {ScreenNavigationEnum::None, "None", ""},
    {ScreenNavigationEnum::LaunchScreen, "LaunchScreen", nullptr},
    {ScreenNavigationEnum::LessonResultRestart, "LessonResultRestart", "LESSON_RESULT_SCREEN_RESTART_BUTTON"},
    {ScreenNavigationEnum::LessonResultNext, "LessonResultNext", "LESSON_RESULT_SCREEN_NEXT_BUTTON"},
    {ScreenNavigationEnum::LessonResult, "LessonResult", "LESSON_RESULT_SCREEN"},
    {ScreenNavigationEnum::LessonList, "LessonList", "LESSON_LIST_SCREEN"},
    {ScreenNavigationEnum::IncentivePopup, "IncentivePopup", "INCENTIVE_POPUP"},
    {ScreenNavigationEnum::FreePad, "FreePad", "FREE_PAD"},
    {ScreenNavigationEnum::LessonPad, "LessonPad", "LESSON_PAD"},
    {ScreenNavigationEnum::PauseScreen, "PauseScreen", "PAUSE_SCREEN"},
    {ScreenNavigationEnum::CatalogueScreen, "CatalogueScreen", "CATALOGUE_SCREEN"},
    {ScreenNavigationEnum::SampleList, "SampleList", "SAMPLE_LIST"},
    {ScreenNavigationEnum::SuggestionPack, "SuggestionPack", "PACK_SUGGESTION"},
    {ScreenNavigationEnum::ClickOnItem, "ClickOnItem", "ITEM_CLICK"},
    {ScreenNavigationEnum::RecordScreen, "RecordScreen", "RECORD_SCREEN"},
    {ScreenNavigationEnum::PendingPerformanceScreen, "PendingPerformanceScreen",
     "PENDING_PERFORMANCE_SCREEN"},
    {ScreenNavigationEnum::RenamePerformance, "RenamePerformance", "RENAME_PERFORMANCE"},
    {ScreenNavigationEnum::DeletePerformance, "DeletePerformance", "DELETE_PERFORMANCE"},
    {ScreenNavigationEnum::EditPerformance, "EditPerformance", "EDIT_PERFORMANCE"},
    {ScreenNavigationEnum::ToolsScreen, "ToolsScreen", "TOOLS_SCREEN"},
    {ScreenNavigationEnum::FPSCounter, "FPSCounter", "FPS_COUNTER"},
    {ScreenNavigationEnum::HandPlacingPopup, "HandPlacingPopup", "HAND_PLACING_POPUP"},
    {ScreenNavigationEnum::AllowNotificationPopup, "AllowNotificationPopup", "ALLOW_NOTIFICATION_POPUP"},
    {ScreenNavigationEnum::HandTutorialScreen, "HandTutorialScreen", "HAND_TUTORIAL_SCREEN"},
    {ScreenNavigationEnum::LoadingScreen, "LoadingScreen", "LOADING_SCREEN"},
    {ScreenNavigationEnum::SavedPerformanceScreen, "SavedPerformanceScreen", "SAVED_PERFORMANCE_SCREEN"},
    {ScreenNavigationEnum::TutorialResultScreen, "TutorialResultScreen", "TUTORIAL_RESULT_SCREEN"},
    {ScreenNavigationEnum::TutorialSkipScreen, "TutorialSkipScreen", nullptr},
    {ScreenNavigationEnum::ProgressScreen, "ProgressScreen", nullptr},
    {ScreenNavigationEnum::TrophyUnlockedScreen, "TrophyUnlockedScreen", nullptr},
    {ScreenNavigationEnum::SettingsScreen, "SettingsScreen", nullptr},
};

// A linear search over a few dozen rows; null means the value has no row, as with 10.
const Row* Find(ScreenNavigationEnum id) {
    for (const Row& row : kRows) {
        if (row.id == id) return &row;
    }
    return nullptr;
}

}  // namespace

std::string ToString(ScreenNavigationEnum value) {
    if (const Row* row = Find(value)) return row->name;
    // A value without a row still gives readable text: 10 becomes "ScreenNavigationEnum(10)".
    return "ScreenNavigationEnum(" + std::to_string(static_cast<int>(value)) + ")";
}

std::optional<std::string_view> ScreenNavigation::TryGetNavigationOriginString(
    ScreenNavigationEnum screenNavigation) {
    const Row* row = Find(screenNavigation);
    // An unknown id and a known id without an origin end the same way. The null test must come
    // before the view is built, since a string_view cannot be made from a null pointer.
    if (row == nullptr || row->origin == nullptr) return std::nullopt;
    // The view refers to a string literal, so callers may keep it without copying.
    return std::string_view(row->origin);
}

// Returns an owned copy. For a screen such as SettingsScreen, which has a row but no origin, the
// exception message still contains its name.
std::string ScreenNavigation::GetNavigationOriginStringForEnum(ScreenNavigationEnum screenNavigation) {
    if (auto origin = TryGetNavigationOriginString(screenNavigation)) return std::string(*origin);
    throw engine::ArgumentOutOfRangeException(
        "Specified argument was out of the range of valid values: " + ToString(screenNavigation) +
            " (Parameter 'screenNavigation')",
        "screenNavigation");
}

// The context leads the log line, as in "Pack load: the origin SettingsScreen has no analytics
// string, the event is dropped". This function only reports; leaving out the event is up to the
// caller, who sees the empty optional.
std::optional<std::string> ScreenNavigation::GetNavigationOriginStringOrLog(
    ScreenNavigationEnum screenNavigation, std::string_view context) {
    if (auto origin = TryGetNavigationOriginString(screenNavigation)) return std::string(*origin);
    engine::Log::Error(std::string(context) + ": the origin " + ToString(screenNavigation) +
                       " has no analytics string, the event is dropped");
    return std::nullopt;
}

}  // namespace StompwellScripts::Common
