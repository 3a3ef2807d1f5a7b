#pragma once
// The screens that push notifications ask for: at most one app screen and one server-driven
// screen are held until the pad scene allows them, then handled. Main thread only.
#include <string>

#include "screens_kit/bridge/DynamicScreenHelper.h"

namespace StompwellScripts::DynamicScreens {

class PushScreenDisplayManager {
public:
    virtual ~PushScreenDisplayManager() = default;
    // Becoming allowed handles what is waiting.
    virtual void SetPushScreenDisplayAvailable(bool available) = 0;
    virtual bool HasAScreenWaitingToBeDisplayed() const = 0;
    // Each keeps the name (replacing an earlier one of its kind) and handles it at once when
    // allowed.
    virtual void PushDisplayAppScreen(const std::string& screenName) = 0;
    // A name the loaded package has no custom page for is reported and dropped.
    virtual void PushDisplayDynamicScreen(const std::string& screenName) = 0;
};

class PushScreenDisplayManagerImpl final : public PushScreenDisplayManager {
public:
    static constexpr const char* PushNotificationSource = "push_notification";

    // The helper must outlive this object.
    explicit PushScreenDisplayManagerImpl(DynamicScreenHelper* dynamicScreenHelper);

    void SetPushScreenDisplayAvailable(bool available) override;
    bool HasAScreenWaitingToBeDisplayed() const override;
    void PushDisplayAppScreen(const std::string& screenName) override;
    void PushDisplayDynamicScreen(const std::string& screenName) override;

    const std::string& PendingAppScreen() const { return _appScreenToDisplay; }
    const std::string& PendingDynamicScreen() const { return _appDynamicScreenToDisplay; }
    bool IsPushScreenDisplayAvailable() const { return _shouldTreatScreenDisplayRequest; }

private:
    void HandleRequests();

    DynamicScreenHelper* _dynamicScreenHelper;
    bool _shouldTreatScreenDisplayRequest = false;
    // Empty means none.
    std::string _appScreenToDisplay;
    std::string _appDynamicScreenToDisplay;
};

}  // namespace StompwellScripts::DynamicScreens
