/*
 * Ads services that show nothing: requests are logged and callbacks are answered before the call
 * returns, with false where an advert was asked for. Callers thus run their usual path without
 * waiting for an advert.
 */
#include "services/ads/AdsManager.h"

#include "engine/core/Log.h"

namespace StompwellScripts::Ads {

namespace {
const engine::Logger kLog("AdsManager");
}

void LoggingAdsManager::Initialize() {
    kLog.Info("Initialize");
    // Set before the event is raised, so that a handler asking for the state already finds it
    // initialized.
    _initialized = true;
    OnInitializationComplete.Raise();
}

void LoggingAdsManager::DisplayGdprIfNeeded(GdprDisplayer* /*displayer*/, std::function<void()> completion) {
    kLog.Info("DisplayGdprIfNeeded: no advert is shown, nothing to consent to");
    // Called at once, so that whatever waits for the consent step can go on.
    if (completion) completion();
}

void LoggingAdsManager::ForceDisplayInterstitial(std::function<void(bool)> callback) {
    kLog.Info("ForceDisplayInterstitial: not displayed");
    if (callback) callback(false);
}

void LoggingAdsManager::DisplayRewardedVideo(std::function<void(bool)> callback) {
    kLog.Info("DisplayRewardedVideo: not displayed");
    // False means that no video was seen, so the caller has no reason to give a reward.
    if (callback) callback(false);
}

void LoggingAdsManager::DisplayBanner() {
    kLog.Info("DisplayBanner");
    // Only the wish is recorded; no event announces a displayed banner here.
    _wantsBanner = true;
}

void LoggingAdsManager::HideBanner() {
    kLog.Info("HideBanner");
    _wantsBanner = false;
}

void LoggingAdsManager::DisplayMediationDebugger() {
    kLog.Info("DisplayMediationDebugger");
}

void LoggingInterstitialManager::ShowInterstitialIfAppropriate(Common::ButtonNavigationEnum source,
                                                               std::function<void(bool)> completionCallback) {
    engine::Logger("InterstitialManager")
        .Info("ShowInterstitialIfAppropriate " + Common::ButtonNavigationEnumExtension::StringValue(source) +
              ": not displayed");
    // The callback may be empty, as in the manager above.
    if (completionCallback) completionCallback(false);
}

void LoggingBannerManager::Show() {
    engine::Logger("BannerManager").Info("Show");
}
void LoggingBannerManager::Hide() {
    engine::Logger("BannerManager").Info("Hide");
}

}  // namespace StompwellScripts::Ads
