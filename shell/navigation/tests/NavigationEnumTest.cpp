/*
 * Checks the lookups of both navigation enums: strings that are present, values that have none,
 * and the different ways a failure shows, by exception, empty optional or log entry. The expected
 * strings are written out in full, so changing an entry checked here makes a test fail.
 */
#include <gtest/gtest.h>

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "shell/navigation/ButtonNavigationEnum.h"
#include "shell/navigation/ScreenNavigationEnum.h"

using namespace StompwellScripts::Common;

// The samples include origins whose wording differs from the enumerator, such as SuggestionPack
// and ClickOnItem, which a string generated from the name would get wrong.
TEST(ScreenNavigationTest, OriginStringsFollowTheTable) {
    EXPECT_EQ(ScreenNavigation::GetNavigationOriginStringForEnum(ScreenNavigationEnum::None), "");
    EXPECT_EQ(ScreenNavigation::GetNavigationOriginStringForEnum(ScreenNavigationEnum::LessonResultRestart),
              "LESSON_RESULT_SCREEN_RESTART_BUTTON");
    EXPECT_EQ(ScreenNavigation::GetNavigationOriginStringForEnum(ScreenNavigationEnum::SuggestionPack),
              "PACK_SUGGESTION");
    EXPECT_EQ(ScreenNavigation::GetNavigationOriginStringForEnum(ScreenNavigationEnum::ClickOnItem),
              "ITEM_CLICK");
    EXPECT_EQ(
        ScreenNavigation::GetNavigationOriginStringForEnum(ScreenNavigationEnum::PendingPerformanceScreen),
        "PENDING_PERFORMANCE_SCREEN");
    EXPECT_EQ(ScreenNavigation::GetNavigationOriginStringForEnum(ScreenNavigationEnum::TutorialResultScreen),
              "TUTORIAL_RESULT_SCREEN");
    // These two pin numeric values that come after gaps in the enum, so renumbering the
    // enumerators consecutively would be noticed.
    EXPECT_EQ(static_cast<int>(ScreenNavigationEnum::SettingsScreen), 34);
    EXPECT_EQ(static_cast<int>(ScreenNavigationEnum::CatalogueScreen), 12);
}

// Both lookups run over the same ids, which shows that the throwing and the non-throwing form
// agree on what counts as missing.
TEST(ScreenNavigationTest, IdsWithoutOriginStringThrowNamingTheArgument) {
    // The last value, 10, lies in the gap between PauseScreen at 9 and CatalogueScreen at 12, so
    // it has no row at all; the others have a row without an origin.
    for (auto id : {ScreenNavigationEnum::LaunchScreen, ScreenNavigationEnum::TutorialSkipScreen,
                    ScreenNavigationEnum::ProgressScreen, ScreenNavigationEnum::TrophyUnlockedScreen,
                    ScreenNavigationEnum::SettingsScreen, static_cast<ScreenNavigationEnum>(10)}) {
        try {
            ScreenNavigation::GetNavigationOriginStringForEnum(id);
            // Reached only when the call did not throw; the id's name tells which pass of the loop
            // failed.
            ADD_FAILURE() << ToString(id);
        } catch (const engine::ArgumentOutOfRangeException& e) {
            EXPECT_EQ(e.ParamName(), "screenNavigation");
        }
        EXPECT_FALSE(ScreenNavigation::TryGetNavigationOriginString(id).has_value());
    }
    EXPECT_EQ(ScreenNavigation::TryGetNavigationOriginString(ScreenNavigationEnum::FreePad).value(),
              "FREE_PAD");
}

TEST(ButtonNavigationTest, WireStringsAndUnknownValue) {
    EXPECT_EQ(ButtonNavigationEnumExtension::StringValue(ButtonNavigationEnum::StopLesson),
              "pad_stop_lesson");
    EXPECT_EQ(ButtonNavigationEnumExtension::StringValue(ButtonNavigationEnum::ABTESTlessonEnded),
              "lesson_end");
    EXPECT_EQ(ButtonNavigationEnumExtension::StringValue(ButtonNavigationEnum::DynamicScreen),
              "dynamic_screen");
    EXPECT_EQ(
        ButtonNavigationEnumExtension::StringValue(ButtonNavigationEnum::SamplePackSuggestionLoadSample),
        "sample_pack_suggestion_load_sample");
    try {
        // 7 is the unused number between PadButtonCatalog at 6 and DynamicScreen at 8. The cast is
        // well defined because a scoped enum has int as its underlying type by default.
        ButtonNavigationEnumExtension::StringValue(static_cast<ButtonNavigationEnum>(7));
        ADD_FAILURE();
    } catch (const engine::ArgumentOutOfRangeException& e) {
        EXPECT_STREQ(e.what(), "7 is not handle in ButtonNavigationEnum.StringValue");
    }
}

TEST(ScreenNavigationTest, OriginForAnalyticsLogsAndDropsInsteadOfThrowing) {
    // The capture has to exist before the lookups so that it can see the error they log.
    engine::LogCapture log;
    EXPECT_EQ(
        ScreenNavigation::GetNavigationOriginStringOrLog(ScreenNavigationEnum::RecordScreen, "Pack load"),
        "RECORD_SCREEN");
    EXPECT_FALSE(
        ScreenNavigation::GetNavigationOriginStringOrLog(ScreenNavigationEnum::SettingsScreen, "Pack load"));
    // The text checked is the beginning of the logged message, including the context passed in.
    EXPECT_TRUE(log.ContainsError("Pack load: the origin SettingsScreen has no analytics string"));
}
