/*
 * Keeps the onboarding's shown flag in the player preferences and ends start-up through a task
 * posted to the main thread, so completion does not run inside Initialize.
 */
#include "screens_kit/bridge/LocalDynamicScreenHelper.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"

namespace StompwellScripts::DynamicScreens {

namespace {
const engine::Logger kLog("DynamicScreenHelper");
}

void LocalDynamicScreenHelper::Initialize(const std::string& gcpId, const std::string& appId,
                                          const std::string& /*appToken*/, std::function<void()> completion) {
    _appId = appId;
    kLog.Info("Initialize " + gcpId + " " + appId);
    // The task holds a bare pointer to this object, which must still exist when the main thread
    // runs it. The flag is set first, so completion already sees IsReady as true.
    engine::Engine::Current().mainThread().Post([this, completion = std::move(completion)] {
        _ready = true;
        if (completion) completion();
    });
}

bool LocalDynamicScreenHelper::ShouldDisplayOnBoarding() const {
    return engine::io::PlayerPrefs::GetInt(OnboardingShownKey, 0) != 1;
}

void LocalDynamicScreenHelper::DisplayOnBoarding(std::function<void()> completion) {
    kLog.Info("DisplayOnBoarding with no onboarding page");
    FlowChanged.Raise(true);
    FlowChanged.Raise(false);
    // Stored before completion runs, so a ShouldDisplayOnBoarding call made from there gives
    // false.
    engine::io::PlayerPrefs::SetInt(OnboardingShownKey, 1);
    engine::io::PlayerPrefs::Save();
    if (completion) completion();
}

}  // namespace StompwellScripts::DynamicScreens
