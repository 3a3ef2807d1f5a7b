/*
 * Wraps libsodium's Base64 functions for strings and builds the account kit's JSON requests and
 * its error for a missing login. Encoding reports a failure as an empty string, decoding as
 * nullopt.
 */
#include "foundation/account/AccountKitUtils.h"

#include <sodium.h>

namespace Orvix::Kit::AccountKit {

std::string AccountKitUtils::EncoreToBase64(std::string_view src) {
    // sodium_init may be called repeatedly: it returns 1 when the library is already set up, and
    // only a negative result is a failure.
    if (sodium_init() < 0) return {};
    // The length includes the closing zero byte: 5 input bytes give 8 characters and a size of 9,
    // and the resize below drops the extra one.
    const std::size_t size = sodium_base64_ENCODED_LEN(src.size(), sodium_base64_VARIANT_ORIGINAL);
    std::string out(size, '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(src.data()), src.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(size - 1);
    return out;
}

std::optional<std::string> AccountKitUtils::DecodeFromBase64(std::string_view base64Src) {
    if (sodium_init() < 0) return std::nullopt;
    // Four characters hold at most three bytes, and the extra 3 covers an incomplete last group: 8
    // characters reserve 9 bytes for at most 6.
    std::string out(base64Src.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    // With an end pointer given, libsodium can stop at a foreign character and still return 0, so
    // the end must be compared as well. No characters are set to be ignored, so a line break
    // inside the text also gives nullopt.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), base64Src.data(),
                          base64Src.size(), nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != base64Src.data() + base64Src.size())
        return std::nullopt;
    out.resize(length);
    return out;
}

std::unique_ptr<platform::http::WebRequest> AccountKitUtils::CreateJsonPostRequestWithResponse(
    const std::string& url, const std::string& jsonBody) {
    auto request = CreateJsonPostRequest(url, jsonBody);
    request->AttachResponseBuffer();
    return request;
}

std::unique_ptr<platform::http::WebRequest> AccountKitUtils::CreateJsonPostRequest(
    const std::string& url, const std::string& jsonBody) {
    auto request = std::make_unique<platform::http::WebRequest>(url, "POST");
    request->SetRequestHeader("Content-Type", "application/json");
    request->SetRawBody(jsonBody);
    return request;
}

// Built without sending a request, hence the response code 0.
BaseKit::Network::RequestError AccountKitUtils::GetNotConnectedRequestError() {
    return BaseKit::Network::RequestError(BaseKit::Network::RequestErrorStatus::NoInternetConnection, 0,
                                          "no user logged", std::string());
}

}  // namespace Orvix::Kit::AccountKit
