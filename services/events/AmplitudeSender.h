#pragma once
// The product-analytics sender: named events with properties, and user properties.
#include <optional>
#include <string>

#include "services/events/EventEnums.h"
#include "shell/screens/BottomTabBarTab.h"
#include "shell/screens/ScreenNavigationEnum.h"

namespace StompwellScripts::Analytics {

using Common::ScreenNavigationEnum;
using Event::EventEnums;
using Event::PreviewLessonStateEnum;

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
                                    bool unlocked, int nbInputsNotCompleted, int nbInputsError, int nbInputsTooFast,
                                    int nbInputsTooSlow) = 0;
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
};

// "Catalog", "My Music", "Progress" or "Settings"; anything else throws "Unknown tab " + value.
std::string TabLabel(Screen::BottomTabBarTab tab);

// Stands in for the product-analytics client until it exists: writes each event with its
// properties to the log ("[AmplitudeSender] <event> <properties>").
class LoggingAmplitudeSender final : public AmplitudeSender {
public:
    static constexpr const char* FirstSessionKey = "ampl_1st_session_done";
    static constexpr const char* FirstAppEnterKey = "ampl_1st_app_enter";

    // The label of the lesson A/B test sent with "First Open".
    explicit LoggingAmplitudeSender(std::string lessonOptiLabel = "") : _lessonOptiLabel(std::move(lessonOptiLabel)) {}

    void SendOpenAppEvent(const std::string& catalog) override;
    void SendEnterAppEvent() override;
    void SendSamplePackLoaded(ScreenNavigationEnum origin, const std::string& samplePackId,
                              EventEnums::PadScreenArrivedFromDetail fromDetail) override;
    void SendCustomOnboardingSlideDisplayed(EventEnums::CustomOnboardingSlide slide) override;
    void SendFreePadDisplayed(EventEnums::PadScreenArrivedFromDetail fromDetail, const std::string& samplePackId) override;
    void SendFreePadDismiss(const std::string& samplePackId, int actionCount, float duration,
                            ScreenNavigationEnum reason) override;
    void SendLessonPreviewStateChanged(PreviewLessonStateEnum state, const std::string& lessonId) override;
    void SendLessonFinished(const std::string& samplePackId, const std::string& lessonId, float score, bool unlocked,
                            int nbInputsNotCompleted, int nbInputsError, int nbInputsTooFast,
                            int nbInputsTooSlow) override;
    void SendLessonButtonClick() override;
    void SendLessonCloseClick(const std::string& samplePackId, const std::string& lessonId) override;
    void SendLessonStart(const std::string& samplePackId, const std::string& lessonId,
                         ScreenNavigationEnum origin) override;
    void SendTapBarSwitch(Screen::BottomTabBarTab choice) override;
    void SendBannerClicked(EventEnums::BannerClickedEnum type,
                           const std::optional<std::string>& samplePackId) override;

private:
    void Send(const std::string& eventName, const std::string& properties);
    std::string _lessonOptiLabel;
};

}  // namespace StompwellScripts::Analytics
