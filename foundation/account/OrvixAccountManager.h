#pragma once
// The account kit: one account per installation on the account back end. It registers an
// anonymous account at the first start, lets the user attach an e-mail, sign up or sign in by
// e-mail or link a provider sign-in, refreshes the access token when a request carrying it is
// refused with 401 (one refresh and one replay at most), queues push-id saves until a user is
// logged in, and keeps the user in the account file.
//
// Main thread only; callbacks come back on the main thread. Bodies and answers carry passwords
// and tokens: they are never logged, and failures handed to callers have every secret the kit
// knows of masked.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Liveness.h"
#include "engine/core/MainThreadQueue.h"
#include "foundation/account/AccountRecords.h"
#include "foundation/account/OrvixAccountStorage.h"
#include "foundation/base/AsyncJobExecutor.h"
#include "foundation/base/DeviceManager.h"
#include "foundation/base/IRefreshTokenRequestSender.h"
#include "foundation/base/LogLevel.h"
#include "foundation/base/RequestError.h"

namespace Orvix::Kit::AccountKit {

using BaseKit::Network::RequestError;
using OnFail = std::function<void(const RequestError&)>;
using OnSuccess = std::function<void()>;

struct ProviderCredentials {
    std::string AccessToken;
    ProviderEnum provider = ProviderEnum::Facebook;
};

// Sign in with Apple. Only the fallback exists on this platform.
class IAppleAuthManager {
public:
    virtual ~IAppleAuthManager() = default;
    // onCredential receives the identity token's bytes; onError (code, text, localised text).
    virtual void LoginWithAppleId(
        std::function<void(const std::string& identityToken)> onCredential,
        std::function<void(int, const std::string&, const std::string&)> onError) = 0;
    virtual void Update() = 0;
};

// Throws engine::Exception "You use iOS Auth in this plateform" from every operation.
class FallbackAppleAuthManager final : public IAppleAuthManager {
public:
    void LoginWithAppleId(std::function<void(const std::string&)>,
                          std::function<void(int, const std::string&, const std::string&)>) override;
    void Update() override;
};

// Anonymous credentials shared through an iOS app group; on Android it shares nothing.
class IOSAppGroupBridge {
public:
    IOSAppGroupBridge(std::string appGroup, bool isProd) : _appGroup(std::move(appGroup)), _isProd(isProd) {}
    std::optional<std::string> GetUsername() const { return std::nullopt; }
    std::optional<std::string> GetUserPassword() const { return std::nullopt; }
    void SetUsername(const std::string&) {}
    void SetPassword(const std::string&) {}

private:
    std::string _appGroup;
    bool _isProd;
};

// The back end's two bases per environment.
struct AccountUrls {
    std::string devAuthUrl;
    std::string devApiUrl;
    std::string prodAuthUrl;
    std::string prodApiUrl;
};

class OrvixAccountManager {
public:
    virtual ~OrvixAccountManager() = default;
    engine::Event<> OnUserLogged;
    // Raised once, when the kit first knows its user state.
    engine::Event<> OnReady;
    virtual bool IsReady() const = 0;
    virtual const OrvixUser* User() const = 0;

    // Each throws engine::Exception "callback should be provide" for a null callback.
    virtual void RegisterUserWithEmail(const std::string& email, const std::string& password,
                                       bool acceptTerms, std::function<void(const EmailUser&)> onSuccess,
                                       OnFail onFail) = 0;
    virtual void SigninWithProviderAndLinkToAnonymous(ProviderEnum provider, bool acceptTerms,
                                                      OnSuccess onSuccess, OnFail onFail) = 0;
    virtual void ConnectUser(const std::string& email, const std::string& password,
                             std::function<void(const EmailUser&)> onSuccess, OnFail onFail) = 0;
    virtual void AddEmailToAnonymousUser(const std::string& email, bool acceptTerms, OnSuccess onSuccess,
                                         OnFail onFail) = 0;
    virtual void AddEmailAndPasswordToAnonymousUser(const std::string& email, const std::string& password,
                                                    OnSuccess onSuccess, OnFail onFail) = 0;
    virtual void GetMyEmail(std::function<void(const UserEmailState&)> onSuccess, OnFail onFail) = 0;
    // Waits for a user when there is none yet.
    virtual void SavePushId(const std::string& pushId, OnSuccess onSuccess, OnFail onFail) = 0;
};

class OrvixAccountManagerImpl final : public OrvixAccountManager {
public:
    // Builds on the main thread; starts the social SDK and the user connection at once.
    OrvixAccountManagerImpl(std::unique_ptr<OrvixAccountStorage> storage,
                            BaseKit::Devices::DeviceManager* deviceManager,
                            std::unique_ptr<BaseKit::Network::IRefreshTokenRequestSender> requestSender,
                            std::unique_ptr<IAppleAuthManager> appleAuthManager,
                            BaseKit::Async::AsyncJobExecutor* asyncJobExecutor, std::string deviceType,
                            std::string installationId, std::string appKey, std::string iOSAppGroup,
                            bool isProd, const AccountUrls& urls);
    ~OrvixAccountManagerImpl() override;

    bool IsReady() const override { return _isReady; }
    const OrvixUser* User() const override { return _user.get(); }

    void RegisterUserWithEmail(const std::string& email, const std::string& password, bool acceptTerms,
                               std::function<void(const EmailUser&)> onSuccess, OnFail onFail) override;
    void SigninWithProviderAndLinkToAnonymous(ProviderEnum provider, bool acceptTerms, OnSuccess onSuccess,
                                              OnFail onFail) override;
    void ConnectUser(const std::string& email, const std::string& password,
                     std::function<void(const EmailUser&)> onSuccess, OnFail onFail) override;
    void AddEmailToAnonymousUser(const std::string& email, bool acceptTerms, OnSuccess onSuccess,
                                 OnFail onFail) override;
    void AddEmailAndPasswordToAnonymousUser(const std::string& email, const std::string& password,
                                            OnSuccess onSuccess, OnFail onFail) override;
    void GetMyEmail(std::function<void(const UserEmailState&)> onSuccess, OnFail onFail) override;
    void SavePushId(const std::string& pushId, OnSuccess onSuccess, OnFail onFail) override;

private:
    struct PendingRequest {
        std::function<void()> resend;
        OnFail onFail;
    };
    using WrapperPtr = std::shared_ptr<BaseKit::Network::IWebRequestRetryWrapper>;

    void InitializeUserConnection();
    void InitializeAnonymousUser();
    void BecomeReady();
    void SetUser(std::unique_ptr<OrvixUser> user);
    void WhenUserLogged(const OrvixUserResponse& response, const std::string& email);
    void RunPendingRequests();
    void AddAPendingRequest(std::function<void()> resend, OnFail onFail);
    void SigninWithProvider(ProviderEnum provider, std::function<void(const ProviderCredentials&)> onSuccess,
                            OnFail onFail);
    void SigninWithFacebook(std::function<void(const ProviderCredentials&)> onSuccess, OnFail onFail);
    void LinkProviderToAnonymousUser(const ProviderCredentials& credentials, bool acceptTerms,
                                     OnSuccess onSuccess, OnFail onFail);
    void OnTokenRefreshed(const std::string& body);

    bool HasAccessToken() const;
    std::string GetApiToken() const;
    std::string GetRefreshToken() const;

    // A wrapper whose every try is a fresh POST (or GET without body) of the body, carrying the
    // current access token when `auth`.
    WrapperPtr Request(std::string method, std::string url, std::string body, bool auth);
    // Sends and reads the answer into T; an answer that cannot be read fails as NetworkError.
    template <class T>
    void Send(WrapperPtr request, std::function<void(T)> onSuccess, OnFail onFail);
    void SendDone(WrapperPtr request, OnSuccess onSuccess, OnFail onFail);
    // The callback with every known secret (and the extra ones) masked in the error.
    OnFail Masked(OnFail onFail, std::vector<std::string> extraSecrets = {}) const;
    // Runs `action` on the main thread later, unless the kit is gone by then.
    void Post(std::function<void()> action);

    std::unique_ptr<OrvixAccountStorage> _storage;
    BaseKit::Devices::DeviceManager* _deviceManager;
    std::unique_ptr<BaseKit::Network::IRefreshTokenRequestSender> _requestSender;
    std::unique_ptr<IAppleAuthManager> _appleAuthManager;
    BaseKit::Async::AsyncJobExecutor* _asyncJobExecutor;
    std::string _deviceType;
    std::string _installationId;
    std::string _appKey;
    std::string _authUrl;
    std::string _apiUrl;
    IOSAppGroupBridge _appGroupBridge;
    engine::MainThreadQueue& _mainThread;
    engine::Liveness _liveness;

    bool _isReady = false;
    bool _isConnectionInProgress = false;
    std::unique_ptr<OrvixUser> _user;
    std::vector<PendingRequest> _pendingRequests;
};

class AccountKitModule {
public:
    // The executor and the device manager must not be null; the key store must outlive the kit.
    static std::unique_ptr<OrvixAccountManager> GetOrvixAccountManager(
        BaseKit::Async::AsyncJobExecutor* asyncJobExecutor, BaseKit::Devices::DeviceManager* deviceManager,
        const std::string& deviceType, const std::string& installationId, const std::string& appKey,
        const std::string& iOSAppGroup, bool isProd, BaseKit::LogLevel logLevel, const AccountUrls& urls,
        platform::os::KeyStore* keyStore);
};

}  // namespace Orvix::Kit::AccountKit
