#pragma once
// The analytics enumerations that screens and services hand to the event manager and the
// product-analytics sender, with their wire texts.
#include <string>

#include "foundation/eventkit/AppTrackingTransparency.h"

namespace StompwellScripts::Event {

struct EventEnums {
    enum class SamplePackClickedFrom {
        Catalog,
        SamplePackSuggestion,
        RecentlyPlayed,
        FinishTutorial,
        SkipTutorial,
        NewContent
    };
    enum class PadScreenArrivedFromDetail {
        Unspecified,
        Catalog,
        MyMusic,
        RecentlyUsed,
        NewContent,
        FirstOpen,
        FirstTime,
        SkipTutorial,
        FreePad,
        LessonPad,
        Lesson,
        LessonList,
    };
    enum class CustomOnboardingSlide { WelcomeScreen, FavouriteGenreScreen, ContentScreen, GameplayScreen };
    enum class ResultScreenDismissReason { Next, Retry, Back_To_Catalog, Done };
    enum class BannerClickedEnum { CrossPromo, NewContent };

    // Wire texts; a value outside its enumeration throws engine::ArgumentOutOfRangeException
    // naming "source", "origin" and "type" in turn.
    static std::string StringValue(SamplePackClickedFrom from);
    static std::string StringValue(PadScreenArrivedFromDetail detail);
    static std::string StringValue(CustomOnboardingSlide slide);
    // "next", "retry", "back_to_catalog", "done"; another value gives its number as text.
    static std::string StringValue(ResultScreenDismissReason reason);
    // Throws engine::ArgumentOutOfRangeException naming "type".
    static std::string StringValue(BannerClickedEnum type);
};

enum class UnlockSamplePackDismissReason { LoadPack, BackToCatalog };
// "load_pack", "back_to_catalog", else "unknown_reason".
std::string StringValue(UnlockSamplePackDismissReason reason);
enum class ProgressTabEnum { StatTab, TrophyTab };
// "statistics" or "trophy"; else engine::ArgumentException "Unknown tab <name>".
std::string StringValue(ProgressTabEnum tab);
enum class PreviewLessonStateEnum { Listen = 0, Stop = 1 };
// "listen" or "stop"; anything else throws engine::ArgumentOutOfRangeException naming "state".
std::string StringValue(PreviewLessonStateEnum state);

}  // namespace StompwellScripts::Event
