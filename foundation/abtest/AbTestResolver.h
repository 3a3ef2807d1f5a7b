#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "foundation/abtest/AbTestStorage.h"
#include "foundation/base/DeviceManager.h"

namespace Orvix::Kit::AbtestKit {

using VariationValidator = std::function<bool(const std::string&)>;

class AbTestResolver {
public:
    virtual ~AbTestResolver() = default;
    // The stored value; for a key never resolved ("control", local), which is not stored.
    virtual AbTestValue GetResolvedValue(const std::string& key) const = 0;
    virtual std::vector<AbTestValue> GetAllResolvedValues() const = 0;
    virtual bool DeleteResolvedKey(const std::string& key) = 0;
    // The resolution routine; afterwards the key has a stored value. A null validator accepts
    // every answer.
    virtual engine::Routine ResolveValue(std::string key, std::string defaultVariation,
                                         VariationValidator variationValidator) = 0;
};

// Resolves a key once by a POST to the A/B-test back end; a failure, a refused or unreadable
// answer stores the default variation marked local. A stored key is never asked again.
class AbTestResolverNetwork final : public AbTestResolver {
public:
    // The device manager and the storage must outlive the resolver.
    AbTestResolverNetwork(const BaseKit::Devices::DeviceManager* deviceManager, AbTestStorage* abTestStorage,
                          std::string endPointUrl, std::string xAppKey, std::string installationId,
                          int timeout);

    AbTestValue GetResolvedValue(const std::string& key) const override;
    std::vector<AbTestValue> GetAllResolvedValues() const override;
    bool DeleteResolvedKey(const std::string& key) override;
    engine::Routine ResolveValue(std::string key, std::string defaultVariation,
                                 VariationValidator variationValidator) override;

private:
    const BaseKit::Devices::DeviceManager* _deviceManager;
    AbTestStorage* _abTestStorage;
    std::string _xAppKey;
    std::string _installationId;
    std::string _endPointUrl;
    int _timeout;
};

}  // namespace Orvix::Kit::AbtestKit
