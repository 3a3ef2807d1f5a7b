#pragma once
// Reports each load, load failure, impression and paid revenue of interstitial and rewarded ads
// to the ad-mediation tracking back end: one JSON POST per event with the SDK's waterfall, sent
// once and forgotten. Banners are not tracked. The networks' credentials travel in the body only
// and are never logged.
#include <optional>
#include <string>

#include "engine/core/Routine.h"
#include "foundation/ads/AdsKitTypes.h"
#include "platform/sdk/AdMediation.h"

namespace OrvixKits {

struct AppTracking {
    std::string InstallationID;
    // Lower-cased.
    std::string AppId;
    // The runtime's name: "Android", "Ios", "Editor" or "NotSupported".
    std::string DeviceType;
};

struct TrackingRequestData {
    static constexpr const char* kEndpoint =
        "{base_url}mediation/max/app/{app}/device-type/{device_type}/event/{event_type}";
    static constexpr const char* kSdkVersion = "6.1.9";
    static constexpr int kFormatVersion = 1;
    // A post that never answers is given up after this long.
    static constexpr double kTimeoutSeconds = 30.0;
};

class IAdsKitTracking {
public:
    virtual ~IAdsKitTracking() = default;
    virtual void AdMediationLoaded(const platform::sdk::AdInfo& info, AdType adType) = 0;
    virtual void AdMediationFailedToLoaded(const platform::sdk::ErrorInfo& error, AdType adType,
                                           const std::string& adUnitId) = 0;
    virtual void AdMediationDisplay(const platform::sdk::AdInfo& info, AdType adType) = 0;
    virtual void AdMediationRevenuePaid(const platform::sdk::AdInfo& info, AdType adType) = 0;
};

class APublishersWrapper;

class MaxTracking final : public IAdsKitTracking {
public:
    // The wrapper lends its identity and must outlive the tracking.
    explicit MaxTracking(const APublishersWrapper& wrapper) : wrapper_(wrapper) {}

    void AdMediationLoaded(const platform::sdk::AdInfo& info, AdType adType) override;
    void AdMediationFailedToLoaded(const platform::sdk::ErrorInfo& error, AdType adType,
                                   const std::string& adUnitId) override;
    void AdMediationDisplay(const platform::sdk::AdInfo& info, AdType adType) override;
    void AdMediationRevenuePaid(const platform::sdk::AdInfo& info, AdType adType) override;

    std::string UrlConstructor(const std::string& eventType) const;
    // The record's JSON text (keys in the back end's order).
    std::string Body(const std::string& eventType, AdType adType, const std::string& adUnitId,
                     const std::optional<std::string>& networkName,
                     const std::optional<platform::sdk::Waterfall>& waterfall,
                     const platform::sdk::AdInfo* revenue) const;
    // Starts the post on the kit's executor.
    void SendTracking(const std::string& bodySerialize, const std::string& eventType) const;

private:
    const APublishersWrapper& wrapper_;
};

}  // namespace OrvixKits
