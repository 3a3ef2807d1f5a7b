/*
 * Answers whether an advert may be shown by comparing the clock with the time of the last one, and
 * passes the screen flow's changes on as changed banner conditions.
 */
#include "services/ads/AdsStrategy.h"

#include "engine/core/Time.h"
#include "foundation/base/Precondition.h"

namespace StompwellScripts::Ads {

AdsStrategy::AdsStrategy(DynamicScreens::DynamicScreenHelper* dynamicScreenHelper,
                         float minTimeBeforeShowingInterstitial, Clock realtimeSinceStartup)
    : _dynamicScreenHelper(dynamicScreenHelper),
      _minTimeBeforeShowingInterstitial(minTimeBeforeShowingInterstitial),
      _clock(realtimeSinceStartup ? std::move(realtimeSinceStartup)
                                  : Clock([] { return engine::Time::realtimeSinceStartupAsDouble(); })) {
    Orvix::Kit::BaseKit::Utils::Precondition::CheckNotNull(dynamicScreenHelper);
    // The flag is dropped; listeners ask CanDisplayBanner again.
    _flowSubscription =
        _dynamicScreenHelper->FlowChanged.Scoped([this](bool) { BannerDisplayConditionsChanged.Raise(); });
    _lastAdsDisplayedTime = _clock();
}

AdsStrategy::~AdsStrategy() {
    _flowSubscription.Reset();
}

bool AdsStrategy::ShouldDisplayInterstitial() const {
    // With an interval of 20 and the last advert at 42, a request at 62 is still refused and one
    // at 63 allowed.
    return _clock() - _lastAdsDisplayedTime > _minTimeBeforeShowingInterstitial;
}

void AdsStrategy::NotifyAdsDisplayed() {
    _lastAdsDisplayedTime = _clock();
}

bool AdsStrategy::CanDisplayBanner() const {
    return !_dynamicScreenHelper->IsFlowStarted();
}

}  // namespace StompwellScripts::Ads
