#pragma once
// The user's advertising consent, kept under "ads-kit.gdpr_status" in the settings store and
// told to the mediation SDK. The SDK's initialisation says whether consent applies at all.
#include <string>

#include "foundation/ads/AdsKitTypes.h"
#include "foundation/base/DeviceManager.h"

namespace platform::sdk {
class AdMediation;
}

namespace OrvixKits {

class IAdsKitConsent {
public:
    virtual ~IAdsKitConsent() = default;
    virtual bool ShouldDisplayConsent() const = 0;
    virtual GdprStatus GetGdprStatus() const = 0;
    virtual void GrantConsentGdpr() = 0;
    virtual void RevokeConsentGdpr() = 0;
};

class IAdsKitInternalConsent : public IAdsKitConsent {
public:
    virtual void SetUserConcernedByGdpr(bool isUserConcernedByGdpr) = 0;
};

class MaxConsent final : public IAdsKitInternalConsent {
public:
    static constexpr const char* kStorageKey = "ads-kit.gdpr_status";

    MaxConsent(const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager,
               platform::sdk::AdMediation& sdk);

    void SetUserConcernedByGdpr(bool isUserConcernedByGdpr) override;
    // True exactly while the status is UNDEFINED.
    bool ShouldDisplayConsent() const override { return gdprStatus_ == GdprStatus::UNDEFINED; }
    GdprStatus GetGdprStatus() const override { return gdprStatus_; }
    void GrantConsentGdpr() override;
    void RevokeConsentGdpr() override;

private:
    void Write(GdprStatus status);

    const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager_;
    platform::sdk::AdMediation& sdk_;
    bool userConcernedByGdpr_ = false;
    GdprStatus gdprStatus_ = GdprStatus::UNDEFINED;
};

}  // namespace OrvixKits
