#pragma once
// A screens helper over a package with no page, for tests of the scenes around the kit: its
// start-up ends on the next frame, and its onboarding flow starts and ends at once, then
// completes, as the kit reports a flow closed at once.
#include <string>

#include "engine/core/Engine.h"
#include "engine/io/PlayerPrefs.h"
#include "screens_kit/bridge/DynamicScreenHelper.h"

namespace StompwellScripts::DynamicScreens::testing {

class EmptyPackageScreensHelper final : public DynamicScreenHelper {
public:
    static inline const std::string OnboardingShownKey = "DynamicView.hasDisplayedOnboarding";

    bool IsReady() const override { return _ready; }
    bool CustomViewExists(const std::string&) const override { return false; }
    void Initialize(const std::string&, const std::string&, const std::string&,
                    std::function<void()> completion) override {
        engine::Engine::Current().mainThread().Post([this, completion = std::move(completion)] {
            _ready = true;
            if (completion) completion();
        });
    }
    bool ShouldDisplayOnBoarding() const override {
        return engine::io::PlayerPrefs::GetInt(OnboardingShownKey, 0) != 1;
    }
    void DisplayOnBoarding(std::function<void()> completion) override {
        FlowChanged.Raise(true);
        FlowChanged.Raise(false);
        engine::io::PlayerPrefs::SetInt(OnboardingShownKey, 1);
        if (completion) completion();
    }

private:
    bool _ready = false;
};

}  // namespace StompwellScripts::DynamicScreens::testing
