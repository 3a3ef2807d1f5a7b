#pragma once
// The app's side of the server-driven screens: the screens kit's start-up, whether its package
// holds a custom page, and its onboarding.
#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "screens_kit/bridge/IOnboardingManager.h"

namespace StompwellScripts::DynamicScreens {

class DynamicScreenHelper {
public:
    virtual ~DynamicScreenHelper() = default;
    virtual bool IsReady() const = 0;
    virtual bool CustomViewExists(const std::string& screenName) const = 0;

    // Starts the kit's synchronisation; completion is called once it has finished its start-up.
    virtual void Initialize(const std::string& /*gcpId*/, const std::string& /*appId*/,
                            const std::string& /*appToken*/, std::function<void()> completion) {
        if (completion) completion();
    }
    // The app's onboarding, filled into the onboarding page's "custom_onboarding" element.
    virtual void SetOnboardingManager(Onboarding::IOnboardingManager* /*onboardingManager*/) {}
    virtual bool ShouldDisplayOnBoarding() const { return false; }
    virtual bool OnboardingContainsCustomView(const std::string& /*customViewId*/) const { return false; }
    virtual void DisplayOnBoarding(std::function<void()> completion) {
        if (completion) completion();
    }
    // Shows the custom page of that name from the loaded package; source names who asked for it
    // in the kit's analytics. A helper without custom pages (CustomViewExists false) has none.
    virtual void DisplayCustomScreen(const std::string& /*screenName*/, const std::string& /*source*/) {}
    // The maker's app gallery; completion runs once it is closed.
    virtual void DisplayMyAppGallery(const std::string& /*source*/, std::function<void()> completion) {
        if (completion) completion();
    }
    // How kit screens show (true) and hide (false) the app's loading screen; the pad scene gives it
    // before any kit screen is shown.
    virtual void SetCustomLoaderDisplayAction(std::function<void(bool)> /*displayLoaderAction*/) {}

    // A server-driven screen flow is running (FlowChanged tells when this changes).
    virtual bool IsFlowStarted() const { return false; }
    engine::Event<bool> FlowChanged;
};

}  // namespace StompwellScripts::DynamicScreens
