/*
 * Runs a back end inside the test process and drives its account routes over HTTP, checking both
 * the answers and the rows left in the database. The fixture posts JSON and returns the status
 * with the parsed answer, and its register and login helpers build on that. Access tokens taken
 * from one answer authorise later requests. Where the routes would refuse to create a state, the
 * test writes it straight into the database.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "backend/AccountRoutes.h"
#include "backend/Backend.h"
#include "engine/testing/EngineTest.h"
#include "platform/http/WebRequest.h"

namespace {

using backend::DbText;
using nlohmann::json;
using platform::http::WebRequest;

class AccountRoutesTest : public engine::testing::EngineTest {
protected:
    // Port 0 names no fixed port, so requests take their address from BaseUrl().
    std::unique_ptr<backend::Backend> server = std::make_unique<backend::Backend>(
        backend::BackendOptions{folders.root().string() + "/backend", 0, {"app-token"}});

    // Runs before each test body, so every sign-up and login in these tests uses the fast hashes.
    void SetUp() override { server->accounts().UseFastPasswordHashes(true); }

    // The status and the answer's JSON (null when it is not JSON).
    std::pair<std::int64_t, json> Post(const std::string& path, const json& body,
                                       const std::string& token = {}) {
        auto r = std::make_unique<WebRequest>(server->BaseUrl() + path, "POST");
        r->SetRequestHeader("Content-Type", "application/json");
        if (!token.empty()) r->SetRequestHeader("Authorization", token);
        r->SetRawBody(body.dump());
        r->AttachResponseBuffer();
        r->SetTimeout(10);
        r->Send();
        EXPECT_TRUE(PumpUntil([&] { return r->isDone(); }));
        // Parsing without exceptions keeps an empty or non-JSON answer from ending the test, so a
        // refusal can still be checked by its status.
        return {r->responseCode(), json::parse(std::string(r->text().value_or("")), nullptr, false)};
    }
    std::pair<std::int64_t, json> Register(const std::string& email, const std::string& password) {
        return Post("/auth/user/mail/register", {{"appKey", "stompwell"},
                                                 {"deviceType", "android"},
                                                 {"installationId", "iid-" + email},
                                                 {"email", email},
                                                 {"password", password}});
    }
    // A refused login gives an empty string, so comparing with "" checks for refusal and comparing
    // with an id checks which account was opened.
    std::string Login(const std::string& email, const std::string& password) {
        auto [status, answer] = Post("/auth/user/mail/login", {{"email", email}, {"password", password}});
        return status == 200 ? answer.value("userInstanceId", "") : "";
    }
};

TEST_F(AccountRoutesTest, EmailAddressesCompareWithoutCaseAndStoredAccountsKeepWorking) {
    const auto [status, first] = Register("a@b.co", "pw-1");
    ASSERT_EQ(status, 200);
    const std::string id = first.value("userInstanceId", "");
    EXPECT_EQ(Register("A@B.CO", "pw-2").first, 409);
    EXPECT_EQ(Login("A@B.CO", "pw-1"), id);
    EXPECT_EQ(Login("A@B.CO", "pw-2"), "");
    const auto [anonymous, other] =
        Post("/auth/user/anonymous/register",
             {{"appKey", "stompwell"}, {"deviceType", "android"}, {"installationId", "i"}});
    ASSERT_EQ(anonymous, 200);
    // The anonymous account tries to take the address in a third spelling, which conflicts just as
    // a new registration does.
    EXPECT_EQ(Post("/auth/user/me/mail/add", {{"email", "A@b.Co"}}, other.value("accessToken", "")).first,
              409);

    // Two accounts stored before, differing by case alone: each keeps its password.
    ASSERT_EQ(Register("old@b.co", "pw-old").first, 200);
    const auto [status2, second] = Register("other@b.co", "pw-other");
    ASSERT_EQ(status2, 200);
    // Registering this spelling would answer 409, as shown above, so the row is changed in the
    // database to get two accounts that differ by case alone.
    server->database().Run("UPDATE account_users SET email = 'OLD@B.CO' WHERE email = 'other@b.co'");
    const std::string secondId = second.value("userInstanceId", "");
    EXPECT_EQ(Login("OLD@B.CO", "pw-other"), secondId);
    // The address is spelled as the first account has it, yet the password belongs to the second.
    // Login therefore has to consider both accounts and let the password decide.
    EXPECT_EQ(Login("old@b.co", "pw-other"), secondId);
    EXPECT_NE(Login("old@b.co", "pw-old"), "");
}

TEST_F(AccountRoutesTest, AnInstallationKeepsOnePushIdAndABroadcastQueuesOneMessageForIt) {
    const json install = {{"appKey", "stompwell"}, {"deviceType", "android"}, {"installationId", "i"}};
    // The same installation registers twice, and each answer brings an access token used below as
    // a separate sender.
    const std::string one = Post("/auth/user/anonymous/register", install).second.value("accessToken", "");
    const std::string two = Post("/auth/user/anonymous/register", install).second.value("accessToken", "");
    // The id changes twice and is repeated once; the repeat must be accepted as well.
    for (const char* id : {"push-1", "push-2", "push-2", "push-3"})
        EXPECT_EQ(Post("/api/installation/push-id", {{"push_id", id}}, one).first, 200);
    EXPECT_EQ(Post("/api/installation/push-id", {{"push_id", "push-9"}}, two).first, 200);
    const auto [status, queued] = Post("/messaging/send", {{"data", {{"k", "v"}}}});
    ASSERT_EQ(status, 200);
    // Four different ids were sent, but push-3 replaced the first sender's earlier ones. With
    // push-9 from the second, two messages are queued.
    EXPECT_EQ(queued["queued"], 2);
    std::vector<std::string> ids;
    for (const auto& row : server->database().Query("SELECT push_id FROM account_push_ids ORDER BY push_id"))
        ids.push_back(DbText(row[0]));
    EXPECT_EQ(ids, (std::vector<std::string>{"push-3", "push-9"}));
}

}  // namespace
