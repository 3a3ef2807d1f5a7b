#pragma once
// The launch scene's market distribution: the build's store, checked against the runtime when it
// is initialised, and the China distribution for devices whose country is "CN".
#include <string_view>

#include "engine/core/Component.h"
#include "foundation/base/DeviceManager.h"
#include "foundation/base/MarketDistributionProvider.h"

namespace Orvix::Kit::BaseKit::MarketDistributions {

class MarketDistributionBehaviour : public engine::Behaviour, public MarketDistributionProvider {
public:
    static constexpr std::string_view ChinaCountryCode = "CN";

    // Set for the build; the Android build is distributed through Google.
    StoreDistribution distribution = StoreDistributionHandler::current;

    // Keeps the device manager and checks the store against the runtime: a pairing that cannot
    // be is logged and thrown as a general exception; a store outside the enumeration is an
    // argument-out-of-range error.
    void Init(Devices::DeviceManager* deviceManager);

    StoreDistribution GetStoreDistribution() const override { return distribution; }
    CountryDistribution GetCountryDistribution() const override;

    // The pairing rule: Android only with Google, Ios only with Apple, Editor with either.
    static bool IsValid(RuntimeType runtime, StoreDistribution store);

private:
    Devices::DeviceManager* _deviceManager = nullptr;
};

}  // namespace Orvix::Kit::BaseKit::MarketDistributions
