/*
 * Turns the analytics enumerations into the texts that go out in events. Each overload is a switch
 * with one case per enumerator and no default, so a compiler that warns about unhandled
 * enumerators can point at a newly added one. A number cast into the enumeration that matches no
 * case falls past the switch, where the overload throws, returns the number as text or returns a
 * fixed text.
 */
#include "services/events/EventEnums.h"

#include "engine/core/Exception.h"

namespace StompwellScripts::Event {

namespace {
// Shared ending of the overloads that reject unknown values. Being noreturn, it lets them finish
// without a return statement. With "source" and 6 the message reads "source is out of range: 6",
// and the parameter name is also passed on its own.
[[noreturn]] void OutOfRange(const char* param, int value) {
    throw engine::ArgumentOutOfRangeException(
        std::string(param) + " is out of range: " + std::to_string(value), param);
}
}  // namespace

std::string EventEnums::StringValue(SamplePackClickedFrom from) {
    switch (from) {
        case SamplePackClickedFrom::Catalog:
            return "catalog";
        case SamplePackClickedFrom::SamplePackSuggestion:
            return "sample_pack_suggestion";
        case SamplePackClickedFrom::RecentlyPlayed:
            return "recently_played";
        case SamplePackClickedFrom::FinishTutorial:
            return "tutorial_end";
        case SamplePackClickedFrom::SkipTutorial:
            return "skip_tutorial";
        case SamplePackClickedFrom::NewContent:
            return "new_content";
    }
    OutOfRange("source", static_cast<int>(from));
}

// The mapping is not one to one, so an enumerator cannot be recovered from its text: MyMusic and
// RecentlyUsed both give "my_music".
std::string EventEnums::StringValue(PadScreenArrivedFromDetail detail) {
    using D = PadScreenArrivedFromDetail;
    switch (detail) {
        case D::Unspecified:
            return "unspecified";
        case D::Catalog:
            return "catalog";
        case D::MyMusic:
            return "my_music";
        case D::RecentlyUsed:
            return "my_music";
        case D::NewContent:
            return "new_content";
        case D::FirstOpen:
            return "first_open";
        case D::FirstTime:
            return "first_time";
        case D::SkipTutorial:
            return "skip_tutorial";
        case D::FreePad:
            return "free_pad";
        case D::LessonPad:
            return "lesson_pad";
        case D::Lesson:
            return "lesson";
        case D::LessonList:
            // The lesson list goes out as "sample_pack_detail", the same text
            // FreePadDismissReasonValue uses for it.
            return "sample_pack_detail";
    }
    OutOfRange("origin", static_cast<int>(detail));
}

std::string EventEnums::StringValue(CustomOnboardingSlide slide) {
    switch (slide) {
        case CustomOnboardingSlide::WelcomeScreen:
            return "welcome_screen";
        case CustomOnboardingSlide::FavouriteGenreScreen:
            return "favourite_genre_screen";
        case CustomOnboardingSlide::ContentScreen:
            return "content_screen";
        case CustomOnboardingSlide::GameplayScreen:
            return "gameplay_screen";
    }
    OutOfRange("type", static_cast<int>(slide));
}

std::string EventEnums::StringValue(BannerClickedEnum type) {
    switch (type) {
        case BannerClickedEnum::CrossPromo:
            return "cross_promo";
        case BannerClickedEnum::NewContent:
            return "new_content";
    }
    OutOfRange("type", static_cast<int>(type));
}

std::string StringValue(PreviewLessonStateEnum state) {
    switch (state) {
        case PreviewLessonStateEnum::Listen:
            return "listen";
        case PreviewLessonStateEnum::Stop:
            return "stop";
    }
    OutOfRange("state", static_cast<int>(state));
}

std::string EventEnums::StringValue(ResultScreenDismissReason reason) {
    switch (reason) {
        case ResultScreenDismissReason::Next:
            return "next";
        case ResultScreenDismissReason::Retry:
            return "retry";
        case ResultScreenDismissReason::Back_To_Catalog:
            return "back_to_catalog";
        case ResultScreenDismissReason::Done:
            return "done";
    }
    // An unknown reason does not throw here: a value of 4 yields "4", so the event that carries it
    // can still be sent.
    return std::to_string(static_cast<int>(reason));
}

std::string StringValue(UnlockSamplePackDismissReason reason) {
    switch (reason) {
        case UnlockSamplePackDismissReason::LoadPack:
            return "load_pack";
        case UnlockSamplePackDismissReason::BackToCatalog:
            return "back_to_catalog";
    }
    return "unknown_reason";
}

std::string StringValue(ProgressTabEnum tab) {
    switch (tab) {
        case ProgressTabEnum::StatTab:
            return "statistics";
        case ProgressTabEnum::TrophyTab:
            return "trophy";
    }
    // Throws the plain ArgumentException, unlike the overloads that go through OutOfRange; a value
    // of 2 gives "Unknown tab 2".
    throw engine::ArgumentException("Unknown tab " + std::to_string(static_cast<int>(tab)));
}

}  // namespace StompwellScripts::Event
