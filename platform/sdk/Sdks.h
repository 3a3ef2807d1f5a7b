#pragma once
// The third-party SDKs the app starts: crash reporting and analytics, the social SDK,
// attribution and ad mediation. Each is process-wide, like the SDK it stands for, and calls its
// callbacks from its own thread; callers bring the answers to the main thread themselves.
#include <functional>
#include <string>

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

// The social SDK: initialise once, then activate the app at each start and resume.
class SocialSdk final : public SdkStandIn {
public:
    static SocialSdk& Shared();
    SocialSdk() : SdkStandIn("SocialSdk") {}

    bool IsInitialized() const;
    // A failing answer leaves the SDK uninitialised and never calls the completion.
    void Init(std::function<void()> completion);
    void ActivateApp();
    void Reset() override;

private:
    mutable std::mutex stateMutex_;
    bool initialized_ = false;
};

// Attribution: started once with the developer key, which is never recorded nor logged.
class Attribution final : public SdkStandIn {
public:
    static Attribution& Shared();
    Attribution() : SdkStandIn("Attribution") {}

    // The callback, when given, hears whether the start succeeded.
    void Start(const std::string& devKey, std::function<void(bool)> started = nullptr);
    bool HasDevKey() const;
    void Reset() override;

private:
    mutable std::mutex stateMutex_;
    bool hasKey_ = false;
};

// Ad mediation: initialised with the SDK key; always reports its initialisation, successful or not.
class AdMediation final : public SdkStandIn {
public:
    static AdMediation& Shared();
    AdMediation() : SdkStandIn("AdMediation") {}

    void Initialize(const std::string& sdkKey, std::function<void(bool success)> completion);
    bool IsInitialized() const;
    void Reset() override;

private:
    mutable std::mutex stateMutex_;
    bool initialized_ = false;
};

// Resets every shared stand-in (tests).
void ResetAll();

}  // namespace platform::sdk
