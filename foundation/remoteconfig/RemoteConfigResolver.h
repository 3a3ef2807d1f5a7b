#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "foundation/base/DeviceManager.h"
#include "foundation/remoteconfig/RemoteConfigStorage.h"

namespace Orvix::Kit::RemoteConfigKit {

using ConfigValidator = std::function<bool(const std::string&)>;

class RemoteConfigResolver {
public:
    virtual ~RemoteConfigResolver() = default;
    virtual std::optional<RemoteConfigValue> GetResolvedValue(const std::string& key) const = 0;
    virtual std::vector<RemoteConfigValue> GetAllResolvedValues() const = 0;
    virtual bool DeleteResolvedKey(const std::string& key) = 0;
    // The resolution routine; afterwards the store holds a value for the key. A null validator
    // accepts every answer.
    virtual engine::Routine ResolveConfig(std::string key, std::string defaultConfig,
                                          ConfigValidator configValidator) = 0;
};

// Fetches a value by a POST to the remote-config back end and serves it from the store while
// it is younger than the cache duration. Defaults (local) are always asked again.
class RemoteConfigResolverNetwork final : public RemoteConfigResolver {
public:
    // The device manager and the storage must outlive the resolver.
    RemoteConfigResolverNetwork(const BaseKit::Devices::DeviceManager* deviceManager,
                                RemoteConfigStorage* remoteConfigStorage, std::string endPointUrl,
                                std::string appKey, std::string installationId, int timeout,
                                int cacheInHours);

    std::optional<RemoteConfigValue> GetResolvedValue(const std::string& key) const override;
    std::vector<RemoteConfigValue> GetAllResolvedValues() const override;
    bool DeleteResolvedKey(const std::string& key) override;
    engine::Routine ResolveConfig(std::string key, std::string defaultConfig,
                                  ConfigValidator configValidator) override;

private:
    bool IsFresh(const RemoteConfigValue& value) const;

    const BaseKit::Devices::DeviceManager* _deviceManager;
    RemoteConfigStorage* _remoteConfigStorage;
    std::string _appKey;
    std::string _installationId;
    std::string _endPointUrl;
    int _timeout;
    int _cacheInHours;
};

}  // namespace Orvix::Kit::RemoteConfigKit
