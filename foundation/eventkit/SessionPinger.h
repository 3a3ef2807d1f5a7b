#pragma once
// The session ping: a POST without body to the session back end at once on StartPing, then
// `delayBetweenPing` seconds after each one ends, for as long as the pinger runs. Its headers,
// in order: X-Installation-Id, X-Server-App-Key, X-Device-Type, X-App-Version, X-Sdk-Version.
// The answer is not read; a ping that fails or takes longer than its 30 s time-out is ignored
// and the loop goes on.
//
// Also here: the store-distribution entries of the "configs" column.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "foundation/base/DeviceManager.h"
#include "foundation/base/MarketDistributionProvider.h"
#include "foundation/eventkit/Event.h"

namespace platform::http {
class WebRequest;
}

namespace Orvix::Kit::EventKit::Sessions {

class SessionPinger {
public:
    virtual ~SessionPinger() = default;
    virtual void StartPing() = 0;
    virtual void StopPing() = 0;
};

class SessionPingerImpl final : public SessionPinger {
public:
    static constexpr double RequestTimeout = 30.0;
    static constexpr const char* SdkVersion = "orvixengine-1.00.00";

    // The host must be non-null and outlive the pinger. An unknown device target throws
    // engine::ArgumentOutOfRangeException when the first ping is built.
    SessionPingerImpl(engine::Behaviour* host, std::string installationId, std::string serviceUrl,
                      std::string xAppId, BaseKit::Devices::DeviceTarget deviceTarget, int delayBetweenPing);
    ~SessionPingerImpl() override;

    void StartPing() override;
    void StopPing() override;

    std::unique_ptr<platform::http::WebRequest> CreatePing() const;

private:
    engine::Routine PingLoop();

    engine::Behaviour* host_;
    std::string installationId_;
    std::string serviceUrl_;
    std::string xAppId_;
    BaseKit::Devices::DeviceTarget deviceTarget_;
    int delayBetweenPing_;
    engine::RoutineHandle routine_;
};

}  // namespace Orvix::Kit::EventKit::Sessions

namespace Orvix::Kit::EventKit {

// {"key": "store_distribution", "value": V} and {"key": "mobile_services", "value": V}, V being
// "google" or "apple".
class StoreDistributionEventColumnAdditionalDataProvider final : public EventColumnAdditionalDataProvider {
public:
    // Must be non-null and outlive the provider.
    explicit StoreDistributionEventColumnAdditionalDataProvider(
        const BaseKit::MarketDistributions::MarketDistributionProvider* provider);
    std::vector<ConfigMap> GetAppConfigs() const override;
    // The distribution itself: the maps follow from it alone.
    std::optional<std::uint64_t> AppConfigsVersion() const override;

private:
    std::string Value() const;
    const BaseKit::MarketDistributions::MarketDistributionProvider* provider_;
};

}  // namespace Orvix::Kit::EventKit
