/*
 * Forwards the screens' advert requests to the ads manager. The interstitial bridge wraps each
 * callback so that the answer goes to analytics before the caller hears it, and it follows the
 * manager's events to know whether an advert is on screen.
 */
#include "services/ads/AdsBridges.h"

#include "foundation/base/Precondition.h"

namespace StompwellScripts::Ads {

using Orvix::Kit::BaseKit::Utils::Precondition;

InterstitialBridgeToAdsManager::InterstitialBridgeToAdsManager(IAdsManager* adsManager,
                                                               Analytics::AmplitudeSender* amplitudeSender)
    : _adsManager(adsManager), _amplitudeSender(amplitudeSender) {
    Precondition::CheckNotNull("InterstitialBridgeToAdsManager", adsManager, amplitudeSender);
    // The flag follows the manager's events and not the requests made here, so it also covers
    // adverts that were started elsewhere.
    _displaying = adsManager->AdsDisplaying.Scoped([this] { _showingAdvert = true; });
    _closing = adsManager->AdsClosing.Scoped([this] { _showingAdvert = false; });
}

std::function<void(bool)> InterstitialBridgeToAdsManager::Reporting(Common::ButtonNavigationEnum source,
                                                                    std::function<void(bool)> callback) {
    // Every answer is reported, shown or not, with its flag.
    return [this, source, callback = std::move(callback)](bool success) {
        _amplitudeSender->SendInterstitialDisplayed(Common::ToString(source), success);
        if (callback) callback(success);
    };
}

void InterstitialBridgeToAdsManager::ShowInterstitialIfAppropriate(
    Common::ButtonNavigationEnum source, std::function<void(bool)> completionCallback) {
    // The manager may decline this request; the answer is then false and is reported just the
    // same.
    _adsManager->TryToDisplayInterstitial(Reporting(source, std::move(completionCallback)));
}

void InterstitialBridgeToAdsManager::ShowForcedInterstitial(Common::ButtonNavigationEnum source,
                                                            std::function<void(bool)> completionCallback) {
    _adsManager->ForceDisplayInterstitial(Reporting(source, std::move(completionCallback)));
}

BannerBridgeToAdsManager::BannerBridgeToAdsManager(IAdsManager* adsManager) : _adsManager(adsManager) {
    Precondition::CheckNotNull(adsManager);
}

}  // namespace StompwellScripts::Ads
