/*
 * Answers product-analytics calls with empty bodies, so a derived fake overrides just the calls it
 * wants to see. Nothing is queued, logged or stored, and a call that a test forgot to record
 * passes without a sign.
 */
#pragma once
// A product-analytics sender that sends nothing: test fakes derive from it and record only the
// calls their test looks at.
#include <optional>
#include <string>

#include "services/events/AmplitudeSender.h"

namespace StompwellScripts::Analytics::testing {

class SilentAmplitudeSender : public AmplitudeSender {
public:
    void SendOpenAppEvent(const std::string&) override {}
    void SendEnterAppEvent() override {}
    void SendSamplePackLoaded(Common::ScreenNavigationEnum, const std::string&,
                              Event::EventEnums::PadScreenArrivedFromDetail) override {}
    void SendCustomOnboardingSlideDisplayed(Event::EventEnums::CustomOnboardingSlide) override {}
    void SendFreePadDisplayed(Event::EventEnums::PadScreenArrivedFromDetail, const std::string&) override {}
    // The pack id comes first here, while EventManager::SendFreePadUsageEnd takes it after the
    // count and duration.
    void SendFreePadDismiss(const std::string&, int, float, Common::ScreenNavigationEnum) override {}
    void SendLessonPreviewStateChanged(Event::PreviewLessonStateEnum, const std::string&) override {}
    // The order is pack id, lesson id, score, next lesson unlocked, then the inputs not completed,
    // wrong, too fast and too long. The four counts share a type, so an override must keep it.
    void SendLessonFinished(const std::string&, const std::string&, float, bool, int, int, int,
                            int) override {}
    void SendLessonButtonClick() override {}
    void SendLessonCloseClick(const std::string&, const std::string&) override {}
    void SendLessonStart(const std::string&, const std::string&, Common::ScreenNavigationEnum) override {}
    void SendTapBarSwitch(Screen::BottomTabBarTab) override {}
    void SendBannerClicked(Event::EventEnums::BannerClickedEnum, const std::optional<std::string>&) override {
    }
};

}  // namespace StompwellScripts::Analytics::testing
