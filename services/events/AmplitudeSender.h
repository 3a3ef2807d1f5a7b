#pragma once
// The product-analytics sender: named events with properties, and user properties. The client
// exists only once the A/B test has turned tracking on; every call made before is queued and
// replayed in order when it is handed over.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/ProductAnalytics.h"
#include "services/events/EventEnums.h"
#include "shell/navigation/ScreenNavigationEnum.h"
#include "shell/screens/BottomTabBarTab.h"

namespace StompwellScripts::Analytics {

using Common::ScreenNavigationEnum;
using Event::EventEnums;
using Event::PreviewLessonStateEnum;

// Labels of the product events (throwing engine::ArgumentOutOfRangeException outside their
// tables). `recentlyPlayed` and `detail` only matter for "Load Sample Pack".
std::string OriginLabel(ScreenNavigationEnum origin, bool recentlyPlayed = false,
                        std::optional<EventEnums::PadScreenArrivedFromDetail> detail = std::nullopt);
std::string ArrivalLabel(EventEnums::PadScreenArrivedFromDetail detail);
// "Catalog", "My Music", "Progress" or "Settings"; anything else throws "Unknown tab " + value.
std::string TabLabel(Screen::BottomTabBarTab tab);
// Fixed two decimals, whatever the locale: 0.756 gives "0.76".
std::string TwoDecimals(float value);

class AmplitudeSender {
public:
    virtual ~AmplitudeSender() = default;

    // "First Open", once per installation.
    virtual void SendOpenAppEvent(const std::string& catalog) = 0;
    // "Enter App", once per installation.
    virtual void SendEnterAppEvent() = 0;
    // "Load Sample Pack", and one more "Sample Pack Loaded" in the user properties.
    virtual void SendSamplePackLoaded(ScreenNavigationEnum origin, const std::string& samplePackId,
                                      EventEnums::PadScreenArrivedFromDetail fromDetail) = 0;
    virtual void SendCustomOnboardingSlideDisplayed(EventEnums::CustomOnboardingSlide slide) = 0;
    virtual void SendFreePadDisplayed(EventEnums::PadScreenArrivedFromDetail fromDetail,
                                      const std::string& samplePackId) = 0;
    virtual void SendFreePadDismiss(const std::string& samplePackId, int actionCount, float duration,
                                    ScreenNavigationEnum reason) = 0;
    virtual void SendLessonPreviewStateChanged(PreviewLessonStateEnum state, const std::string& lessonId) = 0;
    virtual void SendLessonFinished(const std::string& samplePackId, const std::string& lessonId, float score,
                                    bool unlocked, int nbInputsNotCompleted, int nbInputsError,
                                    int nbInputsTooFast, int nbInputsTooSlow) = 0;
    virtual void SendLessonButtonClick() = 0;
    virtual void SendLessonCloseClick(const std::string& samplePackId, const std::string& lessonId) = 0;
    // "Start Lesson", and one more "Lessons Started" in the user properties.
    virtual void SendLessonStart(const std::string& samplePackId, const std::string& lessonId,
                                 ScreenNavigationEnum origin) = 0;
    // "TapBar Switch" with the tab's label.
    virtual void SendTapBarSwitch(Screen::BottomTabBarTab choice) = 0;
    // "Banner Clicked"; the pack id goes with it only when it is given.
    virtual void SendBannerClicked(EventEnums::BannerClickedEnum type,
                                   const std::optional<std::string>& samplePackId) = 0;

    // Hands over the product-analytics client; a null client is ignored. Calls made before are
    // replayed in order.
    virtual void SetSdkReference(platform::sdk::ProductAnalytics* /*client*/) {}
    // The A/B test left tracking off: what was queued is dropped, and so are later calls.
    virtual void DisableTracking() {}
    virtual void SendLessonBackClick(const std::string&, const std::string&) {}
    virtual void SendRecordStarted(const std::string& /*samplePackId*/) {}
    virtual void SendSaveRecordDisplayed(float /*recordDuration*/) {}
    virtual void SendRecordSaved(const std::string& /*samplePackId*/) {}
    virtual void SendRecordCancelled() {}
    virtual void SendRecordShared(ScreenNavigationEnum /*from*/, const std::string& /*samplePackId*/) {}
    virtual void SendIncentivePopupDisplayed() {}
    virtual void SendIncentivePopupDismiss(bool /*accepted*/) {}
    virtual void SendPushOptinNativeDisplay() {}
    virtual void SendPushOptinAccept() {}
    virtual void SendPushOptinRefuse() {}
    virtual void SendLessonListOpened() {}
    virtual void SendLessonResultDisplay(const std::string&, const std::string&) {}
    virtual void SendLessonResultClickNext(const std::string&, const std::string&) {}
    virtual void SendLessonResultClickRetry(const std::string&, const std::string&) {}
    virtual void SendLessonResultClickDone() {}
    virtual void SendClickBackToCatalog(ScreenNavigationEnum /*origin*/) {}
    virtual void SendProgressTabDisplay(Event::ProgressTabEnum /*tab*/) {}
    virtual void SendTrophyUnlockScreenDisplayed(const std::string& /*trophyAnalyticsName*/) {}
    virtual void SendSamplePackCompleted(const std::string& /*samplePackId*/) {}
    virtual void SendSamplePackSuggestionDisplayed() {}
    virtual void SendInterstitialDisplayed(const std::string& /*source*/, bool /*displayed*/) {}
    virtual void SendSamplePackDetailDismiss(ScreenNavigationEnum /*from*/, const std::string&) {}
    virtual void SendSamplePackDetailDisplayed(EventEnums::PadScreenArrivedFromDetail, const std::string&) {}
    virtual void SendCustomOnboardingSelectedCategory(const std::string& /*categoryNameKey*/,
                                                      bool /*isAutoSelected*/) {}
};

class AmplitudeSenderImpl final : public AmplitudeSender {
public:
    static constexpr const char* FirstSessionDoneKey = "ampl_1st_session_done";
    static constexpr const char* FirstAppEnterKey = "ampl_1st_app_enter";

    // "LessonOpti" of "First Open", read from the A/B tests when it is sent; "not_set_yet" when
    // not given.
    explicit AmplitudeSenderImpl(std::function<std::string()> lessonOptiEvent = {});

    void SetSdkReference(platform::sdk::ProductAnalytics* client) override;
    void DisableTracking() override;
    std::size_t QueuedCalls() const { return _waitingForReady.size(); }

    void SendOpenAppEvent(const std::string& catalog) override;
    void SendEnterAppEvent() override;
    void SendSamplePackLoaded(ScreenNavigationEnum origin, const std::string& samplePackId,
                              EventEnums::PadScreenArrivedFromDetail fromDetail) override;
    void SendCustomOnboardingSlideDisplayed(EventEnums::CustomOnboardingSlide slide) override;
    void SendFreePadDisplayed(EventEnums::PadScreenArrivedFromDetail fromDetail,
                              const std::string& samplePackId) override;
    void SendFreePadDismiss(const std::string& samplePackId, int actionCount, float duration,
                            ScreenNavigationEnum reason) override;
    void SendLessonPreviewStateChanged(PreviewLessonStateEnum state, const std::string& lessonId) override;
    void SendLessonFinished(const std::string& samplePackId, const std::string& lessonId, float score,
                            bool unlocked, int nbInputsNotCompleted, int nbInputsError, int nbInputsTooFast,
                            int nbInputsTooSlow) override;
    void SendLessonButtonClick() override;
    void SendLessonCloseClick(const std::string& samplePackId, const std::string& lessonId) override;
    void SendLessonStart(const std::string& samplePackId, const std::string& lessonId,
                         ScreenNavigationEnum origin) override;
    void SendTapBarSwitch(Screen::BottomTabBarTab choice) override;
    void SendLessonBackClick(const std::string& samplePackId, const std::string& lessonId) override;
    void SendRecordStarted(const std::string& samplePackId) override;
    void SendSaveRecordDisplayed(float recordDuration) override;
    void SendRecordSaved(const std::string& samplePackId) override;
    void SendRecordCancelled() override;
    void SendRecordShared(ScreenNavigationEnum from, const std::string& samplePackId) override;
    void SendIncentivePopupDisplayed() override;
    void SendIncentivePopupDismiss(bool accepted) override;
    void SendPushOptinNativeDisplay() override;
    void SendPushOptinAccept() override;
    void SendPushOptinRefuse() override;
    void SendLessonListOpened() override;
    void SendLessonResultDisplay(const std::string&, const std::string&) override {}
    void SendLessonResultClickNext(const std::string& samplePackId, const std::string& lessonId) override;
    void SendLessonResultClickRetry(const std::string& samplePackId, const std::string& lessonId) override;
    void SendLessonResultClickDone() override;
    void SendClickBackToCatalog(ScreenNavigationEnum origin) override;
    void SendProgressTabDisplay(Event::ProgressTabEnum tab) override;
    void SendTrophyUnlockScreenDisplayed(const std::string& trophyAnalyticsName) override;
    void SendSamplePackCompleted(const std::string& samplePackId) override;
    void SendSamplePackSuggestionDisplayed() override;
    void SendInterstitialDisplayed(const std::string& source, bool displayed) override;
    void SendBannerClicked(EventEnums::BannerClickedEnum type,
                           const std::optional<std::string>& samplePackId) override;
    void SendSamplePackDetailDismiss(ScreenNavigationEnum from, const std::string& samplePackId) override;
    void SendSamplePackDetailDisplayed(EventEnums::PadScreenArrivedFromDetail from,
                                       const std::string& samplePackId) override;
    void SendCustomOnboardingSelectedCategory(const std::string& categoryNameKey,
                                              bool isAutoSelected) override;

private:
    // The four primitives; each reaches the client at once, or waits for it.
    void LogEvent(const std::string& name, std::string properties = "{}");
    void SetUserProperty(const std::string& name, bool value);
    void Increment(const std::string& name);
    void Deliver(std::function<void(platform::sdk::ProductAnalytics&)> call);
    // The two-key map {"Sample Pack id", "Lesson id"} most lesson events carry.
    static std::string PackAndLesson(const std::string& samplePackId, const std::string& lessonId);

    std::function<std::string()> _lessonOptiEvent;
    platform::sdk::ProductAnalytics* _client = nullptr;
    bool _trackingOff = false;
    std::vector<std::function<void(platform::sdk::ProductAnalytics&)>> _waitingForReady;
};

// Takes the client of the project, sets it up and initialises it with the API key.
class AmplitudeInitializer {
public:
    static platform::sdk::ProductAnalytics* GetAmplitudeSender(const std::string& projectId,
                                                               const std::string& apiKey, bool sessionEvents,
                                                               bool useIdfa);
};

}  // namespace StompwellScripts::Analytics
