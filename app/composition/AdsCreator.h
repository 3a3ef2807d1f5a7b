#pragma once
// Builds the app's ads manager: the ads kit over the ad-mediation SDK, its settings from the
// configuration, and the rules (one interstitial per 20 s, no banner during screen flows).
#include <functional>
#include <memory>
#include <string>

#include "foundation/ads/AdsKitTypes.h"
#include "foundation/base/DeviceManager.h"
#include "screens_kit/bridge/DynamicScreenHelper.h"
#include "services/ads/AdsManager.h"

namespace StompwellScripts::Ads {

class AdsConstant {
public:
    // The placements "SWL_fullscreen", "SWL_rewarded" and "SWL_banner" with their ad unit ids,
    // and the publisher setting at LOG (development mode in development builds).
    static OrvixKits::AdsKitSetting GetAdsKitSettings(
        const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager, const std::string& installationId,
        const std::string& appId);
};

class AdsCreator {
public:
    // The device manager and the helper must outlive the manager.
    static std::shared_ptr<IAdsManager> GetAdsManager(
        const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager,
        OrvixKits::EventObserver eventObserver, DynamicScreens::DynamicScreenHelper* dynamicScreenHelper,
        const std::string& installationId);
};

}  // namespace StompwellScripts::Ads
