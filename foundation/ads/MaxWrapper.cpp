/*
 * Starts the mediation SDK and carries its answer to the rest of the kit. The base constructor
 * checks its inputs and derives the identity that tracking reports. Initialize passes on the key
 * and user id and starts the SDK; OnSdkInitialized then settles the GDPR region and raises
 * publisherInitialized. That last step runs inside EventExecutor, so nothing is raised until the
 * executor's queue runs.
 */
#include "foundation/ads/MaxWrapper.h"

#include "foundation/ads/Debugger.h"
#include "foundation/ads/EventExecutor.h"

namespace OrvixKits {

using Orvix::Kit::BaseKit::Utils::Precondition;

APublishersWrapper::APublishersWrapper(const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager,
                                       std::shared_ptr<const MaxSetting> setting,
                                       IAdsKitInternalConsent* consent)
    : setting_(std::move(setting)), consent_(consent) {
    // Tests the member setting_, because the parameter was moved from in the initialiser list and
    // is empty by now.
    Precondition::CheckNotNull("APublishersWrapper", deviceManager, setting_, consent);
    Debugger::SetLogLevel(setting_->logLevel);
    std::string appId = setting_->AppId;
    // The cast to unsigned char matters: std::tolower is undefined for negative values.
    // "StompWell" becomes "stompwell".
    for (char& c : appId) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    appTracking_ = {setting_->InstallationID, appId,
                    std::string(Orvix::Kit::BaseKit::ToString(deviceManager->GetRuntimeType()))};
    IsDevMode = setting_->isDevMode;
}

MaxWrapper::MaxWrapper(MaxConsent* consent, const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager,
                       std::shared_ptr<const MaxSetting> setting, platform::sdk::AdMediation& sdk)
    : APublishersWrapper(deviceManager, std::move(setting), consent), sdk_(sdk) {
    tracking_ = std::make_unique<MaxTracking>(*this);
}

MaxWrapper::~MaxWrapper() {
    // The handler captures this, so it must not stay registered with an SDK that outlives the
    // wrapper.
    sdk_.SetSdkInitializedHandler(nullptr);
}

void MaxWrapper::Initialize() {
    sdk_.SetSdkKey(setting_->sdkKey);
    sdk_.SetUserId(setting_->InstallationID);
    Debugger::Log("Start initialize");
    engine::LivenessObserver liveness = liveness_.Observe();
    // Registered before InitializeSdk so that an immediate answer is not missed.
    sdk_.SetSdkInitializedHandler([this, liveness](const platform::sdk::SdkConfiguration& configuration) {
        // From the SDK's thread: the consent store and the launch are main-thread matters.
        EventExecutor::ExecuteInUpdate([this, liveness, configuration] {
            if (liveness.alive()) OnSdkInitialized(configuration);
        });
    });
    sdk_.InitializeSdk();
}

void MaxWrapper::OnSdkInitialized(const platform::sdk::SdkConfiguration& configuration) {
    if (answered_) {
        Debugger::LogError("the SDK reported its initialisation again; ignored");
        return;
    }
    answered_ = true;
    // Set before the event is raised, so subscribers already find the region settled. Only Applies
    // counts as concerned; an unknown region does not.
    consent_->SetUserConcernedByGdpr(configuration.consentDialogState ==
                                     platform::sdk::ConsentDialogState::Applies);
    const bool initialized = sdk_.IsInitialized();
    publisherInitialized.Raise(initialized);
    Debugger::Log(std::string("Init state of the SDK: ") + (initialized ? "True" : "False"));
}

void MaxWrapper::DisplayPublisherDebugger() {
    sdk_.ShowMediationDebugger();
}

}  // namespace OrvixKits
