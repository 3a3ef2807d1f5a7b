#pragma once
// Performs the launch's start-up steps on the services the composition root built; each step
// reports its end through a parameterless completion.
#include <functional>

#include "foundation/base/AsyncJobExecutor.h"
#include "foundation/base/DeviceManager.h"
#include "foundation/base/MarketDistributionProvider.h"
#include "foundation/files/OrvixFilesManager.h"
#include "foundation/remoteconfig/RemoteConfigResolver.h"
#include "pad/content/CatalogConfigManager.h"
#include "pad/content/SamplePackLocalContent.h"
#include "screens_kit/bridge/DynamicScreenHelper.h"
#include "services/abtest/AbTestManager.h"
#include "services/ads/AdsManager.h"
#include "services/events/AmplitudeSender.h"
#include "services/events/EventManager.h"
#include "services/push/PushKit.h"
#include "shell/engagement/LocalNotificationManager.h"

namespace StompwellScripts::Launch {

class PatchLoadingPresenter {
public:
    // Every service must be non-null and outlive the presenter.
    PatchLoadingPresenter(
        Event::EventManager* eventManager, Orvix::Kit::BaseKit::Async::AsyncJobExecutor* asyncJobExecutor,
        DynamicScreens::DynamicScreenHelper* dynamicScreenHelper,
        Orvix::Kit::BaseKit::MarketDistributions::MarketDistributionProvider* marketDistributionProvider,
        Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager, Orvix::Kit::PushKit::IPushKit* pushKit,
        Ads::IAdsManager* adsManager, ABTest::IAbTestManager* abTestManager,
        LocalNotifications::LocalNotificationManager* localNotificationManager);
    ~PatchLoadingPresenter();

    void SynchronizeAdditionalContent(Content::CatalogConfigManager* catalogConfigManager,
                                      Orvix::Kit::RemoteConfigKit::RemoteConfigResolver* remoteConfigResolver,
                                      Orvix::Kit::OrvixFiles::IOrvixFilesManager* filesManager,
                                      const AdditionalContent::SamplePackLocalContentSo& localContent,
                                      std::function<void()> completion);
    void ResolveAbTests(std::function<void()> completion);
    void InitializeDynamicScreen(std::function<void()> completion);
    std::string ChooseAppToken() const;
    // The handler leaves the ads manager's event on its first call, and when the presenter goes.
    void InitializeAdsManager(std::function<void()> completion);
    void RequestAttAuthorization(std::function<void()> completion, bool firebaseAvailable);
    // With tracking on, creates the product-analytics client and hands it to the sender;
    // otherwise the sender drops what it queued.
    void ManageAmplitudeInitialization(Analytics::AmplitudeSender* sender, const std::string& projectId,
                                       const std::string& apiKey);
    void SendAppStartEvents(Analytics::AmplitudeSender* amplitudeSender);

private:
    bool IsWorldWide() const;
    bool IsAndroid() const;

    Event::EventManager* _eventManager;
    Orvix::Kit::BaseKit::Async::AsyncJobExecutor* _asyncJobExecutor;
    DynamicScreens::DynamicScreenHelper* _dynamicScreenHelper;
    Orvix::Kit::BaseKit::MarketDistributions::MarketDistributionProvider* _marketDistributionProvider;
    Orvix::Kit::BaseKit::Devices::DeviceManager* _deviceManager;
    Orvix::Kit::PushKit::IPushKit* _pushKit;
    Ads::IAdsManager* _adsManager;
    ABTest::IAbTestManager* _abTestManager;
    LocalNotifications::LocalNotificationManager* _localNotificationManager;
    engine::Subscription _adsSubscription;
};

}  // namespace StompwellScripts::Launch
