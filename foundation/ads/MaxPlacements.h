#pragma once
// The kit's placements over the mediation SDK: the banner, the interstitial and the rewarded
// video. Each maps the app's placement names to ad unit ids, keeps one ad record per name, and
// turns the SDK's callbacks (from any thread) into the caller's callbacks on the main thread.
// A callback that comes after its placement is gone is dropped; a second "loaded" for a loaded
// ad, or a show asked while the ad is on screen, changes nothing, so no advert shows twice.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Liveness.h"
#include "foundation/ads/AdsKitTypes.h"
#include "foundation/ads/MaxWrapper.h"

namespace OrvixKits {

enum class AdLoadedState { CreateAD = 0, AddCallback = 1, TriggerCallback = 2 };

using Action = std::function<void()>;
using ClosedAction = std::function<void(bool)>;

class IAdsKitBanner {
public:
    virtual ~IAdsKitBanner() = default;
    virtual bool IsBannerDisplayed(const std::string& placementName) const = 0;
    virtual void DisplayBanner(const std::string& placementName) = 0;
    virtual void DisplayBanner(const std::string& placementName, BannerSetting setting, Action adLoaded) = 0;
    virtual void HideBanner(const std::string& placementName) = 0;
    virtual void DestroyBanner(const std::string& placementName) = 0;
};

class IAdsKitInterstitial {
public:
    virtual ~IAdsKitInterstitial() = default;
    virtual void PreLoadInterstitial(const std::string& placementName) = 0;
    virtual bool IsInterstitialLoaded(const std::string& placementName) const = 0;
    virtual void TryToDisplayInterstitial(const std::string& placementName, ClosedAction adClosed) = 0;
};

class IAdsKitRewardedVideo {
public:
    virtual ~IAdsKitRewardedVideo() = default;
    virtual void PreLoadRewardedVideo(const std::string& placementName) = 0;
    virtual void PreLoadRewardedVideo(const std::string& placementName, Action adLoaded,
                                      Action adFailToLoad) = 0;
    virtual bool IsRewardedVideoLoaded(const std::string& placementName) const = 0;
    virtual void DisplayRewardedVideo(const std::string& placementName, ClosedAction adClosed) = 0;
};

// What the placements share: the name mapping, the records and the posting of SDK callbacks.
template <class T>
class APlacement {
public:
    virtual ~APlacement() = default;
    APlacement(const APlacement&) = delete;
    APlacement& operator=(const APlacement&) = delete;

    void PlacementSetup(const AdsKitSetting& setting, AdPlacementType type);
    // Throws std::out_of_range for a name missing from the settings.
    std::string GetPlacementId(const std::string& name) const;
    bool IsAdLoaded(const std::string& name) const;
    AdLoadedState GetAdLoadedState(const std::string& name) const;
    void LoadAd(const std::string& name, Action adLoaded, Action adFailToLoad);
    static void TriggerAdLoadedAction(const Action& adLoaded) {
        if (adLoaded) adLoaded();
    }
    // Forgets the record and reports the advert as not shown.
    void ShowAdFail(const std::string& name, const ClosedAction& adClosed);

protected:
    APlacement(const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager, MaxWrapper& wrapper,
               EventObserver observer);

    virtual bool IsPlacementLoaded(const std::string& name) const;
    virtual void AddCallbackToPlacement(const std::string&, Action, Action) {}
    virtual void DestroyAd(const std::string& name) = 0;
    virtual void CreateAdPlacement(const std::string&, Action, Action) {}

    std::shared_ptr<T> Record(const std::string& name) const;
    // The first record whose ad unit id matches, with its name.
    std::pair<std::string, std::shared_ptr<T>> FindByUnitId(const std::string& adUnitId) const;
    void Remove(const std::string& name);
    // Reports "admediation_requested_v2" or "admediation_try_to_display_v2"; a failure is logged.
    void ReportEvent(const std::string& eventType, const std::string& name, AdType type) const;
    // Runs an SDK callback's work on the main thread, unless this placement is gone by then.
    void Post(std::function<void()> work);

    const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager_;
    MaxWrapper& wrapper_;
    EventObserver observer_;
    std::vector<std::pair<std::string, std::shared_ptr<T>>> placementDictionary_;
    std::map<std::string, AdPlacementSetting> placementMapping_;

private:
    engine::Liveness liveness_;
};

struct BannerAd {
    std::string PlacementId;
    bool IsLoaded = false;
    bool WantToDisplay = false;
    Action AdLoaded;
    Action AdFailToLoad;
};

class MaxBanner final : public APlacement<BannerAd>, public IAdsKitBanner {
public:
    MaxBanner(const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager, MaxWrapper& wrapper);
    ~MaxBanner() override;
    void Setup(const AdsKitSetting& setting) { PlacementSetup(setting, AdPlacementType::Banner); }

    // The wish: true from DisplayBanner on, even while the ad still loads.
    bool IsBannerDisplayed(const std::string& name) const override;
    void DisplayBanner(const std::string& name) override;
    void DisplayBanner(const std::string& name, BannerSetting setting, Action adLoaded) override;
    void HideBanner(const std::string& name) override;
    void DestroyBanner(const std::string& name) override;

protected:
    void AddCallbackToPlacement(const std::string& name, Action adLoaded, Action adFailToLoad) override;
    void DestroyAd(const std::string& name) override;
};

struct FullscreenAd {
    std::string PlacementId;
    // Replaced by each registration.
    Action OnAdLoaded;
    Action OnAdFailedToLoad;
    // Each display request adds its own.
    std::vector<Action> OnAdFailedToDisplay;
    std::vector<Action> OnAdClose;
    std::vector<Action> OnAdReceivedReward;
    bool IsLoaded = false;
    bool IsShowing = false;
};

// The interstitial's and the rewarded video's common handling of records and SDK callbacks.
class MaxFullscreenPlacement : public APlacement<FullscreenAd> {
public:
    ~MaxFullscreenPlacement() override;
    std::string GetAdRunningPlacementId(const std::string& name) const;

protected:
    MaxFullscreenPlacement(const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager,
                           MaxWrapper& wrapper, EventObserver observer, AdType type);
    void AddCallbackToPlacement(const std::string& name, Action adLoaded, Action adFailToLoad) override;
    void DestroyAd(const std::string& name) override;
    void CreateAdPlacement(const std::string& name, Action adLoaded, Action adFailToLoad) override;
    void Preload(const std::string& name, Action adLoaded, Action adFailToLoad);
    // Asks the SDK to show the record's ad, once.
    void Show(const std::string& name);
    const char* Label() const { return type_ == AdType::REWARD ? "Rewarded Video" : "interstitial"; }

    AdType type_;

private:
    void OnLoaded(const std::string& adUnitId, const platform::sdk::AdInfo& info);
    void OnLoadFailed(const std::string& adUnitId, const platform::sdk::ErrorInfo& error);
    // Forgets the record and runs the handlers picked from it.
    void Finish(const std::string& adUnitId, std::vector<Action> FullscreenAd::*handlers,
                const std::string& what);
};

class MaxInterstitial final : public MaxFullscreenPlacement, public IAdsKitInterstitial {
public:
    MaxInterstitial(const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager, MaxWrapper& wrapper,
                    EventObserver observer);
    void Setup(const AdsKitSetting& setting) { PlacementSetup(setting, AdPlacementType::Interstitial); }

    void PreLoadInterstitial(const std::string& name) override;
    bool IsInterstitialLoaded(const std::string& name) const override { return IsAdLoaded(name); }
    void TryToDisplayInterstitial(const std::string& name, ClosedAction adClosed) override;
};

class MaxRewardedVideo final : public MaxFullscreenPlacement, public IAdsKitRewardedVideo {
public:
    MaxRewardedVideo(const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager, MaxWrapper& wrapper,
                     EventObserver observer);
    void Setup(const AdsKitSetting& setting) { PlacementSetup(setting, AdPlacementType::RewardedVideo); }

    void PreLoadRewardedVideo(const std::string& name) override {
        PreLoadRewardedVideo(name, nullptr, nullptr);
    }
    void PreLoadRewardedVideo(const std::string& name, Action adLoaded, Action adFailToLoad) override;
    bool IsRewardedVideoLoaded(const std::string& name) const override { return IsAdLoaded(name); }
    void DisplayRewardedVideo(const std::string& name, ClosedAction adClosed) override;
    // true on the reward; false on a display failure or a close before it.
    void AddDisplayAdsCallback(const std::string& name, ClosedAction adClosed);
};

}  // namespace OrvixKits
