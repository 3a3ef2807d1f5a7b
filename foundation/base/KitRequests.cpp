/*
 * Holds the steps shared by kit requests: naming the device type, building the POST and picking
 * one text out of the answer. The request is only prepared here; the caller owns it and sends it.
 */
#include "foundation/base/KitRequests.h"

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Exception.h"

namespace Orvix::Kit::BaseKit::Network {

std::string DeviceTypeHeader(Devices::DeviceTarget target) {
    switch (target) {
        case Devices::DeviceTarget::Android:
            return "android";
        case Devices::DeviceTarget::Ios:
            return "ios";
        // Takes NotSupported as well as values outside the enumeration, so both end in the throw
        // below.
        default:
            break;
    }
    throw engine::ArgumentOutOfRangeException("Specified argument was out of the range of valid values.",
                                              "deviceTarget");
}

std::unique_ptr<platform::http::WebRequest> CreateKitPost(const std::string& url, const std::string& body,
                                                          const std::string& appKey,
                                                          const std::string& deviceType, int timeoutSeconds) {
    auto request = std::make_unique<platform::http::WebRequest>(url, "POST");
    request->SetRawBody(body);
    request->AttachResponseBuffer();
    request->SetTimeout(timeoutSeconds);
    request->SetRequestHeader("X-App-Version", engine::Application::version());
    request->SetRequestHeader("X-App-Key", appKey);
    request->SetRequestHeader("X-Device-Type", deviceType);
    return request;
}

std::optional<std::string> ReadTextMember(std::string_view body, const char* member) {
    // The last argument turns parse exceptions off: malformed text gives a discarded value, which
    // is not an object and so fails the next check.
    auto doc = nlohmann::json::parse(body, nullptr, false);
    if (!doc.is_object()) return std::nullopt;
    auto it = doc.find(member);
    // Only a JSON string counts: for "id", {"id": 5} gives nullopt, while {"id": ""} gives an
    // empty text, not nullopt.
    if (it == doc.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace Orvix::Kit::BaseKit::Network
