#pragma once
// Which store the build is distributed through, and whether the device belongs to the China
// distribution.
#include <string_view>

namespace Orvix::Kit::BaseKit::MarketDistributions {

enum class StoreDistribution { Google = 0, Apple = 1 };
enum class CountryDistribution { WorldWide = 0, China = 1 };

std::string_view ToString(StoreDistribution store);
std::string_view ToString(CountryDistribution country);

struct StoreDistributionHandler {
    // This build is the Android one.
    static constexpr StoreDistribution current = StoreDistribution::Google;
};

class MarketDistributionProvider {
public:
    virtual ~MarketDistributionProvider() = default;
    virtual StoreDistribution GetStoreDistribution() const = 0;
    virtual CountryDistribution GetCountryDistribution() const = 0;
};

}  // namespace Orvix::Kit::BaseKit::MarketDistributions
