#include "services/events/EventManager.h"

#include <nlohmann/json.hpp>

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "foundation/base/Precondition.h"

namespace StompwellScripts::Event {

using Orvix::Kit::BaseKit::Utils::Precondition;
using Orvix::Kit::EventKit::AppTrackingTransparency;
using ordered = nlohmann::ordered_json;

namespace {
const engine::Logger kLog("EventManager");
}

std::string FreePadDismissReasonValue(ScreenNavigationEnum reason) {
    switch (reason) {
        case ScreenNavigationEnum::LessonList: return "sample_pack_detail";
        case ScreenNavigationEnum::IncentivePopup: return "incentive_popup";
        case ScreenNavigationEnum::LessonPad: return "lesson_tooltip";
        case ScreenNavigationEnum::CatalogueScreen: return "catalog";
        default:
            throw engine::ArgumentOutOfRangeException(
                "reason is out of range: " + Common::ToString(reason), "reason");
    }
}

void LoggingEventManager::SendEvent(const std::string& eventType, const std::string& value) {
    kLog.Info(eventType + " " + value);
}

void LoggingEventManager::SendActivity(const std::string& kind, const std::string& content) {
    ordered value;
    value["activity_report_kind"] = kind;
    value["activity_report_content"] = content;
    SendEvent("activity_report", value.dump());
}

void LoggingEventManager::SendApplicationStartEvent() { SendEvent("application_start", ""); }

void LoggingEventManager::EnableTrackingTransparency(bool enabled, TrackingCallback callback) {
    // There is no consent dialog on this platform: the status is never determined.
    if (enabled) {
        engine::Log::Warning("ATT is currently only supported on iOs");
    } else {
        engine::Log::Warning("App Tracking Transparency isn't desired, make sure this is normal");
    }
    if (callback) callback(AppTrackingTransparency::AuthorizationStatus::NOT_DETERMINED);
}

void LoggingEventManager::SendPreviewPlayed(const SamplePack* samplePack, const std::string& source) {
    Precondition::CheckNotNull(samplePack);
    ordered value;
    value["source"] = source;
    value["sample_pack_id"] = samplePack->Id;
    SendActivity("preview_play", value.dump());
}

void LoggingEventManager::SendPackLoad(const SamplePack& samplePack, EventEnums::SamplePackClickedFrom from) {
    ordered value;
    value["sample_pack_id"] = samplePack.Id;
    value["from"] = EventEnums::StringValue(from);
    SendActivity("load_sample_pack_on_pad_screen", value.dump());
}

void LoggingEventManager::SendOnboardingCompleted() {
    if (engine::io::PlayerPrefs::HasKey(OnboardingCompletionKey)) return;
    engine::io::PlayerPrefs::SetInt(OnboardingCompletionKey, 1);
    engine::io::PlayerPrefs::Save();
    SendActivity("tmp_onboarding_completed", "");
}

void LoggingEventManager::SendCustomOnboardingSlideDisplayed(EventEnums::CustomOnboardingSlide slide) {
    ordered value;
    value["slide"] = EventEnums::StringValue(slide);
    SendActivity("onboarding_custom_slide_displayed", value.dump());
}

void LoggingEventManager::SendAppOpeningFromNotification(const std::string& identifier) {
    SendActivity("open_local_push_notification", identifier);
}

void LoggingEventManager::SendFreePadUsageBegin(EventEnums::PadScreenArrivedFromDetail from) {
    ordered value;
    value["from"] = EventEnums::StringValue(from);
    SendActivity("user_play_free_pad_display", value.dump());
}

void LoggingEventManager::SendFreePadUsageEnd(int nbActions, float duration, const std::string& samplePackId,
                                              ScreenNavigationEnum reason) {
    ordered value;
    value["nb_actions"] = nbActions;
    value["duration"] = duration;
    value["pack_id"] = samplePackId;
    value["reason"] = FreePadDismissReasonValue(reason);
    SendActivity("user_play_free_pad_dismiss", value.dump());
}

void LoggingEventManager::SendLessonPreviewStateChange(PreviewLessonStateEnum state, const std::string& lessonId) {
    ordered value;
    value["type"] = StringValue(state);
    value["lesson_id"] = lessonId;
    SendActivity("preview_lesson", value.dump());
}

void LoggingEventManager::SendLessonCloseClick(const std::string& samplePackId, const std::string& lessonId) {
    ordered value;
    value["sample_pack_id"] = samplePackId;
    value["lesson_id"] = lessonId;
    SendActivity("lesson_back_clicked", value.dump());
}

void LoggingEventManager::SendStartLesson(const std::string& samplePackId, const std::string& lessonId,
                                          ScreenNavigationEnum origin) {
    const auto from = Common::ScreenNavigation::GetNavigationOriginStringOrLog(origin, "user_start_lesson");
    if (!from) return;
    ordered value;
    value["sample_pack_id"] = samplePackId;
    value["lesson_id"] = lessonId;
    value["from"] = *from;
    SendActivity("user_start_lesson", value.dump());
}

void LoggingEventManager::SendUiClickEvent(const std::string& buttonIdentifier) {
    SendActivity("ui_click", buttonIdentifier);
}

void LoggingEventManager::SendBottomBarClicked(const std::string& target) {
    ordered value;
    value["target"] = target;
    SendActivity("user_click_bottom_bar", value.dump());
}

void LoggingEventManager::SendBannerClicked(EventEnums::BannerClickedEnum type,
                                            const std::optional<std::string>& samplePackId) {
    ordered value;
    value["type"] = EventEnums::StringValue(type);
    if (samplePackId) value["sample_pack_id"] = *samplePackId;
    SendActivity("banner_clicked", value.dump());
}

}  // namespace StompwellScripts::Event
