/*
 * Runs the account kit against the fixture's in-process back end and compares what the caller is
 * told, which requests were sent and what the sealed file holds. A test starts the kit, pumps
 * frames until it is ready, makes a call whose callbacks fill an Outcome, and pumps again until
 * that is done. Restarting the kit within a test keeps the server, the key store and the file,
 * which is how a next launch is played. Secrets typed into a test are registered by hand so that
 * the fixture's final log check covers them.
 */
#include <gtest/gtest.h>

#include "engine/io/File.h"
#include "foundation/account/testing/AccountKitFixture.h"
#include "platform/http/testing/HttpTestServer.h"

namespace {

using namespace Orvix::Kit::AccountKit;
using engine::io::File;
using Orvix::Kit::BaseKit::Network::RequestErrorStatus;
using platform::http::testing::RecordedRequest;

// What one call reported. `done` is set by success and failure alike, `ok` by success alone and
// `error` by failure alone. The callbacks below keep a reference to it, so it must live until the
// call has answered.
struct Outcome {
    bool done = false;
    bool ok = false;
    std::optional<RequestError> error;
    std::optional<UserEmailState> email;
};

OnSuccess Ok(Outcome& o) {
    return [&o] { o.done = o.ok = true; };
}
OnFail Fail(Outcome& o) {
    return [&o](const RequestError& e) {
        o.done = true;
        o.error = e;
    };
}
std::function<void(const EmailUser&)> OkUser(Outcome& o) {
    return [&o](const EmailUser&) { o.done = o.ok = true; };
}
std::function<void(const UserEmailState&)> OkEmail(Outcome& o) {
    return [&o](const UserEmailState& s) {
        o.done = o.ok = true;
        o.email = s;
    };
}

class AccountKitTest : public Orvix::Kit::AccountKit::testing::AccountKitFixture {
protected:
    // True means that an answer came, not that it was a success; the caller still has to look at
    // `ok` or `error`.
    bool Finished(Outcome& o) {
        return PumpUntil([&] { return o.done; });
    }
    // Copies of the recorded requests whose path matches exactly, in the order the server lists
    // them. Requests from before a kit restart are still counted, unless the test cleared them.
    std::vector<RecordedRequest> Sent(const std::string& path) {
        std::vector<RecordedRequest> out;
        for (auto& r : server->server().Requests())
            if (r.path == path) out.push_back(r);
        return out;
    }
    // The file's bytes as they lie on disk, still sealed; empty when the file cannot be read.
    std::string FileText() {
        auto bytes = File::ReadAllBytes(OrvixAccountStorageImpl::FilePath());
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }
    // The account file's JSON, opened with the test's key.
    nlohmann::json Stored() {
        // The file must exist, as the result is dereferenced unchecked. The prefix is cut off
        // because the key store sealed just the bytes after it.
        auto bytes = *File::ReadAllBytes(OrvixAccountStorageImpl::FilePath());
        const std::size_t n = std::string(OrvixAccountStorageImpl::Magic).size();
        return nlohmann::json::parse(
            *keys.Open(std::span<const std::uint8_t>(bytes.data() + n, bytes.size() - n)));
    }
};

TEST_F(AccountKitTest, TheFirstStartRegistersAnAnonymousAccountKeptSealedForTheNextStart) {
    StartKit();
    // Subscribing after StartKit is early enough: registration needs frames to finish, and none
    // are pumped before Ready.
    int logged = 0, ready = 0;
    kit->OnUserLogged.Subscribe([&] { ++logged; });
    kit->OnReady.Subscribe([&] { ++ready; });
    ASSERT_TRUE(Ready());
    ASSERT_NE(kit->User(), nullptr);
    ASSERT_EQ(kit->User()->authType(), AuthType::Anonymous);
    const auto& user = dynamic_cast<const AnonymousUser&>(*kit->User());
    EXPECT_FALSE(user.anonymousUsername.empty());
    EXPECT_FALSE(user.anonymousPassword.empty());
    EXPECT_EQ(logged, 1);
    EXPECT_EQ(ready, 1);
    auto sent = Sent("/auth/user/anonymous/register");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, R"({"appKey":"stompwell","deviceType":"android","installationId":"iid-1"})");
    EXPECT_EQ(sent[0].Header("Content-Type"), "application/json");
    EXPECT_FALSE(sent[0].Header("Authorization"));

    // The raw bytes must not show the secrets, while the opened file below must give the same
    // user; together they show that the data is there and sealed.
    const std::string text = FileText();
    for (const std::string& secret :
         {user.token.AccessToken, user.token.RefreshToken, user.anonymousPassword})
        EXPECT_EQ(text.find(secret), std::string::npos) << "the account file holds a secret in clear";
    EXPECT_EQ(Stored()["orvixUserRaw"]["AuthType"], 2);
    EXPECT_EQ(Stored()["orvixUserRaw"]["AnonymousUsername"], user.anonymousUsername);

    // Copied because StartKit destroys the old kit, and the user that `user` refers to goes with
    // it.
    const std::string id = user.UserInstanceId;
    StartKit();
    EXPECT_TRUE(kit->IsReady()) << "a stored user is ready at once";
    EXPECT_EQ(kit->User()->UserInstanceId, id);
    // A needless second registration would take some frames to reach the server, so the count is
    // taken after ten of them. It is still 1, the one from the first start.
    Frames(10);
    EXPECT_EQ(Sent("/auth/user/anonymous/register").size(), 1u);
}

TEST_F(AccountKitTest, EmailSignUpAndSignInSendTheirBodiesAndAWrongPasswordIsRefused) {
    secrets.insert("pw-Sign-Up-1");
    StartKit();
    ASSERT_TRUE(Ready());
    Outcome signUp;
    kit->RegisterUserWithEmail("ann@example.org", "pw-Sign-Up-1", true, OkUser(signUp), Fail(signUp));
    ASSERT_TRUE(Finished(signUp));
    ASSERT_TRUE(signUp.ok);
    ASSERT_EQ(kit->User()->authType(), AuthType::Email);
    EXPECT_EQ(dynamic_cast<const EmailUser&>(*kit->User()).email, "ann@example.org");
    EXPECT_EQ(Stored()["orvixUserRaw"]["Email"], "ann@example.org");
    EXPECT_EQ(
        Sent("/auth/user/mail/register")[0].body,
        R"({"appKey":"stompwell","deviceType":"android","installationId":"iid-1","password":"pw-Sign-Up-1",)"
        R"("email":"ann@example.org","lang":"fr","acceptTerms":true})");

    // This sign-up succeeds and so replaces ann by bob as the current user, which the refused
    // sign-in further down relies on.
    Outcome noPassword;
    kit->RegisterUserWithEmail("bob@example.org", "", false, OkUser(noPassword), Fail(noPassword));
    ASSERT_TRUE(Finished(noPassword));
    EXPECT_TRUE(noPassword.ok);
    EXPECT_EQ(Sent("/auth/user/mail/register")[1].body,
              R"({"appKey":"stompwell","deviceType":"android","installationId":"iid-1",)"
              R"("email":"bob@example.org","lang":"fr","acceptTerms":false})")
        << "an empty password is left out";

    // The address was taken by the first sign-up of this test, hence the conflict status.
    Outcome taken;
    kit->RegisterUserWithEmail("ann@example.org", "other-pass", false, OkUser(taken), Fail(taken));
    ASSERT_TRUE(Finished(taken));
    ASSERT_TRUE(taken.error);
    EXPECT_EQ(taken.error->httpError, 409);

    Outcome wrong;
    kit->ConnectUser("ann@example.org", "not-the-password", OkUser(wrong), Fail(wrong));
    secrets.insert("not-the-password");
    ASSERT_TRUE(Finished(wrong));
    ASSERT_TRUE(wrong.error);
    EXPECT_EQ(wrong.error->errorStatus, RequestErrorStatus::HttpError);
    EXPECT_EQ(wrong.error->httpError, 401);
    // Elsewhere a 401 makes the kit refresh its token. A login carries none, so its 401 means
    // wrong credentials and must go straight to the caller.
    EXPECT_EQ(Sent("/auth/token/refresh").size(), 0u) << "a 401 without a token is no token error";
    EXPECT_EQ(dynamic_cast<const EmailUser&>(*kit->User()).email, "bob@example.org")
        << "the user is unchanged";

    Outcome signIn;
    kit->ConnectUser("ann@example.org", "pw-Sign-Up-1", OkUser(signIn), Fail(signIn));
    ASSERT_TRUE(Finished(signIn));
    ASSERT_TRUE(signIn.ok);
    // The last login is the one to compare, since the refused attempt was sent to the same path
    // before it.
    EXPECT_EQ(
        Sent("/auth/user/mail/login").back().body,
        R"({"appKey":"stompwell","deviceType":"android","installationId":"iid-1","password":"pw-Sign-Up-1",)"
        R"("email":"ann@example.org"})");
    Outcome email;
    kit->GetMyEmail(OkEmail(email), Fail(email));
    ASSERT_TRUE(Finished(email));
    ASSERT_TRUE(email.email);
    EXPECT_EQ(email.email->email, "ann@example.org");
    EXPECT_EQ(Sent("/api/me/email")[0].Header("Authorization"), kit->User()->token.AccessToken)
        << "the raw token, no scheme word";
}

TEST_F(AccountKitTest, AnExpiredTokenIsRefreshedOnceAndTheRequestReplayedWithTheNewOne) {
    // With a lifetime of 0 a token has expired as soon as it is issued. It is set before the start
    // so that the registration already hands out such a token.
    server->accounts().SetAccessTokenLifetime(0);
    StartKit();
    ASSERT_TRUE(Ready());
    // A copy, because the refreshes below change the token inside the kit's user.
    const Token before = kit->User()->token;

    // The request gets 401, one refresh brings a token that has expired as well, and the replay
    // gets 401 again. The kit must then give up instead of looping: two requests, one refresh.
    Outcome twice;
    kit->GetMyEmail(OkEmail(twice), Fail(twice));
    ASSERT_TRUE(Finished(twice));
    ASSERT_TRUE(twice.error) << "the refreshed token is expired too";
    EXPECT_EQ(twice.error->httpError, 401);
    EXPECT_EQ(Sent("/auth/token/refresh").size(), 1u) << "at most one refresh";
    EXPECT_EQ(Sent("/api/me/email").size(), 2u) << "one replay";
    // The next refresh replaces this access token, and the check at the end sees just the current
    // one, so it is noted now.
    Remember();

    // The longer lifetime helps tokens issued from now on; the kit still holds an expired one, so
    // the next call needs a refresh again. Clearing the requests makes the counts and index 0
    // below start at that call.
    server->accounts().SetAccessTokenLifetime(3600);
    server->server().ClearRequests();
    Outcome once;
    kit->GetMyEmail(OkEmail(once), Fail(once));
    ASSERT_TRUE(Finished(once));
    ASSERT_TRUE(once.ok);
    EXPECT_EQ(once.email->email, "");
    auto calls = Sent("/api/me/email");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(calls[0].Header("Authorization"), calls[1].Header("Authorization"))
        << "replayed with the new token";
    EXPECT_EQ(calls[1].Header("Authorization"), kit->User()->token.AccessToken);
    // The refresh token is still the one from the registration: a refresh renews the access token
    // and its expiry but keeps this one, in the kit and in the file.
    EXPECT_EQ(Sent("/auth/token/refresh")[0].body, R"({"refresh_token":")" + before.RefreshToken + R"("})");
    EXPECT_FALSE(Sent("/auth/token/refresh")[0].Header("Authorization"));

    const auto token = Stored()["orvixUserRaw"]["Token"];
    EXPECT_EQ(token["RefreshToken"], before.RefreshToken);
    EXPECT_EQ(token["AccessToken"], kit->User()->token.AccessToken);
    EXPECT_NE(token["AccessToken"], before.AccessToken);
    EXPECT_GT(token["UnixAccessTokenExpirationTime"].get<std::int64_t>(),
              before.UnixAccessTokenExpirationTime);
}

TEST_F(AccountKitTest, ARefusedRefreshGarbageAndSilenceFailTheCallWithoutSecrets) {
    StartKit();
    ASSERT_TRUE(Ready());
    Remember();
    const std::string access = kit->User()->token.AccessToken;
    auto& routes = server->server();
    platform::http::testing::RouteFaultSwitch faults(routes);
    // One way for the call to go wrong. `code` is the expected httpError: 200 where an answer came
    // but its body was unusable, 0 where no answer came. `frameSeconds` is the frame length handed
    // to PumpUntil.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        RequestErrorStatus status;
        std::int64_t code;
        double frameSeconds;
    };
    const Case cases[] = {
        {"refresh refused",
         [&] {
             // Both routes must fail: the first 401 makes the kit refresh, and the refusal of that
             // refresh is what ends the call.
             faults.SetFaults("GET", "/api/me/email", {.status = 401});
             faults.SetFaults("POST", "/auth/token/refresh", {.status = 401});
         },
         RequestErrorStatus::HttpError, 401, 1.0 / 60},
        {"garbage answer",
         [&] {
             // The JSON breaks off after the live access token, unquoted, so an error that quoted
             // the body would give the token away. The ToString check below and the log check at
             // the end both look for it.
             routes.Route("GET", "/api/me/email", {200, R"({"email":)" + access, "application/json", {}});
         },
         RequestErrorStatus::NetworkError, 200, 1.0 / 60},
        {"wrong shape",
         [&] {
             // Valid JSON this time, but with a number where the address should be text, so it
             // passes the parser and fails on the type.
             routes.Route("GET", "/api/me/email", {200, R"({"email":7})", "application/json", {}});
         },
         RequestErrorStatus::NetworkError, 200, 1.0 / 60},
        {"never answers", [&] { faults.SetFaults("GET", "/api/me/email", {.delaySeconds = 120}); },
         RequestErrorStatus::TimeOut, 0, 0.5},
    };
    for (const auto& c : cases) {
        // Faults of the case before must go first; a 401 left on the e-mail route would hide the
        // garbage answer.
        faults.ClearFaults();
        c.arrange();
        Outcome o;
        kit->GetMyEmail(OkEmail(o), Fail(o));
        ASSERT_TRUE(PumpUntil([&] { return o.done; }, 10.0, c.frameSeconds)) << c.name;
        ASSERT_TRUE(o.error) << c.name;
        EXPECT_EQ(o.error->errorStatus, c.status) << c.name;
        EXPECT_EQ(o.error->httpError, c.code) << c.name;
        EXPECT_EQ(o.error->ToString().find(access), std::string::npos) << c.name;
        EXPECT_EQ(kit->User()->token.AccessToken, access) << c.name << ": the tokens are kept";
    }
    faults.ClearFaults();
}

TEST_F(AccountKitTest, OfflineTheKitIsReadyWithoutAUserAndAPushIdWaitsForTheNextRegistration) {
    // The server exists just long enough to be given a port. It is destroyed when the lambda
    // returns, so nothing of the test listens there and connecting fails.
    const int closedPort = [] {
        platform::http::testing::HttpTestServer gone;
        return gone.port();
    }();
    StartKit("http://127.0.0.1:" + std::to_string(closedPort));
    Outcome early;
    // Asked for before the kit is ready, so the call waits for the registration and fails together
    // with it.
    kit->SavePushId("push-offline-1", Ok(early), Fail(early));
    ASSERT_TRUE(Ready());
    ASSERT_TRUE(Finished(early));
    EXPECT_EQ(kit->User(), nullptr);
    ASSERT_TRUE(early.error);
    EXPECT_EQ(early.error->detail, "no user logged");
    EXPECT_EQ(early.error->errorStatus, RequestErrorStatus::NoInternetConnection);
    EXPECT_TRUE(log.ContainsError("could not be registered"));

    // The kit is ready by now and has no user to wait for, so the failure arrives inside the call
    // and no frame is pumped.
    Outcome noUser;
    kit->AddEmailToAnonymousUser("a@b.c", false, Ok(noUser), Fail(noUser));
    EXPECT_TRUE(noUser.done) << "fails at once";
    EXPECT_EQ(noUser.error->detail, "no user logged");
    // A missing success callback is the caller's mistake and throws, whereas a missing user is
    // reported through the failure callback.
    EXPECT_THROW(kit->GetMyEmail(nullptr, Fail(noUser)), engine::Exception);

    secrets.insert("push-token-7");
    // The same device starts again, now with the server within reach. The push id is handed over
    // before the registration has finished and must be sent once a user exists.
    StartKit();
    Outcome queued;
    kit->SavePushId("push-token-7", Ok(queued), Fail(queued));
    ASSERT_TRUE(Finished(queued));
    EXPECT_TRUE(queued.ok);
    auto saved = Sent("/api/installation/push-id");
    ASSERT_EQ(saved.size(), 1u) << "sent once, right after the registration";
    EXPECT_EQ(saved[0].body, R"({"push_id":"push-token-7"})");
}

TEST_F(AccountKitTest, ABadAccountFileGivesANewAnonymousAccount) {
    // Written before StartKit because the storage reads its file on construction. The text begins
    // with the magic prefix, so it goes to the key store and is refused there, which the logged
    // "cannot be decrypted" confirms; without the prefix it would be refused as no account file.
    File::WriteAtomic(OrvixAccountStorageImpl::FilePath(),
                      std::string_view("ORVXACC1 not sealed by this key"));
    StartKit();
    ASSERT_TRUE(Ready());
    ASSERT_NE(kit->User(), nullptr);
    EXPECT_EQ(kit->User()->authType(), AuthType::Anonymous);
    EXPECT_EQ(Sent("/auth/user/anonymous/register").size(), 1u);
    EXPECT_TRUE(log.ContainsError("cannot be decrypted"));
}

TEST_F(AccountKitTest, ProviderSignInLinksFacebookAndAppleIsNotOnThisPlatform) {
    secrets.insert("fb-token-xyz");
    // The login answer has to be in place before the sign-in asks for it.
    platform::sdk::SocialSdk::Shared().ScriptLogin({false, "", "fb-token-xyz"});
    StartKit();
    ASSERT_TRUE(Ready());
    Outcome facebook;
    kit->SigninWithProviderAndLinkToAnonymous(ProviderEnum::Facebook, true, Ok(facebook), Fail(facebook));
    ASSERT_TRUE(Finished(facebook));
    ASSERT_TRUE(facebook.ok);
    EXPECT_EQ(Sent("/auth/user/me/provider/facebook/add")[0].body,
              R"({"token":"fb-token-xyz","accept_terms":true})");
    EXPECT_TRUE(platform::sdk::SocialSdk::Shared().WasAsked("LogInWithReadPermissions public_profile email"));
    ASSERT_EQ(kit->User()->authType(), AuthType::Provider);
    // Linking turned the anonymous user into a provider user, so the file must no longer hold the
    // anonymous name and password.
    const auto stored = Stored()["orvixUserRaw"];
    EXPECT_EQ(stored["Provider"], 1);
    EXPECT_TRUE(stored["Email"].is_null() && stored["AnonymousUsername"].is_null() &&
                stored["AnonymousPassword"].is_null());

    // A login the player breaks off still has to end the call, as an error and not as silence.
    platform::sdk::SocialSdk::Shared().ScriptLogin({true, "", ""});
    Outcome cancelled;
    kit->SigninWithProviderAndLinkToAnonymous(ProviderEnum::Facebook, true, Ok(cancelled), Fail(cancelled));
    ASSERT_TRUE(Finished(cancelled));
    EXPECT_EQ(cancelled.error->detail, "Facebook Error");

    Outcome apple;
    kit->SigninWithProviderAndLinkToAnonymous(ProviderEnum::Apple, false, Ok(apple), Fail(apple));
    // Checked without pumping: Apple is refused inside the call itself.
    ASSERT_TRUE(apple.done);
    EXPECT_EQ(apple.error->detail, "You use iOS Auth in this plateform");

    // Makes the current user an e-mail user for the last step. The same Facebook link that
    // replaced the anonymous user above must succeed here too, yet leave the user's kind alone.
    Outcome signUp;
    kit->RegisterUserWithEmail("eve@example.org", "pw-eve-123", false, OkUser(signUp), Fail(signUp));
    secrets.insert("pw-eve-123");
    ASSERT_TRUE(Finished(signUp));
    platform::sdk::SocialSdk::Shared().ScriptLogin({false, "", "fb-token-xyz"});
    Outcome link;
    kit->SigninWithProviderAndLinkToAnonymous(ProviderEnum::Facebook, false, Ok(link), Fail(link));
    ASSERT_TRUE(Finished(link));
    EXPECT_TRUE(link.ok);
    EXPECT_EQ(kit->User()->authType(), AuthType::Email) << "an e-mail user stays in place";
}

}  // namespace
