#pragma once
// The app's own onboarding, run inside the custom element "custom_onboarding" of the
// server-driven onboarding page: the kit creates the element, shows it, and ends its flow.
#include "screens_kit/view/ICustomView.h"

namespace StompwellScripts::Onboarding {

class IOnboardingManager {
public:
    virtual ~IOnboardingManager() = default;
    // The element outlives the onboarding's use of it: it goes with its screen, after the flow ends.
    virtual void Initialize(Orvix::Kit::DynamicView::ICustomView& customView) = 0;
    virtual void ShowFirstSlide() = 0;
    virtual void OnOnboardingFinished() = 0;
};

}  // namespace StompwellScripts::Onboarding
