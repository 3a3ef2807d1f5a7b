/*
 * Declares the single owner of the application's services and the static access to them. The
 * services are members of a scene component, while the static _instance and _initialized tell
 * callers whether there is a graph to ask and whether it is ready. The service getters hand out
 * bare pointers that carry no ownership, so a caller must neither delete them nor keep them past
 * the graph. Code that can run before start-up or during shutdown has to ask Initialized or IsLive
 * first, as the onboarding wiring does before it touches the screens helper.
 */
#pragma once
// The application's composition root: one component of the launch scene that builds every
// application-wide service once, survives every scene load, and serves them through static
// getters once Initialized is true.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "foundation/account/OrvixAccountManager.h"
#include "foundation/base/AsyncJobExecutorBehaviour.h"
#include "foundation/base/DeviceManager.h"
#include "foundation/base/InstallationIdProvider.h"
#include "foundation/base/MarketDistributionBehaviour.h"
#include "foundation/base/UrlLibrary.h"
#include "foundation/eventkit/SessionPinger.h"
#include "foundation/files/OrvixFilesManager.h"
#include "foundation/remoteconfig/RemoteConfigResolver.h"
#include "foundation/remoteconfig/RemoteConfigStorage.h"
#include "foundation/ui/DistantTexture.h"
#include "onboarding/OnboardingSlide.h"
#include "pad/content/CatalogConfigManager.h"
#include "pad/content/SamplePackContentManager.h"
#include "pad/content/SamplePackManager.h"
#include "platform/os/KeyStore.h"
#include "platform/os/LocalNotifications.h"
#include "screens_kit/bridge/AccountKitBridges.h"
#include "screens_kit/bridge/AccountManager.h"
#include "screens_kit/bridge/DynamicScreenHelperImpl.h"
#include "screens_kit/bridge/PushScreenDisplayManager.h"
#include "services/abtest/AbTestManager.h"
#include "services/ads/AdsManager.h"
#include "services/events/AmplitudeSender.h"
#include "services/events/EventManager.h"
#include "services/events/FirebaseInterceptor.h"
#include "services/push/PushKit.h"
#include "shell/admin/AdminPanel.h"
#include "shell/config/ApplicationConstants.h"
#include "shell/engagement/LocalNotificationManager.h"
#include "shell/rating/RatingManager.h"
#include "shell/settings/HapticsManager.h"

namespace StompwellScripts::ApplicationPackage {

// The services belong to the component but the way to them is static, so there is room for one
// graph per process: a second component would share _instance, _initialized and the default pack
// id with the first.
class ApplicationGraph final : public engine::Behaviour {
public:
    // Starting value of the default pack id. It holds until SetDefaultSamplePackId replaces it,
    // and since both are static no graph has to exist for that.
    static constexpr const char* DEVEVUZ = "Devevuz";
    // How long the crash-reporting dependency check may take before it counts as failed.
    static constexpr double DependencyCheckDeadlineSeconds = 30.0;

    // Scene references, set when the launch scene is built.
    Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour* _asyncJobExecutor = nullptr;
    // Not owned, like the executor above: destroying the graph leaves both behaviours alone, and
    // null means none was set.
    Orvix::Kit::BaseKit::MarketDistributions::MarketDistributionBehaviour* _marketDistributionBehaviour =
        nullptr;
    // The device facts; the device module's when empty.
    std::function<std::unique_ptr<Orvix::Kit::BaseKit::Devices::DeviceManager>()> deviceManagerProvider;

    // Returns a reference, so there is no null result to test; a caller that may run too early
    // asks IsLive first.
    static ApplicationGraph& Get();
    // Reads the flag alone and never looks at _instance, so it promises less than IsLive: with the
    // flag true and _instance null, this gives true and IsLive gives false.
    static bool Initialized() { return _initialized; }
    // A graph is instantiated and initialised.
    static bool IsLive() { return _instance != nullptr && _initialized; }
    // Hands out the shared string itself, so whoever keeps the reference sees a later
    // SetDefaultSamplePackId. Copy the string to hold on to the id of the moment.
    static const std::string& DefaultSamplePackId() { return _defaultSamplePackId; }
    // Raises no event, so an object that copied the earlier id goes on using it. Set the id before
    // building anything that takes a copy.
    static void SetDefaultSamplePackId(std::string id) { _defaultSamplePackId = std::move(id); }

    static engine::GameObject& GetTransform();
    static bool IsFirebaseAvailable();
    static Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour* GetAsyncJobExecutorBehaviour();
    static Event::EventManager* GetEventManager();
    static Orvix::Kit::EventKit::EventSender* GetEventSender();
    static Analytics::AmplitudeSender* GetAmplitudeManager();
    static Orvix::Kit::BaseKit::Devices::DeviceManager* GetDeviceManager();
    static Orvix::Kit::BaseKit::MarketDistributions::MarketDistributionProvider*
    GetMarketDistributionProvider();
    static AdditionalContent::ISamplePackContentManager* GetSamplePackContentManager();
    static Content::CatalogConfigManager* GetCatalogConfigManager();
    static ISamplePackManager* GetSamplePackManager();
    static Haptics::HapticsManager* GetHapticsManager();
    static Rating::RatingManager* GetRatingManager();
    static Admin::IAdminPanel* GetAdminPanelManager();
    // A second name for GetAdminPanelManager with the same result; a change to the lookup belongs
    // in that method so the two cannot drift apart.
    static Admin::IAdminPanel* GetAdminPanel() { return GetAdminPanelManager(); }
    static LocalNotifications::LocalNotificationManager* GetLocalNotificationManager();
    // The operating system's notification service under the reminders: the pad scene shows
    // them in the app when the desktop has no notification service.
    static platform::os::LocalNotifications* GetLocalNotificationService();
    static ABTest::IAbTestManager* GetAbTestManager();
    static Ads::IAdsManager* GetAdsManager();
    static Orvix::Kit::PushKit::IPushKit* GetPushKitManager();
    static Orvix::Kit::AccountKit::OrvixAccountManager* GetAccountManager();
    static DynamicScreens::IAccountManager* GetDSAccountManager();
    static DynamicScreens::DynamicScreenHelper* GetDynamicScreenHelper();
    // The queue of screens asked for by push notifications.
    static DynamicScreens::PushScreenDisplayManager* GetDistantScreenDisplayManager();
    static Orvix::Kit::UIKit::DistantTexture::IDistantTextureDisplayer* GetDistantTextureDisplayer();
    static Orvix::Kit::RemoteConfigKit::RemoteConfigResolver* GetRemoteConfigResolver();
    static Orvix::Kit::OrvixFiles::IOrvixFilesManager* GetOrvixFileManager();
    static QualityManager* GetQualityManager();
    static Orvix::Kit::BaseKit::Network::UrlLibrary* GetUrlLibrary();
    static bool IsCustomOnboarding();

    // Hand the push kit's requests to the push screen queue; dropped before initialisation.
    void PushOpenAppScreen(const std::string& screenName);
    void PushOpenDynamicScreen(const std::string& screenName);

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    // Two flags, because no answer and a negative answer differ. While done is false the check is
    // open, whatever available says; done true with available false is a definite no. A new check
    // starts with both false and is therefore open.
    struct DependencyCheck {
        bool done = false;
        bool available = false;
    };
    // Returns an engine routine, the kind PadSceneGraph::LaunchScene uses to co_await a condition,
    // so waiting here need not block the thread.
    engine::Routine WaitForDependencies();
    void OnDependencies(bool available);
    void Init();
    static void ActivateSocialSdk();
    void BuildAccountKit(const std::string& installationId, bool prod);
    // The returned pointer carries no ownership. The graph refers to a service of this type only
    // through the weak reference _dynamicScreenSceneManager, which has to be tested before use
    // because the object can go on its own.
    Orvix::Kit::DynamicView::DynamicViewService* BuildScreensKit(bool prod);
    void StartEventKit(bool prod, bool isWorldWide, const std::string& appKey);

    // Inline statics give the program one copy of each, however many files include this header.
    // They also outlast the component: destroying a graph does not reset them by itself.
    static inline ApplicationGraph* _instance = nullptr;
    static inline bool _initialized = false;
    static inline std::string _defaultSamplePackId = DEVEVUZ;

    bool _duplicate = false;
    bool _firebaseAvailable = false;
    // Shared so that a holder of a copy can still write its answer after the graph has gone; the
    // record lives until the last holder lets go.
    std::shared_ptr<DependencyCheck> _dependencyCheck;
    engine::Subscription _pushAppScreenSubscription;
    engine::Subscription _pushDynamicScreenSubscription;

    // Members are destroyed from the bottom up, so a service should stand below the ones it points
    // to. For example, _eventManager goes before _eventSender, and the onboarding set at the very
    // end, whose type carries bare service pointers, goes before every service here. Moving a
    // declaration changes this order, even if nothing else is touched.
    std::unique_ptr<Orvix::Kit::PushKit::IPushKit> _pushKitManager;
    std::unique_ptr<Orvix::Kit::BaseKit::Devices::DeviceManager> _deviceManager;
    std::unique_ptr<Admin::AdminPanel> _adminPanelManager;
    std::unique_ptr<Rating::RatingManager> _ratingManager;
    std::unique_ptr<QualityManager> _qualityManager;
    std::unique_ptr<Orvix::Kit::BaseKit::Network::UrlLibrary> _urlLibrary;
    std::unique_ptr<Orvix::Kit::BaseKit::InstallationIdProvider> _installationIdProvider;
    std::unique_ptr<Orvix::Kit::EventKit::Sessions::SessionPingerImpl> _sessionPinger;
    std::unique_ptr<Orvix::Kit::EventKit::EventSender> _eventSender;
    std::unique_ptr<Orvix::Kit::EventKit::StoreDistributionEventColumnAdditionalDataProvider>
        _storeDistributionColumn;
    std::unique_ptr<Orvix::Kit::EventKit::ConfigEventInterceptor> _configInterceptor;
    std::unique_ptr<Event::FirebaseInterceptor> _firebaseInterceptor;
    std::unique_ptr<Event::EventManager> _eventManager;
    // This pointer and the next are bare, unlike their neighbours: the destructor does not delete
    // what they point to, so its lifetime has to be arranged elsewhere.
    Orvix::Kit::OrvixFiles::IOrvixFilesManager* _orvixFilesManager = nullptr;
    Orvix::Kit::UIKit::DistantTexture::IDistantTextureDisplayer* _distantTextureDisplayer = nullptr;
    std::unique_ptr<Orvix::Kit::RemoteConfigKit::RemoteConfigStorageFile> _remoteConfigStorage;
    std::unique_ptr<Orvix::Kit::RemoteConfigKit::RemoteConfigResolverNetwork> _remoteConfigResolver;
    std::unique_ptr<AdditionalContent::SamplePackContentManager> _samplePackContentManager;
    std::unique_ptr<Content::CatalogConfigManager> _catalogConfigManager;
    std::unique_ptr<SamplePackManager> _samplePackManager;
    std::unique_ptr<platform::os::KeyStore> _keyStore;
    std::unique_ptr<Orvix::Kit::AccountKit::OrvixAccountManager> _accountManager;
    // Deleted through its interface, which therefore needs a virtual destructor; the same holds
    // for _pushKitManager.
    std::unique_ptr<DynamicScreens::IAccountManager> _dsAccountManager;
    std::unique_ptr<DynamicScreens::AccountPushBridge> _accountPushBridge;
    std::unique_ptr<DynamicScreens::EventPushBridge> _eventPushBridge;
    std::unique_ptr<Haptics::HapticsManager> _hapticsManager;
    // The screens kit's service, an object of its own that lives as long as the root.
    engine::WeakRef<Orvix::Kit::DynamicView::DynamicViewService> _dynamicScreenSceneManager;
    std::unique_ptr<Orvix::Kit::DynamicView::FacebookLogin> _facebookLogin;
    std::unique_ptr<DynamicScreens::DynamicScreenHelperImpl> _dynamicScreenHelper;
    std::unique_ptr<ABTest::AbTestManager> _abTestManager;
    std::unique_ptr<Analytics::AmplitudeSenderImpl> _amplitudeManager;
    std::unique_ptr<DynamicScreens::PushScreenDisplayManagerImpl> _pushScreenDisplayManager;
    std::unique_ptr<platform::os::LocalNotifications> _localNotificationService;
    int _localNotificationPoll = 0;
    std::unique_ptr<LocalNotifications::LocalNotificationManager> _localNotificationManager;
    // Shared ownership: another holder can keep the ads manager alive, so letting go of this
    // member does not by itself destroy it.
    std::shared_ptr<Ads::IAdsManager> _adsManager;
    // Installed from the end of the initialisation until the root goes.
    Onboarding::OnboardingServices _onboardingServices;
};

}  // namespace StompwellScripts::ApplicationPackage
