#pragma once
// The Android centre: every reminder on one channel, and in the stored settings the list of which
// notification id belongs to which reminder, so that an opening from a notification can be
// reported by its reminder's identifier.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "platform/os/LocalNotifications.h"
#include "services/events/EventManager.h"
#include "shell/engagement/PlatformNotificationCenter.h"

namespace StompwellScripts::LocalNotifications {

class PlatformNotificationCenterAndroid final : public PlatformNotificationCenter {
public:
    static constexpr const char* CHANNEL_ID = "SWLNotifChannel";
    static constexpr const char* IDENTIFIERS_KEY = "SWLNotifIdentifiers";

    struct SerializedNotification {
        SerializedNotification(std::string identifier, int id) : Identifier(std::move(identifier)), Id(id) {}
        std::string Identifier;
        int Id;
        bool operator==(const SerializedNotification&) const = default;
    };

    // Both must be non-null and outlive the centre. A click on a shown reminder while the app
    // runs is reported as an opening from it.
    PlatformNotificationCenterAndroid(Event::EventManager* eventManager,
                                      platform::os::LocalNotifications* notifications);

    void CheckIfOpenedWithNotif() override;
    void RequestAuthorization(std::function<void()> callback) override;
    void ScheduleNotification(const std::string& title, const std::string& message, DateTime scheduledTime,
                              const std::string& identifier) override;
    // One write of the schedule and of the stored list for all of them.
    void ScheduleNotifications(const std::vector<Reminder>& reminders) override;
    void CancelScheduledNotification(const std::string& identifier) override;
    void CancelAllNotifications() override;

    // Scheduled by this process, in scheduling order.
    const std::vector<SerializedNotification>& ScheduledNotifications() const {
        return _scheduledNotifications;
    }
    // The stored list as written; empty when absent or unreadable (logged).
    static std::vector<SerializedNotification> ReadStoredList();

private:
    void WriteStoredList() const;
    static void ReportFailure(const std::string& identifier, const std::exception& e);

    std::vector<SerializedNotification> _scheduledNotifications;
    Event::EventManager* _eventManager;
    platform::os::LocalNotifications* _notifications;
    engine::Subscription _opened;
};

}  // namespace StompwellScripts::LocalNotifications
