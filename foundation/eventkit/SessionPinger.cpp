/*
 * Runs the session ping as a routine on a host behaviour and, apart from that, gives the store's
 * entries for the configs column. StartPing hands PingLoop to the host and keeps the handle;
 * StopPing, a new start and the destructor all end the loop through that handle. The loop takes
 * each request from CreatePing, waits for its end and then for the delay. The store half turns the
 * provider's distribution into text for the entries and into a number for their version.
 */
#include "foundation/eventkit/SessionPinger.h"

#include "engine/core/Application.h"
#include "engine/core/Exception.h"
#include "foundation/base/KitRequests.h"
#include "foundation/base/Precondition.h"
#include "platform/http/WebRequest.h"

namespace Orvix::Kit::EventKit::Sessions {

using BaseKit::Devices::DeviceTarget;
using platform::http::WebRequest;

SessionPingerImpl::SessionPingerImpl(engine::Behaviour* host, std::string installationId,
                                     std::string serviceUrl, std::string xAppId, DeviceTarget deviceTarget,
                                     int delayBetweenPing)
    : host_(host),
      installationId_(std::move(installationId)),
      serviceUrl_(std::move(serviceUrl)),
      xAppId_(std::move(xAppId)),
      deviceTarget_(deviceTarget),
      delayBetweenPing_(delayBetweenPing) {
    // StartPing uses the host unchecked, so a null one is refused here and not at the first start.
    BaseKit::Utils::Precondition::CheckNotNull(host);
}

SessionPingerImpl::~SessionPingerImpl() {
    // The loop reads this object's members at every turn, so it has to end before they go.
    routine_.Stop();
}

std::unique_ptr<WebRequest> SessionPingerImpl::CreatePing() const {
    auto request = std::make_unique<WebRequest>(serviceUrl_, "POST");
    request->AttachResponseBuffer();
    request->SetTimeout(RequestTimeout);
    request->SetRequestHeader("X-Installation-Id", installationId_);
    request->SetRequestHeader("X-Server-App-Key", xAppId_);
    // DeviceTypeHeader throws for a target it does not support, so the constructor takes such a
    // target and the failure shows only here.
    request->SetRequestHeader("X-Device-Type", BaseKit::Network::DeviceTypeHeader(deviceTarget_));
    request->SetRequestHeader("X-App-Version", engine::Application::version());
    request->SetRequestHeader("X-Sdk-Version", SdkVersion);
    return request;
}

void SessionPingerImpl::StartPing() {
    // Without this a second start would leave two loops pinging side by side.
    routine_.Stop();
    routine_ = host_->StartRoutine(PingLoop());
}

void SessionPingerImpl::StopPing() {
    routine_.Stop();
}

engine::Routine SessionPingerImpl::PingLoop() {
    while (true) {
        auto request = CreatePing();
        request->Send();
        co_await *request;
        // Frees the request before the wait; otherwise the suspended loop would hold it for the
        // whole delay.
        request.reset();
        // Counted from the end of the ping, not its start: with a delay of 10 and an answer after
        // 2 s, pings leave 12 s apart.
        co_await engine::WaitForSeconds(delayBetweenPing_);
    }
}

}  // namespace Orvix::Kit::EventKit::Sessions

namespace Orvix::Kit::EventKit {

using BaseKit::MarketDistributions::StoreDistribution;

StoreDistributionEventColumnAdditionalDataProvider::StoreDistributionEventColumnAdditionalDataProvider(
    const BaseKit::MarketDistributions::MarketDistributionProvider* provider)
    : provider_(provider) {
    BaseKit::Utils::Precondition::CheckNotNull(provider);
}

std::string StoreDistributionEventColumnAdditionalDataProvider::Value() const {
    switch (provider_->GetStoreDistribution()) {
        case StoreDistribution::Google:
            return "google";
        case StoreDistribution::Apple:
            return "apple";
    }
    // Reached when the provider returns a number outside the enumerators above; the switch has no
    // default.
    throw engine::ArgumentOutOfRangeException("store distribution is out of range", "storeDistribution");
}

std::vector<EventColumnAdditionalDataProvider::ConfigMap>
StoreDistributionEventColumnAdditionalDataProvider::GetAppConfigs() const {
    return {{{"key", "store_distribution"}, {"value", Value()}},
            {{"key", "mobile_services"}, {"value", Value()}}};
}

std::optional<std::uint64_t> StoreDistributionEventColumnAdditionalDataProvider::AppConfigsVersion() const {
    // The enumerator's number serves as the version, so it changes exactly when the text from
    // Value() can.
    return static_cast<std::uint64_t>(provider_->GetStoreDistribution());
}

}  // namespace Orvix::Kit::EventKit
