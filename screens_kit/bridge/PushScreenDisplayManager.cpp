/*
 * Holds one pending name for each kind of screen and a flag that says whether requests may be
 * handled now. Both push methods store the name first and go on to HandleRequests if the flag is
 * set; otherwise the name stays until SetPushScreenDisplayAvailable turns the flag on. A dynamic
 * name ends in the helper's DisplayCustomScreen, an app name in the log.
 */
#include "screens_kit/bridge/PushScreenDisplayManager.h"

#include "engine/core/Log.h"
#include "foundation/base/Precondition.h"
#include "platform/sdk/Sdks.h"

namespace StompwellScripts::DynamicScreens {

PushScreenDisplayManagerImpl::PushScreenDisplayManagerImpl(DynamicScreenHelper* dynamicScreenHelper)
    : _dynamicScreenHelper(dynamicScreenHelper) {
    Orvix::Kit::BaseKit::Utils::Precondition::CheckNotNull(_dynamicScreenHelper);
}

void PushScreenDisplayManagerImpl::SetPushScreenDisplayAvailable(bool available) {
    const bool previous = _shouldTreatScreenDisplayRequest;
    _shouldTreatScreenDisplayRequest = available;
    engine::Log::Info(std::string("[DistantScreenDisplay] change handle to ") +
                      (available ? "True" : "False"));
    // The change from false to true is what handles waiting names. A repeated true does nothing
    // here, and turning the flag off leaves the names in place.
    if (!previous && available && HasAScreenWaitingToBeDisplayed()) HandleRequests();
}

bool PushScreenDisplayManagerImpl::HasAScreenWaitingToBeDisplayed() const {
    return !_appScreenToDisplay.empty() || !_appDynamicScreenToDisplay.empty();
}

void PushScreenDisplayManagerImpl::PushDisplayAppScreen(const std::string& screenName) {
    _appScreenToDisplay = screenName;
    if (_shouldTreatScreenDisplayRequest) HandleRequests();
}

void PushScreenDisplayManagerImpl::PushDisplayDynamicScreen(const std::string& screenName) {
    // The name comes from a push message: one the package does not know is only reported.
    if (!_dynamicScreenHelper->CustomViewExists(screenName)) {
        const std::string message = "Tried to open custom dynamic screen " + screenName +
                                    ", this screen doesn't exist in the currently loaded zip";
        platform::sdk::CrashReporting::Shared().LogException(message, false);
        engine::Log::Warning("[DistantScreenDisplay] " + message);
        return;
    }
    // Reached only by a known name, so an unknown one does not replace a valid name that is still
    // waiting.
    _appDynamicScreenToDisplay = screenName;
    if (_shouldTreatScreenDisplayRequest)
        HandleRequests();
    else
        engine::Log::Info("[DistantScreenDisplay] " + screenName + " waits until screens may be shown");
}

void PushScreenDisplayManagerImpl::HandleRequests() {
    if (!_appScreenToDisplay.empty() && !_appDynamicScreenToDisplay.empty()) {
        engine::Log::Error(
            "[DistantScreenDisplay] we're not supposed to try to display both an app screen and a dynamic "
            "screen");
        return;
    }
    if (!_appScreenToDisplay.empty()) {
        // The app opens no screen by name: the request is only written down.
        engine::Log::Info("[DistantScreenDisplay] trying to display " + _appScreenToDisplay);
        _appScreenToDisplay.clear();
    }
    if (!_appDynamicScreenToDisplay.empty()) {
        // The member is emptied before the helper is called, so a request made during
        // DisplayCustomScreen does not meet the old name. The explicit clear is needed because a
        // moved-from string has no guaranteed content.
        const std::string name = std::move(_appDynamicScreenToDisplay);
        _appDynamicScreenToDisplay.clear();
        _dynamicScreenHelper->DisplayCustomScreen(name, PushNotificationSource);
    }
}

}  // namespace StompwellScripts::DynamicScreens
