/*
 * Declares the abstract facade that callers report through, its implementation over the event
 * kit's sender, and the record that describes a finished lesson. A call enters with typed values;
 * the implementation turns enums into wire text, builds the value and hands it to the one sender
 * it points to, either as a plain event or as an activity report. Operations without a body must
 * be answered by each concrete facade, while those with empty bodies are optional. How an enum
 * value outside its table is treated differs between operations, so check the individual one
 * before passing a cast value.
 */
#pragma once
// The app's analytics facade: one operation per product event, each turned into an event type
// and value of the event kit. Callers never build event names themselves, and no operation
// reports a failure to its caller; a value outside its table throws (a caller's programming
// error).
#include <functional>
#include <optional>
#include <string>

#include "foundation/eventkit/EventSender.h"
#include "pad/content/CatalogFormats.h"
#include "services/events/EventEnums.h"
#include "shell/navigation/ScreenNavigationEnum.h"

namespace StompwellScripts::Event {

using Common::ScreenNavigationEnum;
using Content::Data::SamplePack;
// What "lesson_report" carries about one finished lesson.
struct LessonReport {
    // Already wire text when it gets here, for example "LESSON_LIST_SCREEN", the same wording that
    // SendStartLesson produces for ScreenNavigationEnum::LessonList.
    std::string start_origin;
    std::string sample_pack_id;
    std::string lesson_id;
    // Goes out as a bare JSON number: 0.5f becomes "score":0.5.
    float score = 0.0f;
    bool free = true;  // "pack_type": "free", else "reward_video"
    // The three counters share a type and reports may be filled by position, so changing their
    // order would swap the reported numbers without a compile error. {..., 1, 2, 3} means 1 error,
    // 2 too fast, 3 too long.
    int nb_steps_errors = 0;
    int nb_steps_too_fast = 0;
    int nb_steps_too_long = 0;
};

using TrackingCallback =
    std::function<void(Orvix::Kit::EventKit::AppTrackingTransparency::AuthorizationStatus)>;

// The seam between the app and its analytics. Adding a pure virtual operation breaks the build of
// each concrete facade until it is answered there; adding one with an empty body compiles
// everywhere, but a facade that lacks the override then drops the event silently.
class EventManager {
public:
    virtual ~EventManager() = default;

    // Escape hatch for events without an operation of their own: type and value go out unchanged,
    // so ("custom", "v") is the plain event "custom" with value "v".
    virtual void SendEvent(const std::string& eventType, const std::string& value) = 0;
    virtual void SendApplicationStartEvent() = 0;
    // The callback, when given, is called exactly once.
    virtual void EnableTrackingTransparency(bool enabled, TrackingCallback callback) = 0;
    // The pack must not be null ("Object is null"); the source is passed on as given.
    virtual void SendPreviewPlayed(const SamplePack* samplePack, const std::string& source) = 0;
    // The payload carries the pack's id and the translated origin, such as "new_content". An
    // origin outside the table throws with the parameter name "source", not "from".
    virtual void SendPackLoad(const SamplePack& samplePack, EventEnums::SamplePackClickedFrom from) = 0;
    // Once per installation.
    virtual void SendOnboardingCompleted() = 0;
    // A plain event, not an activity report. ContentScreen becomes {"slide":"content_screen"}; a
    // slide outside the table throws naming "type".
    virtual void SendCustomOnboardingSlideDisplayed(EventEnums::CustomOnboardingSlide slide) = 0;
    // The identifier is the whole content of the report, without a JSON wrapper.
    virtual void SendAppOpeningFromNotification(const std::string& identifier) = 0;
    // An origin outside the table throws naming "origin". Wire text need not resemble the
    // enumerator: RecentlyUsed is sent as "my_music".
    virtual void SendFreePadUsageBegin(EventEnums::PadScreenArrivedFromDetail from) = 0;
    // The reason is LessonList, IncentivePopup, LessonPad or CatalogueScreen; any other throws
    // engine::ArgumentOutOfRangeException naming "reason".
    virtual void SendFreePadUsageEnd(int nbActions, float duration, const std::string& samplePackId,
                                     ScreenNavigationEnum reason) = 0;
    // Listen is sent as "listen"; a state outside the table throws naming "state".
    virtual void SendLessonPreviewStateChange(PreviewLessonStateEnum state, const std::string& lessonId) = 0;
    // The wire name is "lesson_back_clicked", so searching for the method's name will not find it
    // in the analytics data.
    virtual void SendLessonCloseClick(const std::string& samplePackId, const std::string& lessonId) = 0;
    // "user_start_lesson"; an origin without analytics text is logged and the event dropped.
    virtual void SendStartLesson(const std::string& samplePackId, const std::string& lessonId,
                                 ScreenNavigationEnum origin) = 0;
    // The identifier is sent bare, as in "play", whereas SendBottomBarClicked wraps its text in a
    // map: {"target":"catalog"}.
    virtual void SendUiClickEvent(const std::string& buttonIdentifier) = 0;
    virtual void SendBottomBarClicked(const std::string& target) = 0;
    // The pack id goes with the event only when it is given.
    virtual void SendBannerClicked(EventEnums::BannerClickedEnum type,
                                   const std::optional<std::string>& samplePackId) = 0;

    // The rest of the app's events; a facade that does not send them ignores them.
    virtual void AddInterceptor(Orvix::Kit::EventKit::EventInterceptor* /*interceptor*/) {}
    // The report travels as one object because most of its values share a type. `free` is
    // translated on the way out: false gives "pack_type":"reward_video".
    virtual void SendLessonScoreResult(const LessonReport& /*report*/) {}
    // The order is sample pack id, then lesson id. Both are strings, so swapped arguments compile
    // and send wrong data.
    virtual void SendLessonResultScreenDisplayed(const std::string&, const std::string&) {}
    // Takes the ids in the same order as SendLessonResultScreenDisplayed. A reason without a name
    // does not throw here; its number is sent as text, so 7 becomes "reason":"7".
    virtual void SendLessonResultScreenDismissed(const std::string&, const std::string&,
                                                 EventEnums::ResultScreenDismissReason) {}
    // Sent as "game_above_30_sec" with the pack under "pack_id", not "sample_pack_id". No duration
    // is passed, so the caller decides when the time has been reached.
    virtual void SendLessonTrackingTimeSpent(const std::string& /*packId*/) {}
    virtual void SendSamplePackCompleted(const std::string& /*packId*/) {}
    virtual void SendAdditionalContentSynchronizationError(const std::string& /*message*/) {}
    virtual void SendCustomRatingPopupDisplayed() {}
    virtual void SendCustomRatingPopupClickOk() {}
    virtual void SendCustomRatingPopupClickNoThanks() {}
    virtual void SendSamplePackDownloaderError(const std::string& /*message*/) {}
    // The three consent operations are plain events sharing "current":"app_popup_gdpr", with the
    // argument as "source". Display is a "view_display"; the two answers are "button_pressed"
    // events told apart by "button_kind", "gdpr_accepted" or "gdpr_declined".
    virtual void SendGdprConsentDisplayedEvent(const std::string& /*screenSourceShow*/) {}
    virtual void SendGdprConsentAcceptedClickEvent(const std::string& /*screenSourceShow*/) {}
    virtual void SendGdprConsentDeclinedClickEvent(const std::string& /*screenSourceShow*/) {}
    virtual void SendRecordStart() {}
    virtual void SendRecordStop() {}
    virtual void SendRecordFailed() {}
    // Record id first, then source. SendRecordShared takes the same two strings the other way
    // round, although both payloads list "record_id" first.
    virtual void SendRecordPlayPreview(const std::string& /*recordId*/, const std::string& /*source*/) {}
    // The action comes before the record id here. The duration is sent as text, 2.5f giving "2.5",
    // while SendFreePadUsageEnd sends its duration as a number.
    virtual void SendRecordDismissPopup(const std::string& /*action*/, const std::string& /*recordId*/,
                                        float) {}
    virtual void SendRecordShared(const std::string& /*source*/, const std::string& /*recordId*/) {}
    virtual void SendRecordRenamed(const std::string& /*recordId*/) {}
    virtual void SendRecordFirstRecord() {}
    // TrophyTab is sent as "trophy". An unknown tab throws an engine::Exception with the message
    // "Unknown tab 4" for value 4, not the out-of-range exception that names a parameter.
    virtual void SendProgressTabDisplay(ProgressTabEnum /*tab*/) {}
    // The trophy's analytics name ("lessons_bronze").
    virtual void SendTrophyUnlockScreenDisplayed(const std::string& /*trophyAnalyticsName*/) {}
    // For the pack and preview downloads the string is the sample pack id, sent bare as the
    // content of the report.
    virtual void SendPackDownloadStart(const std::string&) {}
    virtual void SendPackDownloadEnd(const std::string&) {}
    virtual void SendPreviewDownloadStart(const std::string&) {}
    virtual void SendPreviewDownloadEnd(const std::string&) {}
    virtual void SendCatalogueDownloadStart() {}
    virtual void SendCatalogueDownloadEnd() {}
    virtual void SendInitDynamicViewStart() {}
    virtual void SendInitDynamicViewEnd() {}
    virtual void SendIncentivePopupDisplayed() {}
    // The answer is written as "yes" or "no" inside a map: false gives {"user_answer":"no"}. The
    // notification popups use the same two words but send them bare.
    virtual void SendIncentivePopupDismiss(bool /*userAnswer*/) {}
    // The category's localisation key.
    virtual void SendCustomOnboardingSelectedCategory(const std::string& /*categoryNameKey*/,
                                                      bool /*isAutoSelected*/) {}
    // Just the pack's id is taken from the pack for the payload.
    virtual void SendSamplePackSuggestionDisplayed(const SamplePack&) {}
    // `chosenPack` may be null.
    virtual void SendSamplePackSuggestionDismiss(const SamplePack&, UnlockSamplePackDismissReason,
                                                 const SamplePack*) {}
    virtual void SendSuggestionScroll(const SamplePack&) {}
    // These two concern the app's own popup and are sent with "optin_custom" in their names; the
    // Native pair below is sent with "optin_native", so the two prompts stay apart in the data.
    virtual void SendAllowNotificationPopupDisplay() {}
    virtual void SendAllowNotificationPopupDismiss(bool /*userAnswer*/) {}
    virtual void SendNativeAllowNotificationPopupDisplay() {}
    virtual void SendNativeAllowNotificationPopupDismiss(bool /*userAnswer*/) {}
    virtual void SendReminderNotificationScheduled(const std::string& /*reminderId*/) {}
    virtual void SendCancelUnfinishedLessonNotification() {}
    // The string is the sample pack id. LessonList as origin is sent as "sample_pack_detail".
    virtual void SendSamplePackDetailDisplayed(EventEnums::PadScreenArrivedFromDetail, const std::string&) {}
    // The reason is FreePad or LessonPad; any other throws engine::ArgumentOutOfRangeException
    // naming "reason".
    virtual void SendSamplePackDetailDismiss(ScreenNavigationEnum /*reason*/, const std::string&) {}
};

// Wire text of a free-pad dismiss reason.
std::string FreePadDismissReasonValue(ScreenNavigationEnum reason);

// The facade over the event kit's sender: plain events and activity reports.
class EventManagerImpl final : public EventManager {
public:
    // PlayerPrefs key under which 1 is stored once the completion has been sent. Changing it would
    // make installations that have already reported send the event again.
    static constexpr const char* OnboardingCompletionKey = "orvix_complete_onboarding";

    // The sender must be non-null and outlive the facade.
    explicit EventManagerImpl(Orvix::Kit::EventKit::EventSender* eventSender);

    void SendEvent(const std::string& eventType, const std::string& value) override;
    void AddInterceptor(Orvix::Kit::EventKit::EventInterceptor* interceptor) override;
    void SendApplicationStartEvent() override;
    void EnableTrackingTransparency(bool enabled, TrackingCallback callback) override;
    void SendPreviewPlayed(const SamplePack* samplePack, const std::string& source) override;
    void SendPackLoad(const SamplePack& samplePack, EventEnums::SamplePackClickedFrom from) override;
    // The mark lives in PlayerPrefs, not in this object, so a second facade over the same store
    // sends nothing. The event goes out as "tmp_onboarding_completed" with no content.
    void SendOnboardingCompleted() override;
    void SendCustomOnboardingSlideDisplayed(EventEnums::CustomOnboardingSlide slide) override;
    void SendAppOpeningFromNotification(const std::string& identifier) override;
    void SendFreePadUsageBegin(EventEnums::PadScreenArrivedFromDetail from) override;
    // Count and duration are sent as numbers, so 12 and 3.5f give "nb_actions":12,"duration":3.5.
    // The reason is resolved before anything is sent: a FreePad reason throws and no event leaves.
    void SendFreePadUsageEnd(int nbActions, float duration, const std::string& samplePackId,
                             ScreenNavigationEnum reason) override;
    void SendLessonPreviewStateChange(PreviewLessonStateEnum state, const std::string& lessonId) override;
    void SendLessonCloseClick(const std::string& samplePackId, const std::string& lessonId) override;
    void SendStartLesson(const std::string& samplePackId, const std::string& lessonId,
                         ScreenNavigationEnum origin) override;
    void SendLessonScoreResult(const LessonReport& report) override;
    void SendLessonResultScreenDisplayed(const std::string& samplePackId,
                                         const std::string& lessonId) override;
    void SendLessonResultScreenDismissed(const std::string& samplePackId, const std::string& lessonId,
                                         EventEnums::ResultScreenDismissReason reason) override;
    void SendLessonTrackingTimeSpent(const std::string& packId) override;
    void SendSamplePackCompleted(const std::string& packId) override;
    void SendAdditionalContentSynchronizationError(const std::string& message) override;
    void SendCustomRatingPopupDisplayed() override;
    void SendCustomRatingPopupClickOk() override;
    void SendCustomRatingPopupClickNoThanks() override;
    void SendSamplePackDownloaderError(const std::string& message) override;
    void SendUiClickEvent(const std::string& buttonIdentifier) override;
    void SendBottomBarClicked(const std::string& target) override;
    void SendGdprConsentDisplayedEvent(const std::string& screenSourceShow) override;
    void SendGdprConsentAcceptedClickEvent(const std::string& screenSourceShow) override;
    void SendGdprConsentDeclinedClickEvent(const std::string& screenSourceShow) override;
    void SendRecordStart() override;
    void SendRecordStop() override;
    void SendRecordFailed() override;
    void SendRecordPlayPreview(const std::string& recordId, const std::string& source) override;
    void SendRecordDismissPopup(const std::string& action, const std::string& recordId,
                                float duration) override;
    void SendRecordShared(const std::string& source, const std::string& recordId) override;
    void SendRecordRenamed(const std::string& recordId) override;
    void SendRecordFirstRecord() override;
    void SendProgressTabDisplay(ProgressTabEnum tab) override;
    void SendTrophyUnlockScreenDisplayed(const std::string& trophyAnalyticsName) override;
    void SendPackDownloadStart(const std::string& samplePackId) override;
    void SendPackDownloadEnd(const std::string& samplePackId) override;
    void SendPreviewDownloadStart(const std::string& samplePackId) override;
    void SendPreviewDownloadEnd(const std::string& samplePackId) override;
    void SendCatalogueDownloadStart() override;
    void SendCatalogueDownloadEnd() override;
    void SendInitDynamicViewStart() override;
    void SendInitDynamicViewEnd() override;
    void SendIncentivePopupDisplayed() override;
    void SendIncentivePopupDismiss(bool userAnswer) override;
    // The flag is written as "True" with a capital, unlike the "yes" and "no" used for popup
    // answers.
    void SendCustomOnboardingSelectedCategory(const std::string& categoryNameKey,
                                              bool isAutoSelected) override;
    void SendSamplePackSuggestionDisplayed(const SamplePack& samplePack) override;
    // A null chosen pack keeps its key with an empty text, "chosen_pack":"". A reason outside the
    // table is sent as "unknown_reason" instead of throwing.
    void SendSamplePackSuggestionDismiss(const SamplePack& samplePack, UnlockSamplePackDismissReason reason,
                                         const SamplePack* chosenPack) override;
    void SendSuggestionScroll(const SamplePack& samplePack) override;
    void SendAllowNotificationPopupDisplay() override;
    void SendAllowNotificationPopupDismiss(bool userAnswer) override;
    void SendNativeAllowNotificationPopupDisplay() override;
    void SendNativeAllowNotificationPopupDismiss(bool userAnswer) override;
    void SendReminderNotificationScheduled(const std::string& reminderId) override;
    void SendCancelUnfinishedLessonNotification() override;
    void SendSamplePackDetailDisplayed(EventEnums::PadScreenArrivedFromDetail from,
                                       const std::string& samplePackId) override;
    // LessonPad is sent as "start_lesson".
    void SendSamplePackDetailDismiss(ScreenNavigationEnum reason, const std::string& samplePackId) override;
    // Without an id the "sample_pack_id" key is left out altogether, not sent empty. A type
    // outside the table throws naming "type".
    void SendBannerClicked(EventEnums::BannerClickedEnum type,
                           const std::optional<std::string>& samplePackId) override;

private:
    void SendActivity(const std::string& kind, const std::string& content);
    // An activity report whose content is a map of texts, in the order given.
    void SendActivityMap(const std::string& kind,
                         std::initializer_list<std::pair<const char*, std::string>> map);
    // Borrowed and not deleted here; several facades may share one sender.
    Orvix::Kit::EventKit::EventSender* _eventSender;
};

}  // namespace StompwellScripts::Event
