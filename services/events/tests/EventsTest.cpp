#include <gtest/gtest.h>

#include "engine/core/Exception.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/testing/EngineTest.h"
#include "services/events/AmplitudeSender.h"
#include "services/events/EventManager.h"

using namespace StompwellScripts;
using Event::EventEnums;
using Orvix::Kit::EventKit::AppTrackingTransparency;

namespace {

class EventsTest : public engine::testing::EngineTest {
protected:
    Content::Data::SamplePack pack{"Devevuz", "Devevuz", "Fixture", Content::Data::SamplePackDifficulty::Easy, "p", 1.0f,
                                   1, true, nullptr, "d", "s"};
    Event::LoggingEventManager events;
    Analytics::LoggingAmplitudeSender amplitude{"lesson_opti_b"};
};

TEST_F(EventsTest, PackLoadIsAnActivityReportWithTheSourceWireName) {
    events.SendPackLoad(pack, EventEnums::SamplePackClickedFrom::FinishTutorial);
    EXPECT_TRUE(log.Contains(
        R"([EventManager] activity_report {"activity_report_kind":"load_sample_pack_on_pad_screen","activity_report_content":"{\"sample_pack_id\":\"Devevuz\",\"from\":\"tutorial_end\"}"})"));
    EXPECT_THROW(events.SendPackLoad(pack, static_cast<EventEnums::SamplePackClickedFrom>(42)),
                 engine::ArgumentOutOfRangeException);
}

TEST_F(EventsTest, WireNamesAndTheirRangeErrors) {
    EXPECT_EQ(EventEnums::StringValue(EventEnums::PadScreenArrivedFromDetail::RecentlyUsed), "my_music");
    EXPECT_EQ(EventEnums::StringValue(EventEnums::PadScreenArrivedFromDetail::LessonList), "sample_pack_detail");
    EXPECT_EQ(EventEnums::StringValue(EventEnums::CustomOnboardingSlide::GameplayScreen), "gameplay_screen");
    EXPECT_EQ(Event::FreePadDismissReasonValue(Common::ScreenNavigationEnum::LessonPad), "lesson_tooltip");
    try {
        Event::FreePadDismissReasonValue(Common::ScreenNavigationEnum::FreePad);
        FAIL();
    } catch (const engine::ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName(), "reason");
    }
    try {
        EventEnums::StringValue(static_cast<EventEnums::PadScreenArrivedFromDetail>(99));
        FAIL();
    } catch (const engine::ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName(), "origin");
    }
}

TEST_F(EventsTest, PreviewPlayedNeedsAPack) {
    try {
        events.SendPreviewPlayed(nullptr, "catalog");
        FAIL();
    } catch (const engine::Exception& e) {
        EXPECT_STREQ(e.what(), "Object is null");
    }
    events.SendPreviewPlayed(&pack, "");
    EXPECT_TRUE(log.Contains(R"(preview_play)"));
}

TEST_F(EventsTest, TrackingTransparencyCallsBackOnceNotDetermined) {
    int calls = 0;
    AppTrackingTransparency::AuthorizationStatus status{};
    events.EnableTrackingTransparency(true, [&](auto s) { ++calls, status = s; });
    events.EnableTrackingTransparency(false, [&](auto s) { ++calls, status = s; });
    events.EnableTrackingTransparency(false, nullptr);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(status, AppTrackingTransparency::AuthorizationStatus::NOT_DETERMINED);
    EXPECT_TRUE(log.Contains("ATT is currently only supported on iOs"));
    EXPECT_TRUE(log.Contains("App Tracking Transparency isn't desired, make sure this is normal"));
}

TEST_F(EventsTest, OncePerInstallationEvents) {
    engine::io::PlayerPrefs::DeleteAll();
    for (int i = 0; i < 2; ++i) {
        events.SendOnboardingCompleted();
        amplitude.SendOpenAppEvent("catalog-v1");
        amplitude.SendEnterAppEvent();
    }
    int onboarding = 0, firstOpen = 0, enter = 0;
    for (const auto& m : log.Messages(engine::LogSeverity::Info)) {
        onboarding += m.find("tmp_onboarding_completed") != std::string::npos;
        firstOpen += m.find("First Open") != std::string::npos;
        enter += m.find("Enter App") != std::string::npos;
    }
    EXPECT_EQ(onboarding, 1);
    EXPECT_EQ(firstOpen, 1);
    EXPECT_EQ(enter, 1);
    EXPECT_TRUE(log.Contains(R"({"Catalog":"catalog-v1","LessonOpti":"lesson_opti_b"})"));
}

TEST_F(EventsTest, FreePadDismissFormatsTheDuration) {
    amplitude.SendFreePadDismiss("Devevuz", 3, 12.345f, Common::ScreenNavigationEnum::CatalogueScreen);
    EXPECT_TRUE(log.Contains(R"("Duration":"12.35")"));
    EXPECT_THROW(amplitude.SendFreePadDismiss("Devevuz", 3, 1.0f, Common::ScreenNavigationEnum::None),
                 engine::ArgumentOutOfRangeException);
}

}  // namespace
