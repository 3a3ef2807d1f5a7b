#pragma once
// The app's analytics facade: one operation per product event. Callers never build event names
// themselves, and no operation reports a failure to its caller.
#include <functional>
#include <optional>
#include <string>

#include "pad/content/CatalogFormats.h"
#include "services/events/EventEnums.h"
#include "shell/screens/ScreenNavigationEnum.h"

namespace StompwellScripts::Event {

using Common::ScreenNavigationEnum;
using Content::Data::SamplePack;
using TrackingCallback =
    std::function<void(Orvix::Kit::EventKit::AppTrackingTransparency::AuthorizationStatus)>;

class EventManager {
public:
    virtual ~EventManager() = default;

    virtual void SendEvent(const std::string& eventType, const std::string& value) = 0;
    virtual void SendApplicationStartEvent() = 0;
    // The callback, when given, is called exactly once.
    virtual void EnableTrackingTransparency(bool enabled, TrackingCallback callback) = 0;
    // The pack must not be null ("Object is null"); the source is passed on as given.
    virtual void SendPreviewPlayed(const SamplePack* samplePack, const std::string& source) = 0;
    virtual void SendPackLoad(const SamplePack& samplePack, EventEnums::SamplePackClickedFrom from) = 0;
    // Once per installation.
    virtual void SendOnboardingCompleted() = 0;
    virtual void SendCustomOnboardingSlideDisplayed(EventEnums::CustomOnboardingSlide slide) = 0;
    virtual void SendAppOpeningFromNotification(const std::string& identifier) = 0;
    virtual void SendFreePadUsageBegin(EventEnums::PadScreenArrivedFromDetail from) = 0;
    // The reason is LessonList, IncentivePopup, LessonPad or CatalogueScreen; any other throws
    // engine::ArgumentOutOfRangeException naming "reason".
    virtual void SendFreePadUsageEnd(int nbActions, float duration, const std::string& samplePackId,
                                     ScreenNavigationEnum reason) = 0;
    virtual void SendLessonPreviewStateChange(PreviewLessonStateEnum state, const std::string& lessonId) = 0;
    virtual void SendLessonCloseClick(const std::string& samplePackId, const std::string& lessonId) = 0;
    // "user_start_lesson"; an origin without analytics text is logged and the event dropped.
    virtual void SendStartLesson(const std::string& samplePackId, const std::string& lessonId,
                                 ScreenNavigationEnum origin) = 0;
    virtual void SendUiClickEvent(const std::string& buttonIdentifier) = 0;
    virtual void SendBottomBarClicked(const std::string& target) = 0;
    // The pack id goes with the event only when it is given.
    virtual void SendBannerClicked(EventEnums::BannerClickedEnum type,
                                   const std::optional<std::string>& samplePackId) = 0;
};

// Wire text of a free-pad dismiss reason.
std::string FreePadDismissReasonValue(ScreenNavigationEnum reason);

// Stands in for the event kit until it exists: builds each event's type and value exactly as
// they will be sent and writes them to the log ("[EventManager] <type> <value>").
class LoggingEventManager final : public EventManager {
public:
    static constexpr const char* OnboardingCompletionKey = "orvix_complete_onboarding";

    void SendEvent(const std::string& eventType, const std::string& value) override;
    void SendApplicationStartEvent() override;
    void EnableTrackingTransparency(bool enabled, TrackingCallback callback) override;
    void SendPreviewPlayed(const SamplePack* samplePack, const std::string& source) override;
    void SendPackLoad(const SamplePack& samplePack, EventEnums::SamplePackClickedFrom from) override;
    void SendOnboardingCompleted() override;
    void SendCustomOnboardingSlideDisplayed(EventEnums::CustomOnboardingSlide slide) override;
    void SendAppOpeningFromNotification(const std::string& identifier) override;
    void SendFreePadUsageBegin(EventEnums::PadScreenArrivedFromDetail from) override;
    void SendFreePadUsageEnd(int nbActions, float duration, const std::string& samplePackId,
                             ScreenNavigationEnum reason) override;
    void SendLessonPreviewStateChange(PreviewLessonStateEnum state, const std::string& lessonId) override;
    void SendLessonCloseClick(const std::string& samplePackId, const std::string& lessonId) override;
    void SendStartLesson(const std::string& samplePackId, const std::string& lessonId,
                         ScreenNavigationEnum origin) override;
    void SendUiClickEvent(const std::string& buttonIdentifier) override;
    void SendBottomBarClicked(const std::string& target) override;
    void SendBannerClicked(EventEnums::BannerClickedEnum type,
                           const std::optional<std::string>& samplePackId) override;

private:
    // An activity report: "activity_report" with {"activity_report_kind", "activity_report_content"}.
    void SendActivity(const std::string& kind, const std::string& content);
};

}  // namespace StompwellScripts::Event
