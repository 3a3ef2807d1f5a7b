/*
 * Turns what happens in the app into named analytics events with JSON properties. A Send method
 * fills an ordered JSON object where it has properties, words its enum values through the label
 * functions and hands the text to LogEvent; some also raise a user counter through Increment. All
 * of it passes through Deliver, which calls the client if there is one, queues the call if there
 * is none yet, and drops it once tracking is off. SetSdkReference replays the queue in order.
 * Labels are made before LogEvent is called, so a value that makes one throw sends nothing.
 */
#include "services/events/AmplitudeSender.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/core/Exception.h"
#include "engine/io/PlayerPrefs.h"

namespace StompwellScripts::Analytics {

using ordered = nlohmann::ordered_json;
using engine::io::PlayerPrefs;
using Detail = EventEnums::PadScreenArrivedFromDetail;

namespace {
// True the first time, remembered under the key (and the store saved).
bool FirstTime(const char* key) {
    // Only the key's presence counts, not its value: a stored 0 would also mean seen.
    if (PlayerPrefs::HasKey(key)) return false;
    PlayerPrefs::SetInt(key, 1);
    PlayerPrefs::Save();
    return true;
}

// Being noreturn, it can end OriginLabel and ArrivalLabel without a return value after it. The
// exception names its argument "origin" whoever calls.
[[noreturn]] void Unmanaged(const std::string& what, const std::string& name) {
    throw engine::ArgumentOutOfRangeException("Unmanaged (by Amplitude) " + what + " " + name, "origin");
}

// Spells each value as the enumerator is written and, unlike ArrivalLabel, rejects none. It serves
// both as an event property and as the text of an error.
std::string DetailName(Detail detail) {
    switch (detail) {
        case Detail::Unspecified:
            return "Unspecified";
        case Detail::Catalog:
            return "Catalog";
        case Detail::MyMusic:
            return "MyMusic";
        case Detail::RecentlyUsed:
            return "RecentlyUsed";
        case Detail::NewContent:
            return "NewContent";
        case Detail::FirstOpen:
            return "FirstOpen";
        case Detail::FirstTime:
            return "FirstTime";
        case Detail::SkipTutorial:
            return "SkipTutorial";
        case Detail::FreePad:
            return "FreePad";
        case Detail::LessonPad:
            return "LessonPad";
        case Detail::Lesson:
            return "Lesson";
        case Detail::LessonList:
            return "LessonList";
    }
    // A number outside the enum is reported as its digits.
    return std::to_string(static_cast<int>(detail));
}

std::string BannerName(EventEnums::BannerClickedEnum type) {
    // Every value other than CrossPromo reads as NewContent.
    return type == EventEnums::BannerClickedEnum::CrossPromo ? "CrossPromo" : "NewContent";
}
}  // namespace

std::string TwoDecimals(float value) {
    // snprintf follows LC_NUMERIC; build the text from integers so no locale can change it.
    const long long hundredths = std::llround(static_cast<double>(value) * 100.0);
    // Sign, whole part and cents are taken apart so that the minus survives a whole part of 0:
    // -0.5 gives -50 hundredths, then 0 and 50, and the text -0.50. A value such as -0.004 rounds
    // to 0 hundredths and gives 0.00 with no sign.
    const long long whole = std::llabs(hundredths) / 100, cents = std::llabs(hundredths) % 100;
    char text[48];
    // The cents are padded to two digits, so 3.05 does not turn into 3.5.
    std::snprintf(text, sizeof text, "%s%lld.%02lld", hundredths < 0 ? "-" : "", whole, cents);
    return text;
}

// The two extra arguments each matter for one origin only: recentlyPlayed for RecordScreen, detail
// for CatalogueScreen. An origin with no label of its own throws.
std::string OriginLabel(ScreenNavigationEnum origin, bool recentlyPlayed, std::optional<Detail> detail) {
    using S = ScreenNavigationEnum;
    switch (origin) {
        case S::None:
            // None is not rejected like an unlisted origin; it is sent under this label.
            return "Error";
        case S::LessonResultRestart:
            return "Retry";
        case S::LessonResultNext:
            return "Next";
        case S::LessonResult:
            return "Lesson Result";
        case S::LessonList:
            return "Sample Pack Detail";
        case S::IncentivePopup:
            return "Modale 1st XP";
        case S::FreePad:
            return "Free Pad";
        case S::LessonPad:
            return "Lesson Pad";
        case S::CatalogueScreen:
            // An empty detail compares unequal to NewContent, so without a detail the label is
            // Catalog.
            return detail == Detail::NewContent ? "New Content" : "Catalog";
        case S::SampleList:
            return "Sample list";
        case S::SuggestionPack:
            return "Sample Pack Suggestion";
        case S::RecordScreen:
            return recentlyPlayed ? "Recently Played" : "My Music";
        case S::PendingPerformanceScreen:
            return "Pending Performance Popup";
        case S::SavedPerformanceScreen:
            return "Share Pop Up";
        case S::TutorialResultScreen:
            return "Tutorial Result Screen";
        case S::TutorialSkipScreen:
            return "Skip Tutorial";
        default:
            break;
    }
    Unmanaged("Navigation origin", Common::ToString(origin));
}

// Narrower than DetailName: Unspecified, FirstOpen, FreePad, LessonPad and Lesson have no label
// here and throw. MyMusic and RecentlyUsed share one label, so the event cannot tell them apart.
std::string ArrivalLabel(Detail detail) {
    switch (detail) {
        case Detail::Catalog:
            return "Catalog";
        case Detail::MyMusic:
        case Detail::RecentlyUsed:
            return "My Music";
        case Detail::NewContent:
            return "New Content";
        case Detail::FirstTime:
            return "First Time";
        case Detail::SkipTutorial:
            return "Skip Tutorial";
        case Detail::LessonList:
            return "Sample Pack Detail";
        default:
            break;
    }
    Unmanaged("Navigation origin", DetailName(detail));
}

// The labels are not the enumerator names: Records is sent as My Music, for example. With no
// default case, a number outside the enum falls through to the throw at the end.
std::string TabLabel(Screen::BottomTabBarTab tab) {
    using BottomTab = Screen::BottomTabBarTab;
    switch (tab) {
        case BottomTab::Catalogue:
            return "Catalog";
        case BottomTab::Records:
            return "My Music";
        case BottomTab::Progression:
            return "Progress";
        case BottomTab::Settings:
            return "Settings";
    }
    throw engine::ArgumentOutOfRangeException("Unknown tab " + std::to_string(static_cast<int>(tab)),
                                              "choice");
}

// The function may be empty. It is not called here but when SendOpenAppEvent builds its event.
AmplitudeSenderImpl::AmplitudeSenderImpl(std::function<std::string()> lessonOptiEvent)
    : _lessonOptiEvent(std::move(lessonOptiEvent)) {}

// Null is ignored and the queue goes on waiting. The pointer is kept without ownership, so the
// client must outlive its use here.
void AmplitudeSenderImpl::SetSdkReference(platform::sdk::ProductAnalytics* client) {
    if (!client) return;
    _client = client;
    // The queue is moved into a local before the replay, and _client is already set, so a call
    // that arrives during the loop goes straight to the client and does not touch the vector being
    // walked.
    auto waiting = std::move(_waitingForReady);
    // A moved-from vector has no promised content; clearing it makes it surely empty.
    _waitingForReady.clear();
    for (auto& call : waiting) call(*_client);
}

void AmplitudeSenderImpl::DisableTracking() {
    // Once a client is set this changes nothing. The flag only governs calls made while there is
    // no client, because Deliver looks at the client first.
    if (_client) return;
    _trackingOff = true;
    _waitingForReady.clear();
}

// With a client the call runs at once, inside the caller. Otherwise it is stored, and stored calls
// keep the order in which they came.
void AmplitudeSenderImpl::Deliver(std::function<void(platform::sdk::ProductAnalytics&)> call) {
    if (_client) {
        call(*_client);
    } else if (!_trackingOff) {
        // The queue has no limit of its own; it is emptied by SetSdkReference or DisableTracking.
        _waitingForReady.push_back(std::move(call));
    }
}

void AmplitudeSenderImpl::LogEvent(const std::string& name, std::string properties) {
    // Name and properties are held by value, as the call may run long after the caller's strings
    // are gone. A queued event therefore carries the properties it had when it happened.
    Deliver([name, properties = std::move(properties)](platform::sdk::ProductAnalytics& c) {
        c.LogEvent(name, properties);
    });
}

void AmplitudeSenderImpl::SetUserProperty(const std::string& name, bool value) {
    Deliver([name, value](platform::sdk::ProductAnalytics& c) { c.SetUserProperty(name, value); });
}

void AmplitudeSenderImpl::Increment(const std::string& name) {
    // Sends a step of 1 and not a total, so several queued increments add up properly when they
    // are replayed.
    Deliver([name](platform::sdk::ProductAnalytics& c) { c.AddUserProperty(name, 1); });
}

std::string AmplitudeSenderImpl::PackAndLesson(const std::string& samplePackId, const std::string& lessonId) {
    // The ordered variant keeps keys in the order they are added; the plain json type would sort
    // them by name.
    ordered p;
    p["Sample Pack id"] = samplePackId;
    p["Lesson id"] = lessonId;
    // dump throws if an id is not valid UTF-8.
    return p.dump();
}

void AmplitudeSenderImpl::SendOpenAppEvent(const std::string& catalog) {
    // Leaves before the properties are built, so the lesson function is not called again once the
    // event has been logged.
    if (PlayerPrefs::HasKey(FirstSessionDoneKey)) return;
    ordered p;
    p["Catalog"] = catalog;
    // An empty function is replaced by a fixed text, since calling it would throw.
    p["LessonOpti"] = _lessonOptiEvent ? _lessonOptiEvent() : std::string("not_set_yet");
    LogEvent("First Open", p.dump());
    // The mark is set last: if building the event throws, the key stays unset and a later call
    // tries again. It is also set when Deliver has only queued the event.
    FirstTime(FirstSessionDoneKey);
}

void AmplitudeSenderImpl::SendEnterAppEvent() {
    // Has its own key, so this event and First Open are remembered independently.
    if (PlayerPrefs::HasKey(FirstAppEnterKey)) return;
    LogEvent("Enter App");
    FirstTime(FirstAppEnterKey);
}

void AmplitudeSenderImpl::SendTapBarSwitch(Screen::BottomTabBarTab choice) {
    ordered p;
    p["TapBar item Click"] = TabLabel(choice);
    LogEvent("TapBar Switch", p.dump());
}

void AmplitudeSenderImpl::SendLessonButtonClick() {
    LogEvent("Tap Lesson Button");
}
void AmplitudeSenderImpl::SendLessonCloseClick(const std::string& samplePackId, const std::string& lessonId) {
    // Close sends Lesson Back Clicked while SendLessonBackClick sends Back Lesson; with the same
    // properties, the name alone tells them apart.
    LogEvent("Lesson Back Clicked", PackAndLesson(samplePackId, lessonId));
}
void AmplitudeSenderImpl::SendLessonBackClick(const std::string& samplePackId, const std::string& lessonId) {
    LogEvent("Back Lesson", PackAndLesson(samplePackId, lessonId));
}

void AmplitudeSenderImpl::SendRecordStarted(const std::string& samplePackId) {
    ordered p;
    p["Sample Pack id"] = samplePackId;
    LogEvent("Start Record", p.dump());
    // The counter follows the event through the same queue, so the client gets them in this order
    // also on a replay.
    Increment("Record Started");
}

void AmplitudeSenderImpl::SendSaveRecordDisplayed(float recordDuration) {
    ordered p;
    // Sent as text with two decimals, not as a JSON number: 12.5 becomes 12.50.
    p["Record Duration"] = TwoDecimals(recordDuration);
    LogEvent("Display Pop Up Save Record", p.dump());
}

void AmplitudeSenderImpl::SendRecordSaved(const std::string& samplePackId) {
    ordered p;
    p["Sample Pack id"] = samplePackId;
    LogEvent("Save Record", p.dump());
    Increment("Record Saved");
}

void AmplitudeSenderImpl::SendRecordCancelled() {
    LogEvent("Cancel Record");
}

void AmplitudeSenderImpl::SendRecordShared(ScreenNavigationEnum from, const std::string& samplePackId) {
    ordered p;
    // An origin without a label throws here, before the event is logged.
    p["From"] = OriginLabel(from);
    p["Sample Pack id"] = samplePackId;
    LogEvent("Share Record", p.dump());
}

void AmplitudeSenderImpl::SendIncentivePopupDisplayed() {
    LogEvent("modal_first_xp_displayed");
}
void AmplitudeSenderImpl::SendIncentivePopupDismiss(bool accepted) {
    ordered p;
    p["reason"] = accepted ? "yes" : "false";
    LogEvent("modal_first_xp_dismiss", p.dump());
}
void AmplitudeSenderImpl::SendPushOptinNativeDisplay() {
    LogEvent("Push Optin Native Displayed");
}
void AmplitudeSenderImpl::SendPushOptinAccept() {
    LogEvent("Accept Local Push");
}
void AmplitudeSenderImpl::SendPushOptinRefuse() {
    LogEvent("Refuse Local Push");
}

void AmplitudeSenderImpl::SendSamplePackLoaded(ScreenNavigationEnum origin, const std::string& samplePackId,
                                               EventEnums::PadScreenArrivedFromDetail fromDetail) {
    ordered p;
    // Passing true makes RecordScreen read Recently Played here; fromDetail has an effect only
    // when the origin is CatalogueScreen.
    p["From"] = OriginLabel(origin, true, fromDetail);
    p["Sample Pack id"] = samplePackId;
    LogEvent("Load Sample Pack", p.dump());
    Increment("Sample Pack Loaded");
}

void AmplitudeSenderImpl::SendLessonStart(const std::string& samplePackId, const std::string& lessonId,
                                          ScreenNavigationEnum origin) {
    ordered p;
    p["Sample Pack id"] = samplePackId;
    p["Lesson id"] = lessonId;
    p["From"] = OriginLabel(origin);
    LogEvent("Start Lesson", p.dump());
    Increment("Lessons Started");
}

void AmplitudeSenderImpl::SendLessonListOpened() {
    LogEvent("Open Lesson List");
}

void AmplitudeSenderImpl::SendLessonFinished(const std::string& samplePackId, const std::string& lessonId,
                                             float score, bool unlocked, int nbInputsNotCompleted,
                                             int nbInputsError, int nbInputsTooFast, int nbInputsTooSlow) {
    ordered p;
    p["Sample Pack id"] = samplePackId;
    p["Lesson id"] = lessonId;
    // Score is text and the unlock flag is Yes or No, while the four counts below stay JSON
    // numbers.
    p["Score"] = TwoDecimals(score);
    p["Next Lesson Unlocked"] = unlocked ? "Yes" : "No";
    p["Nb Inputs No Completed"] = nbInputsNotCompleted;
    p["Nb Inputs Error"] = nbInputsError;
    p["Nb Inputs Too Fast"] = nbInputsTooFast;
    // The key says Too Long, but the value is the count of inputs that were too slow.
    p["Nb Inputs Too Long"] = nbInputsTooSlow;
    LogEvent("Finish Lesson", p.dump());
    Increment("Lessons Finished");
}

void AmplitudeSenderImpl::SendLessonResultClickNext(const std::string& samplePackId,
                                                    const std::string& lessonId) {
    LogEvent("Next Lesson", PackAndLesson(samplePackId, lessonId));
}
void AmplitudeSenderImpl::SendLessonResultClickRetry(const std::string& samplePackId,
                                                     const std::string& lessonId) {
    LogEvent("Retry Lesson", PackAndLesson(samplePackId, lessonId));
}
void AmplitudeSenderImpl::SendLessonResultClickDone() {
    // Carries no ids, unlike the events for next and retry.
    LogEvent("Next Last Lesson");
}

void AmplitudeSenderImpl::SendClickBackToCatalog(ScreenNavigationEnum origin) {
    ordered p;
    p["From"] = OriginLabel(origin);
    LogEvent("Tap Back To Catalog", p.dump());
}

void AmplitudeSenderImpl::SendLessonPreviewStateChanged(PreviewLessonStateEnum state,
                                                        const std::string& lessonId) {
    ordered p;
    // Only Listen and Stop have a type; any other state throws before the event is logged.
    switch (state) {
        case PreviewLessonStateEnum::Listen:
            p["Type"] = "Listen";
            break;
        case PreviewLessonStateEnum::Stop:
            p["Type"] = "Stop";
            break;
        default:
            throw engine::ArgumentOutOfRangeException(
                "state is out of range: " + std::to_string(static_cast<int>(state)), "state");
    }
    p["Lesson id"] = lessonId;
    LogEvent("Preview Lesson", p.dump());
}

void AmplitudeSenderImpl::SendProgressTabDisplay(Event::ProgressTabEnum tab) {
    ordered p;
    switch (tab) {
        case Event::ProgressTabEnum::StatTab:
            p["Kind"] = "Statistics";
            break;
        case Event::ProgressTabEnum::TrophyTab:
            p["Kind"] = "Trophy";
            break;
        default:
            // An ArgumentException here, where the preview method throws
            // ArgumentOutOfRangeException; it matters to code that catches by type.
            throw engine::ArgumentException("Unknown tab " + std::to_string(static_cast<int>(tab)));
    }
    LogEvent("Progress Screen displayed", p.dump());
}

void AmplitudeSenderImpl::SendTrophyUnlockScreenDisplayed(const std::string& trophyAnalyticsName) {
    ordered p;
    p["trophy_id"] = trophyAnalyticsName;
    LogEvent("Unlocked Trophy Screen displayed", p.dump());
}

void AmplitudeSenderImpl::SendFreePadDisplayed(EventEnums::PadScreenArrivedFromDetail fromDetail,
                                               const std::string& samplePackId) {
    ordered p;
    // Worded by ArrivalLabel, so arriving from FreePad, LessonPad or Lesson, among others, throws
    // instead of sending.
    p["From"] = ArrivalLabel(fromDetail);
    p["Sample Pack id"] = samplePackId;
    LogEvent("Free Pad Displayed", p.dump());
}

void AmplitudeSenderImpl::SendFreePadDismiss(const std::string& samplePackId, int actionCount, float duration,
                                             ScreenNavigationEnum reason) {
    ordered p;
    p["Sample Pack id"] = samplePackId;
    // The reason is a screen, worded like an origin: LessonPad is sent as Lesson Pad.
    p["Reason"] = OriginLabel(reason);
    p["Number of Samples Played"] = actionCount;
    p["Duration"] = TwoDecimals(duration);
    LogEvent("Free Pad Dismiss", p.dump());
}

void AmplitudeSenderImpl::SendSamplePackCompleted(const std::string& samplePackId) {
    ordered p;
    p["Sample Pack id"] = samplePackId;
    LogEvent("Sample Pack Completed", p.dump());
    // The counter is written with a small c and the event with a capital one; they are separate
    // names and must be matched exactly.
    Increment("Sample Pack completed");
}

void AmplitudeSenderImpl::SendSamplePackSuggestionDisplayed() {
    LogEvent("Sample Pack Suggestion Displayed");
}

void AmplitudeSenderImpl::SendInterstitialDisplayed(const std::string& source, bool displayed) {
    ordered p;
    p["from"] = source;
    // A JSON boolean, unlike the flags that other events send as text.
    p["displayed"] = displayed;
    LogEvent("Display Interstitial", p.dump());
    Increment("Interstitial displayed");
}

void AmplitudeSenderImpl::SendBannerClicked(EventEnums::BannerClickedEnum type,
                                            const std::optional<std::string>& samplePackId) {
    ordered p;
    p["Type"] = BannerName(type);
    // Without an id the key is left out altogether, not sent as null; an empty id that is present
    // is still sent. The key has a small p here and in the two pack detail events, and a capital
    // one elsewhere.
    if (samplePackId) p["Sample pack id"] = *samplePackId;
    LogEvent("Banner Clicked", p.dump());
}

void AmplitudeSenderImpl::SendSamplePackDetailDismiss(ScreenNavigationEnum from,
                                                      const std::string& samplePackId) {
    ordered p;
    // Has its own wording instead of OriginLabel, which would call LessonPad Lesson Pad and not
    // Start Lesson. Every origin but these two throws.
    if (from == ScreenNavigationEnum::FreePad) {
        p["Reason"] = "Free Pad";
    } else if (from == ScreenNavigationEnum::LessonPad) {
        p["Reason"] = "Start Lesson";
    } else {
        Unmanaged("Sample Back Dismiss reason", Common::ToString(from));
    }
    p["Sample pack id"] = samplePackId;
    LogEvent("Sample Pack Detail Dismiss", p.dump());
}

void AmplitudeSenderImpl::SendSamplePackDetailDisplayed(EventEnums::PadScreenArrivedFromDetail from,
                                                        const std::string& samplePackId) {
    ordered p;
    // Uses DetailName, so every arrival is accepted, and MyMusic goes out as one word where
    // ArrivalLabel writes My Music.
    p["From"] = DetailName(from);
    p["Sample pack id"] = samplePackId;
    LogEvent("Sample Pack Detail Display", p.dump());
}

void AmplitudeSenderImpl::SendCustomOnboardingSlideDisplayed(EventEnums::CustomOnboardingSlide slide) {
    ordered p;
    p["slide"] = EventEnums::StringValue(slide);
    LogEvent("onboarding_custom_slide_displayed", p.dump());
}

void AmplitudeSenderImpl::SendCustomOnboardingSelectedCategory(const std::string& categoryNameKey,
                                                               bool isAutoSelected) {
    ordered p;
    p["category"] = categoryNameKey;
    // Sent as the text True or False, not as a JSON boolean.
    p["auto_selected"] = isAutoSelected ? "True" : "False";
    LogEvent("onboarding_selected_category", p.dump());
}

platform::sdk::ProductAnalytics* AmplitudeInitializer::GetAmplitudeSender(const std::string& projectId,
                                                                          const std::string& apiKey,
                                                                          bool sessionEvents, bool useIdfa) {
    auto& client = platform::sdk::ProductAnalytics::Instance(projectId);
    // Session tracking and the device id source are set before Init, so that they are in place
    // when the client starts.
    client.TrackSessionEvents(sessionEvents);
    // When false, the client's own choice of device id is left as it is.
    if (useIdfa) client.UseAdvertisingIdForDeviceId();
    client.Init(apiKey);
    // The address of the instance for this project, not a new object; the caller must not delete
    // it. It can be handed to SetSdkReference.
    return &client;
}

}  // namespace StompwellScripts::Analytics
