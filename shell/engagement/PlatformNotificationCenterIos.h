#pragma once
// The iOS centre: a placeholder; an Android build never creates it. Its authorisation still
// calls back, so whoever waits on it goes on.
#include "foundation/base/AsyncJobExecutor.h"
#include "services/events/EventManager.h"
#include "shell/engagement/PlatformNotificationCenter.h"

namespace StompwellScripts::LocalNotifications {

class PlatformNotificationCenterIos final : public PlatformNotificationCenter {
public:
    PlatformNotificationCenterIos(Orvix::Kit::BaseKit::Async::AsyncJobExecutor*, Event::EventManager*) {}
    void CheckIfOpenedWithNotif() override {}
    void RequestAuthorization(std::function<void()> callback) override {
        if (callback) callback();
    }
    void ScheduleNotification(const std::string&, const std::string&, DateTime, const std::string&) override {
    }
    void CancelScheduledNotification(const std::string&) override {}
    void CancelAllNotifications() override {}
};

}  // namespace StompwellScripts::LocalNotifications
