/*
 * Tests the bridges that connect the account kit to the screens kit, the push kit and the event
 * manager. The first tests put ScriptedAccountKit behind a bridge: it records calls as lines of
 * text and answers before the call returns, with success or a chosen failure, so results are
 * compared right away. The last test uses the fixture's kit and its in-process back end instead,
 * and has to pump until tokens and messages have made their way through.
 */
#include "screens_kit/bridge/AccountKitBridges.h"

#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "foundation/account/testing/AccountKitFixture.h"
#include "platform/http/WebRequest.h"
#include "platform/sdk/Messaging.h"
#include "shell/i18n/LocalizationManager.h"

namespace {

using namespace StompwellScripts::DynamicScreens;
using Orvix::Kit::AccountKit::OnFail;
using Orvix::Kit::AccountKit::OnSuccess;
using Orvix::Kit::BaseKit::Network::RequestError;
using Orvix::Kit::BaseKit::Network::RequestErrorStatus;
namespace AK = Orvix::Kit::AccountKit;
namespace GO = Orvix::Kit::DynamicView::GlobalOffer;

// An account kit whose user and readiness the test sets; it records the calls it gets.
struct ScriptedAccountKit : AK::OrvixAccountManager {
    bool ready = false;
    std::unique_ptr<AK::OrvixUser> user;
    std::vector<std::string> calls;
    bool fail = false;
    // Handed to the failure callback while fail is true. Tests replace it to choose the kind of
    // error and the status.
    RequestError failure{RequestErrorStatus::HttpError, 409, "taken", "already used"};

    // The flag is set before OnReady is raised, so a handler that asks IsReady gets true.
    // Become(false) changes the flag silently.
    void Become(bool isReady) {
        ready = isReady;
        if (ready) OnReady.Raise();
    }
    bool IsReady() const override { return ready; }
    const AK::OrvixUser* User() const override { return user.get(); }
    // Runs exactly one of the two callbacks, and does so before returning. The overrides below
    // rely on this, so a test sees its answer as soon as the bridge call is back.
    void Answer(const OnSuccess& ok, const OnFail& ko) {
        if (fail) {
            ko(failure);
        } else {
            ok();
        }
    }
    void RegisterUserWithEmail(const std::string& e, const std::string&, bool terms,
                               std::function<void(const AK::EmailUser&)> ok, OnFail ko) override {
        calls.push_back("register " + e + (terms ? " terms" : ""));
        // Answer takes a success callback without arguments, so the lambda supplies the user that
        // this one expects, here a default one.
        Answer([ok] { ok(AK::EmailUser{}); }, ko);
    }
    void SigninWithProviderAndLinkToAnonymous(AK::ProviderEnum p, bool, OnSuccess ok, OnFail ko) override {
        calls.push_back("link " + AK::WireName(p));
        Answer(ok, ko);
    }
    void ConnectUser(const std::string& e, const std::string&, std::function<void(const AK::EmailUser&)> ok,
                     OnFail ko) override {
        calls.push_back("connect " + e);
        Answer([ok] { ok(AK::EmailUser{}); }, ko);
    }
    void AddEmailToAnonymousUser(const std::string& e, bool terms, OnSuccess ok, OnFail ko) override {
        calls.push_back("add email " + e + (terms ? " terms" : ""));
        Answer(ok, ko);
    }
    void AddEmailAndPasswordToAnonymousUser(const std::string& e, const std::string&, OnSuccess ok,
                                            OnFail ko) override {
        calls.push_back("add email and password " + e);
        Answer(ok, ko);
    }
    void GetMyEmail(std::function<void(const AK::UserEmailState&)> ok, OnFail ko) override {
        calls.push_back("my email");
        Answer([ok] { ok({"a@b.c", true}); }, ko);
    }
    void SavePushId(const std::string& id, OnSuccess ok, OnFail ko) override {
        calls.push_back("save " + id);
        Answer(ok, ko);
    }
};

// An empty behaviour, there because a routine has to be started on one.
struct Host : engine::Behaviour {};

class AccountKitBridgesTest : public Orvix::Kit::AccountKit::testing::AccountKitFixture {
protected:
    // Must stay above bridge, which is built with its address. Members are built in this order and
    // destroyed in reverse, so the kit exists for the bridge's whole life.
    ScriptedAccountKit scripted;
    AccountDynamicScreenKitBridge bridge{&scripted, &device};
};

// Builds a user of the given class with the token "access-1", which the test below expects
// GetAccessToken to return.
template <class User>
std::unique_ptr<AK::OrvixUser> Make() {
    auto user = std::make_unique<User>();
    user->token.AccessToken = "access-1";
    return user;
}

TEST_F(AccountKitBridgesTest, UserInfosFollowTheKindOfUser) {
    struct Case {
        const char* name;
        std::unique_ptr<AK::OrvixUser> user;
        GO::AuthType expected;
    };
    // The class of the user alone decides the result. No user gives None, and e-mail and provider
    // users both count as Registered.
    Case cases[] = {{"none", nullptr, GO::AuthType::None},
                    {"anonymous", Make<AK::AnonymousUser>(), GO::AuthType::Anonymous},
                    {"e-mail", Make<AK::EmailUser>(), GO::AuthType::Registered},
                    {"provider", Make<AK::ProviderUser>(), GO::AuthType::Registered}};
    for (auto& c : cases) {
        // Moves the user into the scripted kit, which owns it until the next case replaces it.
        // This is why the array and the loop variable are not const.
        scripted.user = std::move(c.user);
        EXPECT_EQ(bridge.GetUserInfos().authType, c.expected) << c.name;
        // Without a user the bridge must return an empty optional, not an empty string.
        EXPECT_EQ(bridge.GetAccessToken(),
                  scripted.user ? std::optional<std::string>("access-1") : std::nullopt);
    }
    EXPECT_TRUE(log.Contains("No User from account-kit found"));
}

TEST_F(AccountKitBridgesTest, InitializeEndsWhenTheKitIsReadyAndTheFlowsAnswerOnce) {
    int changed = 0;
    bridge.onUserInfosChanged.Subscribe([&] { ++changed; });
    auto& host = *engine::GameObject::Create("host")->AddComponent<Host>();
    auto routine = host.StartRoutine(bridge.Initialize());
    // The kit is not ready during these five frames, so the routine has to be still waiting after
    // them.
    Frames(5);
    EXPECT_TRUE(routine.IsRunning());
    scripted.Become(true);
    Frames(2);
    EXPECT_FALSE(routine.IsRunning());
    // Becoming ready announces the user once. The login raised below announces it again, so the
    // counter goes from 0 to 1 and then to 2.
    EXPECT_EQ(changed, 1);
    scripted.OnUserLogged.Raise();
    EXPECT_EQ(changed, 2);

    std::vector<std::string> answers;
    auto record = [&](bool ok, const std::string& error) { answers.push_back(ok ? "ok" : error); };
    // The password selects the kit call: an empty one leads to "add email", a filled one to "add
    // email and password". Only the first of these two passes consent on, hence its " terms" in
    // the expected list.
    bridge.AttachEmailAndOrPasswordToAnonymousUser("a@b.c", "", true, record);
    bridge.AttachEmailAndOrPasswordToAnonymousUser("a@b.c", "secret-pw", std::nullopt, record);
    bridge.SignUpEmailUser("a@b.c", "pw", std::nullopt, record);
    bridge.SignInEmailUser("a@b.c", "pw", record);
    bridge.SignInAppleUser(false, record);
    EXPECT_EQ(scripted.calls,
              (std::vector<std::string>{"add email a@b.c terms", "add email and password a@b.c",
                                        "register a@b.c", "connect a@b.c", "link apple"}));
    // Five requests must give exactly five answers, so a callback that ran twice or not at all
    // fails here.
    EXPECT_EQ(answers, std::vector<std::string>(5, "ok"));

    scripted.fail = true;
    answers.clear();
    bridge.SignInEmailUser("a@b.c", "pw", record);
    std::vector<std::string> states;
    bridge.GetMyCredentialAccountState(
        [&](bool ok, const std::string& email, bool confirm, const std::string& error) {
            // Packs the four arguments into one line, with the error behind the bar. A failure
            // without an address or confirmation reads "failed |" followed by the error text.
            states.push_back((ok ? "ok " : "failed ") + email + (confirm ? " confirm" : "") + "|" + error);
        });
    ASSERT_EQ(answers.size(), 1u);
    // The failure is still the default 409, which has user wording for a sign-up but not for a
    // sign-in, so the text of the request error itself is expected.
    EXPECT_EQ(answers[0],
              RequestError(RequestErrorStatus::HttpError, 409, "taken", "already used").ToString());
    EXPECT_EQ(states, (std::vector<std::string>{"failed |" + answers[0]}));
    scripted.fail = false;
    states.clear();
    bridge.GetMyCredentialAccountState(
        [&](bool ok, const std::string& email, bool confirm, const std::string&) {
            states.push_back((ok ? "ok " : "failed ") + email + (confirm ? " confirm" : ""));
        });
    EXPECT_EQ(states, (std::vector<std::string>{"ok a@b.c confirm"}));
}

// The failures a user can mend are told in the user's words and language: a sign-up retried after
// its answer was lost finds the address taken (409), a malformed sign-up is refused (400), a
// sign-in is refused (401), and no answer comes at all; other failures keep their request error.
TEST_F(AccountKitBridgesTest, FailuresAUserCanMendAreToldInTheirWords) {
    using StompwellScripts::i18n::LocalizationManager;
    using S = RequestErrorStatus;
    // Empty en and fr texts mean that the raw request error is expected. The last row repeats the
    // 401 of the third, but for a sign-up, where that status has no wording of its own.
    const struct {
        RequestError error;
        bool signUp;
        std::string en, fr;
    } cases[] = {
        {{S::HttpError, 409, "taken", ""},
         true,
         "An account already exists with this e-mail address. Please sign in.",
         "Un compte existe déjà avec cette adresse e-mail. Veuillez vous connecter."},
        {{S::HttpError, 400, "bad", ""},
         true,
         "Check your e-mail address and your password, then try again.",
         "Vérifiez votre adresse e-mail et votre mot de passe, puis réessayez."},
        {{S::HttpError, 401, "wrong", ""},
         false,
         "Wrong e-mail address or password.",
         "Adresse e-mail ou mot de passe incorrect."},
        {{S::NetworkError, 0, "refused", ""},
         false,
         "Could not reach the server. Check your connection and try again.",
         "Impossible de joindre le serveur. Vérifiez votre connexion et réessayez."},
        {{S::TimeOut, 0, "the request has timed out", ""},
         true,
         "Could not reach the server. Check your connection and try again.",
         "Impossible de joindre le serveur. Vérifiez votre connexion et réessayez."},
        {{S::HttpError, 500, "boom", ""}, false, "", ""},
        {{S::HttpError, 401, "wrong", ""}, true, "", ""},
    };
    scripted.fail = true;
    for (const auto& c : cases) {
        scripted.failure = c.error;
        const std::string raw = c.error.ToString();
        for (auto language :
             {LocalizationManager::Language::English, LocalizationManager::Language::French}) {
            // Loaded before the requests, since the scripted kit answers within the call and the
            // text arrives already worded.
            LocalizationManager::LoadLanguageFile(language, false);
            const std::string& said = language == LocalizationManager::Language::English ? c.en : c.fr;
            std::vector<std::string> answers;
            auto record = [&](bool ok, const std::string& error) { answers.push_back(ok ? "ok" : error); };
            // A sign-up row goes through both signing up and attaching to an anonymous user, which
            // must word a failure alike, so it collects two answers. A sign-in row collects one.
            if (c.signUp) {
                bridge.SignUpEmailUser("a@b.c", "pw", true, record);
                bridge.AttachEmailAndOrPasswordToAnonymousUser("a@b.c", "pw", true, record);
            } else {
                bridge.SignInEmailUser("a@b.c", "pw", record);
            }
            for (const auto& answer : answers) EXPECT_EQ(answer, said.empty() ? raw : said) << raw;
        }
    }
    // The language is static state shared by the whole process, so French from the last round
    // would otherwise carry over into later tests.
    LocalizationManager::Reset();
}

TEST_F(AccountKitBridgesTest, APushTokenBeforeTheKitIsReadyIsSavedWhenItIs) {
    Orvix::Kit::PushKit::PushKitManagerEditor push;
    AccountPushBridge pushBridge(&push, &scripted);
    pushBridge.Initialize();
    push.OnTokenReceived.Raise("push-secret-1");
    secrets.insert("push-secret-1");
    // The token has arrived but the kit is not ready, so the bridge must hold it and make no call
    // yet.
    EXPECT_TRUE(scripted.calls.empty());
    // Raises OnReady, and the bridge saves the held token inside that call. No frames are needed
    // before the check.
    scripted.Become(true);
    EXPECT_EQ(scripted.calls, (std::vector<std::string>{"save push-secret-1"}));
    push.OnTokenReceived.Raise("push-secret-2");
    secrets.insert("push-secret-2");
    EXPECT_EQ(scripted.calls.back(), "save push-secret-2") << "ready: saved at once";
    EXPECT_TRUE(log.Contains("[PushAccountBridge] push token successfully sent"));
}

// The whole road on the in-process back end: the messaging stand-in's token is saved to the
// account, a message posted to the back end reaches the event manager and asks for its screen.
TEST_F(AccountKitBridgesTest, MessagesPostedToTheBackEndBecomeEventsAndScreenRequests) {
    auto& messaging = platform::sdk::Messaging::Shared();
    secrets.insert(messaging.Token());
    StartKit();
    Orvix::Kit::PushKit::PushKitManagerDevice push(messaging);
    // The events as the facade hands them to the kit, in the log.
    struct LoggingSender final : Orvix::Kit::EventKit::EventSender {
        // The base class gets null pointers because SendEvent is replaced here. It writes a log
        // line instead, and the checks below search for that line.
        LoggingSender() : EventSender(nullptr, nullptr) {}
        void SendEvent(const std::string& type, const std::string& value) override {
            engine::Log::Info("[EventManager] " + type + " " + value);
        }
    } sender;
    StompwellScripts::Event::EventManagerImpl events(&sender);
    AccountPushBridge tokenBridge(&push, kit.get());
    EventPushBridge eventBridge(&push, &events);
    // The bridges are initialized and the screen handlers subscribed before the push manager
    // starts and messaging connects, so the first token and the first message find their listeners
    // in place.
    tokenBridge.Initialize();
    eventBridge.Initialize();
    std::vector<std::string> screens;
    push.PushOpenDynamicScreen.Subscribe([&](const std::string& name) { screens.push_back(name); });
    push.PushOpenAppScreen.Subscribe([&](const std::string& name) { screens.push_back("app " + name); });
    push.Initialize();
    messaging.Connect(server->BaseUrl() + "/messaging", 0.05);
    ASSERT_TRUE(PumpUntil([&] { return log.Contains("[PushAccountBridge] push token successfully sent"); }));
    Remember();

    // Posts one message and waits for the back end to report it as queued. A failing ASSERT in
    // here leaves only the lambda, and the test itself goes on.
    auto post = [&](const std::string& content) {
        // The content is JSON text carried as a plain string inside the data object, so it is
        // escaped once more when the body is dumped. That is also how "not json" can be sent
        // further down.
        nlohmann::json data{{"orvix_push_version", "1"}, {"orvix_push_content", content}};
        platform::http::WebRequest request(server->BaseUrl() + "/messaging/send", "POST");
        request.SetRawBody(nlohmann::json{{"data", data}}.dump());
        request.AttachResponseBuffer();
        request.Send();
        ASSERT_TRUE(PumpUntil([&] { return request.isDone(); }));
        EXPECT_EQ(request.text().value_or(""), R"({"queued":1})");
    };
    post(R"({"push_campaign_id":"c1","push_postback_id":"p1","push_type":"promo","push_reason":"r",)"
         R"("notification_open_dynamic_screen_content":{"dynamic_screen_name":"Offer"}})");
    ASSERT_TRUE(PumpUntil([&] { return !screens.empty(); }));
    EXPECT_EQ(screens, (std::vector<std::string>{"Offer"}));
    EXPECT_TRUE(log.Contains(
        R"([EventManager] notification_push_open {"push_campaign_id":"c1","push_postback_id":"p1",)"
        R"("push_type":"promo","push_reason":"r","error_message":null})"));

    // Campaign id and type are missing, so the error event is expected. It names both fields and
    // leaves the other values null, even the postback id and the reason that were sent.
    post(
        R"({"push_postback_id":"p1","push_reason":"r","notification_open_app_screen_content":{"app_screen_name":"S"}})");
    ASSERT_TRUE(PumpUntil([&] { return log.Contains("notification_push_open_error"); }));
    EXPECT_TRUE(log.Contains(R"([EventManager] notification_push_open_error {"push_campaign_id":null,)"
                             R"("push_postback_id":null,"push_type":null,"push_reason":null,"error_message":)"
                             R"("push_campagn_id was null or empty. push_type was null or empty. "})"));
    // The valid message that follows shows that a dropped one does not stop those after it.
    post("not json");
    post(R"({"push_campaign_id":"c2","push_postback_id":"p2","push_type":"promo","push_reason":"r",)"
         R"("notification_open_app_screen_content":{"app_screen_name":"Settings"}})");
    // The first entry is "Offer". Had the incomplete message opened its screen, "app S" would be
    // the second entry and the next check would fail.
    ASSERT_TRUE(PumpUntil([&] { return screens.size() == 2; }));
    EXPECT_EQ(screens.back(), "app Settings") << "the invalid message raised nothing";
    EXPECT_TRUE(log.ContainsError("push message dropped"));
    messaging.Connect("");
}

}  // namespace
