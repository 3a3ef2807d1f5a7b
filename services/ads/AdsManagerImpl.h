/*
 * Declares the object that stands between the app's advert requests and the ads kit. It owns the
 * kit facade and the strategy and borrows the loader displayer. Ready() is the gate shared by
 * forced interstitials, rewarded videos and the banner, while the timed interstitial asks for
 * initialisation and the strategy's consent instead.
 */
#pragma once
// The app's ad rules over the ads kit: the consent phase, the interval between interstitials,
// the banner shown only while wished, allowed and ready, and the loader and audio events around
// full-screen adverts. Main thread only.
#include <functional>
#include <memory>

#include "engine/core/Liveness.h"
#include "foundation/ads/AdsKitFacade.h"
#include "services/ads/AdsManager.h"
#include "services/ads/AdsStrategy.h"

namespace StompwellScripts::Ads {

class AdsManagerImpl final : public IAdsManager {
public:
    // Interstitials and rewarded videos are preloaded and displayed under the same name, so both
    // calls must keep using these constants.
    static constexpr const char* kFullscreen = "SWL_fullscreen";
    static constexpr const char* kRewarded = "SWL_rewarded";
    static constexpr const char* kBanner = "SWL_banner";

    AdsManagerImpl(std::unique_ptr<OrvixKits::AdsKitFacade> adsKitFacade, OrvixKits::AdsKitSetting setting,
                   std::unique_ptr<IAdsStrategy> adsStrategy,
                   const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager);
    ~AdsManagerImpl() override;

    void Initialize() override;
    bool IsInitialized() const override { return _adsKitFacade->IsKitInitialized; }
    // Not owned. With null, rewarded videos run without a loader.
    void SetLoaderDisplayer(ILoaderDisplayer* loaderDisplayer) override {
        _loaderDisplayer = loaderDisplayer;
    }
    void TryToDisplayInterstitial(std::function<void(bool)> completionCallback) override;
    void ForceDisplayInterstitial(std::function<void(bool)> completionCallback) override;
    void DisplayRewardedVideo(std::function<void(bool)> completionCallback) override;
    void DisplayBanner() override;
    void HideBanner() override;
    bool IsBannerDisplayed() const override;
    bool IsGdprWindowOpen() const override { return _isConsentWindowOpen; }
    void DisplayGdprIfNeeded(GdprDisplayer* gdprDisplayer, std::function<void()> completionCallback) override;
    void DisplayMediationDebugger() override { _adsKitFacade->DisplayPublisherDebugger(); }

    OrvixKits::AdsKitFacade& facade() const { return *_adsKitFacade; }

private:
    void ShowInterstitial(std::function<void(bool)> completionCallback);
    void OnBannerDisplayConditionsChanged();
    void InternalDisplayBanner();
    void InternalHideBanner();
    void PreloadAds();
    bool Ready() const { return IsInitialized() && _gdprPhaseDone; }

    // Declared first and so destroyed last: by then _liveness is gone, and an advert or consent
    // callback that the kit makes while closing down returns before touching the other members.
    std::unique_ptr<OrvixKits::AdsKitFacade> _adsKitFacade;
    OrvixKits::AdsKitSetting _setting;
    std::unique_ptr<IAdsStrategy> _adsStrategy;
    const Orvix::Kit::BaseKit::Devices::DeviceManager* _deviceManager;
    ILoaderDisplayer* _loaderDisplayer = nullptr;
    // Set while a wished and allowed banner waits for Ready(); PreloadAds reads it.
    bool _displayBannerWaitingInit = false;
    // The app's wish alone; it outlasts a screen flow that hides the banner.
    bool _doesAppWantToDisplayBanner = false;
    // Goes from false to true and stays so for the manager's life.
    bool _gdprPhaseDone = false;
    bool _isConsentWindowOpen = false;
    engine::Subscription _conditionsSubscription;
    // Kit callbacks that outlive the manager (a late advert) find it gone.
    engine::Liveness _liveness;
};

}  // namespace StompwellScripts::Ads
