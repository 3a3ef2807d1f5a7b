/*
 * Answers the facade's pure virtual operations with empty bodies, which makes the class concrete;
 * the optional operations keep the empty bodies they inherit. A derived fake therefore overrides
 * just what its test observes.
 */
#pragma once
// An event facade that sends nothing: test fakes derive from it and record only the calls their
// test looks at.
#include <optional>
#include <string>

#include "services/events/EventManager.h"

namespace StompwellScripts::Event::testing {

// Arguments are not checked: a null pack or a reason outside its table, which EventManagerImpl
// answers with an exception, passes quietly. Tests of those rules need the real facade.
class SilentEventManager : public EventManager {
public:
    void SendEvent(const std::string&, const std::string&) override {}
    void SendApplicationStartEvent() override {}
    void EnableTrackingTransparency(bool, TrackingCallback) override {}
    void SendPreviewPlayed(const SamplePack*, const std::string&) override {}
    void SendPackLoad(const SamplePack&, EventEnums::SamplePackClickedFrom) override {}
    // Stores no completion mark, so a fake that counts calls here sees repeated ones too.
    void SendOnboardingCompleted() override {}
    void SendCustomOnboardingSlideDisplayed(EventEnums::CustomOnboardingSlide) override {}
    void SendAppOpeningFromNotification(const std::string&) override {}
    void SendFreePadUsageBegin(EventEnums::PadScreenArrivedFromDetail) override {}
    void SendFreePadUsageEnd(int, float, const std::string&, ScreenNavigationEnum) override {}
    void SendLessonPreviewStateChange(PreviewLessonStateEnum, const std::string&) override {}
    void SendLessonCloseClick(const std::string&, const std::string&) override {}
    void SendStartLesson(const std::string&, const std::string&, ScreenNavigationEnum) override {}
    void SendUiClickEvent(const std::string&) override {}
    void SendBottomBarClicked(const std::string&) override {}
    void SendBannerClicked(EventEnums::BannerClickedEnum, const std::optional<std::string>&) override {}
};

}  // namespace StompwellScripts::Event::testing
