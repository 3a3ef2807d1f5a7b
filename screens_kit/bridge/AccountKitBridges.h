#pragma once
// The adapters between the account kit, the push kit and the event manager:
// - AccountDynamicScreenKitBridge answers the screens kit's account hook from the account kit;
// - AccountPushBridge saves each push token to the user's account, once the account is ready;
// - EventPushBridge sends each push analytics event through the event manager.
// Push tokens are never written to the log.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "foundation/account/OrvixAccountManager.h"
#include "foundation/base/DeviceManager.h"
#include "screens_kit/bridge/AccountManager.h"
#include "services/events/EventManager.h"
#include "services/push/PushKit.h"

namespace StompwellScripts::DynamicScreens {

namespace AccountKit = Orvix::Kit::AccountKit;
namespace GlobalOffer = Orvix::Kit::DynamicView::GlobalOffer;

class AccountDynamicScreenKitBridge final : public GlobalOffer::IAccountManager {
public:
    // What a sign-up answers when the address already has an account (HTTP 409).
    static constexpr const char* AccountExistsKey = "account_exists_sign_in";
    // A sign-up the back end refuses as malformed (HTTP 400), a sign-in it refuses (HTTP 401),
    // and either failing to reach it.
    static constexpr const char* SignUpRefusedKey = "account_sign_up_refused";
    static constexpr const char* WrongCredentialsKey = "account_wrong_credentials";
    static constexpr const char* UnreachableKey = "account_unreachable";

    // Throws when either is null; both must outlive the bridge.
    AccountDynamicScreenKitBridge(AccountKit::OrvixAccountManager* accountManager,
                                  Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager);
    ~AccountDynamicScreenKitBridge() override;

    engine::Routine Initialize() override;
    GlobalOffer::UserInfos GetUserInfos() override;
    void AttachEmailAndOrPasswordToAnonymousUser(const std::string& email, const std::string& password,
                                                 std::optional<bool> isRGPD, Callback callback) override;
    void SignUpEmailUser(const std::string& email, const std::string& password, std::optional<bool> isRGPD,
                         Callback callback) override;
    void SignInEmailUser(const std::string& email, const std::string& password, Callback callback) override;
    void GetMyCredentialAccountState(StateCallback callback) override;
    std::optional<std::string> GetAccessToken() override;
    void SignInAppleUser(std::optional<bool> isRGPD, Callback callback) override;

private:
    void OnUserInfosChanged() { onUserInfosChanged.Raise(); }

    AccountKit::OrvixAccountManager* _accountManager;
    Orvix::Kit::BaseKit::Devices::DeviceManager* _deviceManager;
    engine::Subscription _userLoggedSubscription;
};

class AccountKitBridgeModule {
public:
    static std::unique_ptr<GlobalOffer::IAccountManager> GetAccountManager(
        AccountKit::OrvixAccountManager* accountManager,
        Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager);
};

class AccountPushBridge {
public:
    AccountPushBridge(Orvix::Kit::PushKit::IPushKit* pushKitManager,
                      AccountKit::OrvixAccountManager* accountManager);
    ~AccountPushBridge();
    void Initialize();

private:
    void OnTokenReceived(const std::string& token);
    void Save(const std::string& token);

    Orvix::Kit::PushKit::IPushKit* _pushKitManager;
    AccountKit::OrvixAccountManager* _accountManager;
    engine::Subscription _tokenSubscription;
    std::vector<engine::Subscription> _readySubscriptions;
};

class EventPushBridge {
public:
    EventPushBridge(Orvix::Kit::PushKit::IPushKit* pushKitManager, Event::EventManager* eventManager);
    ~EventPushBridge();
    void Initialize();

private:
    Orvix::Kit::PushKit::IPushKit* _pushKitManager;
    Event::EventManager* _eventManager;
    engine::Subscription _subscription;
};

}  // namespace StompwellScripts::DynamicScreens
