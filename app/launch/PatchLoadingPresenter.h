#pragma once
// Performs the launch's start-up steps on the services the composition root built; each step
// reports its end through a parameterless completion.
#include <functional>
#include <string>

#include "engine/core/Event.h"

namespace Orvix::Kit::BaseKit::Async {
class AsyncJobExecutor;
}
namespace Orvix::Kit::BaseKit::Devices {
class DeviceManager;
}
namespace Orvix::Kit::BaseKit::MarketDistributions {
class MarketDistributionProvider;
}
namespace Orvix::Kit::OrvixFiles {
class IOrvixFilesManager;
}
namespace Orvix::Kit::PushKit {
class IPushKit;
}
namespace Orvix::Kit::RemoteConfigKit {
class RemoteConfigResolver;
}
namespace StompwellScripts::ABTest {
class IAbTestManager;
}
namespace StompwellScripts::AdditionalContent {
struct SamplePackLocalContentSo;
}
namespace StompwellScripts::Ads {
class IAdsManager;
}
namespace StompwellScripts::Analytics {
class AmplitudeSender;
}
namespace StompwellScripts::Content {
class CatalogConfigManager;
}
namespace StompwellScripts::DynamicScreens {
class DynamicScreenHelper;
}
namespace StompwellScripts::Event {
class EventManager;
}
namespace StompwellScripts::LocalNotifications {
class LocalNotificationManager;
}

namespace StompwellScripts::Launch {

class PatchLoadingPresenter {
public:
    // The services the steps run on; every one must be given and outlive the presenter.
    struct Collaborators {
        Event::EventManager* eventManager = nullptr;
        Orvix::Kit::BaseKit::Async::AsyncJobExecutor* asyncJobExecutor = nullptr;
        DynamicScreens::DynamicScreenHelper* dynamicScreenHelper = nullptr;
        Orvix::Kit::BaseKit::MarketDistributions::MarketDistributionProvider* marketDistributionProvider =
            nullptr;
        Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager = nullptr;
        Orvix::Kit::PushKit::IPushKit* pushKit = nullptr;
        Ads::IAdsManager* adsManager = nullptr;
        ABTest::IAbTestManager* abTestManager = nullptr;
        LocalNotifications::LocalNotificationManager* localNotificationManager = nullptr;
    };
    explicit PatchLoadingPresenter(Collaborators collaborators);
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

    const Collaborators _c;
    engine::Subscription _adsSubscription;
};

}  // namespace StompwellScripts::Launch
