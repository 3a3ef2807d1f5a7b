#pragma once
// The third-party SDKs the app starts: crash reporting and analytics, the social SDK,
// attribution and ad mediation. Each is process-wide, like the SDK it stands for, and calls its
// callbacks from its own thread; callers bring the answers to the main thread themselves.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sdk/AdMediation.h"
#include "platform/sdk/SdkStandIn.h"

namespace platform::sdk {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};
const char* ToString(DependencyStatus status);

// Crash reporting and analytics. A failing answer reports `failureStatus`.
class CrashReporting final : public SdkStandIn {
public:
    static CrashReporting& Shared();
    CrashReporting() : SdkStandIn("CrashReporting") {}

    DependencyStatus failureStatus = DependencyStatus::UnavailableMissing;

    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation);
    void Log(const std::string& line);
    void SetUserId(const std::string& userId);
    // Answers the analytics app-instance id, or an empty text when failing.
    void GetAnalyticsInstanceIdAsync(std::function<void(std::string)> continuation);
    void LogException(const std::string& message, bool unauthorisedAccess);
};

// What a social sign-in ends with: cancelled, an error text, or a user whose access token is set.
struct SocialLoginResult {
    bool cancelled = false;
    std::string error;
    std::string accessToken;
};

// The social SDK: initialise once, then activate the app at each start and resume. Its sign-in
// answers with the scripted result (by default an error: this desktop has no social account);
// the access token is never recorded among the calls.
class SocialSdk final : public SdkStandIn {
public:
    static SocialSdk& Shared();
    SocialSdk() : SdkStandIn("SocialSdk") {}

    bool IsInitialized() const;
    // A failing answer leaves the SDK uninitialised and never calls the completion.
    void Init(std::function<void()> completion);
    void ActivateApp();
    // Activates the app, initialising the SDK first when it is not yet.
    void InitAndActivateApp();
    // An app event with its parameters (recorded as "LogAppEvent <name> <parameters as JSON>");
    // sent to the upload URL, when one is set, from the SDK's thread. Dropped while uninitialised.
    void LogAppEvent(const std::string& name,
                     const std::vector<std::pair<std::string, std::string>>& parameters);
    // Where app events go (development builds: the local back end); empty sends nothing.
    void SetUploadUrl(std::string url);
    void ScriptLogin(SocialLoginResult result);
    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  std::function<void(SocialLoginResult)> callback);
    bool IsLoggedIn() const;
    std::string CurrentAccessToken() const;
    void Reset() override;

private:
    mutable std::mutex stateMutex_;
    bool initialized_ = false;
    std::string uploadUrl_;
    SocialLoginResult script_{false, "no social account on this device", ""};
    std::string accessToken_;
};

// Attribution: started once with the developer key, which is never recorded nor logged.
class Attribution final : public SdkStandIn {
public:
    static Attribution& Shared();
    Attribution() : SdkStandIn("Attribution") {}

    // The callback, when given, hears whether the start succeeded.
    void Start(const std::string& devKey, std::function<void(bool)> started = nullptr);
    bool HasDevKey() const;
    void SetIsDebug(bool debug);
    // The China distribution's host ("SetHost <prefix> <host>").
    void SetHost(const std::string& prefix, const std::string& host);
    void InitSdk(const std::string& devKey, const std::string& appId);
    void SetCustomerUserId(const std::string& id);
    // Starts with the key given to InitSdk; the device id is known from then on.
    void StartSdk();
    // The SDK's device id, "" before the start.
    std::string GetAppsFlyerId() const;
    void Reset() override;

private:
    mutable std::mutex stateMutex_;
    bool hasKey_ = false;
    bool started_ = false;
};

// The platform's advertising identifier, answered from its own thread with (identifier,
// tracking enabled, error text).
class AdvertisingId final : public SdkStandIn {
public:
    static AdvertisingId& Shared();
    AdvertisingId() : SdkStandIn("AdvertisingId") {}
    static constexpr const char* Identifier = "38400000-8cf0-11bd-b23e-10b96e40000d";

    void RequestAdvertisingIdentifierAsync(
        std::function<void(const std::string&, bool, const std::string&)> done);
};

// Resets every shared stand-in (tests).
void ResetAll();

}  // namespace platform::sdk
