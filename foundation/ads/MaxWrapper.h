#pragma once
// The kit's hold on the mediation SDK: its key, user id and initialisation. The SDK's
// initialised answer is brought to the main thread before it touches the consent or raises
// anything, and only its first answer counts.
#include <memory>

#include "engine/core/Event.h"
#include "engine/core/Liveness.h"
#include "foundation/ads/MaxConsent.h"
#include "foundation/ads/MaxTracking.h"
#include "foundation/base/DeviceManager.h"

namespace OrvixKits {

class APublishersWrapper {
public:
    virtual ~APublishersWrapper() = default;
    virtual void Initialize() = 0;
    virtual void DisplayPublisherDebugger() = 0;

    IAdsKitInternalConsent& AdsKitConsent() const { return *consent_; }
    IAdsKitTracking& AdsKitTracking() const { return *tracking_; }
    const AppTracking& AppTrackingData() const { return appTracking_; }
    const MaxSetting& Setting() const { return *setting_; }
    bool IsDevMode = false;
    engine::Event<bool> publisherInitialized;

protected:
    APublishersWrapper(const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager,
                       std::shared_ptr<const MaxSetting> setting, IAdsKitInternalConsent* consent);

    std::shared_ptr<const MaxSetting> setting_;
    IAdsKitInternalConsent* consent_;
    std::unique_ptr<IAdsKitTracking> tracking_;
    AppTracking appTracking_;
};

class MaxWrapper final : public APublishersWrapper {
public:
    // The consent object and the SDK must outlive the wrapper.
    MaxWrapper(MaxConsent* consent, const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager,
               std::shared_ptr<const MaxSetting> setting, platform::sdk::AdMediation& sdk);
    ~MaxWrapper() override;

    void Initialize() override;
    void DisplayPublisherDebugger() override;
    platform::sdk::AdMediation& Sdk() const { return sdk_; }

private:
    void OnSdkInitialized(const platform::sdk::SdkConfiguration& configuration);

    platform::sdk::AdMediation& sdk_;
    bool answered_ = false;
    // Posted answers check it: a wrapper gone by then is not touched.
    engine::Liveness liveness_;
};

}  // namespace OrvixKits
