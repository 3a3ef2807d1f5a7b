#pragma once
// The product-analytics SDK stand-in: a client named by its project id, initialised with an API
// key, that logs named events with properties and changes user properties. Each call is recorded
// ("LogEvent <name> <properties>", "Add <property> <n>", "SetUserProperty <property> <bool>") and,
// when an upload URL is set (development builds: the local back end), sent from the SDK's thread
// as {"api_key", "events": [{"event_type", "event_properties", "user_properties", "device_id",
// "time", "insert_id"}]}. The key is never recorded nor logged. Calls before Init are dropped.
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/sdk/SdkStandIn.h"

namespace platform::sdk {

class ProductAnalytics final : public SdkStandIn {
public:
    static ProductAnalytics& Shared();
    // The client of a project; this stand-in has one client and remembers the name.
    static ProductAnalytics& Instance(const std::string& projectId);
    ProductAnalytics() : SdkStandIn("ProductAnalytics") {}

    void TrackSessionEvents(bool track);
    void UseAdvertisingIdForDeviceId();
    void Init(const std::string& apiKey);
    bool IsInitialized() const;

    // `properties` is a JSON object text ("{}" for none).
    void LogEvent(const std::string& name, const std::string& properties = "{}");
    void SetUserProperty(const std::string& name, bool value);
    void AddUserProperty(const std::string& name, std::int64_t by);

    void SetUploadUrl(std::string url);
    void Reset() override;

private:
    void Upload(const std::string& eventType, const std::string& properties,
                const std::string& userProperties);

    mutable std::mutex stateMutex_;
    std::string projectId_;
    std::string apiKey_;
    std::string uploadUrl_;
    std::uint64_t sequence_ = 0;
};

}  // namespace platform::sdk
