/*
 * Asks the back end which variation of a test this installation gets and keeps the outcome in the
 * storage. ResolveValue is a coroutine: it leaves at once for a stored key, otherwise posts the
 * request, picks either the answer or the default, and saves it. The getters and the delete go
 * straight to the storage, so they see a result only once the routine has saved it.
 */
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "foundation/abtest/AbTestResolver.h"
#include "foundation/base/KitRequests.h"
#include "foundation/base/Precondition.h"
#include "foundation/base/WebRequestRetryWrapper.h"

namespace Orvix::Kit::AbtestKit {

using namespace BaseKit::Network;
using BaseKit::Utils::Precondition;

namespace {
const engine::Logger kLog("AbTest");
}

AbTestResolverNetwork::AbTestResolverNetwork(const BaseKit::Devices::DeviceManager* deviceManager,
                                             AbTestStorage* abTestStorage, std::string endPointUrl,
                                             std::string xAppKey, std::string installationId, int timeout)
    : _deviceManager(deviceManager),
      _abTestStorage(abTestStorage),
      _xAppKey(std::move(xAppKey)),
      _installationId(std::move(installationId)),
      _endPointUrl(std::move(endPointUrl)),
      _timeout(timeout) {
    Precondition::CheckNotNull(_deviceManager);
    Precondition::CheckNotNull(_abTestStorage);
    // The checks read the members, since the string parameters have been moved from by now.
    Precondition::CheckNeitherNullOrEmpty(_endPointUrl, "Object is null");
    Precondition::CheckNeitherNullOrEmpty(_xAppKey, "Object is null");
    Precondition::CheckNeitherNullOrEmpty(_installationId, "Object is null");
}

AbTestValue AbTestResolverNetwork::GetResolvedValue(const std::string& key) const {
    if (auto stored = _abTestStorage->GetSavedValue(key)) return *stored;
    return {key, "control", true};
}

std::vector<AbTestValue> AbTestResolverNetwork::GetAllResolvedValues() const {
    return _abTestStorage->GetAllSavedValues();
}

bool AbTestResolverNetwork::DeleteResolvedKey(const std::string& key) {
    return _abTestStorage->DeleteValue(key);
}

// The parameters are taken by value so that the coroutine owns them across the co_await. It also
// uses this, so the resolver must stay alive until the routine ends.
engine::Routine AbTestResolverNetwork::ResolveValue(std::string key, std::string defaultVariation,
                                                    VariationValidator variationValidator) {
    if (_abTestStorage->GetSavedValue(key)) co_return;
    nlohmann::ordered_json body;
    // ordered_json writes the members in the order they are added here, which fixes the text of
    // the body.
    body["installation_id"] = _installationId;
    body["abtest_key"] = key;
    const std::string text = body.dump();
    const std::string deviceType = DeviceTypeHeader(_deviceManager->GetDeviceTarget());
    WebRequestRetryWrapper wrapper(
        [this, text, deviceType] {
            return CreateKitPost(_endPointUrl, text, _xAppKey, deviceType, _timeout);
        },
        nullptr, WebRequestRetryWrapper::UnimportantRequestTimeout,
        WebRequestRetryWrapper::StandardRequestTimeout, 0);
    co_await wrapper.SendWebRequest();

    // Starts from the default, and only an accepted answer replaces it. A failed request or a
    // refused variation therefore falls through to the save with local still true.
    AbTestValue result{key, defaultVariation, true};
    if (wrapper.requestStatus() == RequestErrorStatus::None) {
        auto answer = wrapper.Request()->text();
        auto variation = answer ? ReadTextMember(*answer, "key") : std::nullopt;
        if (!variation) {
            kLog.Error("answer for " + key + " holds no variation; the default is kept");
        } else if (!variationValidator || variationValidator(*variation)) {
            result = {key, *variation, false};
        }
    }
    wrapper.Request()->Dispose();
    // Saving the default as well means that a failure also ends the asking for this key, until
    // DeleteResolvedKey removes it.
    _abTestStorage->SaveValue(result);
}

}  // namespace Orvix::Kit::AbtestKit
