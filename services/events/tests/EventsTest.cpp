/*
 * Pins the exact wire names and values of the event facade, then the failure rules, the once-only
 * onboarding event, the instance id column and the product-analytics sender. The facade tests run
 * the real EventManagerImpl over a recording sender and compare its text lines; the others drive
 * the SDK layer and read back its recorded calls, the log or PlayerPrefs. The expected strings are
 * written out in full, so a renamed event or a reordered key fails here.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "engine/core/Exception.h"
#include "engine/core/GameObject.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/testing/EngineTest.h"
#include "platform/sdk/Sdks.h"
#include "services/events/AmplitudeSender.h"
#include "services/events/EventManager.h"
#include "services/events/FirebaseInterceptor.h"
#include "services/events/testing/RecordingEventSender.h"

using namespace StompwellScripts;
using Common::ScreenNavigationEnum;
using Event::EventEnums;

namespace {

struct Host : engine::Behaviour {};

// Gives each test a fresh facade, a recording sender and two packs.
class EventsTest : public engine::testing::EngineTest {
protected:
    Content::Data::SamplePack pack{"Devevuz", "Devevuz", "Fixture", Content::Data::SamplePackDifficulty::Easy,
                                   "p",       1.0f,      1,         true,
                                   nullptr,   "d",       "s"};
    // Its id differs from that of `pack`, so a suggestion event shows which of the two packs went
    // into which key.
    Content::Data::SamplePack other{"Brisel", "Brisel", "Fixture", Content::Data::SamplePackDifficulty::Easy,
                                    "p",      1.0f,     1,         true,
                                    nullptr,  "d",      "s"};
    // Declared before `events`, which keeps its address: members are built in this order and
    // destroyed in reverse, so the sender is there for the facade's whole life.
    Event::testing::RecordingEventSender sender;
    Event::EventManagerImpl events{&sender};
    // The SDK objects are reached through Shared() and outlast a single test, so settings such as
    // a forced failure must not carry over into the next one.
    void SetUp() override { platform::sdk::ResetAll(); }

    // Runs one call and returns the single line it produced. Earlier lines are cleared first; when
    // the call sends nothing or more than once, the result is a text such as "sent 0" or "sent 2",
    // which matches no expected line and shows the count in the failure message.
    std::string Sent(const std::function<void()>& call) {
        sender.sent.clear();
        call();
        return sender.sent.size() == 1 ? sender.sent[0] : "sent " + std::to_string(sender.sent.size());
    }
};

TEST_F(EventsTest, EveryOperationSendsItsWireNameAndValue) {
    const std::string id = "Devevuz";
    // Each case pairs a deferred call with its line. "P" marks a plain event and "A" an activity
    // report. The recorder puts a space before the value even when that is empty, so "P
    // application_start " must keep its trailing space.
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { events.SendApplicationStartEvent(); }, "P application_start "},
        {[&] { events.SendPackLoad(pack, EventEnums::SamplePackClickedFrom::NewContent); },
         R"(A load_sample_pack_on_pad_screen {"sample_pack_id":"Devevuz","from":"new_content"})"},
        {[&] { events.SendLessonPreviewStateChange(Event::PreviewLessonStateEnum::Listen, "l1"); },
         R"(A preview_lesson {"type":"listen","lesson_id":"l1"})"},
        {[&] {
             // The fields are filled by position. The counters 1, 2 and 3 all differ, so a mix-up
             // between them would show, and 0.5f has an exact binary form, so its text has no
             // rounding digits.
             events.SendLessonScoreResult({"LESSON_LIST_SCREEN", id, "l1", 0.5f, false, 1, 2, 3});
         },
         R"(A lesson_report {"start_origin":"LESSON_LIST_SCREEN","sample_pack_id":"Devevuz","lesson_id":"l1","score":0.5,"pack_type":"reward_video","nb_steps_errors":1,"nb_steps_too_fast":2,"nb_steps_too_long":3})"},
        {[&] { events.SendLessonResultScreenDisplayed(id, "l1"); },
         R"(A lesson_result_screen_displayed {"sample_pack_id":"Devevuz","lesson_id":"l1"})"},
        {[&] {
             events.SendLessonResultScreenDismissed(id, "l1",
                                                    EventEnums::ResultScreenDismissReason::Back_To_Catalog);
         },
         R"(A lesson_result_screen_dismiss {"sample_pack_id":"Devevuz","lesson_id":"l1","reason":"back_to_catalog"})"},
        {[&] {
             // No enumerator has the value 7; the event still goes out, with the number as its
             // reason.
             events.SendLessonResultScreenDismissed(id, "l1",
                                                    static_cast<EventEnums::ResultScreenDismissReason>(7));
         },
         R"(A lesson_result_screen_dismiss {"sample_pack_id":"Devevuz","lesson_id":"l1","reason":"7"})"},
        {[&] { events.SendLessonTrackingTimeSpent(id); }, R"(A game_above_30_sec {"pack_id":"Devevuz"})"},
        {[&] { events.SendSamplePackCompleted(id); }, R"(A sample_pack_completed {"pack_id":"Devevuz"})"},
        {[&] { events.SendAdditionalContentSynchronizationError("boom"); },
         "A additional_content_sync_error boom"},
        {[&] { events.SendCustomRatingPopupDisplayed(); }, "A custom_rating_popup_displayed "},
        {[&] { events.SendCustomRatingPopupClickOk(); }, "A custom_rating_popup_click_ok "},
        {[&] { events.SendCustomRatingPopupClickNoThanks(); }, "A custom_rating_popup_click_no_thanks "},
        {[&] { events.SendSamplePackDownloaderError("e"); }, "A sample_pack_downloader_error e"},
        {[&] { events.SendUiClickEvent("play"); }, "A ui_click play"},
        {[&] { events.SendBottomBarClicked("catalog"); }, R"(A user_click_bottom_bar {"target":"catalog"})"},
        {[&] { events.SendGdprConsentDisplayedEvent("launch"); },
         R"(P view_display {"source":"launch","current":"app_popup_gdpr"})"},
        {[&] { events.SendGdprConsentAcceptedClickEvent("launch"); },
         R"(P button_pressed {"source":"launch","current":"app_popup_gdpr","button_kind":"gdpr_accepted","button_content":""})"},
        {[&] { events.SendGdprConsentDeclinedClickEvent("launch"); },
         R"(P button_pressed {"source":"launch","current":"app_popup_gdpr","button_kind":"gdpr_declined","button_content":""})"},
        {[&] { events.SendRecordStart(); }, "A user_record_start "},
        {[&] { events.SendRecordStop(); }, "A user_record_stop "},
        {[&] { events.SendRecordFailed(); }, "A user_record_failed "},
        {[&] { events.SendRecordPlayPreview("r1", "my_music"); },
         R"(A user_play_record {"record_id":"r1","source":"my_music"})"},
        {[&] { events.SendRecordDismissPopup("save", "r1", 2.5f); },
         R"(A pop_up_record_dismiss {"record_id":"r1","action":"save","duration":"2.5"})"},
        {[&] { events.SendRecordShared("popup", "r1"); },
         R"(A user_share_record {"record_id":"r1","source":"popup"})"},
        {[&] { events.SendRecordRenamed("r1"); }, R"(A user_rename_record_my_records {"record_id":"r1"})"},
        {[&] { events.SendRecordFirstRecord(); }, "A user_click_record_first_track "},
        {[&] { events.SendPreviewPlayed(&pack, "catalog"); },
         R"(A preview_play {"source":"catalog","sample_pack_id":"Devevuz"})"},
        {[&] { events.SendFreePadUsageBegin(EventEnums::PadScreenArrivedFromDetail::RecentlyUsed); },
         R"(A user_play_free_pad_display {"from":"my_music"})"},
        {[&] { events.SendFreePadUsageEnd(12, 3.5f, id, ScreenNavigationEnum::CatalogueScreen); },
         R"(A user_play_free_pad_dismiss {"nb_actions":12,"duration":3.5,"pack_id":"Devevuz","reason":"catalog"})"},
        {[&] { events.SendStartLesson(id, "l1", ScreenNavigationEnum::LessonList); },
         R"(A user_start_lesson {"sample_pack_id":"Devevuz","lesson_id":"l1","from":"LESSON_LIST_SCREEN"})"},
        {[&] { events.SendLessonCloseClick(id, "l1"); },
         R"(A lesson_back_clicked {"sample_pack_id":"Devevuz","lesson_id":"l1"})"},
        {[&] { events.SendProgressTabDisplay(Event::ProgressTabEnum::TrophyTab); },
         R"(A progress_screen_displayed {"kind":"trophy"})"},
        {[&] { events.SendTrophyUnlockScreenDisplayed("lessons_bronze"); },
         R"(A unlocked_trophy_screen_displayed {"trophy_id":"lessons_bronze"})"},
        {[&] { events.SendPackDownloadStart(id); }, "A download_pack_start Devevuz"},
        {[&] { events.SendPackDownloadEnd(id); }, "A download_pack_end Devevuz"},
        {[&] { events.SendPreviewDownloadStart(id); }, "A download_preview_start Devevuz"},
        {[&] { events.SendPreviewDownloadEnd(id); }, "A download_preview_end Devevuz"},
        {[&] { events.SendCatalogueDownloadStart(); }, "A download_catalogue_start "},
        {[&] { events.SendCatalogueDownloadEnd(); }, "A download_catalogue_end "},
        {[&] { events.SendInitDynamicViewStart(); }, "A init_dynamic_view_start "},
        {[&] { events.SendInitDynamicViewEnd(); }, "A init_dynamic_view_end "},
        {[&] { events.SendIncentivePopupDisplayed(); }, "A modal_first_xp_displayed "},
        {[&] { events.SendIncentivePopupDismiss(false); },
         R"(A modal_first_xp_dismiss {"user_answer":"no"})"},
        {[&] { events.SendCustomOnboardingSlideDisplayed(EventEnums::CustomOnboardingSlide::ContentScreen); },
         R"(P onboarding_custom_slide_displayed {"slide":"content_screen"})"},
        {[&] { events.SendCustomOnboardingSelectedCategory("category_hiphop", true); },
         R"(P onboarding_selected_category {"category":"category_hiphop","auto_selected":"True"})"},
        {[&] { events.SendSamplePackSuggestionDisplayed(pack); },
         R"(A sample_pack_suggestion_displayed {"sample_pack_id":"Devevuz"})"},
        {[&] {
             // With no chosen pack the key must remain, holding an empty text.
             events.SendSamplePackSuggestionDismiss(pack, Event::UnlockSamplePackDismissReason::BackToCatalog,
                                                    nullptr);
         },
         R"(A sample_pack_suggestion_dismiss {"sample_pack_id":"Devevuz","reason":"back_to_catalog","chosen_pack":""})"},
        {[&] {
             // An unknown reason becomes "unknown_reason" here, where the lesson result screen
             // would send the digits. Passing `other` also checks that the chosen pack's id,
             // "Brisel", is not confused with the suggested one.
             events.SendSamplePackSuggestionDismiss(
                 pack, static_cast<Event::UnlockSamplePackDismissReason>(9), &other);
         },
         R"(A sample_pack_suggestion_dismiss {"sample_pack_id":"Devevuz","reason":"unknown_reason","chosen_pack":"Brisel"})"},
        {[&] { events.SendSuggestionScroll(pack); }, R"(A suggestion_scroll {"sample_pack_id":"Devevuz"})"},
        {[&] { events.SendAllowNotificationPopupDisplay(); }, "A push_pop_up_optin_custom_displayed "},
        {[&] { events.SendAllowNotificationPopupDismiss(true); }, "A push_pop_up_optin_custom_dismiss yes"},
        {[&] { events.SendNativeAllowNotificationPopupDisplay(); }, "A push_optin_native_displayed "},
        {[&] { events.SendNativeAllowNotificationPopupDismiss(false); }, "A push_optin_native_dismiss no"},
        {[&] { events.SendReminderNotificationScheduled("rem-1"); }, "A push_scheduled rem-1"},
        {[&] { events.SendAppOpeningFromNotification("n-1"); }, "A open_local_push_notification n-1"},
        {[&] { events.SendCancelUnfinishedLessonNotification(); },
         "A cancel_unfinished_lesson_notification "},
        {[&] {
             // The enumerator and its wire text differ: LessonList is expected as
             // "sample_pack_detail".
             events.SendSamplePackDetailDisplayed(EventEnums::PadScreenArrivedFromDetail::LessonList, id);
         },
         R"(A sample_pack_detail_displayed {"from":"sample_pack_detail","sample_pack_id":"Devevuz"})"},
        {[&] { events.SendSamplePackDetailDismiss(ScreenNavigationEnum::LessonPad, id); },
         R"(A sample_pack_detail_dismiss {"reason":"start_lesson","sample_pack_id":"Devevuz"})"},
        {[&] { events.SendBannerClicked(EventEnums::BannerClickedEnum::CrossPromo, std::nullopt); },
         R"(A banner_clicked {"type":"cross_promo"})"},
        {[&] { events.SendBannerClicked(EventEnums::BannerClickedEnum::NewContent, id); },
         R"(A banner_clicked {"type":"new_content","sample_pack_id":"Devevuz"})"},
        {[&] { events.SendEvent("custom", "v"); }, "P custom v"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports all the wrong lines, and
    // each expected text identifies its own case.
    for (const auto& [call, expected] : cases) EXPECT_EQ(Sent(call), expected);
}

TEST_F(EventsTest, ValuesOutsideTheirTablesThrowNamingTheArgument) {
    // Turns the outcome of a call into text that can be compared: "range " plus the parameter name
    // for an out-of-range argument, the message for another engine exception, and "no throw" when
    // the call returns.
    auto param = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const engine::ArgumentOutOfRangeException& e) {
            return "range " + e.ParamName();
        } catch (const engine::Exception& e) {
            return std::string(e.what());
        }
        return std::string("no throw");
    };
    // The casts produce values without an enumerator. The two cases with real enumerators, FreePad
    // and CatalogueScreen, show that a valid screen can still be outside the table of one
    // operation. The expected names are those carried by the exception, such as "source" for a
    // parameter the header calls `from`.
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { events.SendPackLoad(pack, static_cast<EventEnums::SamplePackClickedFrom>(42)); },
         "range source"},
        {[&] { events.SendFreePadUsageBegin(static_cast<EventEnums::PadScreenArrivedFromDetail>(42)); },
         "range origin"},
        {[&] { events.SendLessonPreviewStateChange(static_cast<Event::PreviewLessonStateEnum>(5), "l"); },
         "range state"},
        {[&] { events.SendBannerClicked(static_cast<EventEnums::BannerClickedEnum>(5), std::nullopt); },
         "range type"},
        {[&] {
             events.SendCustomOnboardingSlideDisplayed(static_cast<EventEnums::CustomOnboardingSlide>(9));
         },
         "range type"},
        {[&] { events.SendFreePadUsageEnd(1, 1.0f, "p", ScreenNavigationEnum::FreePad); }, "range reason"},
        {[&] { events.SendSamplePackDetailDismiss(ScreenNavigationEnum::CatalogueScreen, "p"); },
         "range reason"},
        {[&] { events.SendProgressTabDisplay(static_cast<Event::ProgressTabEnum>(4)); }, "Unknown tab 4"},
        {[&] { events.SendPreviewPlayed(nullptr, "catalog"); }, "Object is null"},
    };
    for (const auto& [call, expected] : cases) EXPECT_EQ(param(call), expected);
    // The arguments must be checked before anything is sent: after all the throwing calls the
    // sender has no line at all.
    EXPECT_EQ(sender.sent.size(), 0u);
}

TEST_F(EventsTest, OnboardingCompletionIsSentOnceAcrossLaunches) {
    events.SendOnboardingCompleted();
    // A second facade stands in for the next start of the app: it shares no members with the
    // first, so just the stored mark can stop it from sending again.
    Event::EventManagerImpl nextLaunch(&sender);
    nextLaunch.SendOnboardingCompleted();
    EXPECT_EQ(sender.sent, (std::vector<std::string>{"A tmp_onboarding_completed "}));
    // The key is spelled out instead of using OnboardingCompletionKey, so a change to the constant
    // fails here.
    EXPECT_EQ(engine::io::PlayerPrefs::GetInt("orvix_complete_onboarding", 0), 1);
}

TEST_F(EventsTest, TheInstanceIdColumnAppearsOnceFetchedAndSurvivesAFailedFetch) {
    using Builder = Orvix::Kit::EventKit::Event::Builder;
    Builder before("t", "v");
    // Nothing is cached yet, so the interceptor starts without an id, and the builder passed to it
    // must stay without the column.
    Event::FirebaseInterceptor firebase;
    firebase.Intercept(before);
    EXPECT_FALSE(before.Has("firebase_app_instance_id"));
    EXPECT_TRUE(log.Contains("Firebase Instance Id could not (yet?) be fetched"));

    firebase.FetchId();
    // The answer is posted to the main thread's queue, so the test has to pump until it arrives.
    // ASSERT stops the test here on a timeout, as the later steps need the cached id.
    ASSERT_TRUE(PumpUntil([&] { return firebase.id().has_value(); }));
    EXPECT_EQ(engine::io::PlayerPrefs::GetString("faii_cache"), "app-instance-0001");
    // Built after the id was stored, so it starts with the cached one before its own fetch is
    // made.
    Event::FirebaseInterceptor nextLaunch;
    platform::sdk::CrashReporting::Shared().Configure({.fail = true});
    nextLaunch.FetchId();
    // Waiting for the warning proves that the failed answer has been handled. Without it, the
    // check below could pass simply because the fetch had not finished.
    ASSERT_TRUE(PumpUntil([&] { return log.Contains("could not be fetched; keeping the previous one"); }));
    Builder after("t", "v");
    nextLaunch.Intercept(after);
    // Build is called on the moved builder, so `after` is not used again.
    const auto event = std::move(after).Build();
    EXPECT_EQ(std::get<Orvix::Kit::EventKit::SharedText>(*event.Find("firebase_app_instance_id")),
              "app-instance-0001");
}

TEST_F(EventsTest, ProductEventsWaitForTheClientAndReachItInOrder) {
    // The callback's text turns up as the "LessonOpti" property of the "First Open" event.
    Analytics::AmplitudeSenderImpl amplitude([] { return std::string("previews_ftue"); });
    amplitude.SendOpenAppEvent("catalog_b");
    // Repeats the call on purpose: the expected list has a single "First Open".
    amplitude.SendOpenAppEvent("catalog_b");
    amplitude.SendLessonFinished("Devevuz", "l1", 0.756f, true, 0, 1, 2, 3);
    amplitude.SendIncentivePopupDismiss(false);
    // The first-session mark is already stored although no client is attached.
    EXPECT_EQ(engine::io::PlayerPrefs::GetInt("ampl_1st_session_done", 0), 1);
    amplitude.SetSdkReference(nullptr);
    // Attaching null must leave the queue alone. Four matches the calls expected between "Init"
    // and "Share Record": the first open, the finished lesson, its counter increment and the popup
    // dismissal.
    EXPECT_EQ(amplitude.QueuedCalls(), 4u);

    // Creating the client performs the setup calls, so "Instance" through "Init" come before the
    // queued events.
    auto* client = Analytics::AmplitudeInitializer::GetAmplitudeSender(
        "482913", "0123456789abcdef0123456789abcdef", true, true);
    amplitude.SetSdkReference(client);
    // Attaching a real client empties the queue at once; the share event sent after this goes
    // behind the queued ones.
    EXPECT_EQ(amplitude.QueuedCalls(), 0u);
    amplitude.SendRecordShared(ScreenNavigationEnum::RecordScreen, "Devevuz");
    // The values show the conversions: 0.756f is sent as the text "0.76", true as "Yes", and the
    // four counts as numbers. RecordScreen is labelled "My Music" in a share event.
    const std::vector<std::string> expected = {
        "Instance 482913",
        "TrackSessionEvents true",
        "UseAdvertisingIdForDeviceId",
        "Init",
        R"(LogEvent First Open {"Catalog":"catalog_b","LessonOpti":"previews_ftue"})",
        R"(LogEvent Finish Lesson {"Sample Pack id":"Devevuz","Lesson id":"l1","Score":"0.76","Next Lesson Unlocked":"Yes","Nb Inputs No Completed":0,"Nb Inputs Error":1,"Nb Inputs Too Fast":2,"Nb Inputs Too Long":3})",
        "Add Lessons Finished 1",
        R"(LogEvent modal_first_xp_dismiss {"reason":"false"})",
        R"(LogEvent Share Record {"From":"My Music","Sample Pack id":"Devevuz"})",
    };
    // Compares the whole list, so an extra, missing or misplaced call fails.
    EXPECT_EQ(platform::sdk::ProductAnalytics::Shared().Calls(), expected);
    // The second argument given to the client's creation must not show up in the log.
    EXPECT_FALSE(log.Contains("0123456789abcdef0123456789abcdef"));

    // One event comes before tracking is disabled and one after it: the first must not stay queued
    // and the second must not be added.
    Analytics::AmplitudeSenderImpl off;
    off.SendEnterAppEvent();
    off.DisableTracking();
    off.SendLessonButtonClick();
    EXPECT_EQ(off.QueuedCalls(), 0u);
}

TEST_F(EventsTest, ProductLabelsFollowTheirTables) {
    using Analytics::OriginLabel;
    using Detail = EventEnums::PadScreenArrivedFromDetail;
    // The same screen gives two labels: with the flag and an arrival detail the detail wins, "New
    // Content"; without them the screen's own label is used, "Catalog".
    EXPECT_EQ(OriginLabel(ScreenNavigationEnum::CatalogueScreen, true, Detail::NewContent), "New Content");
    EXPECT_EQ(OriginLabel(ScreenNavigationEnum::CatalogueScreen), "Catalog");
    // With the flag set and an unspecified detail, RecordScreen reads "Recently Played", not the
    // "My Music" that a share event uses for it.
    EXPECT_EQ(OriginLabel(ScreenNavigationEnum::RecordScreen, true, Detail::Unspecified), "Recently Played");
    EXPECT_EQ(OriginLabel(ScreenNavigationEnum::IncentivePopup), "Modale 1st XP");
    EXPECT_EQ(Analytics::ArrivalLabel(Detail::RecentlyUsed), "My Music");
    EXPECT_EQ(Analytics::TabLabel(Screen::BottomTabBarTab::Progression), "Progress");
    try {
        OriginLabel(ScreenNavigationEnum::SettingsScreen);
        // Reached just when nothing was thrown; an origin without a label must raise an exception,
        // not return an empty text.
        FAIL();
    } catch (const engine::ArgumentOutOfRangeException& e) {
        EXPECT_STREQ(e.what(), "Unmanaged (by Amplitude) Navigation origin SettingsScreen");
    }
    // A null argument queries the current locale without changing it.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the text behind the returned pointer.
    const std::string saved = previous ? previous : "C";
    // French writes a decimal comma, so number formatting that followed the C locale would give
    // "0,76". Where this locale is not installed, the call changes nothing and the checks run
    // under the current one.
    std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    EXPECT_EQ(Analytics::TwoDecimals(0.756f), "0.76");
    // Whole numbers keep both decimals: 12.0f gives "12.00".
    EXPECT_EQ(Analytics::TwoDecimals(12.0f), "12.00");
    // The numeric locale belongs to the whole process, so it is put back for the tests that
    // follow.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
