/*
 * Pins the account kit's Base64 helpers, its JSON POST builders and its fixed "not connected"
 * error. The tests read the built request objects and send none of them.
 */
#include "foundation/account/AccountKitUtils.h"

#include <gtest/gtest.h>

namespace {

using Orvix::Kit::AccountKit::AccountKitUtils;

TEST(AccountKitUtilsTest, Base64RoundTripsUtf8AndRefusesWhatIsNotBase64) {
    // Lengths 1, 2 and 3 cover both padded endings and the unpadded one. "été" is five UTF-8
    // bytes, so it becomes eight characters with one "=".
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"été", "w6l0w6k="}};
    for (const auto& [text, base64] : cases) {
        EXPECT_EQ(AccountKitUtils::EncoreToBase64(text), base64);
        EXPECT_EQ(AccountKitUtils::DecodeFromBase64(base64), text);
    }
    // Missing padding, a foreign character, an inner space and padding without data must each be
    // refused, whereas the empty text above decodes to an empty text.
    for (const char* bad : {"Zg", "Zm9v!", "Zm 9v", "===="})
        EXPECT_FALSE(AccountKitUtils::DecodeFromBase64(bad)) << bad;
}

TEST(AccountKitUtilsTest, JsonPostsCarryTheirBodyAndContentType) {
    auto kept = AccountKitUtils::CreateJsonPostRequestWithResponse("http://127.0.0.1:1/x", R"({"a":1})");
    EXPECT_EQ(kept->method(), "POST");
    EXPECT_EQ(kept->rawBody(), R"({"a":1})");
    EXPECT_EQ(kept->requestHeaders(),
              (std::vector<platform::http::WebRequest::Header>{{"Content-Type", "application/json"}}));
    EXPECT_TRUE(kept->hasResponseBuffer());
    EXPECT_FALSE(AccountKitUtils::CreateJsonPostRequest("http://127.0.0.1:1/x", "{}")->hasResponseBuffer());
    const auto error = AccountKitUtils::GetNotConnectedRequestError();
    EXPECT_EQ(error.detail, "no user logged");
    EXPECT_EQ(error.httpError, 0);
    EXPECT_EQ(error.serverDetail, "");
}

}  // namespace
