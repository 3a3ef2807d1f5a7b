#pragma once
// When adverts may be shown: at most one interstitial per interval of real time (unscaled, since
// start-up), and no banner while a server-driven screen flow runs.
#include <functional>

#include "engine/core/Event.h"
#include "screens_kit/bridge/DynamicScreenHelper.h"

namespace StompwellScripts::Ads {

class IAdsStrategy {
public:
    virtual ~IAdsStrategy() = default;
    engine::Event<> BannerDisplayConditionsChanged;
    virtual bool ShouldDisplayInterstitial() const = 0;
    virtual void NotifyAdsDisplayed() = 0;
    virtual bool CanDisplayBanner() const = 0;
};

class AdsStrategy final : public IAdsStrategy {
public:
    using Clock = std::function<double()>;
    // The helper must outlive the strategy; the clock defaults to the engine's real time.
    AdsStrategy(DynamicScreens::DynamicScreenHelper* dynamicScreenHelper,
                float minTimeBeforeShowingInterstitial, Clock realtimeSinceStartup = nullptr);
    ~AdsStrategy() override;

    // More than the interval since the last advert (or since the strategy's creation).
    bool ShouldDisplayInterstitial() const override;
    void NotifyAdsDisplayed() override;
    bool CanDisplayBanner() const override;

private:
    DynamicScreens::DynamicScreenHelper* _dynamicScreenHelper;
    float _minTimeBeforeShowingInterstitial;
    Clock _clock;
    double _lastAdsDisplayedTime = 0;
    engine::Subscription _flowSubscription;
};

}  // namespace StompwellScripts::Ads
