#pragma once
// Button identifiers for analytics and the advert bridges, with their wire strings.
#include <string>

namespace StompwellScripts::Common {

enum class ButtonNavigationEnum {
    CatalogButtonPad = 0,
    CatalogSampleSelected = 1,
    StopLesson = 2,
    LessonResultRetry = 3,
    LessonResultNext = 4,
    LessonResultButtonCatalogue = 5,
    PadButtonCatalog = 6,
    DynamicScreen = 8,
    SamplePackSuggestionLoadSample = 9,
    LessonListLessonSelected = 10,
    LessonListButtonFreestyle = 11,
    SavedPerformanceQuit = 12,
    ABTESTlessonEnded = 13,
};

// The identifier's own name ("StopLesson"); the number for a value outside the enum.
std::string ToString(ButtonNavigationEnum value);

class ButtonNavigationEnumExtension {
public:
    // The wire string ("pad_stop_lesson"). A value outside the table throws
    // engine::ArgumentOutOfRangeException "<name> is not handle in ButtonNavigationEnum.StringValue".
    static std::string StringValue(ButtonNavigationEnum type);
};

}  // namespace StompwellScripts::Common
