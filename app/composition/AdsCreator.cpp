/*
 * Turns entries of the app's configuration into the ads kit's settings and assembles the ads
 * manager around them. GetAdsManager builds the facade, the settings and the strategy, then moves
 * all three into the manager it returns, so the caller holds a single shared object. The event
 * observer goes into the facade. The device manager and the screen helper stay borrowed pointers.
 */
#include "app/composition/AdsCreator.h"

#include "foundation/ads/AdsKitFacade.h"
#include "services/ads/AdsManagerImpl.h"
#include "services/ads/AdsStrategy.h"
#include "services/ads/SwlConsentDialog.h"
#include "shell/config/ApplicationConstants.h"

namespace StompwellScripts::Ads {

using Orvix::Kit::BaseKit::ConfigDistribution;
using Orvix::Kit::BaseKit::ConfigEnvironment;

namespace {

// A key the configuration lacks becomes an empty string, so building the settings does not stop at
// a missing entry.
std::string Setting(ConfigEnvironment env, const std::string& key) {
    return ApplicationPackage::ApplicationConstants::Config()
        .Find(env, ConfigDistribution::WorldWide, key)
        .value_or("");
}

}  // namespace

OrvixKits::AdsKitSetting AdsConstant::GetAdsKitSettings(
    const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager, const std::string& installationId,
    const std::string& appId) {
    auto publisher = std::make_shared<OrvixKits::MaxSetting>(OrvixKits::LogLevel::LOG, installationId, appId);
    publisher->isDevMode = deviceManager->IsEditor() || deviceManager->IsDevelopmentBuild();
    // The SDK key and the ad unit ids are read from the Production entries in every build; a
    // development build differs by isDevMode. Both tracking addresses are handed over whatever the
    // build.
    publisher->sdkKey = Setting(ConfigEnvironment::Production, "max_sdk_key");
    publisher->productionTrackingBaseUrl = Setting(ConfigEnvironment::Production, "ad_tracking_url");
    publisher->developmentTrackingBaseUrl = Setting(ConfigEnvironment::Development, "ad_tracking_url");
    std::vector<OrvixKits::AdPlacementSetting> placements;
    const std::pair<const char*, OrvixKits::AdPlacementType> kinds[] = {
        {AdsManagerImpl::kFullscreen, OrvixKits::AdPlacementType::Interstitial},
        {AdsManagerImpl::kRewarded, OrvixKits::AdPlacementType::RewardedVideo},
        {AdsManagerImpl::kBanner, OrvixKits::AdPlacementType::Banner}};
    for (const auto& [name, type] : kinds) {
        // The placement name is part of the configuration key: SWL_banner is looked up as
        // ad_unit_SWL_banner_android and ad_unit_SWL_banner_ios. Renaming a placement therefore
        // means renaming its entries.
        const std::string key = std::string("ad_unit_") + name;
        placements.push_back({name, Setting(ConfigEnvironment::Production, key + "_android"),
                              Setting(ConfigEnvironment::Production, key + "_ios"), type});
    }
    return OrvixKits::AdsKitSetting(std::move(publisher), std::move(placements));
}

std::shared_ptr<IAdsManager> AdsCreator::GetAdsManager(
    const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager, OrvixKits::EventObserver eventObserver,
    DynamicScreens::DynamicScreenHelper* dynamicScreenHelper, const std::string& installationId) {
    auto facade = std::make_unique<OrvixKits::AdsKitFacade>(deviceManager, std::move(eventObserver));
    // The worldwide back-end app id, also for China.
    auto settings = AdsConstant::GetAdsKitSettings(
        deviceManager, installationId, ApplicationPackage::ApplicationConstants::ChooseAppId(true));
    auto strategy = std::make_unique<AdsStrategy>(dynamicScreenHelper, 20.0f);
    SwlConsentDialog::RegisterTemplate(deviceManager);
    return std::make_shared<AdsManagerImpl>(std::move(facade), std::move(settings), std::move(strategy),
                                            deviceManager);
}

}  // namespace StompwellScripts::Ads
