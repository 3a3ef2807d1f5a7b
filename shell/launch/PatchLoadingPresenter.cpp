/*
 * Carries out the separate start-up steps of the launch by forwarding each to the service that
 * does the work, adding the choices that depend on market and platform. The steps do not call one
 * another or record which have run, so their order is left to the caller, who can chain them
 * through the completions. After construction the one member that changes is the ads subscription.
 * Steps that take a completion accept an empty one where the presenter calls it itself; elsewhere
 * it is passed on as it is.
 */
#include "shell/launch/PatchLoadingPresenter.h"

#include "engine/core/Log.h"
#include "foundation/base/Precondition.h"
#include "shell/graph/ApplicationConstants.h"

namespace StompwellScripts::Launch {

namespace {
const engine::Logger kLog("Launch");
using ApplicationPackage::ApplicationConstants;
using Orvix::Kit::BaseKit::Devices::DeviceTarget;
using Orvix::Kit::BaseKit::MarketDistributions::CountryDistribution;
using Orvix::Kit::BaseKit::Utils::Precondition;
}  // namespace

PatchLoadingPresenter::PatchLoadingPresenter(
    Event::EventManager* eventManager, Orvix::Kit::BaseKit::Async::AsyncJobExecutor* asyncJobExecutor,
    DynamicScreens::DynamicScreenHelper* dynamicScreenHelper,
    Orvix::Kit::BaseKit::MarketDistributions::MarketDistributionProvider* marketDistributionProvider,
    Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager, Orvix::Kit::PushKit::IPushKit* pushKit,
    Ads::IAdsManager* adsManager, ABTest::IAbTestManager* abTestManager,
    LocalNotifications::LocalNotificationManager* localNotificationManager)
    : _eventManager(eventManager),
      _asyncJobExecutor(asyncJobExecutor),
      _dynamicScreenHelper(dynamicScreenHelper),
      _marketDistributionProvider(marketDistributionProvider),
      _deviceManager(deviceManager),
      _pushKit(pushKit),
      _adsManager(adsManager),
      _abTestManager(abTestManager),
      _localNotificationManager(localNotificationManager) {
    // The initialisers only copy pointers, so a null is caught here before anything is called
    // through it.
    Precondition::CheckNotNull(eventManager);
    Precondition::CheckNotNull(asyncJobExecutor);
    Precondition::CheckNotNull(dynamicScreenHelper);
    Precondition::CheckNotNull(marketDistributionProvider);
    Precondition::CheckNotNull(deviceManager);
    Precondition::CheckNotNull(adsManager);
    Precondition::CheckNotNull(pushKit);
    Precondition::CheckNotNull(abTestManager);
    Precondition::CheckNotNull(localNotificationManager);
}

PatchLoadingPresenter::~PatchLoadingPresenter() = default;

// The provider is asked on each call and the answer is not kept. A distribution other than
// WorldWide gives false.
bool PatchLoadingPresenter::IsWorldWide() const {
    return _marketDistributionProvider->GetCountryDistribution() == CountryDistribution::WorldWide;
}

bool PatchLoadingPresenter::IsAndroid() const {
    return _deviceManager->GetDeviceTarget() == DeviceTarget::Android;
}

// The presenter adds its own job executor and screen helper to the caller's arguments. The config
// handed to the callback is ignored: completion says that the load has reported back, not what it
// delivered.
void PatchLoadingPresenter::SynchronizeAdditionalContent(
    Content::CatalogConfigManager* catalogConfigManager,
    Orvix::Kit::RemoteConfigKit::RemoteConfigResolver* remoteConfigResolver,
    Orvix::Kit::OrvixFiles::IOrvixFilesManager* filesManager,
    const AdditionalContent::SamplePackLocalContentSo& localContent, std::function<void()> completion) {
    catalogConfigManager->LoadConfig(
        _asyncJobExecutor, remoteConfigResolver, filesManager, localContent,
        [completion = std::move(completion)](const Content::Data::Raw::CatalogConfigRaw&) {
            if (completion) completion();
        },
        _dynamicScreenHelper);
}

void PatchLoadingPresenter::ResolveAbTests(std::function<void()> completion) {
    _abTestManager->ResolveAbTests(std::move(completion));
}

// The token depends on market and platform together, whereas the two ids passed beside it in
// InitializeDynamicScreen depend on the market alone.
std::string PatchLoadingPresenter::ChooseAppToken() const {
    return ApplicationConstants::ChooseAppToken(IsWorldWide(), IsAndroid());
}

void PatchLoadingPresenter::InitializeDynamicScreen(std::function<void()> completion) {
    _dynamicScreenHelper->Initialize(ApplicationConstants::ChooseGcpId(IsWorldWide()),
                                     ApplicationConstants::ChooseAppId(IsWorldWide()), ChooseAppToken(),
                                     std::move(completion));
}

void PatchLoadingPresenter::InitializeAdsManager(std::function<void()> completion) {
    // The subscription is made before Initialize, so an event raised during that call still
    // reaches the handler.
    _adsSubscription =
        _adsManager->OnInitializationComplete.Scoped([this, completion = std::move(completion)] {
            _adsSubscription.Reset();
            if (completion) completion();
        });
    _adsManager->Initialize();
}

// Completion runs whatever the answer to the tracking request is, since the callback ignores its
// argument. The callback uses members, so the presenter must still exist when it arrives. Without
// Firebase neither local notifications nor push are initialised here.
void PatchLoadingPresenter::RequestAttAuthorization(std::function<void()> completion,
                                                    bool firebaseAvailable) {
    // The screens package only asks for tracking on iOS builds.
    const bool enabled = false;
    _eventManager->EnableTrackingTransparency(
        enabled, [this, firebaseAvailable, completion = std::move(completion)](auto) {
            if (firebaseAvailable) {
                // Push starts from the callback of the local notification set-up. Copying the
                // pointer keeps the presenter out of that inner callback, which then needs only
                // the push service to be alive. Completion below does not wait for this chain.
                Orvix::Kit::PushKit::IPushKit* pushKit = _pushKit;
                _localNotificationManager->Initialize([pushKit] { pushKit->Initialize(); });
            }
            if (completion) completion();
        });
}

void PatchLoadingPresenter::ManageAmplitudeInitialization(Analytics::AmplitudeSender* sender,
                                                          const std::string& projectId,
                                                          const std::string& apiKey) {
    // The flag is read once per call, so a later change has no effect until this method is called
    // again. A null sender is accepted on both paths.
    if (!_abTestManager->AmplitudeTracking()) {
        if (sender) sender->DisableTracking();
        return;
    }
    kLog.Info("product analytics tracking is on for this installation");
    // The client is created inside this condition, so without a sender none is requested.
    if (sender)
        sender->SetSdkReference(
            Analytics::AmplitudeInitializer::GetAmplitudeSender(projectId, apiKey, true, true));
}

// Here the sender must not be null, unlike in ManageAmplitudeInitialization. The general start
// event goes out first, then the open-app event with the catalog's A/B value as it stands at this
// moment.
void PatchLoadingPresenter::SendAppStartEvents(Analytics::AmplitudeSender* amplitudeSender) {
    _eventManager->SendApplicationStartEvent();
    amplitudeSender->SendOpenAppEvent(Content::CatalogConfigManager::CatalogConfigAbtestValue());
}

}  // namespace StompwellScripts::Launch
