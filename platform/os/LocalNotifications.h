#pragma once
// Local notifications, as the phone's notification service offers them: channels, notifications
// sent for a fire time, cancels, and the notification whose tap opened the app.
//
// The schedule is kept in one JSON file (written atomically, off the main thread: a write that
// fails there is logged, the schedule in memory holding), so it survives a restart; a damaged
// file is set aside and logged, and the schedule starts empty; a stored value of the right kind
// that the app cannot hold (a fire time past the clock's range, an id past int) refuses its
// reminder alone. Poll(), once a frame on the main
// thread, shows what fell due: through the desktop's notification service when there is one, else
// through the in-app presenter (the app's toast) and a log line. A notification that fell due
// while the app was closed is shown at the first Poll() after the next start, as a phone would
// have shown it meanwhile. A click on a shown notification, on the desktop or in the app, counts
// as opening the app from it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace platform::os {

enum class NotificationImportance { None, Low, Default, High };

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    NotificationImportance importance = NotificationImportance::Default;
};

using WallClock = std::chrono::system_clock;

struct LocalNotification {
    std::string title;
    std::string text;
    WallClock::time_point fireTime;
};

// A notification the service holds, scheduled or shown.
struct Notification {
    int id = 0;
    std::string channelId;
    std::string title;
    std::string text;
    WallClock::time_point fireTime;
};

// The desktop's notification service (org.freedesktop.Notifications on the session bus).
class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    // False when the notification could not be handed to the service.
    virtual bool Show(int id, const std::string& title, const std::string& text) = 0;
    virtual void Close(int id) = 0;
    struct Answers {
        std::vector<int> clicked;  // ids whose notification the user clicked
        std::vector<int> failed;   // ids the service refused after Show
    };
    // Reads what the service said since the last call, without blocking.
    virtual Answers Poll() = 0;

    // The session bus's service, or null (logged) when there is no session bus or no service on
    // it. An empty address means the session bus of the environment.
    static std::unique_ptr<DesktopNotifier> ConnectSessionBus(const std::string& address = "");
};

class LocalNotifications {
public:
    using Clock = std::function<WallClock::time_point()>;
    // Shows a notification in the app; a click on it should call Click(notification.id).
    using InAppPresenter = std::function<void(const Notification&)>;

    // "<persistent data>/local_notifications.json".
    static std::string DefaultSchedulePath();

    // desktop may be null: notifications are then shown in the app.
    LocalNotifications(std::string schedulePath, std::unique_ptr<DesktopNotifier> desktop,
                       Clock clock = &WallClock::now);

    // Channels are kept with the schedule, as the phone keeps them across restarts.
    void RegisterNotificationChannel(const NotificationChannel& channel);
    // The new notification's id, none that a scheduled or shown notification holds (ids count up
    // and start again at 1 past the largest int). Throws std::runtime_error when the
    // channel is not registered or the schedule cannot be stored (its file's place is no file
    // or its folder cannot be written); nothing is scheduled then.
    int SendNotification(const LocalNotification& notification, const std::string& channelId);
    // Several at once, with one write of the schedule; their ids in the order given. Throws as
    // SendNotification does, and then none of them is scheduled.
    std::vector<int> SendNotifications(const std::vector<LocalNotification>& notifications,
                                       const std::string& channelId);
    // Scheduled or shown: either way it goes.
    void CancelNotification(int id);
    void CancelAllScheduledNotifications();
    void CancelAllDisplayedNotifications();
    // The notification whose click opened the app, once: each click opens the app once.
    std::optional<Notification> GetLastNotificationIntent();

    // Shows what fell due and takes the desktop's clicks. Main thread.
    void Poll();
    // Notifications shown in the app while no presenter is set wait for one; null unsets it.
    void SetInAppPresenter(InAppPresenter presenter);
    // A click on the shown notification `id`; anything else is ignored.
    void Click(int id);
    // Raised on the main thread with the id of a clicked notification, after it became the
    // last intent.
    engine::Event<int> NotificationOpened;

    std::vector<Notification> Scheduled() const;
    std::vector<Notification> Displayed() const;
    bool HasDesktopService() const { return static_cast<bool>(_desktop); }

private:
    void Load();
    int FreeId(int from, const std::vector<Notification>& scheduled) const;
    // False when the file cannot be written, as far as can be told without writing it.
    bool Store(const std::vector<Notification>& scheduled, int nextId) const;
    void Deliver(const Notification& notification);
    void ShowInApp(const Notification& notification);

    std::string _schedulePath;
    std::unique_ptr<DesktopNotifier> _desktop;
    Clock _clock;
    std::map<std::string, NotificationChannel> _channels;
    std::vector<Notification> _scheduled;  // in fire order
    std::vector<Notification> _displayed;
    std::vector<Notification> _waitingForPresenter;
    InAppPresenter _presenter;
    std::optional<Notification> _lastIntent;
    int _nextId = 1;
};

}  // namespace platform::os
