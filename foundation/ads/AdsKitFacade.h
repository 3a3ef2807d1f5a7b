#pragma once
// The ads kit's single entry: the app calls it with placement names, and it forwards to the
// consent object or to the placement of the kind. Initialize builds everything once.
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "foundation/ads/MaxPlacements.h"

namespace OrvixKits {

class AAdsKitFacade {
public:
    virtual ~AAdsKitFacade() = default;
    virtual void Initialize(const AdsKitSetting& setting) = 0;
    virtual void DisplayPublisherDebugger() = 0;

    engine::Event<bool> AdsKitInitialized;
    bool IsKitInitialized = false;

protected:
    EventObserver adsKitObserver;
};

class AdsKitFacade final : public AAdsKitFacade,
                           public IAdsKitConsent,
                           public IAdsKitBanner,
                           public IAdsKitInterstitial,
                           public IAdsKitRewardedVideo {
public:
    // The SDK defaults to the process's one; both it and the device manager outlive the facade.
    AdsKitFacade(const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager, EventObserver observer,
                 platform::sdk::AdMediation* sdk = nullptr);
    ~AdsKitFacade() override;

    // Once; every other operation needs it to have run.
    void Initialize(const AdsKitSetting& setting) override;
    void DisplayPublisherDebugger() override;

    bool ShouldDisplayConsent() const override { return consent_->ShouldDisplayConsent(); }
    GdprStatus GetGdprStatus() const override { return consent_->GetGdprStatus(); }
    void GrantConsentGdpr() override { consent_->GrantConsentGdpr(); }
    void RevokeConsentGdpr() override { consent_->RevokeConsentGdpr(); }

    bool IsBannerDisplayed(const std::string& name) const override {
        return banner_->IsBannerDisplayed(name);
    }
    void DisplayBanner(const std::string& name) override { banner_->DisplayBanner(name); }
    void DisplayBanner(const std::string& name, BannerSetting setting, Action adLoaded) override {
        banner_->DisplayBanner(name, setting, std::move(adLoaded));
    }
    void HideBanner(const std::string& name) override { banner_->HideBanner(name); }
    void DestroyBanner(const std::string& name) override { banner_->DestroyBanner(name); }

    void PreLoadInterstitial(const std::string& name) override { interstitial_->PreLoadInterstitial(name); }
    bool IsInterstitialLoaded(const std::string& name) const override {
        return interstitial_->IsInterstitialLoaded(name);
    }
    void TryToDisplayInterstitial(const std::string& name, ClosedAction adClosed) override {
        interstitial_->TryToDisplayInterstitial(name, std::move(adClosed));
    }

    void PreLoadRewardedVideo(const std::string& name) override { rewarded_->PreLoadRewardedVideo(name); }
    void PreLoadRewardedVideo(const std::string& name, Action adLoaded, Action adFailToLoad) override {
        rewarded_->PreLoadRewardedVideo(name, std::move(adLoaded), std::move(adFailToLoad));
    }
    bool IsRewardedVideoLoaded(const std::string& name) const override {
        return rewarded_->IsRewardedVideoLoaded(name);
    }
    void DisplayRewardedVideo(const std::string& name, ClosedAction adClosed) override {
        rewarded_->DisplayRewardedVideo(name, std::move(adClosed));
    }

private:
    void InternalKitInitialized(bool isInitialized);

    const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager_;
    platform::sdk::AdMediation& sdk_;
    // Declared in the order they are built and torn down in reverse.
    std::unique_ptr<MaxConsent> consent_;
    std::unique_ptr<MaxWrapper> wrapper_;
    std::unique_ptr<MaxBanner> banner_;
    std::unique_ptr<MaxInterstitial> interstitial_;
    std::unique_ptr<MaxRewardedVideo> rewarded_;
};

}  // namespace OrvixKits
