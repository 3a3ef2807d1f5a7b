/*
 * Ties the build's store to the device it runs on. Init must come first: it keeps the device
 * manager and refuses a store that cannot belong to the runtime. The country distribution is then
 * worked out from that manager at each call, while the store is a plain setting.
 */
#include "foundation/base/MarketDistributionBehaviour.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "foundation/base/Precondition.h"

namespace Orvix::Kit::BaseKit::MarketDistributions {

std::string_view ToString(StoreDistribution store) {
    switch (store) {
        case StoreDistribution::Google:
            return "Google";
        case StoreDistribution::Apple:
            return "Apple";
    }
    return "";
}

std::string_view ToString(CountryDistribution country) {
    switch (country) {
        case CountryDistribution::WorldWide:
            return "WorldWide";
        case CountryDistribution::China:
            return "China";
    }
    return "";
}

bool MarketDistributionBehaviour::IsValid(RuntimeType runtime, StoreDistribution store) {
    // Tested before the runtime, so an unknown store throws even where the answer would be the
    // same for every store, as with Editor or NotSupported.
    if (store != StoreDistribution::Google && store != StoreDistribution::Apple)
        throw engine::ArgumentOutOfRangeException("Unknown store distribution", "distribution");
    switch (runtime) {
        case RuntimeType::Android:
            return store == StoreDistribution::Google;
        case RuntimeType::Ios:
            return store == StoreDistribution::Apple;
        case RuntimeType::Editor:
            return true;
        case RuntimeType::NotSupported:
            return false;
    }
    // Reached only by a runtime value outside the enumeration, which is treated like NotSupported.
    return false;
}

void MarketDistributionBehaviour::Init(Devices::DeviceManager* deviceManager) {
    Utils::Precondition::CheckNotNull(deviceManager);
    // The pointer is kept, not owned, so the manager must outlive this component. It is set before
    // the check, so it stays set even when Init throws.
    _deviceManager = deviceManager;
    if (!IsValid(_deviceManager->GetRuntimeType(), distribution)) {
        const std::string message =
            "Impossible runTime type and storeDistribution. Please do not forget to set thedrop down in the "
            "ApplicationGraph > StoreDistributionBehaviour";
        engine::Log::Error(message);
        throw engine::Exception(message);
    }
}

CountryDistribution MarketDistributionBehaviour::GetCountryDistribution() const {
    Utils::Precondition::CheckNotNull(_deviceManager, "MarketDistributionBehaviour is not initialised");
    // The match is exact: "CN" gives China, while "cn", an empty country or any other code gives
    // WorldWide.
    return _deviceManager->GetDeviceCountryCode() == ChinaCountryCode ? CountryDistribution::China
                                                                      : CountryDistribution::WorldWide;
}

}  // namespace Orvix::Kit::BaseKit::MarketDistributions
