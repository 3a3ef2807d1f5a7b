/*
 * Puts every advert request through the app's own checks before the ads kit sees it, then reports
 * the kit's answer through events and the caller's callback. Initialize comes first, then
 * DisplayGdprIfNeeded, which ends the consent phase and starts the preloads; until both are
 * through, forced interstitials and rewarded videos are refused and a wished banner is only
 * remembered. Banner changes from the app and from the strategy meet in
 * OnBannerDisplayConditionsChanged, which decides between showing and hiding.
 */
#include "services/ads/AdsManagerImpl.h"

#include "engine/core/Log.h"
#include "foundation/base/Precondition.h"
#include "services/ads/GdprDisplayer.h"

namespace StompwellScripts::Ads {

namespace {
const engine::Logger kLog("AdsManager");
}

using Orvix::Kit::BaseKit::Utils::Precondition;

AdsManagerImpl::AdsManagerImpl(std::unique_ptr<OrvixKits::AdsKitFacade> adsKitFacade,
                               OrvixKits::AdsKitSetting setting, std::unique_ptr<IAdsStrategy> adsStrategy,
                               const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager)
    : _adsKitFacade(std::move(adsKitFacade)),
      _setting(std::move(setting)),
      _adsStrategy(std::move(adsStrategy)),
      _deviceManager(deviceManager) {
    // The members are checked in place of the two moved arguments, since a moved-from unique_ptr
    // is null.
    Precondition::CheckNotNull("AdsManagerImpl", _adsKitFacade, _adsStrategy, deviceManager);
}

AdsManagerImpl::~AdsManagerImpl() {
    _conditionsSubscription.Reset();
}

void AdsManagerImpl::Initialize() {
    _conditionsSubscription =
        _adsStrategy->BannerDisplayConditionsChanged.Scoped([this] { OnBannerDisplayConditionsChanged(); });
    // Subscribed before the kit is started, so an answer given within Initialize is heard too. The
    // kit's success flag is dropped here; listeners can read IsInitialized.
    _adsKitFacade->AdsKitInitialized.Subscribe([this](bool) { OnInitializationComplete.Raise(); });
    _adsKitFacade->Initialize(_setting);
}

void AdsManagerImpl::TryToDisplayInterstitial(std::function<void(bool)> completionCallback) {
    // Before the consent phase nothing is preloaded, so the kit itself answers false.
    if (!IsInitialized() || !_adsStrategy->ShouldDisplayInterstitial()) {
        if (completionCallback) completionCallback(false);
        return;
    }
    ShowInterstitial(std::move(completionCallback));
}

void AdsManagerImpl::ForceDisplayInterstitial(std::function<void(bool)> completionCallback) {
    if (!Ready()) {
        if (completionCallback) completionCallback(false);
        return;
    }
    ShowInterstitial(std::move(completionCallback));
}

// Shared by the timed and the forced request once their checks have passed. While the manager
// lives, AdsDisplaying is followed by AdsClosing on success and failure alike, so a listener that
// mutes on the first can unmute on the second. The next preload asks for the consent phase because
// a timed request can get here before it ends.
void AdsManagerImpl::ShowInterstitial(std::function<void(bool)> completionCallback) {
    AdsDisplaying.Raise();
    engine::LivenessObserver liveness = _liveness.Observe();
    _adsKitFacade->TryToDisplayInterstitial(kFullscreen, [this, liveness, completionCallback](bool success) {
        if (!liveness.alive()) return;
        AdsClosing.Raise();
        if (success) _adsStrategy->NotifyAdsDisplayed();
        // Also after a failure: one no-fill must not end interstitials for the run. A preload
        // while one is loading changes nothing.
        if (_gdprPhaseDone) _adsKitFacade->PreLoadInterstitial(kFullscreen);
        // Told last, so a request made from the callback already meets the restarted interval.
        if (completionCallback) completionCallback(success);
    });
}

void AdsManagerImpl::DisplayRewardedVideo(std::function<void(bool)> completionCallback) {
    if (!Ready()) {
        if (completionCallback) completionCallback(false);
        return;
    }
    AdsDisplaying.Raise();
    if (_loaderDisplayer) _loaderDisplayer->ShowLoader();
    engine::LivenessObserver liveness = _liveness.Observe();
    _adsKitFacade->DisplayRewardedVideo(kRewarded, [this, liveness, completionCallback](bool success) {
        if (!liveness.alive()) return;
        AdsClosing.Raise();
        if (_loaderDisplayer) _loaderDisplayer->HideLoader();
        if (success) _adsStrategy->NotifyAdsDisplayed();
        // Needs no phase check, unlike the interstitial: Ready() held on entry and _gdprPhaseDone
        // is not cleared again.
        _adsKitFacade->PreLoadRewardedVideo(kRewarded);
        if (completionCallback) completionCallback(success);
    });
}

void AdsManagerImpl::DisplayBanner() {
    _doesAppWantToDisplayBanner = true;
    OnBannerDisplayConditionsChanged();
}

void AdsManagerImpl::HideBanner() {
    _doesAppWantToDisplayBanner = false;
    OnBannerDisplayConditionsChanged();
}

bool AdsManagerImpl::IsBannerDisplayed() const {
    return IsInitialized() && _adsKitFacade->IsBannerDisplayed(kBanner);
}

// Acts only where the wanted and the real state differ, so a repeated call raises no second event.
// Say a wished banner is on screen: a screen flow starts, CanDisplayBanner turns false and it is
// hidden; the flow ends and it returns, because the wish was kept.
void AdsManagerImpl::OnBannerDisplayConditionsChanged() {
    if (_adsStrategy->CanDisplayBanner() && _doesAppWantToDisplayBanner) {
        if (!Ready())
            _displayBannerWaitingInit = true;
        else if (!IsBannerDisplayed())
            InternalDisplayBanner();
    } else {
        if (!Ready())
            _displayBannerWaitingInit = false;
        else if (IsBannerDisplayed())
            InternalHideBanner();
    }
}

void AdsManagerImpl::InternalDisplayBanner() {
    _adsKitFacade->DisplayBanner(kBanner, {OrvixKits::BannerPosition::Bottom, {0, 0, 0, 0}}, nullptr);
    // Reports what the kit says, not what was asked, so listeners hear false if the banner did not
    // come up.
    BannerDisplayStateChanged.Raise(IsBannerDisplayed());
}

void AdsManagerImpl::InternalHideBanner() {
    _adsKitFacade->HideBanner(kBanner);
    BannerDisplayStateChanged.Raise(IsBannerDisplayed());
}

void AdsManagerImpl::DisplayGdprIfNeeded(GdprDisplayer* gdprDisplayer,
                                         std::function<void()> completionCallback) {
    if (_gdprPhaseDone) {
        // The phase runs once per process; a later scene start goes on at once.
        if (completionCallback) completionCallback();
        return;
    }
    // The displayer is required on this path alone; the other two accept null.
    if (IsInitialized() && _adsKitFacade->ShouldDisplayConsent()) {
        Precondition::CheckNotNull(gdprDisplayer, "the consent dialog needs its displayer");
        _isConsentWindowOpen = true;
        engine::LivenessObserver liveness = _liveness.Observe();
        gdprDisplayer->DisplayGdpr(_adsKitFacade.get(), [this, liveness, completionCallback] {
            if (!liveness.alive()) return;
            // Set before PreloadAds, whose banner step asks Ready() and would otherwise put the
            // banner back to waiting.
            _gdprPhaseDone = true;
            PreloadAds();
            _isConsentWindowOpen = false;
            if (completionCallback) completionCallback();
        });
        return;
    }
    // Reached when no consent is needed and also while the kit is not initialised, so the launch
    // goes on either way.
    _gdprPhaseDone = true;
    PreloadAds();
    if (completionCallback) completionCallback();
}

void AdsManagerImpl::PreloadAds() {
    if (!IsInitialized()) {
        kLog.Info("the ads kit is not initialised: nothing is preloaded");
        return;
    }
    _adsKitFacade->PreLoadInterstitial(kFullscreen);
    _adsKitFacade->PreLoadRewardedVideo(kRewarded);
    _adsKitFacade->PreLoadInterstitial(kFullscreen);
    if (_displayBannerWaitingInit) {
        _doesAppWantToDisplayBanner = true;
        OnBannerDisplayConditionsChanged();
    }
}

}  // namespace StompwellScripts::Ads
