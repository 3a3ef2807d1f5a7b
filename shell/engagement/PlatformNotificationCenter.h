#pragma once
// What the reminders ask of the operating system's notification service, one centre per platform.
#include <functional>
#include <string>
#include <vector>

#include "platform/os/LocalNotifications.h"

namespace StompwellScripts::LocalNotifications {

using DateTime = platform::os::WallClock::time_point;

struct Reminder {
    std::string title;
    std::string message;
    DateTime scheduledTime;
    std::string identifier;
};

class PlatformNotificationCenter {
public:
    virtual ~PlatformNotificationCenter() = default;
    // Reports the reminder whose notification opened the app, if any.
    virtual void CheckIfOpenedWithNotif() = 0;
    // Calls back once the app may show notifications.
    virtual void RequestAuthorization(std::function<void()> callback) = 0;
    virtual void ScheduleNotification(const std::string& title, const std::string& message,
                                      DateTime scheduledTime, const std::string& identifier) = 0;
    // Each as ScheduleNotification does; a centre may store them all at once.
    virtual void ScheduleNotifications(const std::vector<Reminder>& reminders) {
        for (const Reminder& r : reminders)
            ScheduleNotification(r.title, r.message, r.scheduledTime, r.identifier);
    }
    virtual void CancelScheduledNotification(const std::string& identifier) = 0;
    virtual void CancelAllNotifications() = 0;
};

}  // namespace StompwellScripts::LocalNotifications
