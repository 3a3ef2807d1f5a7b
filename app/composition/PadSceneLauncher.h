#pragma once
// Decides what the user sees first once the pad scene is ready: the server-driven onboarding
// when the screens helper asks for it, else the pad screen while the first-use hint is due,
// else the catalogue. Then it hides the loading screen, asks for advertising consent and lets
// push-requested screens appear. Main thread only.
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Liveness.h"
#include "engine/core/Routine.h"
#include "lessons/engine/FeatureDiscovery.h"
#include "pad/sample_manager/ISampleManager.h"
#include "pad/scene/UnlockSamplePackFlowHelper.h"
#include "screens_kit/bridge/DynamicScreenHelper.h"
#include "screens_kit/bridge/PushScreenDisplayManager.h"
#include "services/ads/AdsManager.h"
#include "services/ads/GdprDisplayer.h"
#include "services/events/AmplitudeSender.h"
#include "services/events/EventManager.h"
#include "shell/screens/ScreenManager.h"

namespace StompwellScripts::PadScene {

class PadSceneLauncher {
public:
    // Every collaborator must be given ("Object is null" otherwise) and outlive the launcher.
    // defaultSamplePackId is the pack an onboarded user lands on unless the onboarding chose
    // another; unlockHelper, when given, brings that one on disk first.
    PadSceneLauncher(Sample::ISampleManager* sampleManager, Event::EventManager* eventManager,
                     Analytics::AmplitudeSender* amplitudeSender,
                     DynamicScreens::DynamicScreenHelper* dynamicScreenHelper,
                     Screen::ScreenManager* screenManager,
                     Lessons::FeatureDiscoveryManager* featureDiscoveryManager,
                     DynamicScreens::PushScreenDisplayManager* pushScreenDisplayManager,
                     Ads::IAdsManager* adsManager, Ads::GdprDisplayer* gdprDisplayer,
                     std::string defaultSamplePackId,
                     Sample::IUnlockSamplePackFlowHelper* unlockHelper = nullptr);
    ~PadSceneLauncher();
    PadSceneLauncher(const PadSceneLauncher&) = delete;
    PadSceneLauncher& operator=(const PadSceneLauncher&) = delete;

    // Runs once per scene: ends once a first screen is displayed. While an onboarding flow never
    // reports a change nor ends, it keeps waiting.
    engine::Routine LaunchScene();

    bool LaunchDisplayedAScreen() const { return _launchDisplayedAScreen; }

    // The pack the onboarding's genre choice leads to, made current when the onboarding ends in
    // place of the default pack; a pack the catalogue does not know is ignored then.
    void SetOnboardingSamplePackId(std::string samplePackId) {
        _onboardingSamplePackId = std::move(samplePackId);
    }

private:
    void ChooseFirstScreen();
    void OnFlowChanged(bool started);
    void OnOnboardingEnded();
    void LandOnPack(const std::string& samplePackId);
    void AskConsentAndAllowPushScreens();

    Sample::ISampleManager* _sampleManager;
    Event::EventManager* _eventManager;
    Analytics::AmplitudeSender* _amplitudeSender;
    DynamicScreens::DynamicScreenHelper* _dynamicScreenHelper;
    Screen::ScreenManager* _screenManager;
    Lessons::FeatureDiscoveryManager* _featureDiscoveryManager;
    DynamicScreens::PushScreenDisplayManager* _pushScreenDisplayManager;
    Ads::IAdsManager* _adsManager;
    Ads::GdprDisplayer* _gdprDisplayer;
    std::string _defaultSamplePackId;
    Sample::IUnlockSamplePackFlowHelper* _unlockHelper;
    std::string _onboardingSamplePackId;

    bool _launchDisplayedAScreen = false;
    engine::Subscription _flowSubscription;
    // The onboarding's completion may come after the scene is gone.
    engine::Liveness _liveness;
};

}  // namespace StompwellScripts::PadScene
