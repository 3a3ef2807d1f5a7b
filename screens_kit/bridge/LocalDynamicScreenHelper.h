#pragma once
// The screens helper while the app carries no server-driven screens: the kit's start-up ends
// on the next frame with an empty package, so no custom page and no onboarding page exist.
#include <string>

#include "screens_kit/bridge/DynamicScreenHelper.h"

namespace StompwellScripts::DynamicScreens {

class LocalDynamicScreenHelper final : public DynamicScreenHelper {
public:
    bool IsReady() const override { return _ready; }
    bool CustomViewExists(const std::string& /*screenName*/) const override { return false; }
    // Completes on the main thread's next drain; a second call while starting is answered too.
    void Initialize(const std::string& gcpId, const std::string& appId, const std::string& appToken,
                    std::function<void()> completion) override;
    static inline const std::string OnboardingShownKey = "DynamicScreens_OnboardingShown";

    // True until the onboarding was shown once on this installation (kept in the settings).
    bool ShouldDisplayOnBoarding() const override;
    // An empty package has no onboarding page: the flow starts and ends at once, then
    // completes, as the kit reports a flow that was closed.
    void DisplayOnBoarding(std::function<void()> completion) override;

    const std::string& InitializedAppId() const { return _appId; }

private:
    bool _ready = false;
    std::string _appId;
};

}  // namespace StompwellScripts::DynamicScreens
