/*
 * Converts account data between three shapes: the server's JSON responses, the typed users the
 * program works with, and the flat raw record that is stored. A response becomes a user through
 * the parser's Get functions, GetUserRaw flattens the user, and Serialize writes the record as
 * JSON. Loading goes back through StorageDataFromJson and GetOrvixUser, where AuthType decides
 * which user type is built. Wrongly shaped JSON leaves these functions as a json exception, and an
 * unknown AuthType as an engine::Exception.
 */
#include "foundation/account/AccountRecords.h"

#include <limits>

#include "engine/core/Exception.h"

namespace Orvix::Kit::AccountKit {

using nlohmann::json;

namespace {

// An absent text is written as an explicit null, so the member is still present in the output.
nlohmann::ordered_json OptionalText(const std::optional<std::string>& text) {
    return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

// A missing member and a null both give nullopt. A value of another type, such as a number, makes
// get throw.
std::optional<std::string> ReadOptionalText(const json& j, const char* name) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return std::nullopt;
    return it->get<std::string>();
}

// A whole number that fits T. nlohmann's get<T>() would read a fraction or a value past T's
// range as another number (undefined for a large fraction), so both are the wrong shape here.
template <class T>
T WholeNumber(const json& j) {
    // This is true for signed and unsigned numbers alike, but false for 1.5 and also for 1.0,
    // which the library holds as floating point.
    if (!j.is_number_integer()) throw json::type_error::create(302, "not a whole number", &j);
    // The library keeps parsed non-negative numbers as unsigned, so those are compared as unsigned
    // and the rest as signed. For a 32-bit T, 3000000000 takes the first branch, exceeds
    // 2147483647 and is refused, while -5 takes the second and fits.
    const bool fits = j.is_number_unsigned() ? j.get<std::uint64_t>() <=
                                                   static_cast<std::uint64_t>(std::numeric_limits<T>::max())
                                             : j.get<std::int64_t>() >= std::numeric_limits<T>::min() &&
                                                   j.get<std::int64_t>() <= std::numeric_limits<T>::max();
    if (!fits) throw json::out_of_range::create(406, "a whole number out of range", &j);
    return static_cast<T>(j.get<std::int64_t>());
}

// Fills what the user types have in common. Email, anonymous credentials and provider stay unset
// here, and the GetUserRaw overloads add the ones their type has.
template <class User>
OrvixUserRaw BaseRaw(const User& user) {
    OrvixUserRaw raw;
    raw.Token = OrvixAccountDataParser::GetTokenRaw(user.token);
    raw.UserInstanceId = user.UserInstanceId;
    raw.AuthType = static_cast<int>(user.authType());
    return raw;
}

// Fills the shared fields; those specific to the user type are left to the caller.
template <class User>
User FromResponse(const OrvixUserResponse& response) {
    User user;
    user.UserInstanceId = response.userInstanceId;
    user.token = Token{response.refreshToken, response.accessToken, response.accessTokenExpirationTime};
    return user;
}

}  // namespace

std::string WireName(ProviderEnum provider) {
    // Any provider other than Apple gets the name "facebook", so a new enum value needs its own
    // case here.
    return provider == ProviderEnum::Apple ? "apple" : "facebook";
}

// The refresh token is kept, since the response brings only a new access token and its expiry
// time.
void Token::RefreshAccessToken(const RefreshTokenResponse& response) {
    AccessToken = response.accessToken;
    UnixAccessTokenExpirationTime = response.accessTokenExpirationTime;
}

// ordered_json keeps the members in the order they are added. Without a user the object holds a
// single null member, which StorageDataFromJson reads back as no user.
std::string Serialize(const OrvixAccountStorageData& data) {
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    if (!data.orvixUserRaw) {
        root["orvixUserRaw"] = nullptr;
        return root.dump();
    }
    const OrvixUserRaw& raw = *data.orvixUserRaw;
    nlohmann::ordered_json token = nlohmann::ordered_json::object();
    token["RefreshToken"] = raw.Token.RefreshToken;
    token["AccessToken"] = raw.Token.AccessToken;
    token["UnixAccessTokenExpirationTime"] = raw.Token.UnixAccessTokenExpirationTime;
    nlohmann::ordered_json user = nlohmann::ordered_json::object();
    user["Token"] = token;
    user["UserInstanceId"] = OptionalText(raw.UserInstanceId);
    user["Email"] = OptionalText(raw.Email);
    user["AnonymousUsername"] = OptionalText(raw.AnonymousUsername);
    user["AnonymousPassword"] = OptionalText(raw.AnonymousPassword);
    user["AuthType"] = raw.AuthType;
    user["Provider"] = raw.Provider ? nlohmann::ordered_json(*raw.Provider) : nlohmann::ordered_json(nullptr);
    root["orvixUserRaw"] = user;
    return root.dump();
}

// Token, its three members and AuthType are required, and at() throws when one is missing. The
// other members may be absent or null. The record is attached to the result only once it has been
// read completely, so there is no half-filled user.
OrvixAccountStorageData StorageDataFromJson(const json& j) {
    OrvixAccountStorageData data;
    // On a value that is not an object, find would just return end(), and a stored array would
    // pass for an account without a user.
    if (!j.is_object()) throw json::type_error::create(302, "the account data is not an object", &j);
    auto it = j.find("orvixUserRaw");
    if (it == j.end() || it->is_null()) return data;
    const json& u = *it;
    OrvixUserRaw raw;
    const json& token = u.at("Token");
    raw.Token.RefreshToken = token.at("RefreshToken").get<std::string>();
    raw.Token.AccessToken = token.at("AccessToken").get<std::string>();
    raw.Token.UnixAccessTokenExpirationTime =
        WholeNumber<std::int32_t>(token.at("UnixAccessTokenExpirationTime"));
    raw.UserInstanceId = ReadOptionalText(u, "UserInstanceId");
    raw.Email = ReadOptionalText(u, "Email");
    raw.AnonymousUsername = ReadOptionalText(u, "AnonymousUsername");
    raw.AnonymousPassword = ReadOptionalText(u, "AnonymousPassword");
    // Only checks that the number fits an int; whether it names a known type is decided in
    // GetOrvixUser.
    raw.AuthType = WholeNumber<int>(u.at("AuthType"));
    if (auto p = u.find("Provider"); p != u.end() && !p->is_null()) raw.Provider = WholeNumber<int>(*p);
    data.orvixUserRaw = raw;
    return data;
}

// The library finds the from_json overloads by argument type when get is called for these structs.
// A missing member or a wrong type throws, and fields read before that keep their new values.
void from_json(const json& j, RefreshTokenResponse& r) {
    r.accessToken = j.at("accessToken").get<std::string>();
    r.accessTokenExpirationTime = WholeNumber<std::int32_t>(j.at("accessTokenExpirationTime"));
}

void from_json(const json& j, OrvixUserResponse& r) {
    r.userInstanceId = j.at("userInstanceId").get<std::string>();
    r.refreshToken = j.at("refreshToken").get<std::string>();
    r.accessToken = j.at("accessToken").get<std::string>();
    r.accessTokenExpirationTime = WholeNumber<std::int32_t>(j.at("accessTokenExpirationTime"));
}

void from_json(const json& j, OrvixAnonymousUserResponse& r) {
    // The cast selects the overload for the base response; without it the call would choose this
    // function again and recurse without end.
    from_json(j, static_cast<OrvixUserResponse&>(r));
    r.anonymousUsername = j.at("anonymousUsername").get<std::string>();
    r.anonymousPassword = j.at("anonymousPassword").get<std::string>();
}

void from_json(const json& j, EmailResponse& r) {
    r.email = j.at("email").get<std::string>();
    r.needToConfirm = j.at("needToConfirm").get<bool>();
}

Token OrvixAccountDataParser::GetToken(const TokenRaw& raw) {
    return Token{raw.RefreshToken, raw.AccessToken, raw.UnixAccessTokenExpirationTime};
}

TokenRaw OrvixAccountDataParser::GetTokenRaw(const Token& token) {
    return TokenRaw{token.RefreshToken, token.AccessToken, token.UnixAccessTokenExpirationTime};
}

std::unique_ptr<OrvixUser> OrvixAccountDataParser::GetOrvixUser(const OrvixUserRaw& raw) {
    // Takes the new user by value and hands it back, with its concrete type intact, so the cases
    // below can still set fields of their own type. A missing instance id becomes an empty string.
    auto fill = [&raw](auto user) {
        user->UserInstanceId = raw.UserInstanceId.value_or("");
        user->token = GetToken(raw.Token);
        return user;
    };
    switch (raw.AuthType) {
        case static_cast<int>(AuthType::Provider): {
            auto user = fill(std::make_unique<ProviderUser>());
            // A missing provider and 0 both give enum value 0, and other numbers give 1: a stored
            // 7 is read as 1, not refused.
            user->Provider = static_cast<ProviderEnum>(raw.Provider.value_or(0) == 0 ? 0 : 1);
            return user;
        }
        case static_cast<int>(AuthType::Email): {
            auto user = fill(std::make_unique<EmailUser>());
            user->email = raw.Email.value_or("");
            return user;
        }
        case static_cast<int>(AuthType::Anonymous): {
            auto user = fill(std::make_unique<AnonymousUser>());
            user->anonymousUsername = raw.AnonymousUsername.value_or("");
            user->anonymousPassword = raw.AnonymousPassword.value_or("");
            return user;
        }
        default:
            break;
    }
    // Reached for a number that matches none of the three types, for example from a changed state
    // file.
    throw engine::Exception("AuthType " + std::to_string(raw.AuthType) + " is out of range");
}

OrvixUserRaw OrvixAccountDataParser::GetUserRaw(const EmailUser& user) {
    OrvixUserRaw raw = BaseRaw(user);
    raw.Email = user.email;
    return raw;
}

OrvixUserRaw OrvixAccountDataParser::GetUserRaw(const AnonymousUser& user) {
    OrvixUserRaw raw = BaseRaw(user);
    raw.AnonymousUsername = user.anonymousUsername;
    raw.AnonymousPassword = user.anonymousPassword;
    return raw;
}

OrvixUserRaw OrvixAccountDataParser::GetUserRaw(const ProviderUser& user) {
    OrvixUserRaw raw = BaseRaw(user);
    raw.Provider = static_cast<int>(user.Provider);
    return raw;
}

// The response carries no address, so the caller passes in the one to store with the user.
EmailUser OrvixAccountDataParser::GetEmailUser(const OrvixUserResponse& response, const std::string& email) {
    auto user = FromResponse<EmailUser>(response);
    user.email = email;
    return user;
}

// Here the name and password come with the response. The overload below is for a plain user
// response, where the caller has to supply them.
AnonymousUser OrvixAccountDataParser::GetAnonymousUser(const OrvixAnonymousUserResponse& response) {
    return GetAnonymousUser(response, response.anonymousUsername, response.anonymousPassword);
}

AnonymousUser OrvixAccountDataParser::GetAnonymousUser(const OrvixUserResponse& response,
                                                       const std::string& anonymousUsername,
                                                       const std::string& anonymousPassword) {
    auto user = FromResponse<AnonymousUser>(response);
    user.anonymousUsername = anonymousUsername;
    user.anonymousPassword = anonymousPassword;
    return user;
}

// Carries over only the instance id and the token; an email or anonymous credentials of the given
// user are not part of the result.
ProviderUser OrvixAccountDataParser::GetProviderUser(const OrvixUser& user, ProviderEnum provider) {
    ProviderUser result;
    result.UserInstanceId = user.UserInstanceId;
    result.token = user.token;
    result.Provider = provider;
    return result;
}

UserEmailState OrvixAccountDataParser::GetUserEmailState(const EmailResponse& response) {
    return UserEmailState{response.email, response.needToConfirm};
}

}  // namespace Orvix::Kit::AccountKit
