/*
 * Adapts the account kit to the screens kit's account interface, and forwards push tokens and push
 * events from the push kit. Account calls start a request in the account manager and answer
 * through the caller's callback, with failures turned into text on the way; the user's state and
 * access token are read directly from the manager's current user. The bridges keep plain pointers
 * that they do not own. Nothing is forwarded until the Initialize of the bridge concerned has
 * subscribed it, and tokens received before the account is ready wait for its ready event.
 */
#include "screens_kit/bridge/AccountKitBridges.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "foundation/base/Precondition.h"
#include "shell/i18n/LocalizationManager.h"

namespace StompwellScripts::DynamicScreens {

namespace {

using Orvix::Kit::BaseKit::Network::RequestError;
using Orvix::Kit::BaseKit::Network::RequestErrorStatus;
using Orvix::Kit::BaseKit::Utils::Precondition;

// What the page shows of a failed account request: the failures a user can mend (a wrong
// password, an address taken, no network) in the user's words and language; any other as the
// request error it is.
std::string MessageFor(const RequestError& error, bool signUp) {
    using Bridge = AccountDynamicScreenKitBridge;
    // Looks the key up at the moment of the failure, so the text follows the language in use then.
    const auto said = [](const char* key) {
        return StompwellScripts::i18n::LocalizationManager::GetLocalizedValue(key);
    };
    // The same status can mean different things for the two flows: a 409 gives the address-taken
    // text on sign-up, but on sign-in it leaves the switch and returns the plain request error.
    // The three connection failures read the same for both.
    switch (error.errorStatus) {
        case RequestErrorStatus::NetworkError:
        case RequestErrorStatus::TimeOut:
        case RequestErrorStatus::NoInternetConnection:
            return said(Bridge::UnreachableKey);
        case RequestErrorStatus::HttpError:
            // A sign-up retried after a lost answer among others finds its address taken.
            if (signUp && error.httpError == 409) return said(Bridge::AccountExistsKey);
            if (signUp && error.httpError == 400) return said(Bridge::SignUpRefusedKey);
            if (!signUp && error.httpError == 401) return said(Bridge::WrongCredentialsKey);
            break;
        default:
            break;
    }
    return error.ToString();
}

// The callback is captured by value, because the answer can arrive after the method that was given
// the reference has returned. This variant passes on the request error's own text, without the
// localized messages.
std::function<void(const RequestError&)> FailTo(const GlobalOffer::IAccountManager::Callback& callback) {
    return [callback](const RequestError& error) { callback(false, error.ToString()); };
}

std::function<void(const RequestError&)> SignInFailTo(
    const GlobalOffer::IAccountManager::Callback& callback) {
    return [callback](const RequestError& error) { callback(false, MessageFor(error, false)); };
}

std::function<void(const RequestError&)> SignUpFailTo(
    const GlobalOffer::IAccountManager::Callback& callback) {
    return [callback](const RequestError& error) { callback(false, MessageFor(error, true)); };
}

}  // namespace

// ---- screens kit's account hook ----------------------------------------------------------------

AccountDynamicScreenKitBridge::AccountDynamicScreenKitBridge(
    AccountKit::OrvixAccountManager* accountManager,
    Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager)
    : _accountManager(accountManager), _deviceManager(deviceManager) {
    Precondition::CheckNotNull("AccountDynamicScreenKitBridge", _accountManager, _deviceManager);
}

AccountDynamicScreenKitBridge::~AccountDynamicScreenKitBridge() = default;

// Subscribes before waiting, so a login raised during the wait already reaches the listeners. A
// repeated call keeps the subscription that is active, but waits and notifies again. The bridge
// has to live until the routine ends, as its last step uses it.
engine::Routine AccountDynamicScreenKitBridge::Initialize() {
    if (!_userLoggedSubscription.active())
        _userLoggedSubscription = _accountManager->OnUserLogged.Scoped([this] { OnUserInfosChanged(); });
    AccountKit::OrvixAccountManager* kit = _accountManager;
    co_await engine::WaitUntil([kit] { return kit->IsReady(); });
    // Raised even if no login event came, so listeners read the user once the kit is ready.
    OnUserInfosChanged();
}

GlobalOffer::UserInfos AccountDynamicScreenKitBridge::GetUserInfos() {
    const AccountKit::OrvixUser* user = _accountManager->User();
    if (!user) {
        engine::Log::Warning("No User from account-kit found");
        // No user is an ordinary answer here, not an error: the caller gets None and the log a
        // warning.
        return {GlobalOffer::AuthType::None};
    }
    // Provider and e-mail accounts both count as Registered; the page does not learn which one it
    // is. There is no default case, so a value outside the three reaches the throw below.
    switch (user->authType()) {
        case AccountKit::AuthType::Provider:
        case AccountKit::AuthType::Email:
            return {GlobalOffer::AuthType::Registered};
        case AccountKit::AuthType::Anonymous:
            return {GlobalOffer::AuthType::Anonymous};
    }
    throw engine::ArgumentOutOfRangeException(
        "unknow value " + std::to_string(static_cast<int>(user->authType())), "accountKitAuth");
}

void AccountDynamicScreenKitBridge::AttachEmailAndOrPasswordToAnonymousUser(const std::string& email,
                                                                            const std::string& password,
                                                                            std::optional<bool> isRGPD,
                                                                            Callback callback) {
    auto done = [callback] { callback(true, ""); };
    // An empty password chooses the flow that attaches the address alone. Both branches share the
    // same success answer and the sign-up wording for failures, so a 409 in either tells the user
    // that the address is taken.
    if (password.empty()) {
        _accountManager->AddEmailToAnonymousUser(email, isRGPD.value_or(false), done, SignUpFailTo(callback));
    } else {
        _accountManager->AddEmailAndPasswordToAnonymousUser(email, password, done, SignUpFailTo(callback));
    }
}

void AccountDynamicScreenKitBridge::SignUpEmailUser(const std::string& email, const std::string& password,
                                                    std::optional<bool> isRGPD, Callback callback) {
    // The new user passed to the success handler is dropped: the callback only learns that it
    // worked, and reads the user through GetUserInfos.
    _accountManager->RegisterUserWithEmail(
        email, password, isRGPD.value_or(false),
        [callback](const AccountKit::EmailUser&) { callback(true, ""); }, SignUpFailTo(callback));
}

void AccountDynamicScreenKitBridge::SignInEmailUser(const std::string& email, const std::string& password,
                                                    Callback callback) {
    // Failures go through the sign-in wording, so a 401 becomes the wrong-credentials text while a
    // 400 stays a plain request error.
    _accountManager->ConnectUser(
        email, password, [callback](const AccountKit::EmailUser&) { callback(true, ""); },
        SignInFailTo(callback));
}

void AccountDynamicScreenKitBridge::GetMyCredentialAccountState(StateCallback callback) {
    _accountManager->GetMyEmail(
        [callback](const AccountKit::UserEmailState& state) {
            // On success the error is empty; on failure the address is empty and the confirm flag
            // false, so those two carry no meaning unless success is true.
            callback(true, state.email, state.needToConfirm, "");
        },
        [callback](const RequestError& error) { callback(false, "", false, error.ToString()); });
}

std::optional<std::string> AccountDynamicScreenKitBridge::GetAccessToken() {
    const AccountKit::OrvixUser* user = _accountManager->User();
    // Without a user there is no token to give, so callers must handle an absent value, for
    // instance before the kit has loaded its user.
    if (!user) {
        engine::Log::Warning("No User from account-kit found");
        return std::nullopt;
    }
    return user->token.AccessToken;
}

void AccountDynamicScreenKitBridge::SignInAppleUser(std::optional<bool> isRGPD, Callback callback) {
    // An absent consent is sent as false. Failures keep the request error's text, since the
    // localized messages are only chosen for the e-mail flows.
    _accountManager->SigninWithProviderAndLinkToAnonymous(
        AccountKit::ProviderEnum::Apple, isRGPD.value_or(false), [callback] { callback(true, ""); },
        FailTo(callback));
}

std::unique_ptr<GlobalOffer::IAccountManager> AccountKitBridgeModule::GetAccountManager(
    AccountKit::OrvixAccountManager* accountManager,
    Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager) {
    // The caller owns the bridge but not the two managers behind it, which have to outlive it.
    return std::make_unique<AccountDynamicScreenKitBridge>(accountManager, deviceManager);
}

// ---- push token ----------------------------------------------------------------------------------

AccountPushBridge::AccountPushBridge(Orvix::Kit::PushKit::IPushKit* pushKitManager,
                                     AccountKit::OrvixAccountManager* accountManager)
    : _pushKitManager(pushKitManager), _accountManager(accountManager) {
    Precondition::CheckNotNull("AccountPushBridge", _pushKitManager, _accountManager);
}

AccountPushBridge::~AccountPushBridge() = default;

void AccountPushBridge::Initialize() {
    // A second call must not subscribe again, or each token would be saved twice.
    if (_tokenSubscription.active()) return;
    _tokenSubscription =
        _pushKitManager->OnTokenReceived.Scoped([this](const std::string& token) { OnTokenReceived(token); });
}

void AccountPushBridge::OnTokenReceived(const std::string& token) {
    // Saving needs a ready account. An early token is copied into its own ready subscription, held
    // in the vector so that it stays active; two early tokens therefore give two saves, not just
    // the latest one.
    if (_accountManager->IsReady()) {
        Save(token);
    } else {
        _readySubscriptions.push_back(_accountManager->OnReady.Scoped([this, token] { Save(token); }));
    }
    // Logged for both paths, so this line does not mean that the token has been sent yet.
    engine::Log::Info("[PushAccountBridge] push token received");
}

void AccountPushBridge::Save(const std::string& token) {
    // The outcome is only logged; a failed save is not repeated here. Neither handler captures the
    // bridge, so an answer may come after it is destroyed.
    _accountManager->SavePushId(
        token, [] { engine::Log::Info("[PushAccountBridge] push token successfully sent"); },
        [](const RequestError& error) {
            engine::Log::Info("[PushAccountBridge] push token failed to be sent : " + error.ToString());
        });
}

// ---- push events ---------------------------------------------------------------------------------

EventPushBridge::EventPushBridge(Orvix::Kit::PushKit::IPushKit* pushKitManager,
                                 Event::EventManager* eventManager)
    : _pushKitManager(pushKitManager), _eventManager(eventManager) {
    Precondition::CheckNotNull("EventPushBridge", _pushKitManager, _eventManager);
}

EventPushBridge::~EventPushBridge() = default;

void EventPushBridge::Initialize() {
    if (_subscription.active()) return;
    // The event's value is serialized to JSON text, as the event manager is given a type and a
    // string.
    _subscription = _pushKitManager->SendEvent.Scoped([this](const Orvix::Kit::PushKit::PushEvent& event) {
        _eventManager->SendEvent(event.EventType, event.Value.ToJson());
    });
}

}  // namespace StompwellScripts::DynamicScreens
