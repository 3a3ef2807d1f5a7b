/*
 * Picks the first screen the user sees and holds the launch until one is up. LaunchScene starts
 * the choice, then waits on _launchDisplayedAScreen, which is set by the direct path, by the first
 * flow change of the onboarding, or by landing on a pack. With an onboarding, control comes back
 * through its end callback, may pass through a pack download, and finishes in LandOnPack. Both
 * routes end by asking for consent and only then letting push screens through. Callbacks that may
 * outlast the launcher check its liveness before touching it.
 */
#include "app/composition/PadSceneLauncher.h"

#include <charconv>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "foundation/base/Precondition.h"

namespace StompwellScripts::PadScene {

namespace {
using Common::ScreenNavigationEnum;
using Orvix::Kit::BaseKit::Utils::Precondition;
using Screen::Orientation;
// The cast carries over only the number, so FirstTime must mean the same in both types.
constexpr auto kFirstTime =
    static_cast<Screen::PadScreenArrivedFromDetail>(Event::EventEnums::PadScreenArrivedFromDetail::FirstTime);

// The shortest text that reads back as the same float, as the platform writes a float.
std::string FloatText(float value) {
    // The shortest form of any float fits well within 32 characters, so the error code is not
    // checked.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so the end pointer sets the length: 2.5f gives the
    // three characters "2.5".
    return std::string(buffer, result.ptr);
}
}  // namespace

PadSceneLauncher::PadSceneLauncher(Sample::ISampleManager* sampleManager, Event::EventManager* eventManager,
                                   Analytics::AmplitudeSender* amplitudeSender,
                                   DynamicScreens::DynamicScreenHelper* dynamicScreenHelper,
                                   Screen::ScreenManager* screenManager,
                                   Lessons::FeatureDiscoveryManager* featureDiscoveryManager,
                                   DynamicScreens::PushScreenDisplayManager* pushScreenDisplayManager,
                                   Ads::IAdsManager* adsManager, Ads::GdprDisplayer* gdprDisplayer,
                                   std::string defaultSamplePackId,
                                   Sample::IUnlockSamplePackFlowHelper* unlockHelper)
    : _sampleManager(sampleManager),
      _eventManager(eventManager),
      _amplitudeSender(amplitudeSender),
      _dynamicScreenHelper(dynamicScreenHelper),
      _screenManager(screenManager),
      _featureDiscoveryManager(featureDiscoveryManager),
      _pushScreenDisplayManager(pushScreenDisplayManager),
      _adsManager(adsManager),
      _gdprDisplayer(gdprDisplayer),
      _defaultSamplePackId(std::move(defaultSamplePackId)),
      _unlockHelper(unlockHelper) {
    // The unlock helper is left out of these checks because null is accepted: an onboarding choice
    // other than the default pack then falls back to the default.
    Precondition::CheckNotNull(_sampleManager);
    Precondition::CheckNotNull(_eventManager);
    Precondition::CheckNotNull(_amplitudeSender);
    Precondition::CheckNotNull(_dynamicScreenHelper);
    Precondition::CheckNotNull(_screenManager);
    Precondition::CheckNotNull(_featureDiscoveryManager);
    Precondition::CheckNotNull(_pushScreenDisplayManager);
    Precondition::CheckNotNull(_adsManager);
    Precondition::CheckNotNull(_gdprDisplayer);
}

PadSceneLauncher::~PadSceneLauncher() {
    // Ended first, so that an onboarding or download callback arriving later finds the launcher
    // gone and returns without using it.
    _liveness.End();
    _flowSubscription.Reset();
}

engine::Routine PadSceneLauncher::LaunchScene() {
    _screenManager->HidePadScreen(ScreenNavigationEnum::LaunchScreen, Orientation::NoTransition);
    ChooseFirstScreen();
    // On the direct path the flag is already set here, so the wait ends at once; with an
    // onboarding it lasts until a flow change or a landing. The predicate reads this object, which
    // must outlive the routine.
    co_await engine::WaitUntil([this] { return _launchDisplayedAScreen; });
}

void PadSceneLauncher::ChooseFirstScreen() {
    engine::Log::Info("[SWLStartup] Application ready to display Dynamic Screen at : " +
                      FloatText(engine::Time::realtimeSinceStartup()));
    // Only logged: the waiting screen is let through by AskConsentAndAllowPushScreens, once a
    // first screen has been chosen.
    if (_pushScreenDisplayManager->HasAScreenWaitingToBeDisplayed())
        engine::Log::Info("[SWLStartup] a push-requested screen waits for the first screen");

    if (_dynamicScreenHelper->ShouldDisplayOnBoarding()) {
        // Subscribed before the onboarding is displayed, so a change raised during that call is
        // not missed.
        _flowSubscription =
            _dynamicScreenHelper->FlowChanged.Scoped([this](bool started) { OnFlowChanged(started); });
        engine::LivenessObserver liveness = _liveness.Observe();
        _dynamicScreenHelper->DisplayOnBoarding([this, liveness] {
            if (liveness.alive()) OnOnboardingEnded();
        });
        // The events, the consent and the hiding of the loading screen are left to
        // OnOnboardingEnded and the landing that follows it.
        return;
    }

    // Sent on this path too, where no onboarding is displayed; the other path sends the same two
    // events when its onboarding ends.
    _eventManager->SendOnboardingCompleted();
    _amplitudeSender->SendEnterAppEvent();
    // While the feature is still to discover, the user starts on the pad screen; in any other
    // state, on the catalogue with its navigation bar.
    if (_featureDiscoveryManager->GetDiscoveryState(Lessons::Feature::IncentivePopupClosed) ==
        Lessons::DiscoveryState::ToDiscover) {
        _screenManager->ShowDefaultViewPadScreen(ScreenNavigationEnum::None, kFirstTime,
                                                 Orientation::NoTransition);
    } else {
        _screenManager->ShowNavigationBottomBar();
        _screenManager->ShowCatalogueScreen(ScreenNavigationEnum::LaunchScreen, Orientation::NoTransition);
    }
    _launchDisplayedAScreen = true;
    _screenManager->HideLoadingScreen(ScreenNavigationEnum::None, Orientation::NoTransition);
    AskConsentAndAllowPushScreens();
}

// Either value counts, since a start or an end both release the launch. Dropping the subscription
// makes this a one-time reaction.
void PadSceneLauncher::OnFlowChanged(bool /*started*/) {
    _flowSubscription.Reset();
    _launchDisplayedAScreen = true;
}

void PadSceneLauncher::OnOnboardingEnded() {
    _eventManager->SendOnboardingCompleted();
    _amplitudeSender->SendEnterAppEvent();
    // Empty means no pack was chosen. That case and the default pack itself need no download, so
    // both land directly.
    const std::string chosen = _onboardingSamplePackId;
    if (chosen.empty() || chosen == _defaultSamplePackId) {
        LandOnPack(_defaultSamplePackId);
        return;
    }
    Sample::SamplePackPtr pack;
    // Null entries are skipped, and there is no early exit, so the last entry with a matching id
    // wins.
    for (const Sample::SamplePackPtr& known : _sampleManager->GetAllSamplePacks())
        if (known && known->Id == chosen) pack = known;
    // The null tests must come before the call on the helper. A download already running also
    // leads to the default pack instead of a second request.
    if (!pack || !_unlockHelper || _unlockHelper->IsDownloadingSamplePack()) {
        engine::Log::Error("[PadSceneLauncher] the onboarding's pack " + chosen +
                           " cannot be brought on disk; the default pack is used");
        LandOnPack(_defaultSamplePackId);
        return;
    }
    // The loading screen of the launch stays up while the pack downloads, as in the catalogue.
    engine::LivenessObserver liveness = _liveness.Observe();
    _unlockHelper->HelpMeUnlockASamplePack(
        *pack, ScreenNavigationEnum::LaunchScreen,
        [this, liveness](bool success, const Content::Data::SamplePack& downloaded) {
            if (!liveness.alive()) return;
            if (!success)
                engine::Log::Error("[PadSceneLauncher] the download of " + downloaded.Id +
                                   " failed; the default pack is used");
            // Success or failure, the user lands on a pack, so a failed download cannot leave the
            // launch waiting.
            LandOnPack(success ? downloaded.Id : _defaultSamplePackId);
        },
        Event::EventEnums::PadScreenArrivedFromDetail::Unspecified);
}

void PadSceneLauncher::LandOnPack(const std::string& samplePackId) {
    // A pack that is already current is not set again, so the loading screen has to be hidden
    // here.
    if (_sampleManager->GetCurrentSamplePackId() == samplePackId) {
        _screenManager->HideLoadingScreen(ScreenNavigationEnum::None, Orientation::NoTransition);
    } else if (!_sampleManager->SetCurrentSamplePackId(
                   samplePackId, ScreenNavigationEnum::LaunchScreen, true,
                   Event::EventEnums::PadScreenArrivedFromDetail::Unspecified)) {
        // No load runs to hide the loading screen: the user would be left behind it.
        engine::Log::Error("[PadSceneLauncher] the pack " + samplePackId +
                           " could not be made current after the onboarding");
        _screenManager->HideLoadingScreen(ScreenNavigationEnum::None, Orientation::NoTransition);
    }
    // Reached in all three cases, even when the pack could not be made current, so the user gets a
    // pad screen regardless.
    _screenManager->ShowDefaultViewPadScreen(ScreenNavigationEnum::None, kFirstTime,
                                             Orientation::NoTransition);
    // The pad screen is up: a flow that never reported a change must not hold the launch.
    _launchDisplayedAScreen = true;
    AskConsentAndAllowPushScreens();
}

void PadSceneLauncher::AskConsentAndAllowPushScreens() {
    // No callback is passed, and push screens are allowed as soon as this call returns.
    _adsManager->DisplayGdprIfNeeded(_gdprDisplayer, nullptr);
    _pushScreenDisplayManager->SetPushScreenDisplayAvailable(true);
}

}  // namespace StompwellScripts::PadScene
