/*
 * Two adapters put narrow interfaces over one ads manager, so that a screen can ask for an
 * interstitial or a banner without seeing the rest of it. Neither owns the manager. The
 * interstitial adapter also keeps state, which the manager's events update.
 */
#pragma once
// The entry points the screens use: interstitials between screens (reported to product
// analytics with their source) and the banner's wish.
#include "services/ads/AdsManager.h"
#include "services/events/AmplitudeSender.h"

namespace StompwellScripts::Ads {

class InterstitialBridgeToAdsManager final : public IInterstitialManager {
public:
    // Both must outlive the bridge.
    InterstitialBridgeToAdsManager(IAdsManager* adsManager, Analytics::AmplitudeSender* amplitudeSender);
    void ShowInterstitialIfAppropriate(Common::ButtonNavigationEnum source,
                                       std::function<void(bool)> completionCallback) override;
    void ShowForcedInterstitial(Common::ButtonNavigationEnum source,
                                std::function<void(bool)> completionCallback) override;
    bool IsShowingAdvert() const override { return _showingAdvert; }

private:
    // Returns a callback that reports the result under this source and then calls the given one,
    // if there is one.
    std::function<void(bool)> Reporting(Common::ButtonNavigationEnum source,
                                        std::function<void(bool)> callback);
    IAdsManager* _adsManager;
    Analytics::AmplitudeSender* _amplitudeSender;
    bool _showingAdvert = false;
    // Declared last, so the subscriptions end before the members that their handlers write to are
    // destroyed.
    engine::Subscription _displaying, _closing;
};

class BannerBridgeToAdsManager final : public IBannerManager {
public:
    // Must not be null: Show and Hide use the pointer without a check.
    explicit BannerBridgeToAdsManager(IAdsManager* adsManager);
    void Show() override { _adsManager->DisplayBanner(); }
    void Hide() override { _adsManager->HideBanner(); }

private:
    IAdsManager* _adsManager;
};

}  // namespace StompwellScripts::Ads
