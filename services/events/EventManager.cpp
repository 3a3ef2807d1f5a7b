/*
 * Turns calls about screens, lessons, records and downloads into named events and passes them to
 * the kit's event sender. They take one of two channels: SendEvent for general events and
 * SendActivity for activity reports, with SendActivityMap building the JSON for reports made only
 * of texts. The content is an empty string, a bare text or a JSON object whose keys keep the order
 * in which they were inserted. Enumeration texts are worked out before the sender is called, so a
 * value that makes the conversion throw leaves nothing sent. Apart from the sender pointer, the
 * state used here is the stored mark that limits the onboarding report.
 */
#include "services/events/EventManager.h"

#include <nlohmann/json.hpp>

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "foundation/base/Precondition.h"

namespace StompwellScripts::Event {

using Orvix::Kit::BaseKit::Utils::Precondition;
using ordered = nlohmann::ordered_json;

namespace {
// Answer format shared by the popup dismissals; some put it in a map and others send it as the
// whole content.
std::string YesNo(bool answer) {
    return answer ? "yes" : "no";
}

// Accepts just the two destinations listed and throws for others. It cannot be merged with
// FreePadDismissReasonValue: LessonPad is "start_lesson" here but "lesson_tooltip" there.
std::string PackDetailDismissReason(ScreenNavigationEnum reason) {
    switch (reason) {
        case ScreenNavigationEnum::FreePad:
            return "free_pad";
        case ScreenNavigationEnum::LessonPad:
            return "start_lesson";
        default:
            throw engine::ArgumentOutOfRangeException("reason is out of range: " + Common::ToString(reason),
                                                      "reason");
    }
}

// Common body of the two consent button events, which differ only in the kind. The value starts as
// JSON null and becomes an object at the first key assignment. The empty button_content is still
// written, so the key is present in both events.
std::string GdprButton(const std::string& source, const char* kind) {
    ordered value;
    value["source"] = source;
    value["current"] = "app_popup_gdpr";
    value["button_kind"] = kind;
    value["button_content"] = "";
    return value.dump();
}
}  // namespace

// Defined outside the unnamed namespace, so it has external linkage, unlike the helpers above.
// Four destinations have a text; any other throws, which in SendFreePadUsageEnd happens before
// anything is sent.
std::string FreePadDismissReasonValue(ScreenNavigationEnum reason) {
    switch (reason) {
        case ScreenNavigationEnum::LessonList:
            return "sample_pack_detail";
        case ScreenNavigationEnum::IncentivePopup:
            return "incentive_popup";
        case ScreenNavigationEnum::LessonPad:
            return "lesson_tooltip";
        case ScreenNavigationEnum::CatalogueScreen:
            return "catalog";
        default:
            throw engine::ArgumentOutOfRangeException("reason is out of range: " + Common::ToString(reason),
                                                      "reason");
    }
}

EventManagerImpl::EventManagerImpl(Orvix::Kit::EventKit::EventSender* eventSender)
    : _eventSender(eventSender) {
    // Checked once at construction, because the methods below use the pointer without testing it
    // again.
    Precondition::CheckNotNull(eventSender);
}

void EventManagerImpl::SendEvent(const std::string& eventType, const std::string& value) {
    _eventSender->SendEvent(eventType, value);
}

void EventManagerImpl::AddInterceptor(Orvix::Kit::EventKit::EventInterceptor* interceptor) {
    _eventSender->AddInterceptor(interceptor);
}

// Single exit for activity reports: both the bare texts and the JSON built in this class pass
// through here, unchanged.
void EventManagerImpl::SendActivity(const std::string& kind, const std::string& content) {
    _eventSender->SendActivityReportEvent(kind, content);
}

// Every value is written as a JSON string, so methods with numeric fields build their object
// themselves. A repeated key would keep its first position and take the last text. The dump throws
// on text that is not valid UTF-8, and then nothing is sent.
void EventManagerImpl::SendActivityMap(const std::string& kind,
                                       std::initializer_list<std::pair<const char*, std::string>> map) {
    // Starts as an explicit object so that an empty map would give "{}"; a default-constructed
    // value would dump as "null".
    ordered value = ordered::object();
    for (const auto& [key, text] : map) value[key] = text;
    SendActivity(kind, value.dump());
}

void EventManagerImpl::SendApplicationStartEvent() {
    SendEvent("application_start", "");
}

// The callback is moved into the kit call, so it must not be used here afterwards.
void EventManagerImpl::EnableTrackingTransparency(bool enabled, TrackingCallback callback) {
    _eventSender->EnableTrackingTransparency(enabled, std::move(callback));
}

void EventManagerImpl::SendPreviewPlayed(const SamplePack* samplePack, const std::string& source) {
    // The pack arrives as a pointer here, so it is checked before its Id is read; the methods that
    // take a reference need no such check.
    Precondition::CheckNotNull(samplePack);
    SendActivityMap("preview_play", {{"source", source}, {"sample_pack_id", samplePack->Id}});
}

void EventManagerImpl::SendPackLoad(const SamplePack& samplePack, EventEnums::SamplePackClickedFrom from) {
    SendActivityMap("load_sample_pack_on_pad_screen",
                    {{"sample_pack_id", samplePack.Id}, {"from", EventEnums::StringValue(from)}});
}

// Sends the report at most once for as long as the stored key survives. Only the presence of the
// key counts, not its value, so storing 0 would also suppress the report.
void EventManagerImpl::SendOnboardingCompleted() {
    if (engine::io::PlayerPrefs::HasKey(OnboardingCompletionKey)) return;
    SendActivity("tmp_onboarding_completed", "");
    // Set once the report is handed to the kit, so a throw leaves it to a later launch.
    engine::io::PlayerPrefs::SetInt(OnboardingCompletionKey, 1);
    // Saves at once, to keep the gap short in which the report is out but the mark is not yet
    // stored.
    engine::io::PlayerPrefs::Save();
}

// Takes the general event channel rather than the activity one, as does
// SendCustomOnboardingSelectedCategory, so the two onboarding screen events stay together.
void EventManagerImpl::SendCustomOnboardingSlideDisplayed(EventEnums::CustomOnboardingSlide slide) {
    ordered value;
    value["slide"] = EventEnums::StringValue(slide);
    SendEvent("onboarding_custom_slide_displayed", value.dump());
}

void EventManagerImpl::SendAppOpeningFromNotification(const std::string& identifier) {
    SendActivity("open_local_push_notification", identifier);
}

void EventManagerImpl::SendFreePadUsageBegin(EventEnums::PadScreenArrivedFromDetail from) {
    SendActivityMap("user_play_free_pad_display", {{"from", EventEnums::StringValue(from)}});
}

// Builds its own object because the action count and the duration go out as JSON numbers, which
// SendActivityMap cannot write.
void EventManagerImpl::SendFreePadUsageEnd(int nbActions, float duration, const std::string& samplePackId,
                                           ScreenNavigationEnum reason) {
    ordered value;
    value["nb_actions"] = nbActions;
    // The float is widened to the library's double, so 2.5f is written as 2.5 but 0.1f as
    // 0.10000000149011612. A NaN or infinite duration is written as null.
    value["duration"] = duration;
    value["pack_id"] = samplePackId;
    value["reason"] = FreePadDismissReasonValue(reason);
    SendActivity("user_play_free_pad_dismiss", value.dump());
}

void EventManagerImpl::SendLessonPreviewStateChange(PreviewLessonStateEnum state,
                                                    const std::string& lessonId) {
    // The unqualified StringValue resolves to the free overload of this namespace; the overloads
    // for enumerations nested in EventEnums need the qualifier.
    SendActivityMap("preview_lesson", {{"type", StringValue(state)}, {"lesson_id", lessonId}});
}

// The wire name says "back", not "close"; search for "lesson_back_clicked" when tracing this
// event.
void EventManagerImpl::SendLessonCloseClick(const std::string& samplePackId, const std::string& lessonId) {
    SendActivityMap("lesson_back_clicked", {{"sample_pack_id", samplePackId}, {"lesson_id", lessonId}});
}

void EventManagerImpl::SendStartLesson(const std::string& samplePackId, const std::string& lessonId,
                                       ScreenNavigationEnum origin) {
    const auto from = Common::ScreenNavigation::GetNavigationOriginStringOrLog(origin, "user_start_lesson");
    // An origin without a text drops the event quietly for the caller, where the other reason and
    // origin conversions in this class throw or send a substitute text.
    if (!from) return;
    SendActivityMap("user_start_lesson",
                    {{"sample_pack_id", samplePackId}, {"lesson_id", lessonId}, {"from", *from}});
}

// The report's fields are copied under their own names, except free, which becomes pack_type: true
// gives "free" and false gives "reward_video". Values keep their own JSON types instead of being
// turned into strings.
void EventManagerImpl::SendLessonScoreResult(const LessonReport& report) {
    ordered value;
    value["start_origin"] = report.start_origin;
    value["sample_pack_id"] = report.sample_pack_id;
    value["lesson_id"] = report.lesson_id;
    value["score"] = report.score;
    value["pack_type"] = report.free ? "free" : "reward_video";
    value["nb_steps_errors"] = report.nb_steps_errors;
    value["nb_steps_too_fast"] = report.nb_steps_too_fast;
    value["nb_steps_too_long"] = report.nb_steps_too_long;
    SendActivity("lesson_report", value.dump());
}

void EventManagerImpl::SendLessonResultScreenDisplayed(const std::string& samplePackId,
                                                       const std::string& lessonId) {
    SendActivityMap("lesson_result_screen_displayed",
                    {{"sample_pack_id", samplePackId}, {"lesson_id", lessonId}});
}

void EventManagerImpl::SendLessonResultScreenDismissed(const std::string& samplePackId,
                                                       const std::string& lessonId,
                                                       EventEnums::ResultScreenDismissReason reason) {
    // This reason conversion does not throw, so an unknown value still produces an event, with its
    // number as the reason text.
    SendActivityMap("lesson_result_screen_dismiss", {{"sample_pack_id", samplePackId},
                                                     {"lesson_id", lessonId},
                                                     {"reason", EventEnums::StringValue(reason)}});
}

// No time is measured here and repeats are not filtered: each call sends a report, so the caller
// decides when the threshold has been passed and how often to say so.
void EventManagerImpl::SendLessonTrackingTimeSpent(const std::string& packId) {
    SendActivityMap("game_above_30_sec", {{"pack_id", packId}});
}
void EventManagerImpl::SendSamplePackCompleted(const std::string& packId) {
    SendActivityMap("sample_pack_completed", {{"pack_id", packId}});
}
// The message is the whole content, as bare text and not JSON; the downloader error and the UI
// click below do the same.
void EventManagerImpl::SendAdditionalContentSynchronizationError(const std::string& message) {
    SendActivity("additional_content_sync_error", message);
}
void EventManagerImpl::SendCustomRatingPopupDisplayed() {
    SendActivity("custom_rating_popup_displayed", "");
}
void EventManagerImpl::SendCustomRatingPopupClickOk() {
    SendActivity("custom_rating_popup_click_ok", "");
}
void EventManagerImpl::SendCustomRatingPopupClickNoThanks() {
    SendActivity("custom_rating_popup_click_no_thanks", "");
}
void EventManagerImpl::SendSamplePackDownloaderError(const std::string& message) {
    SendActivity("sample_pack_downloader_error", message);
}
void EventManagerImpl::SendUiClickEvent(const std::string& buttonIdentifier) {
    SendActivity("ui_click", buttonIdentifier);
}
void EventManagerImpl::SendBottomBarClicked(const std::string& target) {
    SendActivityMap("user_click_bottom_bar", {{"target", target}});
}

// Consent events use the general channel, not activity reports. This one has no button fields, so
// it does not share GdprButton.
void EventManagerImpl::SendGdprConsentDisplayedEvent(const std::string& screenSourceShow) {
    ordered value;
    value["source"] = screenSourceShow;
    value["current"] = "app_popup_gdpr";
    SendEvent("view_display", value.dump());
}
void EventManagerImpl::SendGdprConsentAcceptedClickEvent(const std::string& screenSourceShow) {
    SendEvent("button_pressed", GdprButton(screenSourceShow, "gdpr_accepted"));
}
void EventManagerImpl::SendGdprConsentDeclinedClickEvent(const std::string& screenSourceShow) {
    SendEvent("button_pressed", GdprButton(screenSourceShow, "gdpr_declined"));
}

void EventManagerImpl::SendRecordStart() {
    SendActivity("user_record_start", "");
}
void EventManagerImpl::SendRecordStop() {
    SendActivity("user_record_stop", "");
}
void EventManagerImpl::SendRecordFailed() {
    SendActivity("user_record_failed", "");
}
// The record id comes first and the source second, the reverse of SendRecordShared. Both are
// strings, so swapped arguments would compile and send the two values under the wrong keys.
void EventManagerImpl::SendRecordPlayPreview(const std::string& recordId, const std::string& source) {
    SendActivityMap("user_play_record", {{"record_id", recordId}, {"source", source}});
}
// Here the duration travels as text inside the map: 2.5f becomes the JSON string "2.5", whereas
// SendFreePadUsageEnd writes a number. A reader of both events has to handle both forms.
void EventManagerImpl::SendRecordDismissPopup(const std::string& action, const std::string& recordId,
                                              float duration) {
    // The float's shortest round-trip text, the same in every locale.
    SendActivityMap(
        "pop_up_record_dismiss",
        {{"record_id", recordId}, {"action", action}, {"duration", nlohmann::json(duration).dump()}});
}
void EventManagerImpl::SendRecordShared(const std::string& source, const std::string& recordId) {
    SendActivityMap("user_share_record", {{"record_id", recordId}, {"source", source}});
}
void EventManagerImpl::SendRecordRenamed(const std::string& recordId) {
    SendActivityMap("user_rename_record_my_records", {{"record_id", recordId}});
}
void EventManagerImpl::SendRecordFirstRecord() {
    SendActivity("user_click_record_first_track", "");
}

// A value outside the enumeration throws engine::ArgumentException from StringValue, and no report
// is sent.
void EventManagerImpl::SendProgressTabDisplay(ProgressTabEnum tab) {
    SendActivityMap("progress_screen_displayed", {{"kind", StringValue(tab)}});
}
void EventManagerImpl::SendTrophyUnlockScreenDisplayed(const std::string& trophyAnalyticsName) {
    SendActivityMap("unlocked_trophy_screen_displayed", {{"trophy_id", trophyAnalyticsName}});
}
// Start and end are separate reports linked only by carrying the same bare id. Nothing here checks
// that an end follows a start, or that either is sent once.
void EventManagerImpl::SendPackDownloadStart(const std::string& id) {
    SendActivity("download_pack_start", id);
}
void EventManagerImpl::SendPackDownloadEnd(const std::string& id) {
    SendActivity("download_pack_end", id);
}
void EventManagerImpl::SendPreviewDownloadStart(const std::string& id) {
    SendActivity("download_preview_start", id);
}
void EventManagerImpl::SendPreviewDownloadEnd(const std::string& id) {
    SendActivity("download_preview_end", id);
}
// Carries no id, so a start and an end can be matched only by their order; the dynamic view pair
// below works the same way.
void EventManagerImpl::SendCatalogueDownloadStart() {
    SendActivity("download_catalogue_start", "");
}
void EventManagerImpl::SendCatalogueDownloadEnd() {
    SendActivity("download_catalogue_end", "");
}
void EventManagerImpl::SendInitDynamicViewStart() {
    SendActivity("init_dynamic_view_start", "");
}
void EventManagerImpl::SendInitDynamicViewEnd() {
    SendActivity("init_dynamic_view_end", "");
}
void EventManagerImpl::SendIncentivePopupDisplayed() {
    SendActivity("modal_first_xp_displayed", "");
}
// The answer sits under a key in a JSON object, while the notification popups below send the bare
// "yes" or "no".
void EventManagerImpl::SendIncentivePopupDismiss(bool userAnswer) {
    SendActivityMap("modal_first_xp_dismiss", {{"user_answer", YesNo(userAnswer)}});
}

void EventManagerImpl::SendCustomOnboardingSelectedCategory(const std::string& categoryNameKey,
                                                            bool isAutoSelected) {
    ordered value;
    value["category"] = categoryNameKey;
    // Written as the capitalised texts "True" and "False", neither a JSON boolean nor the "yes"
    // and "no" of YesNo; changing it would change the event's format.
    value["auto_selected"] = isAutoSelected ? "True" : "False";
    SendEvent("onboarding_selected_category", value.dump());
}

void EventManagerImpl::SendSamplePackSuggestionDisplayed(const SamplePack& samplePack) {
    SendActivityMap("sample_pack_suggestion_displayed", {{"sample_pack_id", samplePack.Id}});
}
// The chosen pack may be null. The key is then still sent, with an empty text, so the object has
// the same three keys either way. An unknown reason goes out as "unknown_reason" instead of
// throwing.
void EventManagerImpl::SendSamplePackSuggestionDismiss(const SamplePack& samplePack,
                                                       UnlockSamplePackDismissReason reason,
                                                       const SamplePack* chosenPack) {
    SendActivityMap("sample_pack_suggestion_dismiss", {{"sample_pack_id", samplePack.Id},
                                                       {"reason", StringValue(reason)},
                                                       {"chosen_pack", chosenPack ? chosenPack->Id : ""}});
}
void EventManagerImpl::SendSuggestionScroll(const SamplePack& samplePack) {
    SendActivityMap("suggestion_scroll", {{"sample_pack_id", samplePack.Id}});
}

void EventManagerImpl::SendAllowNotificationPopupDisplay() {
    SendActivity("push_pop_up_optin_custom_displayed", "");
}
// The content is the bare answer, not a JSON object; the native popup's dismissal follows the same
// form under its own event name.
void EventManagerImpl::SendAllowNotificationPopupDismiss(bool userAnswer) {
    SendActivity("push_pop_up_optin_custom_dismiss", YesNo(userAnswer));
}
void EventManagerImpl::SendNativeAllowNotificationPopupDisplay() {
    SendActivity("push_optin_native_displayed", "");
}
void EventManagerImpl::SendNativeAllowNotificationPopupDismiss(bool userAnswer) {
    SendActivity("push_optin_native_dismiss", YesNo(userAnswer));
}
void EventManagerImpl::SendReminderNotificationScheduled(const std::string& reminderId) {
    SendActivity("push_scheduled", reminderId);
}
void EventManagerImpl::SendCancelUnfinishedLessonNotification() {
    SendActivity("cancel_unfinished_lesson_notification", "");
}

void EventManagerImpl::SendSamplePackDetailDisplayed(EventEnums::PadScreenArrivedFromDetail from,
                                                     const std::string& samplePackId) {
    SendActivityMap("sample_pack_detail_displayed",
                    {{"from", EventEnums::StringValue(from)}, {"sample_pack_id", samplePackId}});
}
// Only FreePad and LessonPad are valid reasons; any other value throws before the report is built,
// so callers must not pass on arbitrary navigation targets.
void EventManagerImpl::SendSamplePackDetailDismiss(ScreenNavigationEnum reason,
                                                   const std::string& samplePackId) {
    SendActivityMap("sample_pack_detail_dismiss",
                    {{"reason", PackDetailDismissReason(reason)}, {"sample_pack_id", samplePackId}});
}

void EventManagerImpl::SendBannerClicked(EventEnums::BannerClickedEnum type,
                                         const std::optional<std::string>& samplePackId) {
    ordered value;
    value["type"] = EventEnums::StringValue(type);
    // Without a pack the key is left out altogether, unlike chosen_pack in the suggestion
    // dismissal, which is sent empty. An id that is given but empty is still written.
    if (samplePackId) value["sample_pack_id"] = *samplePackId;
    SendActivity("banner_clicked", value.dump());
}

}  // namespace StompwellScripts::Event
