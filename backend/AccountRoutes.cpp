/*
 * Serves the account and messaging routes from tables in the shared database. Registering or
 * logging in issues a refresh token, which has no expiry, and an access token, which has one; the
 * refresh token later buys new access tokens. Routes that act for an account first turn the
 * Authorization header into a user id and stop with a 401 if that fails. Messages wait in a queue
 * table until the device holding their push token fetches them. Register() has to run before any
 * handler, since it sets the database pointer they all use.
 */
#include "backend/AccountRoutes.h"

#include <sodium.h>

#include <chrono>
#include <nlohmann/json.hpp>

namespace backend {

namespace {

using nlohmann::json;
using Reply = Routes::Reply;

Reply Text(int status, std::string body) {
    return {status, std::move(body), "text/plain", {}};
}
// The status is fixed at 200, so refusals go through Text() instead.
Reply Json(const json& body) {
    return {200, body.dump(), "application/json", {}};
}

// Uses the system clock because expiry times are stored in the database and sent to clients, so
// they must still mean the same after a restart.
std::int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Returns two characters a byte, so 32 bytes give 64. sodium_bin2hex also writes a closing zero,
// hence the extra character in the buffer and the pop_back() that drops it.
std::string RandomHex(std::size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    randombytes_buf(raw.data(), raw.size());
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
    hex.pop_back();
    return hex;
}

// Tokens are kept only as this digest.
std::string Digest(const std::string& token) {
    // The hash has no key and no salt, so the same token gives the same text every time. The
    // lookups by token_hash depend on that, and changing it would invalidate every stored token.
    unsigned char out[crypto_generichash_BYTES];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                       nullptr, 0);
    std::string hex(sizeof out * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), out, sizeof out);
    hex.pop_back();
    return hex;
}

// An empty hash matches no password, not even an empty one. The stored text carries its own salt
// and cost settings, so none are passed here.
bool PasswordMatches(const std::string& hash, const std::string& password) {
    return !hash.empty() && crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

// The request's JSON object, or nullopt for anything else.
std::optional<json> Object(const Routes::Request& request) {
    // Text that is not JSON throws and is caught here, while valid JSON of another kind, such as
    // [1] or 5, falls through. Both end as nullopt.
    try {
        auto doc = json::parse(request.body);
        if (doc.is_object()) return doc;
    } catch (const json::exception&) {
    }
    return std::nullopt;
}

// A missing member and one of another type both give nullopt. An empty text is returned as it is,
// so callers that need content check for that themselves.
std::optional<std::string> TextMember(const json& doc, const char* name) {
    auto it = doc.find(name);
    if (it == doc.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Once this is true, the handlers dereference TextMember() for the same names without another
// check. A name left out of the list would make that undefined behaviour.
bool HasTexts(const json& doc, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (!TextMember(doc, name)) return false;
    return true;
}

// accept_terms as a bool or the texts "true" and "false".
int TermsFlag(const json& doc, const char* name) {
    auto it = doc.find(name);
    // Consent has to be explicit: a missing member, a number such as 1 or the text "True" all
    // count as 0.
    if (it == doc.end()) return 0;
    if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
    if (it->is_string()) return it->get<std::string>() == "true" ? 1 : 0;
    return 0;
}

// Checks the shape only: "a@b" passes, while "@b" and "a@" fail because one side of the @ is
// empty. White space is refused anywhere in the address.
bool PlausibleEmail(const std::string& email) {
    const auto at = email.find('@');
    return at != std::string::npos && at > 0 && at + 1 < email.size() && email.size() <= 254 &&
           email.find_first_of(" \t\r\n") == std::string::npos;
}

}  // namespace

// Carries the tokens in clear text from the moment they are made to the answer. The database gets
// only their digests, so they cannot be read back later.
struct AccountRoutes::Issued {
    std::string refreshToken;
    std::string accessToken;
    std::int64_t expiresAt = 0;
    json Answer(const std::string& userId) const {
        return {{"userInstanceId", userId},
                {"refreshToken", refreshToken},
                {"accessToken", accessToken},
                {"accessTokenExpirationTime", expiresAt}};
    }
};

AccountRoutes::AccountRoutes() {
    // Must come before any random bytes or hashes are asked for. A result of 1 means the library
    // was already started, so only a negative one is a failure.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
}

// The handlers capture `this` and the database is kept as a pointer, so this object must outlive
// the routes' use of it, and the database must outlive this object.
void AccountRoutes::Register(Routes& routes) {
    _db = &routes.database();
    // SQLite lets a UNIQUE column hold many NULLs, so accounts without an e-mail address or an
    // anonymous name do not collide. The UNIQUE on email compares with case, which is why the
    // handlers also check with NOCASE.
    _db->Execute(
        "CREATE TABLE IF NOT EXISTS account_users (id TEXT PRIMARY KEY, app_key TEXT, device_type TEXT, "
        "installation_id TEXT, anonymous_username TEXT UNIQUE, anonymous_password_hash TEXT, email TEXT "
        "UNIQUE, "
        "password_hash TEXT, lang TEXT, accept_terms INTEGER, created_ms INTEGER)");
    // `kind` is 'access' or 'refresh', and each lookup names the one it wants, so one kind cannot
    // stand in for the other. expires_s is NULL for refresh tokens.
    _db->Execute(
        "CREATE TABLE IF NOT EXISTS account_tokens (token_hash TEXT PRIMARY KEY, user_id TEXT, kind TEXT, "
        "expires_s INTEGER)");
    _db->Execute(
        "CREATE TABLE IF NOT EXISTS account_providers (user_id TEXT, provider TEXT, token_hash TEXT, "
        "accept_terms INTEGER, received_ms INTEGER)");
    _db->Execute(
        "CREATE TABLE IF NOT EXISTS account_push_ids (push_id TEXT PRIMARY KEY, user_id TEXT, received_ms "
        "INTEGER)");
    // The id grows as rows are added, which gives ReceiveMessages the order of sending.
    _db->Execute(
        "CREATE TABLE IF NOT EXISTS messaging_queue (id INTEGER PRIMARY KEY, token TEXT, data TEXT, "
        "queued_ms INTEGER)");

    routes.Post("/auth/user/anonymous/register", [this](const Request& r) { return RegisterAnonymous(r); });
    routes.Post("/auth/user/anonymous/login", [this](const Request& r) { return LoginAnonymous(r); });
    routes.Post("/auth/user/mail/register", [this](const Request& r) { return RegisterEmail(r); });
    routes.Post("/auth/user/mail/login", [this](const Request& r) { return LoginEmail(r); });
    // The lambda copies only the pointer. That is enough because it points at a string literal,
    // which lives as long as the program.
    for (const char* provider : {"apple", "facebook"}) {
        routes.Post(std::string("/auth/user/me/provider/") + provider + "/add",
                    [this, provider](const Request& r) { return LinkProvider(r, provider); });
    }
    routes.Post("/auth/user/me/mail/add", [this](const Request& r) { return AddEmail(r); });
    routes.Post("/auth/token/refresh", [this](const Request& r) { return RefreshToken(r); });
    routes.Post("/api/installation/push-id", [this](const Request& r) { return SavePushId(r); });
    routes.Add("GET", "/api/me/email", [this](const Request& r) { return MyEmail(r); });
    routes.Post("/messaging/send", [this](const Request& r) { return SendMessage(r); });
    routes.Post(
        "/messaging/receive", [this](const Request& r) { return ReceiveMessages(r); }, true);
    // Each hashes or checks a password.
    for (const char* path : {"/auth/user/mail/register", "/auth/user/mail/login", "/auth/user/me/mail/add"})
        routes.server().SetHeavy("POST", path);
}

// Slow and memory-hungry by design, so call it outside a transaction. The result holds the salt
// and the costs, so hashes made with the fast settings and the normal ones can be checked side by
// side.
std::string AccountRoutes::HashPassword(const std::string& password) const {
    if (_hashHook) _hashHook();
    char out[crypto_pwhash_STRBYTES];
    const auto ops = _fastHashes ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const auto mem = _fastHashes ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    // The call fails when it cannot get the memory asked for. Throwing keeps an unfinished hash
    // from being stored.
    if (crypto_pwhash_str(out, password.data(), password.size(), ops, mem) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return out;
}

// Returns the token itself and stores its digest. The lifetime is read for each token, so a change
// affects later ones only: with 3600 at second 1000, expiresAt becomes 4600.
std::string AccountRoutes::IssueAccessToken(const std::string& userId, std::int64_t& expiresAt) {
    const std::string token = RandomHex(32);
    expiresAt = NowSeconds() + _lifetime.load();
    _db->Run("INSERT INTO account_tokens (token_hash, user_id, kind, expires_s) VALUES (?, ?, 'access', ?)",
             {Digest(token), userId, expiresAt});
    return token;
}

// Adds to the tokens the account already has and removes none, so a login on one device does not
// end the session on another.
AccountRoutes::Issued AccountRoutes::IssueTokens(const std::string& userId) {
    Issued issued;
    issued.refreshToken = RandomHex(32);
    _db->Run(
        "INSERT INTO account_tokens (token_hash, user_id, kind, expires_s) VALUES (?, ?, 'refresh', NULL)",
        {Digest(issued.refreshToken), userId});
    issued.accessToken = IssueAccessToken(userId, issued.expiresAt);
    return issued;
}

// Returns the user id, or an empty text with `refusal` filled in, which the caller must then send.
// The header value is digested whole, so it has to be the bare token with no scheme word in front.
std::string AccountRoutes::Authorised(const Request& request, Reply& refusal) {
    auto token = request.Header("Authorization");
    if (!token || token->empty()) {
        refusal = Text(401, "missing access token");
        return {};
    }
    auto rows =
        _db->Query("SELECT user_id, expires_s FROM account_tokens WHERE token_hash = ? AND kind = 'access'",
                   {Digest(*token)});
    if (rows.empty()) {
        refusal = Text(401, "invalid access token");
        return {};
    }
    // A token is already expired in the second it names: with expires_s 100 it is accepted at 99
    // and refused at 100.
    if (DbInt(rows[0][1]) <= NowSeconds()) {
        refusal = Text(401, "access token expired");
        return {};
    }
    return DbText(rows[0][0]);
}

Reply AccountRoutes::RegisterAnonymous(const Request& request) {
    auto doc = Object(request);
    if (!doc || !HasTexts(*doc, {"appKey", "deviceType", "installationId"}))
        return Text(400, "expected {\"appKey\", \"deviceType\", \"installationId\"}");
    // The server makes up the id, the name and the password. The password is stored only as a
    // digest, so this answer is the client's one chance to keep it.
    const std::string id = RandomHex(16);
    const std::string username = "anon-" + RandomHex(8);
    const std::string password = RandomHex(16);
    json answer;
    // The account and its first tokens are written as one unit, so an account is not left behind
    // without the tokens that go with it.
    _db->Transaction([&] {
        _db->Run(
            "INSERT INTO account_users (id, app_key, device_type, installation_id, anonymous_username, "
            "anonymous_password_hash, created_ms) VALUES (?, ?, ?, ?, ?, ?, ?)",
            {id, *TextMember(*doc, "appKey"), *TextMember(*doc, "deviceType"),
             *TextMember(*doc, "installationId"), username, Digest(password), NowMillis()});
        answer = IssueTokens(id).Answer(id);
    });
    answer["anonymousUsername"] = username;
    answer["anonymousPassword"] = password;
    return Json(answer);
}

Reply AccountRoutes::LoginAnonymous(const Request& request) {
    auto doc = Object(request);
    if (!doc || !HasTexts(*doc, {"username", "password"}))
        return Text(400, "expected {\"username\", \"password\"}");
    auto rows =
        _db->Query("SELECT id, anonymous_password_hash FROM account_users WHERE anonymous_username = ?",
                   {*TextMember(*doc, "username")});
    // The test for no rows must come first, as rows[0] does not exist otherwise. An unknown name
    // and a wrong password get the same answer, so the reply does not tell which names exist.
    if (rows.empty() || DbText(rows[0][1]) != Digest(*TextMember(*doc, "password")))
        return Text(401, "wrong user name or password");
    const std::string id = DbText(rows[0][0]);
    return Json(IssueTokens(id).Answer(id));
}

Reply AccountRoutes::RegisterEmail(const Request& request) {
    auto doc = Object(request);
    if (!doc || !HasTexts(*doc, {"appKey", "deviceType", "installationId", "email"}))
        return Text(400, "expected {\"appKey\", \"deviceType\", \"installationId\", \"email\"}");
    const std::string email = *TextMember(*doc, "email");
    if (!PlausibleEmail(email)) return Text(400, "invalid e-mail address");
    auto password = TextMember(*doc, "password");
    // A password may be left out, which stores NULL, but one that is present must be a text with
    // content. So {"password": 5} and {"password": ""} are refused instead of quietly making an
    // account without one.
    if (doc->contains("password") && (!password || password->empty())) return Text(400, "invalid password");
    const std::string id = RandomHex(16);
    // A hash takes a good part of a second: never under the store's lock, which every route shares.
    const DbValue passwordHash = password ? DbValue(HashPassword(*password)) : DbValue(nullptr);
    json answer;
    bool taken = false;
    _db->Transaction([&] {
        if (!_db->Query("SELECT 1 FROM account_users WHERE email = ? COLLATE NOCASE", {email}).empty()) {
            taken = true;
            // Leaves only the lambda. The flag carries the outcome out, and the 409 is sent once
            // the transaction is over.
            return;
        }
        // The flag is read from "acceptTerms" here, while AddEmail and LinkProvider read
        // "accept_terms". A missing lang is stored as an empty text, not as NULL.
        _db->Run(
            "INSERT INTO account_users (id, app_key, device_type, installation_id, email, password_hash, "
            "lang, "
            "accept_terms, created_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {id, *TextMember(*doc, "appKey"), *TextMember(*doc, "deviceType"),
             *TextMember(*doc, "installationId"), email, passwordHash, TextMember(*doc, "lang").value_or(""),
             std::int64_t{TermsFlag(*doc, "acceptTerms")}, NowMillis()});
        answer = IssueTokens(id).Answer(id);
    });
    if (taken) return Text(409, "an account already uses this e-mail address");
    return Json(answer);
}

Reply AccountRoutes::LoginEmail(const Request& request) {
    auto doc = Object(request);
    if (!doc || !HasTexts(*doc, {"email", "password"}))
        return Text(400, "expected {\"email\", \"password\"}");
    // Addresses compare without case. Accounts stored before that may differ by case alone: the
    // one written exactly as given is tried first, and each keeps its own password.
    const std::string email = *TextMember(*doc, "email");
    // `email = ?` is 1 for the exact spelling and 0 for the others, so DESC puts the exact one
    // first. The address is bound twice, once for the filter and once for the order.
    auto rows = _db->Query(
        "SELECT id, password_hash FROM account_users WHERE email = ? COLLATE NOCASE ORDER BY email = ? DESC",
        {email, email});
    for (const auto& row : rows) {
        // A row that does not match is no refusal yet, since the password may belong to the next
        // spelling. Each row tried costs a full password check.
        if (!PasswordMatches(DbText(row[1]), *TextMember(*doc, "password"))) continue;
        const std::string id = DbText(row[0]);
        return Json(IssueTokens(id).Answer(id));
    }
    return Text(401, "wrong e-mail address or password");
}

Reply AccountRoutes::LinkProvider(const Request& request, const std::string& provider) {
    Reply refusal;
    const std::string userId = Authorised(request, refusal);
    if (userId.empty()) return refusal;
    auto doc = Object(request);
    // HasTexts() accepts an empty text, so that is checked on its own. It has to come last,
    // because it dereferences the member.
    if (!doc || !HasTexts(*doc, {"token"}) || TextMember(*doc, "token")->empty())
        return Text(400, "expected {\"token\", \"accept_terms\"}");
    // Each call adds a row and leaves earlier ones alone, so linking the same provider twice keeps
    // both records.
    _db->Run(
        "INSERT INTO account_providers (user_id, provider, token_hash, accept_terms, received_ms) VALUES (?, "
        "?, ?, ?, ?)",
        {userId, provider, Digest(*TextMember(*doc, "token")), std::int64_t{TermsFlag(*doc, "accept_terms")},
         NowMillis()});
    return Json(json::object());
}

Reply AccountRoutes::AddEmail(const Request& request) {
    Reply refusal;
    const std::string userId = Authorised(request, refusal);
    if (userId.empty()) return refusal;
    auto doc = Object(request);
    if (!doc || !HasTexts(*doc, {"email"})) return Text(400, "expected {\"email\"}");
    const std::string email = *TextMember(*doc, "email");
    if (!PlausibleEmail(email)) return Text(400, "invalid e-mail address");
    auto password = TextMember(*doc, "password");
    // Hashed before the transaction to keep the database lock short. Unlike in RegisterEmail, an
    // empty or non-text password is not refused here but counts as none given.
    const std::string passwordHash = password && !password->empty() ? HashPassword(*password) : "";
    bool taken = false;
    _db->Transaction([&] {
        // The account's own row is left out, so a user can send the same address again, for
        // instance to change its case or to set a password.
        if (!_db->Query("SELECT 1 FROM account_users WHERE email = ? COLLATE NOCASE AND id <> ?",
                        {email, userId})
                 .empty()) {
            taken = true;
            return;
        }
        _db->Run("UPDATE account_users SET email = ?, accept_terms = ? WHERE id = ?",
                 {email, std::int64_t{TermsFlag(*doc, "accept_terms")}, userId});
        // Without a new password the old hash stays, so changing the address alone does not lock
        // the user out.
        if (!passwordHash.empty())
            _db->Run("UPDATE account_users SET password_hash = ? WHERE id = ?", {passwordHash, userId});
    });
    if (taken) return Text(409, "an account already uses this e-mail address");
    return Json(json::object());
}

// Only the access token is new: the answer carries no refresh token, and the one presented stays
// valid for the next time. No expiry is checked because refresh tokens have none.
Reply AccountRoutes::RefreshToken(const Request& request) {
    auto doc = Object(request);
    if (!doc || !HasTexts(*doc, {"refresh_token"})) return Text(400, "expected {\"refresh_token\"}");
    auto rows = _db->Query("SELECT user_id FROM account_tokens WHERE token_hash = ? AND kind = 'refresh'",
                           {Digest(*TextMember(*doc, "refresh_token"))});
    if (rows.empty()) return Text(401, "invalid refresh token");
    std::int64_t expiresAt = 0;
    const std::string token = IssueAccessToken(DbText(rows[0][0]), expiresAt);
    return Json({{"accessToken", token}, {"accessTokenExpirationTime", expiresAt}});
}

Reply AccountRoutes::SavePushId(const Request& request) {
    Reply refusal;
    const std::string userId = Authorised(request, refusal);
    if (userId.empty()) return refusal;
    auto doc = Object(request);
    if (!doc || !HasTexts(*doc, {"push_id"}) || TextMember(*doc, "push_id")->empty())
        return Text(400, "expected {\"push_id\"}");
    // One push id per account, which is the installation's own: a new one replaces the old, so
    // that a message is not queued for tokens no device fetches any more.
    const std::string pushId = *TextMember(*doc, "push_id");
    // If an account with P1 sends P2, P1 is deleted and P2 stored. If P2 belonged to another
    // account, the REPLACE moves it here, since push_id is the primary key and can have one owner
    // only.
    _db->Transaction([&] {
        _db->Run("DELETE FROM account_push_ids WHERE user_id = ? AND push_id <> ?", {userId, pushId});
        _db->Run("INSERT OR REPLACE INTO account_push_ids (push_id, user_id, received_ms) VALUES (?, ?, ?)",
                 {pushId, userId, NowMillis()});
    });
    return Json(json::object());
}

Reply AccountRoutes::MyEmail(const Request& request) {
    Reply refusal;
    const std::string userId = Authorised(request, refusal);
    if (userId.empty()) return refusal;
    auto rows = _db->Query("SELECT email FROM account_users WHERE id = ?", {userId});
    // Guards rows[0] for a token whose account row no longer exists: the answer is then an empty
    // address and not an error.
    const std::string email = rows.empty() ? std::string() : DbText(rows[0][0]);
    // No confirmation mail is sent here, so no address waits for one.
    return Json({{"email", email}, {"needToConfirm", false}});
}

Reply AccountRoutes::SendMessage(const Request& request) {
    auto doc = Object(request);
    if (!doc || !doc->contains("data") || !(*doc)["data"].is_object())
        return Text(400, "expected {\"data\": {\"key\": \"text\", ...}, \"token\"?: \"...\"}");
    const json* data = &(*doc)["data"];
    // All entries are checked before anything is queued, so one bad entry refuses the whole
    // message.
    for (const auto& [key, value] : data->items())
        if (!value.is_string()) return Text(400, "data entry " + key + " is not a text");
    std::vector<std::string> tokens;
    if (auto token = TextMember(*doc, "token")) {
        tokens.push_back(*token);
    } else {
        // Without a token the message goes to every push id stored at this moment. One saved later
        // does not get it.
        for (const auto& row : _db->Query("SELECT push_id FROM account_push_ids"))
            tokens.push_back(DbText(row[0]));
    }
    // Serialised once, so all receivers get the same text. ReceiveMessages parses it back into an
    // object.
    const std::string text = data->dump();
    for (const auto& token : tokens)
        _db->Run("INSERT INTO messaging_queue (token, data, queued_ms) VALUES (?, ?, ?)",
                 {token, text, NowMillis()});
    // This counts rows put in the queue, not deliveries. It is 0 when no token was given and no
    // push id is stored.
    return Json({{"queued", tokens.size()}});
}

Reply AccountRoutes::ReceiveMessages(const Request& request) {
    auto doc = Object(request);
    if (!doc || !HasTexts(*doc, {"token"})) return Text(400, "expected {\"token\"}");
    json messages = json::array();
    // Reading and deleting share a transaction, so a message queued between the two cannot be
    // deleted unread. Each message is handed out once: a second call finds the queue empty and
    // answers with an empty list.
    _db->Transaction([&] {
        const std::string token = *TextMember(*doc, "token");
        for (const auto& row :
             _db->Query("SELECT data FROM messaging_queue WHERE token = ? ORDER BY id", {token}))
            messages.push_back({{"data", json::parse(DbText(row[0]))}});
        _db->Run("DELETE FROM messaging_queue WHERE token = ?", {token});
    });
    return Json({{"messages", messages}});
}

}  // namespace backend
