/*
 * Builds the app's long-lived services once, on a game object that survives scene changes, and
 * hands them out through static getters. Awake claims the single instance and starts a routine
 * that waits, up to a deadline, for the crash-reporting dependency check. The routine then runs
 * Init, which creates the services in dependency order, because many of them keep raw pointers to
 * earlier ones. The getters go through Get, which throws until Init has finished and again after
 * the root is destroyed. OnDestroy withdraws the pointers and hooks that were handed to code
 * outside this object.
 */
#include "app/composition/ApplicationGraph.h"

#include "app/composition/AdsCreator.h"
#include "app/composition/OnboardingWiring.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Exception.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "foundation/base/AppUrlTable.h"
#include "foundation/base/DeviceModule.h"
#include "foundation/base/KitRequests.h"
#include "foundation/base/Precondition.h"
#include "foundation/files/OrvixFilesModule.h"
#include "platform/android/DeviceFacts.h"
#include "platform/os/DebugOptionsPanel.h"
#include "platform/sdk/Messaging.h"
#include "platform/sdk/ProductAnalytics.h"
#include "platform/sdk/Sdks.h"
#include "services/ads/AdsBannerUiResizer.h"
#include "shell/i18n/LocalizationManager.h"

namespace StompwellScripts::ApplicationPackage {

namespace {
const engine::Logger kLog("ApplicationGraph");
using Orvix::Kit::BaseKit::Devices::DeviceTarget;
using Orvix::Kit::BaseKit::MarketDistributions::CountryDistribution;
using Orvix::Kit::BaseKit::Utils::Precondition;
namespace Url = Orvix::Kit::BaseKit::Network::UrlKeys;
using Orvix::Kit::BaseKit::Network::DeviceTypeHeader;

// A worldwide value of the app's configuration for the build's environment.
std::optional<std::string> ScreensConfig(bool prod, std::string_view key) {
    using Orvix::Kit::BaseKit::ConfigDistribution;
    using Orvix::Kit::BaseKit::ConfigEnvironment;
    // A missing key stays an empty optional, so each caller picks its own fallback:
    // BuildScreensKit keeps the device's own template for one key and takes the kit's default
    // address for the other.
    return ApplicationConstants::Config().Find(
        prod ? ConfigEnvironment::Production : ConfigEnvironment::Development, ConfigDistribution::WorldWide,
        key);
}

}  // namespace

// The two exceptions tell apart a root that does not exist and one still starting up. Code that
// runs during Init must use the members, since the getters throw until its last steps.
ApplicationGraph& ApplicationGraph::Get() {
    if (!_instance) {
        throw engine::Exception(
            "ApplicationGraph not instantiated. The ApplicationGraph must be attached to a game object of "
            "the very "
            "first scene of the app.");
    }
    if (!_initialized)
        throw engine::Exception("ApplicationGraph not initialized. You should not Get it now.");
    return *_instance;
}

void ApplicationGraph::Awake() {
    // A second root, for example when the first scene is loaded again, destroys itself and leaves
    // the first one in charge. The flag makes its OnDestroy return at once, so it cannot tear down
    // what the first root set up.
    if (_instance && _instance != this) {
        _duplicate = true;
        engine::GameObject::Destroy(&gameObject());
        return;
    }
    _instance = this;
    engine::Engine::Current().scenes().DontDestroyOnLoad(gameObject());
    // Awake returns before the services exist. Other objects must not call the getters from their
    // own Awake on the strength of this one having run.
    StartRoutine(WaitForDependencies());
}

engine::Routine ApplicationGraph::WaitForDependencies() {
    // The push kit comes before the wait, so a push that arrives early still reaches the handlers
    // below, which log and drop it while there is nothing to show it with.
    _pushKitManager = Orvix::Kit::PushKit::PushKitModule(false).GetPushKitManager();
    _pushAppScreenSubscription = _pushKitManager->PushOpenAppScreen.Scoped(
        [this](const std::string& name) { PushOpenAppScreen(name); });
    _pushDynamicScreenSubscription = _pushKitManager->PushOpenDynamicScreen.Scoped(
        [this](const std::string& name) { PushOpenDynamicScreen(name); });

    // The check's state is shared between this root, the routine and the pending answer. The
    // answer holds it weakly, so one that comes after the root and the routine are gone finds
    // nothing and returns.
    _dependencyCheck = std::make_shared<DependencyCheck>();
    std::weak_ptr<DependencyCheck> check = _dependencyCheck;
    engine::MainThreadQueue& mainThread = engine::Engine::Current().mainThread();
    platform::sdk::CrashReporting::Shared().CheckAndFixDependenciesAsync(
        [check, &mainThread](platform::sdk::DependencyStatus status) {
            // The answer is posted rather than handled in the callback, so done and available are
            // touched on the main thread and need no lock.
            mainThread.Post([check, status] {
                auto state = check.lock();
                if (!state) return;
                // The deadline has passed and Init has gone ahead without the dependencies. The
                // late answer is only logged, because switching them on now would leave the
                // services built differently from the flag.
                if (state->done) {
                    kLog.Warning(std::string("dependency check answered after its deadline: ") +
                                 platform::sdk::ToString(status));
                    return;
                }
                if (status != platform::sdk::DependencyStatus::Available) {
                    engine::Log::Error(std::string("Could not resolve all Firebase dependencies: ") +
                                       platform::sdk::ToString(status));
                }
                // A failed check also counts as done: it ends the wait early with available false,
                // and the app starts without Firebase.
                state->available = status == platform::sdk::DependencyStatus::Available;
                state->done = true;
            });
        });

    // The deadline is a fixed point in time taken before the wait, so the number or length of the
    // frames in between does not move it.
    const double deadline = engine::Time::realtimeSinceStartupAsDouble() + DependencyCheckDeadlineSeconds;
    // The condition owns its own reference to the state and does not capture this.
    auto state = _dependencyCheck;
    auto doneOrLate = [state, deadline] {
        return state->done || engine::Time::realtimeSinceStartupAsDouble() >= deadline;
    };
    co_await engine::WaitUntil(doneOrLate);
    if (!state->done) {
        kLog.Error("the crash-reporting dependency check did not answer in time; going on without it");
        // Closes the question: an answer already on its way will now take the warning branch above
        // and cannot change available.
        state->done = true;
    }
    // This must run before Init, because StartEventKit reads _firebaseAvailable to decide whether
    // to fetch the Firebase id.
    OnDependencies(state->available);
    Init();
}

void ApplicationGraph::OnDependencies(bool available) {
    if (!available) return;
    // A local provider is used because the member one is created later, in Init.
    Orvix::Kit::BaseKit::InstallationIdProvider provider;
    auto& crash = platform::sdk::CrashReporting::Shared();
    crash.Log("User id : " + provider.GetInstallationId());
    crash.SetUserId(provider.GetInstallationId());
    _firebaseAvailable = true;
}

void ApplicationGraph::ActivateSocialSdk() {
    platform::sdk::SocialSdk::Shared().InitAndActivateApp();
}

// The order of the steps below matters. Before moving one, check which members it reads, as a
// member not yet built is passed on as a null pointer without complaint.
void ApplicationGraph::Init() {
    ActivateSocialSdk();
    // These two are used here but not created here, so they must be set before the routine gets
    // this far.
    Precondition::CheckNotNull(_asyncJobExecutor);
    Precondition::CheckNotNull(_marketDistributionBehaviour);
    // A provider set from outside replaces the platform's device manager, and with it the answers
    // that prod, the target device and the version are derived from.
    _deviceManager = deviceManagerProvider
                         ? deviceManagerProvider()
                         : Orvix::Kit::BaseKit::Devices::DeviceModule().ProvideDeviceManager();
    _adminPanelManager = std::make_unique<Admin::AdminPanel>(_deviceManager.get(), _asyncJobExecutor);
    // Development builds offer the admin switches in the debug options panel, kept with the root.
    if (_adminPanelManager->IsAvailable())
        _adminPanelManager->AttachOptionsPanel(Orvix::Platform::Os::DebugOptionsPanel::Create(&gameObject()));
    // The market must be initialised with the device manager before its country distribution is
    // read for isWorldWide below.
    _marketDistributionBehaviour->Init(_deviceManager.get());
    _ratingManager = std::make_unique<Rating::RatingManager>(&::Rating::StatisticsImpl::Instance(), this,
                                                             _deviceManager.get());

    // Either condition alone is enough to leave production: a release build running in the editor
    // gives prod false and so uses the Development configuration entries.
    const bool prod = !_deviceManager->IsDevelopmentBuild() && !_deviceManager->IsEditor();
    const bool isWorldWide =
        _marketDistributionBehaviour->GetCountryDistribution() == CountryDistribution::WorldWide;
    const bool isAndroid = _deviceManager->GetDeviceTarget() == DeviceTarget::Android;
    // The token depends on both market and platform, the app id on the market alone.
    const std::string appKey = ApplicationConstants::ChooseAppToken(isWorldWide, isAndroid);
    const std::string xAppId = ApplicationConstants::ChooseAppId(isWorldWide);

    _qualityManager = std::make_unique<QualityManagerStatic>();
    engine::Engine::Current().targetFrameRate =
        QualityManagerStatic::TargetFrameRate(_qualityManager->GetQualityOption());

    // The library is fixed to this environment and market when built. The services below ask it
    // for addresses by key and do not choose between environments themselves.
    _urlLibrary = std::make_unique<Orvix::Kit::BaseKit::Network::UrlLibrary>(
        Orvix::Kit::BaseKit::Network::AppUrlTable::LoadAllUrls(ApplicationConstants::Config()), prod,
        isWorldWide);
    _installationIdProvider = std::make_unique<Orvix::Kit::BaseKit::InstallationIdProvider>();
    const std::string installationId = _installationIdProvider->GetInstallationId();
    // Needs the URL library and the installation id provider from just above, and creates the
    // event sender and manager that the account kit, the tests, the notifications and the ads take
    // further down.
    StartEventKit(prod, isWorldWide, appKey);

    ::Rating::StatisticsImpl::Instance().IncrementNumAppLaunches();
    // Comes after the admin panel is built, because the panel can ask for the longest texts in
    // place of the device's language.
    i18n::LocalizationManager::LoadLanguageFile(platform::android::DeviceFacts::Language(),
                                                _adminPanelManager->ShouldUseLongestLocalization());

    // The editor has a fixed version in place of a device's.
    const std::string osVersion = _deviceManager->IsEditor() ? "1.0" : _deviceManager->GetDeviceVersion();
    Orvix::Kit::OrvixFiles::OrvixFilesModule::Initialise(
        _asyncJobExecutor, _urlLibrary->GetUrl(std::string(Url::OrvixFilesUrl)), xAppId, appKey,
        DeviceTypeHeader(_deviceManager->GetDeviceTarget()), engine::Application::version(), osVersion,
        Orvix::Kit::OrvixFiles::OrvixFilesRootDataPath::TemporaryCachePath);
    // The module must be initialised before it is asked for its manager. The manager is held as a
    // plain pointer, and OnDestroy gives it up by resetting the module.
    _orvixFilesManager = Orvix::Kit::OrvixFiles::OrvixFilesModule::GetOrvixFilesManager();

    // Textures are fetched through the files manager, so this module follows it.
    Orvix::Kit::UIKit::DistantTexture::DistantTextureModule::Initialize(
        _asyncJobExecutor,
        std::make_shared<Orvix::Kit::UIKit::DistantTexture::UiOrvixFilesBridge>(_orvixFilesManager),
        Orvix::Kit::BaseKit::LogLevel::Production, 3, 20);
    _distantTextureDisplayer =
        Orvix::Kit::UIKit::DistantTexture::DistantTextureModule::GetDistantTextureDisplayer();

    _remoteConfigStorage = std::make_unique<Orvix::Kit::RemoteConfigKit::RemoteConfigStorageFile>("v1");
    // The resolver keeps a pointer to the storage, which is why the storage is a member and is
    // created first.
    _remoteConfigResolver = std::make_unique<Orvix::Kit::RemoteConfigKit::RemoteConfigResolverNetwork>(
        _deviceManager.get(), _remoteConfigStorage.get(), _urlLibrary->GetUrl(std::string(Url::RemoteUrl)),
        appKey, installationId, 15, 6);

    // One content manager serves both the catalog and the sample packs, so the two work from the
    // same downloaded content.
    _samplePackContentManager =
        std::make_unique<AdditionalContent::SamplePackContentManager>(_orvixFilesManager, _asyncJobExecutor);
    _catalogConfigManager = std::make_unique<Content::CatalogConfigManager>(_samplePackContentManager.get());
    _samplePackManager = std::make_unique<SamplePackManager>(_samplePackContentManager.get());

    // Must follow StartEventKit, whose event manager it bridges to pushes, and precede the screen
    // helper, which takes the account manager made here.
    BuildAccountKit(installationId, prod);
    _hapticsManager = std::make_unique<Haptics::HapticsManager>(_deviceManager.get());
    _dynamicScreenHelper = std::make_unique<DynamicScreens::DynamicScreenHelperImpl>(
        BuildScreensKit(prod), _dsAccountManager.get(), _eventSender.get());
    _abTestManager = std::make_unique<ABTest::AbTestManager>(
        _asyncJobExecutor, _deviceManager.get(), _eventManager.get(), _dynamicScreenHelper.get(),
        _urlLibrary->GetUrl(std::string(Url::AbTestUrl)), appKey, installationId, 15);
    // The test manager is asked each time the sender calls this function, not once at start. The
    // captured pointer is raw, so the sender must not call it after the test manager is gone.
    _amplitudeManager = std::make_unique<Analytics::AmplitudeSenderImpl>(
        [abTests = _abTestManager.get()] { return abTests->LessonOptiEvent(); });
    // From this line on pushes are shown rather than dropped: the push handlers look at this
    // pointer and not at _initialized.
    _pushScreenDisplayManager =
        std::make_unique<DynamicScreens::PushScreenDisplayManagerImpl>(_dynamicScreenHelper.get());
    _localNotificationService = std::make_unique<platform::os::LocalNotifications>(
        platform::os::LocalNotifications::DefaultSchedulePath(),
        platform::os::DesktopNotifier::ConnectSessionBus());
    platform::os::LocalNotifications* notifications = _localNotificationService.get();
    // The hook polls through a raw pointer in the engine's PostUpdate phase, so its handle is kept
    // and OnDestroy removes it before the service goes.
    _localNotificationPoll = engine::Engine::Current().AddHook(engine::FrameHook::PostUpdate,
                                                               [notifications] { notifications->Poll(); });
    _localNotificationManager = std::make_unique<LocalNotifications::LocalNotificationManager>(
        _deviceManager.get(), _asyncJobExecutor, _eventManager.get(), notifications);
    // The ads report through this raw pointer, so the event manager has to stay alive as long as
    // the ads manager can send events.
    Event::EventManager* events = _eventManager.get();
    _adsManager = Ads::AdsCreator::GetAdsManager(
        _deviceManager.get(),
        [events](const std::string& type, const std::string& value) { events->SendEvent(type, value); },
        _dynamicScreenHelper.get(), installationId);
    // The resizer is reached statically and holds borrowed pointers, which OnDestroy replaces with
    // null.
    Ads::AdsBannerUiResizer::Provide(_adsManager.get(), _deviceManager.get());

    // Set before the onboarding services are built, so code that runs while they are being built
    // may already use the getters. Any service added to Init belongs above this line.
    _initialized = true;
    _onboardingServices = Onboarding::ApplicationServices();
    // The address of a member is installed, not a copy. OnDestroy uninstalls it before this
    // object's memory goes.
    Onboarding::OnboardingServices::Install(&_onboardingServices);
    kLog.Info("initialized");
}

// Returns the screens kit's service, creating it on first use and setting its login and users
// address on each call. It reads no other service of this root, so it can run as an argument while
// the screen helper is being built.
Orvix::Kit::DynamicView::DynamicViewService* ApplicationGraph::BuildScreensKit(bool prod) {
    namespace Kit = Orvix::Kit::DynamicView;
    // A service that already exists is kept, and its package and device settings are then left as
    // they were.
    if (!_dynamicScreenSceneManager) {
        Kit::DynamicScreenInternalConfig config;
        config.DefaultZip = Kit::LoadDefaultZipAsset();
        // A missing package is logged and the service is still created, with an empty one.
        if (config.DefaultZip.empty()) kLog.Error("the built-in screens package is missing");
        Kit::SupplyDevice device = Kit::SupplyDevice::FromPlatform(!prod);
        // The app's configuration, with the back end the app was started on.
        if (auto url = ScreensConfig(prod, Orvix::Kit::BaseKit::AppConfigKeys::DynamicScreensUrl))
            device.baseUrlTemplate = *url;
        // The service lives on a game object of its own, so OnDestroy has to destroy that object
        // explicitly.
        _dynamicScreenSceneManager =
            engine::GameObject::Create("DynamicViewSceneManager")
                ->AddComponent<Kit::DynamicViewService>(std::move(config), std::move(device));
    }
    Kit::DynamicViewService* kit = _dynamicScreenSceneManager.Get();
    Precondition::CheckNotNull(kit, "the screens kit's service did not start");
    // The kit receives a raw pointer, so the login object is kept in a member.
    _facebookLogin = Kit::SocialSdkFacebookLogin();
    kit->facebook = _facebookLogin.get();
    // The app's configured address wins; without one, the kit's default for the same environment
    // is used.
    kit->usersApiUrl = ScreensConfig(prod, Orvix::Kit::BaseKit::AppConfigKeys::UsersApiUrl)
                           .value_or(Kit::GetUsersApiUrl(!prod));
    return kit;
}

// Builds the account manager, its adapter for the screens kit, and the bridges that connect pushes
// with accounts and events. The push kit and the event manager must exist by now.
void ApplicationGraph::BuildAccountKit(const std::string& installationId, bool prod) {
    using Orvix::Kit::BaseKit::ConfigDistribution;
    using Orvix::Kit::BaseKit::ConfigEnvironment;
    namespace Keys = Orvix::Kit::BaseKit::AppConfigKeys;
    const auto& config = ApplicationConstants::Config();
    // Addresses are always the worldwide ones, whatever the market; only the environment varies.
    auto url = [&config](ConfigEnvironment env, std::string_view key) {
        return config.Get(env, ConfigDistribution::WorldWide, key);
    };
    // The addresses of both environments are passed, with prod given separately to the manager
    // below. The order is authentication then API, Development before Production, and a swap would
    // still compile.
    const Orvix::Kit::AccountKit::AccountUrls urls{url(ConfigEnvironment::Development, Keys::AccountAuthUrl),
                                                   url(ConfigEnvironment::Development, Keys::AccountApiUrl),
                                                   url(ConfigEnvironment::Production, Keys::AccountAuthUrl),
                                                   url(ConfigEnvironment::Production, Keys::AccountApiUrl)};
    // The manager receives a raw pointer to this store, so the store is created first and kept in
    // a member.
    _keyStore =
        std::make_unique<platform::os::FileKeyStore>(platform::os::FileKeyStore::DefaultKeyPath("account"));
    // The app id is the worldwide one even on a device of another market, unlike xAppId in Init,
    // which follows the market.
    _accountManager = Orvix::Kit::AccountKit::AccountKitModule::GetOrvixAccountManager(
        _asyncJobExecutor, _deviceManager.get(), DeviceTypeHeader(_deviceManager->GetDeviceTarget()),
        installationId, ApplicationConstants::ChooseAppId(true), ApplicationConstants::IosAppGroup(), prod,
        prod ? Orvix::Kit::BaseKit::LogLevel::Production : Orvix::Kit::BaseKit::LogLevel::Debug, urls,
        _keyStore.get());
    _dsAccountManager = DynamicScreens::AccountKitBridgeModule::GetAccountManager(_accountManager.get(),
                                                                                  _deviceManager.get());
    // A bridge is built with both of its ends and then started by Initialize; building it alone is
    // not enough.
    _accountPushBridge =
        std::make_unique<DynamicScreens::AccountPushBridge>(_pushKitManager.get(), _accountManager.get());
    _accountPushBridge->Initialize();
    _eventPushBridge =
        std::make_unique<DynamicScreens::EventPushBridge>(_pushKitManager.get(), _eventManager.get());
    _eventPushBridge->Initialize();
    // The vendor's messaging service has no stand-in outside the local back end.
    if (!prod)
        platform::sdk::Messaging::Shared().Connect(url(ConfigEnvironment::Development, Keys::MessagingUrl));
}

// Sets up event sending in layers: the sender delivers to the back end, and the event manager on
// top of it is what the rest of the app uses. Each layer has its own interceptors, registered here
// before Init sends or builds anything further.
void ApplicationGraph::StartEventKit(bool prod, bool isWorldWide, const std::string& appKey) {
    const std::string installationId = _installationIdProvider->GetInstallationId();
    // The pinger uses the worldwide app id for every market, as the account kit does.
    _sessionPinger = std::make_unique<Orvix::Kit::EventKit::Sessions::SessionPingerImpl>(
        this, installationId, _urlLibrary->GetUrl(std::string(Url::PingUrl)),
        ApplicationConstants::ChooseAppId(true), _deviceManager->GetDeviceTarget(), 10);
    _sessionPinger->StartPing();

    // Set before the sender is created and initialised, so it is in place for whatever they do at
    // start.
    Orvix::Kit::EventKit::AppTrackingTransparency::ForceRequestTracking = false;
    _eventSender = std::make_unique<Orvix::Kit::EventKit::EventSender>(this, _deviceManager.get());
    _eventSender->Initialize(
        _installationIdProvider.get(), prod, isWorldWide, ApplicationConstants::AppsFlyerDevKey(),
        _urlLibrary->GetUrl(std::string(Url::EventsUrl)), appKey, ApplicationConstants::IosStoreId());
    // The market reaches the events through a chain: this provider is added to the config
    // interceptor, which is added to the sender. All are passed as raw pointers and must live as
    // long as the sender uses them.
    _storeDistributionColumn =
        std::make_unique<Orvix::Kit::EventKit::StoreDistributionEventColumnAdditionalDataProvider>(
            _marketDistributionBehaviour);
    _configInterceptor = std::make_unique<Orvix::Kit::EventKit::ConfigEventInterceptor>();
    _configInterceptor->AddConfigProvider(_storeDistributionColumn.get());
    _eventSender->AddInterceptor(_configInterceptor.get());

    _eventManager = std::make_unique<Event::EventManagerImpl>(_eventSender.get());
    _firebaseInterceptor = std::make_unique<Event::FirebaseInterceptor>();
    // The interceptor is registered either way. Without Firebase it simply has not been told to
    // fetch an id.
    if (_firebaseAvailable) _firebaseInterceptor->FetchId();
    _eventManager->AddInterceptor(_firebaseInterceptor.get());

    // Development builds: the SDK stand-ins report to the local back end.
    if (auto host = ApplicationConstants::SdkUploadHost(prod)) {
        // The paths begin with a slash, so the configured host should end without one.
        platform::sdk::ProductAnalytics::Shared().SetUploadUrl(*host + "/amplitude/2/httpapi");
        platform::sdk::SocialSdk::Shared().SetUploadUrl(*host + "/social/app-events");
    }
}

// Coming back to the foreground activates the social SDK again. A resume that arrives before Init
// has finished is ignored, because Init makes the first activation itself.
void ApplicationGraph::OnApplicationPause(bool paused) {
    if (!paused && _initialized && _instance == this) ActivateSocialSdk();
}

void ApplicationGraph::OnDestroy() {
    // A duplicate never set anything up, and the state below belongs to the root that is still
    // alive.
    if (_duplicate) return;
    if (_pushKitManager) {
        // The subscriptions end before the push kit they listen to is disposed of, so no push
        // reaches this object while it is being destroyed.
        _pushAppScreenSubscription.Reset();
        _pushDynamicScreenSubscription.Reset();
        _pushKitManager->Dispose();
    }
    if (_instance == this) platform::sdk::Messaging::Shared().Connect("");
    if (_instance == this) {
        // From here on Get throws, so code that runs during the rest of the teardown cannot use
        // the getters.
        _instance = nullptr;
        Onboarding::OnboardingServices::Install(nullptr);
        // The handle is empty when the root is destroyed before Init got as far as the
        // notifications. The checks on the two modules below guard against the same early end.
        if (_localNotificationPoll) engine::Engine::Current().RemoveHook(_localNotificationPoll);
        Ads::AdsBannerUiResizer::Provide(nullptr, nullptr);
        _initialized = false;
        if (_orvixFilesManager) Orvix::Kit::OrvixFiles::OrvixFilesModule::Reset();
        if (_distantTextureDisplayer) Orvix::Kit::UIKit::DistantTexture::DistantTextureModule::Reset();
        // The kit goes with its root (the helper then leaves its hooks alone).
        if (_dynamicScreenSceneManager)
            engine::GameObject::Destroy(&_dynamicScreenSceneManager->gameObject());
        // The counters belong to the data folder of this root; a later root loads them again.
        _ratingManager.reset();
        ::Rating::StatisticsImpl::ResetInstance();
    }
}

void ApplicationGraph::PushOpenAppScreen(const std::string& screenName) {
    // The test is on the display manager because a push can come during the dependency wait.
    // Dropped names are not queued, so the screen does not open later.
    if (!_pushScreenDisplayManager) {
        kLog.Warning("push asks for the app screen " + screenName + " before the app is ready; dropped");
        return;
    }
    _pushScreenDisplayManager->PushDisplayAppScreen(screenName);
}

void ApplicationGraph::PushOpenDynamicScreen(const std::string& screenName) {
    if (!_pushScreenDisplayManager) {
        kLog.Warning("push asks for the server-driven screen " + screenName +
                     " before the app is ready; dropped");
        return;
    }
    _pushScreenDisplayManager->PushDisplayDynamicScreen(screenName);
}

// This and the getters below return borrowed references or pointers: callers must not delete them
// or keep them beyond the life of the root.
engine::GameObject& ApplicationGraph::GetTransform() {
    return Get().gameObject();
}
bool ApplicationGraph::IsFirebaseAvailable() {
    return Get()._firebaseAvailable;
}
Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour* ApplicationGraph::GetAsyncJobExecutorBehaviour() {
    return Get()._asyncJobExecutor;
}
Event::EventManager* ApplicationGraph::GetEventManager() {
    return Get()._eventManager.get();
}
Orvix::Kit::EventKit::EventSender* ApplicationGraph::GetEventSender() {
    return Get()._eventSender.get();
}
Analytics::AmplitudeSender* ApplicationGraph::GetAmplitudeManager() {
    return Get()._amplitudeManager.get();
}
Orvix::Kit::BaseKit::Devices::DeviceManager* ApplicationGraph::GetDeviceManager() {
    return Get()._deviceManager.get();
}
Orvix::Kit::BaseKit::MarketDistributions::MarketDistributionProvider*
ApplicationGraph::GetMarketDistributionProvider() {
    return Get()._marketDistributionBehaviour;
}
AdditionalContent::ISamplePackContentManager* ApplicationGraph::GetSamplePackContentManager() {
    return Get()._samplePackContentManager.get();
}
Content::CatalogConfigManager* ApplicationGraph::GetCatalogConfigManager() {
    return Get()._catalogConfigManager.get();
}
ISamplePackManager* ApplicationGraph::GetSamplePackManager() {
    return Get()._samplePackManager.get();
}
Haptics::HapticsManager* ApplicationGraph::GetHapticsManager() {
    return Get()._hapticsManager.get();
}
Rating::RatingManager* ApplicationGraph::GetRatingManager() {
    return Get()._ratingManager.get();
}
Admin::IAdminPanel* ApplicationGraph::GetAdminPanelManager() {
    return Get()._adminPanelManager.get();
}
LocalNotifications::LocalNotificationManager* ApplicationGraph::GetLocalNotificationManager() {
    return Get()._localNotificationManager.get();
}
platform::os::LocalNotifications* ApplicationGraph::GetLocalNotificationService() {
    return Get()._localNotificationService.get();
}
ABTest::IAbTestManager* ApplicationGraph::GetAbTestManager() {
    return Get()._abTestManager.get();
}
Ads::IAdsManager* ApplicationGraph::GetAdsManager() {
    return Get()._adsManager.get();
}
Orvix::Kit::PushKit::IPushKit* ApplicationGraph::GetPushKitManager() {
    return Get()._pushKitManager.get();
}
Orvix::Kit::AccountKit::OrvixAccountManager* ApplicationGraph::GetAccountManager() {
    return Get()._accountManager.get();
}
DynamicScreens::IAccountManager* ApplicationGraph::GetDSAccountManager() {
    return Get()._dsAccountManager.get();
}
DynamicScreens::DynamicScreenHelper* ApplicationGraph::GetDynamicScreenHelper() {
    return Get()._dynamicScreenHelper.get();
}
DynamicScreens::PushScreenDisplayManager* ApplicationGraph::GetDistantScreenDisplayManager() {
    return Get()._pushScreenDisplayManager.get();
}
// Held by its module rather than by this object; it stops being usable once OnDestroy resets that
// module.
Orvix::Kit::UIKit::DistantTexture::IDistantTextureDisplayer* ApplicationGraph::GetDistantTextureDisplayer() {
    return Get()._distantTextureDisplayer;
}
Orvix::Kit::RemoteConfigKit::RemoteConfigResolver* ApplicationGraph::GetRemoteConfigResolver() {
    return Get()._remoteConfigResolver.get();
}
Orvix::Kit::OrvixFiles::IOrvixFilesManager* ApplicationGraph::GetOrvixFileManager() {
    return Get()._orvixFilesManager;
}
QualityManager* ApplicationGraph::GetQualityManager() {
    return Get()._qualityManager.get();
}
Orvix::Kit::BaseKit::Network::UrlLibrary* ApplicationGraph::GetUrlLibrary() {
    return Get()._urlLibrary.get();
}

bool ApplicationGraph::IsCustomOnboarding() {
    // The content of the onboarding is looked into only when one is due, so a user who is past it
    // gets false even if it holds the custom view.
    auto* helper = Get()._dynamicScreenHelper.get();
    return helper->ShouldDisplayOnBoarding() && helper->OnboardingContainsCustomView("custom_onboarding");
}

}  // namespace StompwellScripts::ApplicationPackage
