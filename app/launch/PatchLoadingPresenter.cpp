/*
 * Turns each start-up step into calls on the services it is given, choosing identifiers by market
 * and platform. The presenter tracks no progress: its caller passes a completion and decides when
 * the next step may begin. Order matters for product analytics: whether tracking is on is read
 * from the A/B test manager, so ResolveAbTests should have ended before
 * ManageAmplitudeInitialization, which in turn precedes the start events. The only state that
 * changes here is the subscription to the ads manager's event.
 */
#include "app/launch/PatchLoadingPresenter.h"

#include "engine/core/Log.h"
#include "foundation/base/AsyncJobExecutor.h"
#include "foundation/base/DeviceManager.h"
#include "foundation/base/MarketDistributionProvider.h"
#include "foundation/base/Precondition.h"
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
#include "shell/config/ApplicationConstants.h"
#include "shell/engagement/LocalNotificationManager.h"

namespace StompwellScripts::Launch {

namespace {
const engine::Logger kLog("Launch");
using ApplicationPackage::ApplicationConstants;
using Orvix::Kit::BaseKit::Devices::DeviceTarget;
using Orvix::Kit::BaseKit::MarketDistributions::CountryDistribution;
using Orvix::Kit::BaseKit::Utils::Precondition;
}  // namespace

PatchLoadingPresenter::PatchLoadingPresenter(Collaborators collaborators) : _c(collaborators) {
    // Checked once here, so the steps use these pointers untested. What is passed to a single
    // step, such as the catalogue manager, is not checked.
    Precondition::CheckNotNull(_c.eventManager);
    Precondition::CheckNotNull(_c.asyncJobExecutor);
    Precondition::CheckNotNull(_c.dynamicScreenHelper);
    Precondition::CheckNotNull(_c.marketDistributionProvider);
    Precondition::CheckNotNull(_c.deviceManager);
    Precondition::CheckNotNull(_c.adsManager);
    Precondition::CheckNotNull(_c.pushKit);
    Precondition::CheckNotNull(_c.abTestManager);
    Precondition::CheckNotNull(_c.localNotificationManager);
}

PatchLoadingPresenter::~PatchLoadingPresenter() = default;

bool PatchLoadingPresenter::IsWorldWide() const {
    return _c.marketDistributionProvider->GetCountryDistribution() == CountryDistribution::WorldWide;
}

bool PatchLoadingPresenter::IsAndroid() const {
    return _c.deviceManager->GetDeviceTarget() == DeviceTarget::Android;
}

void PatchLoadingPresenter::SynchronizeAdditionalContent(
    Content::CatalogConfigManager* catalogConfigManager,
    Orvix::Kit::RemoteConfigKit::RemoteConfigResolver* remoteConfigResolver,
    Orvix::Kit::OrvixFiles::IOrvixFilesManager* filesManager,
    const AdditionalContent::SamplePackLocalContentSo& localContent, std::function<void()> completion) {
    // The loaded configuration is not passed on: the caller learns only that the loading has
    // ended.
    catalogConfigManager->LoadConfig(
        _c.asyncJobExecutor, remoteConfigResolver, filesManager, localContent,
        [completion = std::move(completion)](const Content::Data::Raw::CatalogConfigRaw&) {
            if (completion) completion();
        },
        _c.dynamicScreenHelper);
}

void PatchLoadingPresenter::ResolveAbTests(std::function<void()> completion) {
    _c.abTestManager->ResolveAbTests(std::move(completion));
}

std::string PatchLoadingPresenter::ChooseAppToken() const {
    // The token depends on market and platform, while the other two identifiers given to the
    // dynamic screens depend on the market alone.
    return ApplicationConstants::ChooseAppToken(IsWorldWide(), IsAndroid());
}

void PatchLoadingPresenter::InitializeDynamicScreen(std::function<void()> completion) {
    _c.dynamicScreenHelper->Initialize(ApplicationConstants::ChooseGcpId(IsWorldWide()),
                                       ApplicationConstants::ChooseAppId(IsWorldWide()), ChooseAppToken(),
                                       std::move(completion));
}

void PatchLoadingPresenter::InitializeAdsManager(std::function<void()> completion) {
    // Subscribed before Initialize is called, since a manager that completes at once would
    // otherwise raise the event with nobody listening, and the step would end only by its caller's
    // deadline.
    _adsSubscription =
        _c.adsManager->OnInitializationComplete.Scoped([this, completion = std::move(completion)] {
            _adsSubscription.Reset();
            if (completion) completion();
        });
    _c.adsManager->Initialize();
}

void PatchLoadingPresenter::RequestAttAuthorization(std::function<void()> completion,
                                                    bool firebaseAvailable) {
    // The screens package only asks for tracking on iOS builds.
    const bool enabled = false;
    // The answer's value is ignored; the launch goes on the same way whatever it is.
    _c.eventManager->EnableTrackingTransparency(
        enabled, [this, firebaseAvailable, completion = std::move(completion)](auto) {
            if (firebaseAvailable) {
                Orvix::Kit::PushKit::IPushKit* pushKit = _c.pushKit;
                // Push starts only once local notifications report back. The inner lambda holds
                // the kit itself and not the presenter, and the completion below does not wait for
                // that report.
                _c.localNotificationManager->Initialize([pushKit] { pushKit->Initialize(); });
            }
            if (completion) completion();
        });
}

void PatchLoadingPresenter::ManageAmplitudeInitialization(Analytics::AmplitudeSender* sender,
                                                          const std::string& projectId,
                                                          const std::string& apiKey) {
    if (!_c.abTestManager->AmplitudeTracking()) {
        // No client is created on this path. A null sender is accepted in this method.
        if (sender) sender->DisableTracking();
        return;
    }
    kLog.Info("product analytics tracking is on for this installation");
    if (sender)
        sender->SetSdkReference(
            Analytics::AmplitudeInitializer::GetAmplitudeSender(projectId, apiKey, true, true));
}

void PatchLoadingPresenter::SendAppStartEvents(Analytics::AmplitudeSender* amplitudeSender) {
    _c.eventManager->SendApplicationStartEvent();
    // Needs a non-null sender, one whose tracking ManageAmplitudeInitialization has already
    // settled.
    amplitudeSender->SendOpenAppEvent(Content::CatalogConfigManager::CatalogConfigAbtestValue());
}

}  // namespace StompwellScripts::Launch
