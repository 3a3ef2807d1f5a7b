/*
 * Builds the ads kit's objects in dependency order and turns the wrapper's answer into the
 * facade's flag and event. The forwarding calls use these objects without a check, so Initialize
 * has to run before them.
 */
#include "foundation/ads/AdsKitFacade.h"

#include "foundation/ads/Debugger.h"
#include "foundation/ads/EventExecutor.h"

namespace OrvixKits {

using Orvix::Kit::BaseKit::Utils::Precondition;

AdsKitFacade::AdsKitFacade(const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager,
                           EventObserver observer, platform::sdk::AdMediation* sdk)
    : deviceManager_(deviceManager), sdk_(sdk ? *sdk : platform::sdk::AdMediation::Shared()) {
    Precondition::CheckNotNull("AdsKitFacade", deviceManager, observer);
    adsKitObserver = std::move(observer);
}

AdsKitFacade::~AdsKitFacade() = default;

void AdsKitFacade::Initialize(const AdsKitSetting& setting) {
    // The wrapper doubles as the mark of an earlier Initialize, so a second call throws before it
    // replaces anything.
    if (wrapper_) throw engine::InvalidOperationException("the ads kit is initialised once");
    EventExecutor::Initialize();
    Debugger::Log(" Initialise");
    consent_ = std::make_unique<MaxConsent>(deviceManager_, sdk_);
    wrapper_ = std::make_unique<MaxWrapper>(consent_.get(), deviceManager_, setting.PublisherSetting, sdk_);
    // Subscribed here and started last: an answer raised while the wrapper initialises still finds
    // the listener and all three placement kinds set up.
    wrapper_->publisherInitialized.Subscribe(
        [this](bool initialized) { InternalKitInitialized(initialized); });
    banner_ = std::make_unique<MaxBanner>(deviceManager_, *wrapper_);
    banner_->Setup(setting);
    interstitial_ = std::make_unique<MaxInterstitial>(deviceManager_, *wrapper_, adsKitObserver);
    interstitial_->Setup(setting);
    rewarded_ = std::make_unique<MaxRewardedVideo>(deviceManager_, *wrapper_, adsKitObserver);
    rewarded_->Setup(setting);
    wrapper_->Initialize();
}

void AdsKitFacade::InternalKitInitialized(bool isInitialized) {
    Debugger::Log(std::string("Facade Initialization : ") + (isInitialized ? "True" : "False"));
    // Set before the event, so a listener that reads the flag finds it true; success or failure is
    // in the event's argument.
    IsKitInitialized = true;
    AdsKitInitialized.Raise(isInitialized);
}

void AdsKitFacade::DisplayPublisherDebugger() {
    wrapper_->DisplayPublisherDebugger();
}

}  // namespace OrvixKits
