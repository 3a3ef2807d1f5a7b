#pragma once
// The account kit's small request and encoding helpers.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/base/RequestError.h"
#include "platform/http/WebRequest.h"

namespace Orvix::Kit::AccountKit {

class AccountKitUtils {
public:
    // Standard Base64 with padding, of the text's UTF-8 bytes.
    static std::string EncoreToBase64(std::string_view src);
    // The bytes of standard Base64 text; nullopt when it is not Base64.
    static std::optional<std::string> DecodeFromBase64(std::string_view base64Src);
    // A POST of the JSON text as UTF-8 with the content type "application/json", its answer kept.
    static std::unique_ptr<platform::http::WebRequest> CreateJsonPostRequestWithResponse(
        const std::string& url, const std::string& jsonBody);
    // The same, the answer not kept.
    static std::unique_ptr<platform::http::WebRequest> CreateJsonPostRequest(const std::string& url,
                                                                             const std::string& jsonBody);
    // NoInternetConnection, 0, "no user logged", "".
    static BaseKit::Network::RequestError GetNotConnectedRequestError();
};

}  // namespace Orvix::Kit::AccountKit
