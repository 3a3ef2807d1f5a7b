/*
 * Keeps the current account in _user and sends the account requests around it. Construction loads
 * the stored user or, if there is none, registers an anonymous one; BecomeReady then announces the
 * outcome. Each operation builds a retrying request with Request and hands it to the shared sender
 * through Send or SendDone, with its failure callback wrapped by Masked. Answers that change the
 * account go through SetUser, which replaces _user and writes it to storage. A push-id save
 * without an access token waits in _pendingRequests until a connection attempt ends, then is sent
 * again or failed.
 */
#include "foundation/account/OrvixAccountManager.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "foundation/account/AccountKitUtils.h"
#include "foundation/base/Precondition.h"
#include "foundation/base/RefreshTokenRequestSender.h"
#include "foundation/base/WebRequestRetryWrapper.h"
#include "platform/sdk/Sdks.h"

namespace Orvix::Kit::AccountKit {

namespace {

const engine::Logger kLog("OrvixAccountManager");
using BaseKit::Network::IWebRequestRetryWrapper;
using BaseKit::Network::RequestErrorStatus;
using BaseKit::Network::WebRequestRetryWrapper;
using Body = nlohmann::ordered_json;

// One try's limit is given both to the web request and to its retry wrapper, so the two must stay
// equal. The total is twice that, 2 x 15 = 30.
constexpr int kTryTimeout = 15;
constexpr int kTotalTimeout = 30;

// Runs in the caller's own stack before anything is sent or queued, so a null callback shows up as
// an exception there and not later, when an answer arrives. One null among several is enough to
// throw.
template <class... Callbacks>
void CheckCallbacks(const Callbacks&... callbacks) {
    if ((!callbacks || ...)) throw engine::Exception("callback should be provide");
}

// Replaces each occurrence in place. With the secret "abc", "t=abc&u=abc" is hit at 2, the search
// goes on from 5, hits again at 8, and the text ends as "t=***&u=***".
void Mask(std::string& text, const std::vector<std::string>& secrets) {
    for (const std::string& secret : secrets) {
        // An empty secret matches at every position and would insert stars without end. Callers
        // may therefore pass an empty password or token.
        if (secret.empty()) continue;
        // The search resumes after the three stars just written, so a secret that itself consists
        // of stars cannot match its own replacement and loop forever.
        for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
            text.replace(at, secret.size(), "***");
    }
}

// The failed request carried a token and was refused for it.
bool IsTokenError(IWebRequestRetryWrapper& wrapper) {
    // A request that got no HTTP answer says nothing about the token, so it must not start a
    // refresh.
    if (wrapper.requestStatus() != RequestErrorStatus::HttpError) return false;
    const platform::http::WebRequest* request = wrapper.Request();
    if (!request || request->responseCode() != 401) return false;
    // The 401 counts only if a non-empty token was sent. A login refused with 401 for a wrong
    // password carries no Authorization header and so stays an ordinary failure.
    for (const auto& [name, value] : request->requestHeaders())
        if (name == "Authorization" && !value.empty()) return true;
    return false;
}

// For the log: the server's answer is left out.
std::string ForLog(RequestError error) {
    // The error is taken by value, so this changes the logged copy only and leaves the one that
    // callers receive intact.
    if (error.serverDetail && !error.serverDetail->empty()) error.serverDetail = "(not logged)";
    return error.ToString();
}

}  // namespace

// Throws at once and calls neither callback; SigninWithProvider turns the exception into a failure
// for its caller.
void FallbackAppleAuthManager::LoginWithAppleId(
    std::function<void(const std::string&)>,
    std::function<void(int, const std::string&, const std::string&)>) {
    throw engine::Exception("You use iOS Auth in this plateform");
}

void FallbackAppleAuthManager::Update() {
    throw engine::Exception("You use iOS Auth in this plateform");
}

// Picks the production or development pair of bases once, for the kit's whole life. The engine
// must already be running, because its main thread queue is kept by reference. When a stored user
// is found, OnReady is raised before the constructor returns, so a caller has to look at IsReady()
// as well as subscribe.
OrvixAccountManagerImpl::OrvixAccountManagerImpl(
    std::unique_ptr<OrvixAccountStorage> storage, BaseKit::Devices::DeviceManager* deviceManager,
    std::unique_ptr<BaseKit::Network::IRefreshTokenRequestSender> requestSender,
    std::unique_ptr<IAppleAuthManager> appleAuthManager, BaseKit::Async::AsyncJobExecutor* asyncJobExecutor,
    std::string deviceType, std::string installationId, std::string appKey, std::string iOSAppGroup,
    bool isProd, const AccountUrls& urls)
    : _storage(std::move(storage)),
      _deviceManager(deviceManager),
      _requestSender(std::move(requestSender)),
      _appleAuthManager(std::move(appleAuthManager)),
      _asyncJobExecutor(asyncJobExecutor),
      _deviceType(std::move(deviceType)),
      _installationId(std::move(installationId)),
      _appKey(std::move(appKey)),
      _authUrl(isProd ? urls.prodAuthUrl : urls.devAuthUrl),
      _apiUrl(isProd ? urls.prodApiUrl : urls.devApiUrl),
      _appGroupBridge(std::move(iOSAppGroup), isProd),
      _mainThread(engine::Engine::Current().mainThread()) {
    BaseKit::Utils::Precondition::CheckNotNull("OrvixAccountManagerImpl", _storage.get(), _deviceManager,
                                               _requestSender.get(), _appleAuthManager.get(),
                                               _asyncJobExecutor);
    // The three hooks are installed before InitializeUserConnection below, which may send the
    // first request. The refresh token is read when the refresh request is created, not here, so a
    // user who logs in later is covered.
    _requestSender->SetRefreshTokenCreatorFunction([this] {
        auto request = AccountKitUtils::CreateJsonPostRequestWithResponse(
            _authUrl + "/token/refresh", Body{{"refresh_token", GetRefreshToken()}}.dump());
        request->SetTimeout(kTryTimeout);
        return request;
    });
    _requestSender->SetOnTokenRequestSuccess([this](const std::string& body) { OnTokenRefreshed(body); });
    _requestSender->SetIsTokenErrorFunction(IsTokenError);

    auto& social = platform::sdk::SocialSdk::Shared();
    if (social.IsInitialized()) {
        social.ActivateApp();
    } else {
        // The callback captures nothing of the kit, so it does not matter whether the kit still
        // exists when the SDK has finished starting.
        social.Init([] { platform::sdk::SocialSdk::Shared().ActivateApp(); });
    }
    InitializeUserConnection();
}

OrvixAccountManagerImpl::~OrvixAccountManagerImpl() = default;

// ---- user connection -------------------------------------------------------------------------

void OrvixAccountManagerImpl::InitializeUserConnection() {
    // A stored user that cannot be read is treated like none: the error is logged and a new
    // anonymous account is registered, which overwrites the stored user once it succeeds.
    try {
        _user = _storage->ReadStoredUser();
    } catch (const engine::Exception& e) {
        kLog.Error(std::string("the stored user cannot be used: ") + e.what());
        _user.reset();
    }
    if (!_user) {
        InitializeAnonymousUser();
        return;
    }
    // Also reached from AddAPendingRequest, when requests are already waiting. BecomeReady then
    // does nothing if the kit was ready before, and the queue is settled here because no answer
    // will come to do it.
    BecomeReady();
    if (!_pendingRequests.empty()) RunPendingRequests();
}

void OrvixAccountManagerImpl::InitializeAnonymousUser() {
    // Set before sending, so that saves arriving meanwhile only join the queue and do not start a
    // second registration.
    _isConnectionInProgress = true;
    const std::string body =
        Body{{"appKey", _appKey}, {"deviceType", _deviceType}, {"installationId", _installationId}}.dump();
    Send<OrvixAnonymousUserResponse>(
        Request("POST", _authUrl + "/user/anonymous/register", body, false),
        [this](const OrvixAnonymousUserResponse& response) {
            // The user must be in place before the queue runs, because RunPendingRequests decides
            // by the access token. The flag is cleared first too, so that a request queued from a
            // callback can start a new connection.
            SetUser(std::make_unique<AnonymousUser>(OrvixAccountDataParser::GetAnonymousUser(response)));
            _isConnectionInProgress = false;
            RunPendingRequests();
            OnUserLogged.Raise();
            BecomeReady();
        },
        Masked([this](const RequestError& error) {
            // A failed registration still makes the kit ready, with User() null. Waiting requests
            // fail with the not-connected error, and the next push-id save starts another attempt.
            _isConnectionInProgress = false;
            RunPendingRequests();
            BecomeReady();
            kLog.Error("the anonymous account could not be registered; going on without a user:\n" +
                       ForLog(error));
        }));
}

void OrvixAccountManagerImpl::BecomeReady() {
    if (_isReady) return;
    // Set before the event is raised, so handlers already see IsReady() as true. Later connection
    // attempts come through here as well and stop at the check above.
    _isReady = true;
    OnReady.Raise();
}

// The user must not be null. The previous object is destroyed here, so pointers obtained from
// User() and references handed to callbacks do not outlive the next call.
void OrvixAccountManagerImpl::SetUser(std::unique_ptr<OrvixUser> user) {
    _user = std::move(user);
    _storage->WriteUser(*_user);
}

// Common end of e-mail sign-up and login. It leaves an EmailUser in _user, which the callers'
// casts rely on. Waiting requests go out first, then OnUserLogged is raised, and the operation's
// own onSuccess comes last.
void OrvixAccountManagerImpl::WhenUserLogged(const OrvixUserResponse& response, const std::string& email) {
    SetUser(std::make_unique<EmailUser>(OrvixAccountDataParser::GetEmailUser(response, email)));
    _isConnectionInProgress = false;
    RunPendingRequests();
    OnUserLogged.Raise();
}

void OrvixAccountManagerImpl::AddAPendingRequest(std::function<void()> resend, OnFail onFail) {
    // Queued before the connection is started, because InitializeUserConnection may find a stored
    // user and empty the queue before it returns. If a connection is already in progress, its end
    // runs the queue.
    _pendingRequests.push_back({std::move(resend), std::move(onFail)});
    if (!_isConnectionInProgress) InitializeUserConnection();
}

void OrvixAccountManagerImpl::RunPendingRequests() {
    std::vector<PendingRequest> pending;
    // The queue is emptied before any callback runs. A callback that queues something new then
    // adds to the fresh vector and does not disturb the loop over this one.
    pending.swap(_pendingRequests);
    if (HasAccessToken()) {
        for (auto& request : pending) request.resend();
    } else {
        for (auto& request : pending) request.onFail(AccountKitUtils::GetNotConnectedRequestError());
    }
}

// Called by the request sender with the body of a successful refresh. The new access token is
// written to storage at once, so the next start does not begin with the old one.
void OrvixAccountManagerImpl::OnTokenRefreshed(const std::string& body) {
    RefreshTokenResponse response;
    try {
        response = nlohmann::json::parse(body).get<RefreshTokenResponse>();
    } catch (const nlohmann::json::exception&) {
        kLog.Error("the token refresh answer cannot be read; the tokens are kept");
        return;
    }
    // Without a user there is nothing the new token could belong to, so the answer is dropped.
    if (!_user) return;
    _user->token.RefreshAccessToken(response);
    _storage->WriteUser(*_user);
}

// Checks only that a token is present, not its expiration time. An expired token still counts, and
// is replaced after the back end answers 401.
bool OrvixAccountManagerImpl::HasAccessToken() const {
    return _user && !_user->token.AccessToken.empty();
}
std::string OrvixAccountManagerImpl::GetApiToken() const {
    return _user ? _user->token.AccessToken : std::string();
}
std::string OrvixAccountManagerImpl::GetRefreshToken() const {
    return _user ? _user->token.RefreshToken : std::string();
}

// ---- operations --------------------------------------------------------------------------------

void OrvixAccountManagerImpl::RegisterUserWithEmail(const std::string& email, const std::string& password,
                                                    bool acceptTerms,
                                                    std::function<void(const EmailUser&)> onSuccess,
                                                    OnFail onFail) {
    CheckCallbacks(onSuccess, onFail);
    Body body{{"appKey", _appKey}, {"deviceType", _deviceType}, {"installationId", _installationId}};
    // An empty password is left out of the body entirely, not sent as an empty string. The body is
    // an ordered JSON object, so members go out in the order they are added.
    if (!password.empty()) body["password"] = password;
    body["email"] = email;
    body["lang"] = _deviceManager->GetLangCode();
    body["acceptTerms"] = acceptTerms;
    Send<OrvixUserResponse>(
        Request("POST", _authUrl + "/user/mail/register", body.dump(), false),
        [this, email, onSuccess](const OrvixUserResponse& response) {
            WhenUserLogged(response, email);
            // The cast holds because WhenUserLogged has just stored an EmailUser. The reference
            // points into _user, so a callback that wants to keep the data has to copy it.
            onSuccess(static_cast<const EmailUser&>(*_user));
        },
        Masked(onFail, {password}));
}

void OrvixAccountManagerImpl::ConnectUser(const std::string& email, const std::string& password,
                                          std::function<void(const EmailUser&)> onSuccess, OnFail onFail) {
    CheckCallbacks(onSuccess, onFail);
    const Body body{{"appKey", _appKey},
                    {"deviceType", _deviceType},
                    {"installationId", _installationId},
                    {"password", password},
                    {"email", email}};
    // Sent without the Authorization header, as sign-up is: the credentials are in the body and no
    // current user is needed. The password is passed to Masked as an extra secret because the kit
    // does not store it.
    Send<OrvixUserResponse>(
        Request("POST", _authUrl + "/user/mail/login", body.dump(), false),
        [this, email, onSuccess](const OrvixUserResponse& response) {
            WhenUserLogged(response, email);
            onSuccess(static_cast<const EmailUser&>(*_user));
        },
        Masked(onFail, {password}));
}

void OrvixAccountManagerImpl::AddEmailToAnonymousUser(const std::string& email, bool acceptTerms,
                                                      OnSuccess onSuccess, OnFail onFail) {
    CheckCallbacks(onSuccess, onFail);
    // Fails at once, before this method returns, and is not queued; only SavePushId waits for a
    // user.
    if (!HasAccessToken()) return onFail(AccountKitUtils::GetNotConnectedRequestError());
    const Body body{{"email", email}, {"accept_terms", acceptTerms}};
    // Success means only that the back end accepted the address. The user in memory and in storage
    // keeps its kind. The next method posts to the same path with a password in place of the terms
    // flag.
    SendDone(Request("POST", _authUrl + "/user/me/mail/add", body.dump(), true), std::move(onSuccess),
             Masked(onFail));
}

void OrvixAccountManagerImpl::AddEmailAndPasswordToAnonymousUser(const std::string& email,
                                                                 const std::string& password,
                                                                 OnSuccess onSuccess, OnFail onFail) {
    CheckCallbacks(onSuccess, onFail);
    if (!HasAccessToken()) return onFail(AccountKitUtils::GetNotConnectedRequestError());
    const Body body{{"email", email}, {"password", password}};
    SendDone(Request("POST", _authUrl + "/user/me/mail/add", body.dump(), true), std::move(onSuccess),
             Masked(onFail, {password}));
}

void OrvixAccountManagerImpl::GetMyEmail(std::function<void(const UserEmailState&)> onSuccess,
                                         OnFail onFail) {
    CheckCallbacks(onSuccess, onFail);
    // Like the e-mail additions, this needs a token now and does not wait. The answer is passed on
    // to the caller and not kept in the user.
    if (!HasAccessToken()) return onFail(AccountKitUtils::GetNotConnectedRequestError());
    Send<EmailResponse>(
        Request("GET", _apiUrl + "/me/email", std::string(), true),
        [onSuccess](const EmailResponse& response) {
            onSuccess(OrvixAccountDataParser::GetUserEmailState(response));
        },
        Masked(onFail));
}

void OrvixAccountManagerImpl::SavePushId(const std::string& pushId, OnSuccess onSuccess, OnFail onFail) {
    if (!HasAccessToken()) {
        CheckCallbacks(onSuccess, onFail);
        // The retry calls this method again from the start. RunPendingRequests does so only once a
        // token exists, so the second pass takes the sending branch below, with the token of the
        // user who has logged in by then.
        AddAPendingRequest([this, pushId, onSuccess, onFail] { SavePushId(pushId, onSuccess, onFail); },
                           onFail);
        return;
    }
    CheckCallbacks(onSuccess, onFail);
    const Body body{{"push_id", pushId}};
    SendDone(Request("POST", _apiUrl + "/installation/push-id", body.dump(), true), std::move(onSuccess),
             Masked(onFail, {pushId}));
}

// ---- provider sign-in --------------------------------------------------------------------------

void OrvixAccountManagerImpl::SigninWithProviderAndLinkToAnonymous(ProviderEnum provider, bool acceptTerms,
                                                                   OnSuccess onSuccess, OnFail onFail) {
    // Works in two steps that share onFail: the provider sign-in yields credentials, then these
    // are linked on the back end. Nothing about the user changes until the second step succeeds.
    CheckCallbacks(onSuccess, onFail);
    SigninWithProvider(
        provider,
        [this, acceptTerms, onSuccess, onFail](const ProviderCredentials& credentials) {
            LinkProviderToAnonymousUser(credentials, acceptTerms, onSuccess, onFail);
        },
        onFail);
}

void OrvixAccountManagerImpl::SigninWithProvider(ProviderEnum provider,
                                                 std::function<void(const ProviderCredentials&)> onSuccess,
                                                 OnFail onFail) {
    switch (provider) {
        case ProviderEnum::Facebook:
            SigninWithFacebook(std::move(onSuccess), std::move(onFail));
            return;
        case ProviderEnum::Apple:
            // The fallback manager reports by throwing, and callers expect onFail, so the
            // exception becomes an error with code 0. With the manager that AccountKitModule
            // supplies, an Apple sign-in ends here.
            try {
                _appleAuthManager->LoginWithAppleId(
                    [onSuccess](const std::string& identityToken) {
                        onSuccess(ProviderCredentials{identityToken, ProviderEnum::Apple});
                    },
                    [onFail](int code, const std::string& text, const std::string& localized) {
                        onFail(RequestError(RequestErrorStatus::None, code, text, localized));
                    });
            } catch (const engine::Exception& e) {
                onFail(RequestError(RequestErrorStatus::None, 0, e.what(), std::string()));
            }
            return;
    }
    // Reached only by a value outside the enum, such as a cast integer, because both cases return.
    throw engine::ArgumentOutOfRangeException("unknown provider", "provider");
}

void OrvixAccountManagerImpl::SigninWithFacebook(std::function<void(const ProviderCredentials&)> onSuccess,
                                                 OnFail onFail) {
    // Shared by both paths at the end: run directly when the SDK is up, or posted once its
    // start-up has called back.
    auto login = [this, onSuccess, onFail] {
        auto& social = platform::sdk::SocialSdk::Shared();
        // The start-up callback alone does not prove success, so the state is checked again before
        // the login dialog is opened.
        if (!social.IsInitialized()) {
            onFail(RequestError(RequestErrorStatus::None, 0, "Facebook fail to initialize", std::string()));
            return;
        }
        social.LogInWithReadPermissions(
            {"public_profile", "email"},
            [this, onSuccess, onFail](const platform::sdk::SocialLoginResult& result) {
                // The result is copied into the action because it runs later from the main thread
                // queue, after the SDK's callback has returned. The access token comes from the
                // SDK at that moment, not from the result, hence the extra IsLoggedIn check.
                Post([onSuccess, onFail, result] {
                    auto& sdk = platform::sdk::SocialSdk::Shared();
                    if (!result.cancelled && result.error.empty() && sdk.IsLoggedIn()) {
                        onSuccess(ProviderCredentials{sdk.CurrentAccessToken(), ProviderEnum::Facebook});
                    } else {
                        // A cancelled sign-in is a failure too; callers can tell it from an SDK
                        // error by the text "cancelled".
                        onFail(RequestError(RequestErrorStatus::None, 0, "Facebook Error",
                                            result.cancelled ? std::string("cancelled") : result.error));
                    }
                });
            });
    };
    auto& social = platform::sdk::SocialSdk::Shared();
    if (social.IsInitialized()) {
        login();
    } else {
        social.Init([this, login] { Post(login); });
    }
}

void OrvixAccountManagerImpl::LinkProviderToAnonymousUser(const ProviderCredentials& credentials,
                                                          bool acceptTerms, OnSuccess onSuccess,
                                                          OnFail onFail) {
    const ProviderEnum provider = credentials.provider;
    const Body body{{"token", credentials.AccessToken}, {"accept_terms", acceptTerms}};
    // The provider's wire name is part of the path: Apple gives /user/me/provider/apple/add. The
    // provider's token travels in the body, while the header carries the current user's own token.
    SendDone(
        Request("POST", _authUrl + "/user/me/provider/" + WireName(provider) + "/add", body.dump(), true),
        [this, provider, onSuccess] {
            // An e-mail user stays an e-mail user after linking, and OnUserLogged is not raised
            // for it. An anonymous user becomes a ProviderUser, a record with no anonymous name or
            // password; a provider user takes on the newly linked provider. onSuccess is called in
            // each case.
            if (_user && _user->authType() != AuthType::Email) {
                SetUser(std::make_unique<ProviderUser>(
                    OrvixAccountDataParser::GetProviderUser(*_user, provider)));
                OnUserLogged.Raise();
            }
            onSuccess();
        },
        Masked(onFail, {credentials.AccessToken}));
}

// ---- requests ----------------------------------------------------------------------------------

OrvixAccountManagerImpl::WrapperPtr OrvixAccountManagerImpl::Request(std::string method, std::string url,
                                                                     std::string body, bool auth) {
    // Run anew for each try, so the token is read at that moment and a replay after a refresh
    // carries the new one. A token fixed when the request was built would be refused again.
    // Methods other than "POST" become a GET and ignore the body.
    auto creator = [this, method = std::move(method), url = std::move(url), body = std::move(body), auth] {
        auto request = method == "POST" ? AccountKitUtils::CreateJsonPostRequestWithResponse(url, body)
                                        : platform::http::WebRequest::Get(url);
        if (auth) request->SetRequestHeader("Authorization", GetApiToken());
        request->SetTimeout(kTryTimeout);
        return request;
    };
    return std::make_shared<WebRequestRetryWrapper>(std::move(creator), nullptr, kTryTimeout, kTotalTimeout,
                                                    0);
}

template <class T>
void OrvixAccountManagerImpl::Send(WrapperPtr request, std::function<void(T)> onSuccess, OnFail onFail) {
    // Taken before the request is moved into the sender below. The callback holds a plain pointer,
    // so the wrapper must still exist while the answer is being handled.
    IWebRequestRetryWrapper* wrapper = request.get();
    BaseKit::Network::RequestSender::OnText onText = [wrapper, onSuccess, onFail](const std::string& body) {
        T value;
        try {
            value = nlohmann::json::parse(body).get<T>();
        } catch (const nlohmann::json::exception& e) {
            // A parse error quotes the answer; only its kind is kept.
            const std::string what = dynamic_cast<const nlohmann::json::parse_error*>(&e)
                                         ? std::string("the answer is not JSON")
                                         : std::string(e.what());
            // Keeps the HTTP code next to the parse failure: a 200 answer with broken JSON arrives
            // as NetworkError with code 200. Without a request object the code is 0.
            const std::int64_t code = wrapper->Request() ? wrapper->Request()->responseCode() : 0;
            onFail(RequestError(RequestErrorStatus::NetworkError, code, "data parsing error : " + what,
                                std::nullopt));
            return;
        }
        // Outside the try block, so a JSON exception thrown by the caller's own callback is not
        // reported as an unreadable answer.
        onSuccess(std::move(value));
    };
    // The text callback has its own copies of both callbacks, so moving onFail here does not empty
    // the one it uses.
    _requestSender->RequestJob(std::move(request), std::move(onText), std::move(onFail), true);
}

// For operations where success itself is the whole result: the answer's body is neither parsed nor
// passed on.
void OrvixAccountManagerImpl::SendDone(WrapperPtr request, OnSuccess onSuccess, OnFail onFail) {
    _requestSender->RequestJob(std::move(request),
                               BaseKit::Network::RequestSender::OnDone(std::move(onSuccess)),
                               std::move(onFail), true);
}

// The extra secrets are those that _user does not hold, such as a typed password, a push id or a
// provider's token.
OnFail OrvixAccountManagerImpl::Masked(OnFail onFail, std::vector<std::string> extraSecrets) const {
    return [this, onFail = std::move(onFail),
            extraSecrets = std::move(extraSecrets)](const RequestError& error) {
        // The list is put together when the error arrives, not when the request is built, so it
        // includes tokens that a refresh or a login has stored in between.
        std::vector<std::string> secrets = extraSecrets;
        if (_user) {
            secrets.push_back(_user->token.AccessToken);
            secrets.push_back(_user->token.RefreshToken);
            if (auto* anonymous = dynamic_cast<const AnonymousUser*>(_user.get()))
                secrets.push_back(anonymous->anonymousPassword);
        }
        // The error comes in as const, so a copy is masked. Both the detail and the server's own
        // text are covered, since either may repeat what was sent.
        RequestError masked = error;
        Mask(masked.detail, secrets);
        if (masked.serverDetail) Mask(*masked.serverDetail, secrets);
        onFail(masked);
    };
}

void OrvixAccountManagerImpl::Post(std::function<void()> action) {
    // The observer is taken now and travels with the action. If the kit is destroyed before the
    // queue reaches it, the action is dropped and its captured pointers are not used.
    engine::LivenessObserver liveness = _liveness.Observe();
    _mainThread.Post([liveness, action = std::move(action)] {
        if (liveness.alive()) action();
    });
}

// ---- module ------------------------------------------------------------------------------------

std::unique_ptr<OrvixAccountManager> AccountKitModule::GetOrvixAccountManager(
    BaseKit::Async::AsyncJobExecutor* asyncJobExecutor, BaseKit::Devices::DeviceManager* deviceManager,
    const std::string& deviceType, const std::string& installationId, const std::string& appKey,
    const std::string& iOSAppGroup, bool isProd, BaseKit::LogLevel logLevel, const AccountUrls& urls,
    platform::os::KeyStore* keyStore) {
    // Both pointers are checked before the sender and the manager are built on them. The manager
    // takes ownership of the storage, the sender and the Apple fallback; the executor and the
    // device manager stay the caller's and must outlive it.
    BaseKit::Utils::Precondition::CheckNotNull(asyncJobExecutor);
    BaseKit::Utils::Precondition::CheckNotNull(deviceManager);
    auto storage = std::make_unique<OrvixAccountStorageImpl>(keyStore);
    auto sender = std::make_unique<BaseKit::Network::RefreshTokenRequestSender>(asyncJobExecutor, logLevel,
                                                                                "Request Sender");
    // The returned manager has already started its connection, so an anonymous registration may be
    // under way when the caller receives it.
    return std::make_unique<OrvixAccountManagerImpl>(
        std::move(storage), deviceManager, std::move(sender), std::make_unique<FallbackAppleAuthManager>(),
        asyncJobExecutor, deviceType, installationId, appKey, iOSAppGroup, isProd, urls);
}

}  // namespace Orvix::Kit::AccountKit
