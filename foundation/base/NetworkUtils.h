#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "foundation/base/IWebRequestRetryWrapper.h"
#include "foundation/base/RequestError.h"

namespace Orvix::Kit::BaseKit::Network {

class NetworkUtils {
public:
    // The failure record of a finished wrapper.
    static RequestError GetErrorFromFailedRequest(const IWebRequestRetryWrapper& requestWrapper);
    // A POST of the UTF-8 JSON text with content type "application/json"; no response buffer.
    static std::unique_ptr<platform::http::WebRequest> CreateJsonPostRequest(std::string url,
                                                                             std::string jsonBody);
    // The URL as it may appear in a log line: user info, query values and fragment hidden, so
    // that no credential or token travels into the log.
    static std::string UrlForLog(std::string_view url);
};

}  // namespace Orvix::Kit::BaseKit::Network
