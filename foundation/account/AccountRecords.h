#pragma once
// The account kit's user records, their file and wire forms, and the conversions between them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace Orvix::Kit::AccountKit {

enum class AuthType { Provider = 0, Email = 1, Anonymous = 2 };
enum class ProviderEnum { Apple = 0, Facebook = 1 };

// "apple" or "facebook".
std::string WireName(ProviderEnum provider);

struct RefreshTokenResponse {
    std::string accessToken;
    std::int32_t accessTokenExpirationTime = 0;
};

struct Token {
    std::string RefreshToken;
    std::string AccessToken;
    std::int32_t UnixAccessTokenExpirationTime = 0;

    // Takes the new access token and its expiration time; keeps the refresh token.
    void RefreshAccessToken(const RefreshTokenResponse& response);
    bool operator==(const Token&) const = default;
};

struct OrvixUser {
    virtual ~OrvixUser() = default;
    std::string UserInstanceId;
    Token token;
    virtual AuthType authType() const = 0;
};

struct AnonymousUser final : OrvixUser {
    std::string anonymousUsername;
    std::string anonymousPassword;
    AuthType authType() const override { return AuthType::Anonymous; }
};

struct EmailUser final : OrvixUser {
    std::string email;
    AuthType authType() const override { return AuthType::Email; }
};

struct ProviderUser final : OrvixUser {
    ProviderEnum Provider = ProviderEnum::Facebook;
    AuthType authType() const override { return AuthType::Provider; }
};

struct EmailResponse {
    std::string email;
    bool needToConfirm = false;
};

struct UserEmailState {
    std::string email;
    bool needToConfirm = false;
};

// Answers of the account back end.
struct OrvixUserResponse {
    std::string userInstanceId;
    std::string refreshToken;
    std::string accessToken;
    std::int32_t accessTokenExpirationTime = 0;
};

struct OrvixAnonymousUserResponse : OrvixUserResponse {
    std::string anonymousUsername;
    std::string anonymousPassword;
};

// The account file's records.
struct TokenRaw {
    std::string RefreshToken;
    std::string AccessToken;
    std::int32_t UnixAccessTokenExpirationTime = 0;
};

struct OrvixUserRaw {
    TokenRaw Token;
    std::optional<std::string> UserInstanceId;
    std::optional<std::string> Email;
    std::optional<std::string> AnonymousUsername;
    std::optional<std::string> AnonymousPassword;
    int AuthType = 0;
    std::optional<int> Provider;
};

struct OrvixAccountStorageData {
    std::optional<OrvixUserRaw> orvixUserRaw;
};

// Members in their fixed order, nulls written; unknown members ignored when reading. Reading
// throws nlohmann::json::exception on a wrong shape.
std::string Serialize(const OrvixAccountStorageData& data);
OrvixAccountStorageData StorageDataFromJson(const nlohmann::json& json);

// Readers of the answers; throw nlohmann::json::exception when a member is missing or mistyped.
void from_json(const nlohmann::json& j, RefreshTokenResponse& r);
void from_json(const nlohmann::json& j, OrvixUserResponse& r);
void from_json(const nlohmann::json& j, OrvixAnonymousUserResponse& r);
void from_json(const nlohmann::json& j, EmailResponse& r);

class OrvixAccountDataParser {
public:
    static Token GetToken(const TokenRaw& raw);
    static TokenRaw GetTokenRaw(const Token& token);
    // Throws engine::Exception "AuthType <value> is out of range" for an unknown kind.
    static std::unique_ptr<OrvixUser> GetOrvixUser(const OrvixUserRaw& raw);
    static OrvixUserRaw GetUserRaw(const EmailUser& user);
    static OrvixUserRaw GetUserRaw(const AnonymousUser& user);
    static OrvixUserRaw GetUserRaw(const ProviderUser& user);
    static EmailUser GetEmailUser(const OrvixUserResponse& response, const std::string& email);
    static AnonymousUser GetAnonymousUser(const OrvixAnonymousUserResponse& response);
    static AnonymousUser GetAnonymousUser(const OrvixUserResponse& response,
                                          const std::string& anonymousUsername,
                                          const std::string& anonymousPassword);
    static ProviderUser GetProviderUser(const OrvixUser& user, ProviderEnum provider);
    static UserEmailState GetUserEmailState(const EmailResponse& response);
};

}  // namespace Orvix::Kit::AccountKit
