/*
 * Declares an ads manager that handles initialisation and full-screen adverts itself and forwards
 * loader, banner, GDPR and debugger calls to an inner logging manager. AdsCreator hands it out
 * behind the shared interface.
 */
#pragma once
// The app's ads manager over the ad-mediation SDK: initialisation goes through the SDK and is
// reported on the main thread, successful or not; showing adverts follows the no-advert rules.
#include <functional>
#include <memory>
#include <string>

#include "foundation/base/DeviceManager.h"
#include "screens_kit/bridge/DynamicScreenHelper.h"
#include "services/ads/AdsManager.h"

namespace StompwellScripts::Ads {

using EventObserver = std::function<void(const std::string& eventType, const std::string& value)>;

// Has to be owned by a shared_ptr: Initialize takes a weak pointer to itself, and without such an
// owner that pointer is empty and the result would be lost.
class MediationAdsManager final : public IAdsManager, public std::enable_shared_from_this<MediationAdsManager> {
public:
    MediationAdsManager(EventObserver eventObserver, std::string sdkKey);
    void Initialize() override;
    void DisplayGdprIfNeeded(GdprDisplayer* displayer, std::function<void()> completion) override;
    // Constant, so code that checks for an open window never waits here.
    bool IsGdprWindowOpen() const override { return false; }
    void SetLoaderDisplayer(ILoaderDisplayer* loaderDisplayer) override { _inner.SetLoaderDisplayer(loaderDisplayer); }
    void ForceDisplayInterstitial(std::function<void(bool)> callback) override;
    void DisplayRewardedVideo(std::function<void(bool)> callback) override;
    void DisplayBanner() override { _inner.DisplayBanner(); }
    void HideBanner() override { _inner.HideBanner(); }
    void DisplayMediationDebugger() override { _inner.DisplayMediationDebugger(); }

    // False both before the result arrives and after a failed start; OnInitializationComplete
    // tells the two apart. It is written on the main thread without a lock, so read it there.
    bool IsInitialized() const { return _initialized; }

private:
    // May be empty; it is tested before the call.
    EventObserver _eventObserver;
    std::string _sdkKey;
    LoggingAdsManager _inner;
    bool _initialized = false;
};

class AdsCreator {
public:
    static std::shared_ptr<IAdsManager> GetAdsManager(const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager,
                                                      EventObserver eventObserver,
                                                      const DynamicScreens::DynamicScreenHelper* dynamicScreenHelper,
                                                      const std::string& installationId);
};

}  // namespace StompwellScripts::Ads
