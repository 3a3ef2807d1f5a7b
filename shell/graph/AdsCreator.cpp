/*
 * Starts the ad-mediation SDK and carries its result to the main thread, where the flag, the
 * observer and the completion event follow in that order. Requests for full-screen adverts are
 * answered with false at once, and the GDPR step is passed to the inner manager.
 */
#include "shell/graph/AdsCreator.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "platform/sdk/Sdks.h"
#include "shell/graph/ApplicationConstants.h"

namespace StompwellScripts::Ads {

namespace {
const engine::Logger kLog("AdsManager");
}

MediationAdsManager::MediationAdsManager(EventObserver eventObserver, std::string sdkKey)
    : _eventObserver(std::move(eventObserver)), _sdkKey(std::move(sdkKey)) {}

void MediationAdsManager::Initialize() {
    engine::MainThreadQueue& mainThread = engine::Engine::Current().mainThread();
    std::weak_ptr<MediationAdsManager> self = weak_from_this();
    // The SDK's callback only posts, so the manager is touched on the main thread alone. The weak
    // pointer lets it be released meanwhile, in which case the result is dropped.
    platform::sdk::AdMediation::Shared().Initialize(_sdkKey, [self, &mainThread](bool success) {
        mainThread.Post([self, success] {
            auto me = self.lock();
            if (!me) return;
            // Set before anyone is told, so listeners already read the right state. A failure
            // raises the event too, and waiting code goes on.
            me->_initialized = success;
            if (!success) kLog.Error("the ad mediation SDK did not initialise");
            if (me->_eventObserver) me->_eventObserver("ads_sdk_initialized", success ? "true" : "false");
            me->OnInitializationComplete.Raise();
        });
    });
}

void MediationAdsManager::DisplayGdprIfNeeded(GdprDisplayer* displayer, std::function<void()> completion) {
    _inner.DisplayGdprIfNeeded(displayer, std::move(completion));
}

void MediationAdsManager::ForceDisplayInterstitial(std::function<void(bool)> callback) {
    // The callback runs before this call returns.
    if (callback) callback(false);
}

void MediationAdsManager::DisplayRewardedVideo(std::function<void(bool)> callback) {
    if (callback) callback(false);
}

std::shared_ptr<IAdsManager> AdsCreator::GetAdsManager(const Orvix::Kit::BaseKit::Devices::DeviceManager* /*deviceManager*/,
                                                       EventObserver eventObserver,
                                                       const DynamicScreens::DynamicScreenHelper* /*dynamicScreenHelper*/,
                                                       const std::string& /*installationId*/) {
    return std::make_shared<MediationAdsManager>(std::move(eventObserver),
                                                 ApplicationPackage::ApplicationConstants::AdMediationSdkKey());
}

}  // namespace StompwellScripts::Ads
