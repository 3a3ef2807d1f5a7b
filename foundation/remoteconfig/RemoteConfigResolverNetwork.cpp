/*
 * Resolves a remote-config key to a stored value. A fresh stored value ends the routine at once;
 * otherwise a POST asks the back end, and either its accepted answer or the caller's default is
 * saved with the present time. Callers run ResolveConfig to its end and then read the result
 * through GetResolvedValue, since the routine itself returns nothing. The store is the only state
 * that changes between calls.
 */
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/WallClock.h"
#include "foundation/base/KitRequests.h"
#include "foundation/base/Precondition.h"
#include "foundation/base/WebRequestRetryWrapper.h"
#include "foundation/remoteconfig/RemoteConfigResolver.h"

namespace Orvix::Kit::RemoteConfigKit {

using namespace BaseKit::Network;
using BaseKit::Utils::Precondition;

namespace {
const engine::Logger kLog("RemoteConfig");
}

RemoteConfigResolverNetwork::RemoteConfigResolverNetwork(const BaseKit::Devices::DeviceManager* deviceManager,
                                                         RemoteConfigStorage* remoteConfigStorage,
                                                         std::string endPointUrl, std::string appKey,
                                                         std::string installationId, int timeout,
                                                         int cacheInHours)
    : _deviceManager(deviceManager),
      _remoteConfigStorage(remoteConfigStorage),
      _appKey(std::move(appKey)),
      _installationId(std::move(installationId)),
      _endPointUrl(std::move(endPointUrl)),
      _timeout(timeout),
      _cacheInHours(cacheInHours) {
    // Both pointers are used without further checks later on, so a null one has to be caught here.
    Precondition::CheckNotNull(_deviceManager);
    Precondition::CheckNotNull(_remoteConfigStorage);
}

std::optional<RemoteConfigValue> RemoteConfigResolverNetwork::GetResolvedValue(const std::string& key) const {
    return _remoteConfigStorage->GetSavedValue(key);
}

std::vector<RemoteConfigValue> RemoteConfigResolverNetwork::GetAllResolvedValues() const {
    return _remoteConfigStorage->GetAllSavedValues();
}

bool RemoteConfigResolverNetwork::DeleteResolvedKey(const std::string& key) {
    return _remoteConfigStorage->DeleteValue(key);
}

// With a cache duration of 6, a value 5 hours old is fresh and one 7 hours old is not; at exactly
// 6 hours it has expired, as the comparison is strict. A date in the future gives a negative age
// and so counts as fresh.
bool RemoteConfigResolverNetwork::IsFresh(const RemoteConfigValue& value) const {
    if (value.local) return false;
    auto updated = engine::WallClock::ParseIso8601(value.updateDate);
    if (!updated) return false;  // a date that does not read back counts as expired
    // The hours are kept as a fraction: 5 hours 30 minutes is 5.5, not 5.
    const double hours =
        std::chrono::duration<double, std::ratio<3600>>(engine::WallClock::Now() - *updated).count();
    return hours < _cacheInHours;
}

// The strings and the validator are taken by value because the coroutine outlives the call that
// starts it; references could dangle after the first suspension. The resolver itself must live
// until the routine has ended.
engine::Routine RemoteConfigResolverNetwork::ResolveConfig(std::string key, std::string defaultConfig,
                                                           ConfigValidator configValidator) {
    if (auto stored = _remoteConfigStorage->GetSavedValue(key); stored && IsFresh(*stored)) co_return;
    // The ordered type keeps the members in the order they are added, so installation_id comes
    // first in the text sent.
    nlohmann::ordered_json body;
    body["installation_id"] = _installationId;
    body["remote_key"] = key;
    const std::string text = body.dump();
    const std::string deviceType = DeviceTypeHeader(_deviceManager->GetDeviceTarget());
    // The wrapper gets a function that builds the request, not a finished request. The function
    // holds its own copies of the body and the device type.
    WebRequestRetryWrapper wrapper(
        [this, text, deviceType] { return CreateKitPost(_endPointUrl, text, _appKey, deviceType, _timeout); },
        nullptr, WebRequestRetryWrapper::UnimportantRequestTimeout, _timeout, 0);
    co_await wrapper.SendWebRequest();

    // The default stands unless the request succeeded, the answer holds a value and the validator
    // accepts it. A failed request and a refused value leave it in place without a log line here.
    std::string result = defaultConfig;
    bool local = true;
    if (wrapper.requestStatus() == RequestErrorStatus::None) {
        auto answer = wrapper.Request()->text();
        auto value = answer ? ReadTextMember(*answer, "value") : std::nullopt;
        if (!value) {
            kLog.Error("answer for " + key + " holds no value; the default is stored");
        } else if (!configValidator || configValidator(*value)) {
            result = *value;
            local = false;
        }
    }
    // The answer's text has been copied into result by now; the request must not be disposed of
    // before that.
    wrapper.Request()->Dispose();
    // Saved on failure too, so a default replaces an older back-end value under the same key.
    // Being marked local, it is never fresh, and the next call asks again.
    _remoteConfigStorage->SaveValue(
        {key, result, engine::WallClock::ToLocalIso8601(engine::WallClock::Now()), local});
}

}  // namespace Orvix::Kit::RemoteConfigKit
