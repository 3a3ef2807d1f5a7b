/*
 * Imitates the third-party SDKs inside the process: calls are noted with Record, and a call that
 * owes a result hands Answer a closure, which is told whether to fail and picks the outcome from
 * that. The closures run later on the SDK's thread, so they own their callback and copies of the
 * arguments they need. SocialSdk and Attribution keep their state behind stateMutex_, which is let
 * go before a callback runs, so that the callback can call the same object again.
 */
#include "platform/sdk/Sdks.h"

#include <nlohmann/json.hpp>

#include "platform/sdk/InAppReview.h"
#include "platform/sdk/Messaging.h"
#include "platform/sdk/ProductAnalytics.h"
#include "platform/sdk/SdkUpload.h"

namespace platform::sdk {

const char* ToString(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableUpdaterequired:
            return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached only for a value outside the enumerators, such as a cast integer. With no default in
    // the switch, a compiler's switch warnings can point out a status added without its text.
    return "UnavailableOther";
}

CrashReporting& CrashReporting::Shared() {
    static CrashReporting instance;
    return instance;
}

void CrashReporting::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) {
    Record("CheckAndFixDependenciesAsync");
    // Read on the caller's thread: the answer reports the status chosen at the time of the call,
    // even when failureStatus changes before it comes.
    const DependencyStatus failure = failureStatus;
    Answer([continuation = std::move(continuation), failure](bool failed) {
        if (continuation) continuation(failed ? failure : DependencyStatus::Available);
    });
}

void CrashReporting::Log(const std::string& line) {
    Record("Log " + line);
}
void CrashReporting::SetUserId(const std::string& userId) {
    Record("SetUserId " + userId);
}

void CrashReporting::GetAnalyticsInstanceIdAsync(std::function<void(std::string)> continuation) {
    Record("GetAnalyticsInstanceIdAsync");
    Answer([continuation = std::move(continuation)](bool failed) {
        if (continuation) continuation(failed ? std::string() : std::string("app-instance-0001"));
    });
}

void CrashReporting::LogException(const std::string& message, bool unauthorisedAccess) {
    Record(std::string(unauthorisedAccess ? "LogException unauthorised " : "LogException ") + message);
}

SocialSdk& SocialSdk::Shared() {
    static SocialSdk instance;
    return instance;
}

bool SocialSdk::IsInitialized() const {
    std::lock_guard lock(stateMutex_);
    return initialized_;
}

// initialized_ turns true when a good answer arrives, not when Init returns, so events logged in
// between are still dropped.
void SocialSdk::Init(std::function<void()> completion) {
    Record("Init");
    Answer([this, completion = std::move(completion)](bool failed) {
        if (failed) return;
        {
            std::lock_guard lock(stateMutex_);
            initialized_ = true;
        }
        if (completion) completion();
    });
}

void SocialSdk::ActivateApp() {
    Record("ActivateApp");
}

void SocialSdk::ScriptLogin(SocialLoginResult result) {
    std::lock_guard lock(stateMutex_);
    script_ = std::move(result);
}

void SocialSdk::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                         std::function<void(SocialLoginResult)> callback) {
    std::string call = "LogInWithReadPermissions";
    for (const auto& p : permissions) call += " " + p;
    Record(std::move(call));
    Answer([this, callback = std::move(callback)](bool failed) {
        SocialLoginResult result;
        {
            std::lock_guard lock(stateMutex_);
            result = failed ? SocialLoginResult{false, "social sign-in failed", ""} : script_;
            // The token follows the latest answer: an error or a cancelled result empties it, so a
            // failed second sign-in also ends the first. With a script of {true, "", "abc"} the
            // callback still gets "abc", yet IsLoggedIn is false.
            accessToken_ = result.cancelled || !result.error.empty() ? std::string() : result.accessToken;
        }
        if (callback) callback(std::move(result));
    });
}

bool SocialSdk::IsLoggedIn() const {
    std::lock_guard lock(stateMutex_);
    return !accessToken_.empty();
}

std::string SocialSdk::CurrentAccessToken() const {
    std::lock_guard lock(stateMutex_);
    return accessToken_;
}

void SocialSdk::InitAndActivateApp() {
    if (IsInitialized()) {
        ActivateApp();
    } else {
        // Activation hangs on Init's completion, so after a failed answer no ActivateApp is
        // recorded.
        Init([this] { ActivateApp(); });
    }
}

void SocialSdk::LogAppEvent(const std::string& name,
                            const std::vector<std::pair<std::string, std::string>>& parameters) {
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    // A repeated name keeps its first place and its last value: a=1, b=2, a=3 gives
    // {"a":"3","b":"2"}.
    for (const auto& [k, v] : parameters) params[k] = v;
    std::string url;
    {
        std::lock_guard lock(stateMutex_);
        // Checked before Record, so a dropped event leaves no trace among the calls.
        if (!initialized_) return;
        url = uploadUrl_;
    }
    Record("LogAppEvent " + name + " " + params.dump());
    if (url.empty()) return;
    nlohmann::ordered_json body;
    body["event"] = name;
    body["parameters"] = params;
    // The body becomes text here and is captured by value, as the locals are gone when the post
    // runs. Event "buy" with n = "1" posts {"event":"buy","parameters":{"n":"1"}}. The returned
    // status is ignored, so a lost event is not sent again.
    RunOnThread([url, text = body.dump()] { PostJson(url, text, {}); });
}

void SocialSdk::SetUploadUrl(std::string url) {
    std::lock_guard lock(stateMutex_);
    uploadUrl_ = std::move(url);
}

void SocialSdk::Reset() {
    // Goes first and without stateMutex_: an answer still pending could otherwise set initialized_
    // or accessToken_ again after they are cleared below.
    SdkStandIn::Reset();
    std::lock_guard lock(stateMutex_);
    initialized_ = false;
    uploadUrl_.clear();
    // The same text as script_'s initialiser in the class; the two must agree, or a reset object
    // differs from a new one.
    script_ = SocialLoginResult{false, "no social account on this device", ""};
    accessToken_.clear();
}

Attribution& Attribution::Shared() {
    static Attribution instance;
    return instance;
}

void Attribution::Start(const std::string& devKey, std::function<void(bool)> started) {
    Record("Start");
    {
        std::lock_guard lock(stateMutex_);
        hasKey_ = !devKey.empty();
    }
    // devKey is a reference that may be gone when the answer comes, so its emptiness is captured
    // now. An empty key reports false even when the answer succeeds. started_ is left alone: the
    // device id waits for StartSdk.
    Answer([started = std::move(started), keyless = devKey.empty()](bool failed) {
        if (started) started(!failed && !keyless);
    });
}

bool Attribution::HasDevKey() const {
    std::lock_guard lock(stateMutex_);
    return hasKey_;
}

void Attribution::SetIsDebug(bool debug) {
    Record(debug ? "SetIsDebug true" : "SetIsDebug false");
}
void Attribution::SetHost(const std::string& prefix, const std::string& host) {
    Record("SetHost " + prefix + " " + host);
}
void Attribution::InitSdk(const std::string& devKey, const std::string& appId) {
    Record("InitSdk " + appId);
    std::lock_guard lock(stateMutex_);
    hasKey_ = !devKey.empty();
}
void Attribution::SetCustomerUserId(const std::string& id) {
    Record("SetCustomerUserId " + id);
}
void Attribution::StartSdk() {
    Record("StartSdk");
    std::lock_guard lock(stateMutex_);
    // Without a non-empty key given earlier the id stays empty; each call decides afresh.
    started_ = hasKey_;
}
std::string Attribution::GetAppsFlyerId() const {
    std::lock_guard lock(stateMutex_);
    return started_ ? "1766793600000-4242424242424242424" : "";
}

void Attribution::Reset() {
    SdkStandIn::Reset();
    std::lock_guard lock(stateMutex_);
    hasKey_ = false;
    started_ = false;
}

AdvertisingId& AdvertisingId::Shared() {
    static AdvertisingId instance;
    return instance;
}

void AdvertisingId::RequestAdvertisingIdentifierAsync(
    std::function<void(const std::string&, bool, const std::string&)> done) {
    Record("RequestAdvertisingIdentifierAsync");
    Answer([done = std::move(done)](bool failed) {
        if (!done) return;
        if (failed) {
            done("", false, "advertising id unavailable");
        } else {
            done(Identifier, true, "");
        }
    });
}

void ResetAll() {
    CrashReporting::Shared().Reset();
    // CrashReporting has no Reset of its own to restore this public field, so it is put back to
    // the class's default here.
    CrashReporting::Shared().failureStatus = DependencyStatus::UnavailableMissing;
    SocialSdk::Shared().Reset();
    Attribution::Shared().Reset();
    AdMediation::Shared().Reset();
    InAppReview::Shared().Reset();
    AdvertisingId::Shared().Reset();
    ProductAnalytics::Shared().Reset();
    Messaging::Shared().Reset();
}

}  // namespace platform::sdk
