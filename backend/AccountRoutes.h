#pragma once
// The account back end and the push-messaging relay of the local back end.
//
// Accounts ("/auth/..." and "/api/..."): anonymous and e-mail users in the table
// account_users, the passwords people choose kept only as salted Argon2id hashes, the random
// anonymous passwords, access tokens (which expire after a settable lifetime) and refresh tokens
// kept only as BLAKE2b digests, and the push ids of each user in account_push_ids. Refusals are short texts
// that never repeat what was sent.
//
// Messaging ("/messaging/..."): "send" queues a message (string data entries) for one push
// token, or for every push id saved when none is named; "receive" hands a token its queue once:
//
//   curl -d '{"data":{"orvix_push_version":"1","orvix_push_content":"{...}"}}'
//   http://127.0.0.1:8765/messaging/send
#include <atomic>
#include <functional>
#include <string>

#include "backend/Database.h"

namespace backend {

class AccountRoutes final : public RouteModule {
public:
    static constexpr int DefaultAccessTokenLifetimeSeconds = 3600;

    AccountRoutes();
    void Register(Routes& routes) override;

    // Applies to tokens issued from now on; 0 issues tokens that are already expired.
    void SetAccessTokenLifetime(int seconds) { _lifetime = seconds; }
    // The weakest Argon2id settings, for tests that register many users.
    void UseFastPasswordHashes(bool fast) { _fastHashes = fast; }
    // Runs on the request's thread as each password hash starts, for tests that hold a sign-up
    // inside its hash. Set before requests are served.
    void SetPasswordHashHook(std::function<void()> hook) { _hashHook = std::move(hook); }

private:
    using Request = Routes::Request;
    using Reply = Routes::Reply;
    struct Issued;

    Reply RegisterAnonymous(const Request& request);
    Reply LoginAnonymous(const Request& request);
    Reply RegisterEmail(const Request& request);
    Reply LoginEmail(const Request& request);
    Reply LinkProvider(const Request& request, const std::string& provider);
    Reply AddEmail(const Request& request);
    Reply RefreshToken(const Request& request);
    Reply SavePushId(const Request& request);
    Reply MyEmail(const Request& request);
    Reply SendMessage(const Request& request);
    Reply ReceiveMessages(const Request& request);

    // The user id of a valid access token, or the refusal.
    std::string Authorised(const Request& request, Reply& refusal);
    Issued IssueTokens(const std::string& userId);
    std::string IssueAccessToken(const std::string& userId, std::int64_t& expiresAt);
    std::string HashPassword(const std::string& password) const;

    std::atomic<int> _lifetime{DefaultAccessTokenLifetimeSeconds};
    std::atomic<bool> _fastHashes{false};
    std::function<void()> _hashHook;
    Database* _db = nullptr;
};

}  // namespace backend
