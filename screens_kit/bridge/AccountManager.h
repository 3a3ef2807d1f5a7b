#pragma once
// The screens kit's view of the account: the user's sign-in state and the sign-in flows that
// server-driven pages run. Callbacks of the flows receive (true, "") on success and (false, the
// failure's text) on failure; no text carries a token or password.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"

namespace Orvix::Kit::DynamicView::GlobalOffer {

enum class AuthType { None = 0, Anonymous = 1, Registered = 2 };

struct UserInfos {
    AuthType authType = AuthType::None;
};

class IAccountManager {
public:
    using Callback = std::function<void(bool success, const std::string& error)>;
    // (success, e-mail, needs confirming, error).
    using StateCallback = std::function<void(bool success, const std::string& email, bool needToConfirm,
                                             const std::string& error)>;

    virtual ~IAccountManager() = default;
    engine::Event<> onUserInfosChanged;
    // Ends once the account kit knows its user.
    virtual engine::Routine Initialize() = 0;
    virtual UserInfos GetUserInfos() = 0;
    // An absent isRGPD counts as false.
    virtual void AttachEmailAndOrPasswordToAnonymousUser(const std::string& email,
                                                         const std::string& password,
                                                         std::optional<bool> isRGPD, Callback callback) = 0;
    virtual void SignUpEmailUser(const std::string& email, const std::string& password,
                                 std::optional<bool> isRGPD, Callback callback) = 0;
    virtual void SignInEmailUser(const std::string& email, const std::string& password,
                                 Callback callback) = 0;
    virtual void GetMyCredentialAccountState(StateCallback callback) = 0;
    virtual std::optional<std::string> GetAccessToken() = 0;
    virtual void SignInAppleUser(std::optional<bool> isRGPD, Callback callback) = 0;
};

}  // namespace Orvix::Kit::DynamicView::GlobalOffer

namespace StompwellScripts::DynamicScreens {
using Orvix::Kit::DynamicView::GlobalOffer::IAccountManager;
}  // namespace StompwellScripts::DynamicScreens
