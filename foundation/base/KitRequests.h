#pragma once
// What the A/B-test and remote-config kits send alike: a POST of a small JSON body with the
// application headers, and one text member read back from the answer.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/base/DeviceManager.h"
#include "platform/http/WebRequest.h"

namespace Orvix::Kit::BaseKit::Network {

// "android" or "ios"; any other target throws ArgumentOutOfRangeException.
std::string DeviceTypeHeader(Devices::DeviceTarget target);

// POST with the UTF-8 body as raw body and no content type, a buffered answer, the request's
// own time-out, and the headers "X-App-Version", "X-App-Key", "X-Device-Type" in that order.
std::unique_ptr<platform::http::WebRequest> CreateKitPost(const std::string& url, const std::string& body,
                                                          const std::string& appKey,
                                                          const std::string& deviceType, int timeoutSeconds);

// The text member of a JSON object answer; nullopt when the answer is not such an object.
std::optional<std::string> ReadTextMember(std::string_view body, const char* member);

}  // namespace Orvix::Kit::BaseKit::Network
