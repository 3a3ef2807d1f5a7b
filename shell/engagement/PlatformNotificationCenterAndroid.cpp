/*
 * Schedules reminders with the Android notification service and remembers which identifier belongs
 * to which numeric id. The service knows a notification by its id, so the pairs are kept in memory
 * for cancelling and written to the player preferences for recognising a tap after a restart. A
 * tap is looked up in the stored list and reported to the event manager by identifier. Scheduling
 * failures are reported and logged instead of being passed to the caller.
 */
#include "shell/engagement/PlatformNotificationCenterAndroid.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "foundation/base/Precondition.h"
#include "platform/android/DeviceFacts.h"
#include "platform/sdk/Sdks.h"

namespace StompwellScripts::LocalNotifications {

namespace {
const engine::Logger kLog("LocalNotifications");
using engine::io::PlayerPrefs;
using Orvix::Kit::BaseKit::Utils::Precondition;
}  // namespace

PlatformNotificationCenterAndroid::PlatformNotificationCenterAndroid(
    Event::EventManager* eventManager, platform::os::LocalNotifications* notifications)
    : _eventManager(eventManager), _notifications(notifications) {
    Precondition::CheckNotNull(eventManager);
    Precondition::CheckNotNull(notifications);
    // A tap while the app runs brings it to the front with that notification, as a tap that
    // starts it does.
    _opened = _notifications->NotificationOpened.Scoped([this](int) { CheckIfOpenedWithNotif(); });
}

void PlatformNotificationCenterAndroid::RequestAuthorization(std::function<void()> callback) {
    // The channel must be registered before anything is sent on it, so authorization has to be
    // requested before the first schedule. There is nothing to wait for here: the callback runs
    // before this method returns.
    _notifications->RegisterNotificationChannel({CHANNEL_ID, "Stompwell notifications", "Notifications",
                                                 platform::os::NotificationImportance::Default});
    if (callback) callback();
}

void PlatformNotificationCenterAndroid::ScheduleNotification(const std::string& title,
                                                             const std::string& message,
                                                             DateTime scheduledTime,
                                                             const std::string& identifier) {
    // A list of one, so a single reminder is stored and its failure handled in the same way as a
    // batch.
    ScheduleNotifications({{title, message, scheduledTime, identifier}});
}

void PlatformNotificationCenterAndroid::ScheduleNotifications(const std::vector<Reminder>& reminders) {
    std::vector<platform::os::LocalNotification> notifications;
    for (const Reminder& r : reminders) notifications.push_back({r.title, r.message, r.scheduledTime});
    try {
        const std::vector<int> ids = _notifications->SendNotifications(notifications, CHANNEL_ID);
        // The ids are matched to the reminders by position. The identifier itself is not sent to
        // the service, so this pair is the only link between the two.
        for (std::size_t i = 0; i < ids.size(); ++i)
            _scheduledNotifications.emplace_back(reminders[i].identifier, ids[i]);
        WriteStoredList();
    } catch (const std::exception& e) {
        // The batch is sent in one call, so one exception is reported for each reminder in it.
        for (const Reminder& r : reminders) ReportFailure(r.identifier, e);
    }
}

void PlatformNotificationCenterAndroid::ReportFailure(const std::string& identifier,
                                                      const std::exception& e) {
    auto& crash = platform::sdk::CrashReporting::Shared();
    // The language goes into the report because the texts being scheduled are localized.
    crash.Log(std::string("Scheduling notification for ") +
              platform::android::ToString(platform::android::DeviceFacts::Language()) +
              " caused an exception");
    crash.LogException(e.what(), false);
    kLog.Error("reminder " + identifier + " not scheduled: " + e.what());
}

void PlatformNotificationCenterAndroid::CancelScheduledNotification(const std::string& identifier) {
    // Searches the list in memory, which starts empty in each run; an identifier not found there
    // cancels nothing.
    const auto it = std::find_if(_scheduledNotifications.begin(), _scheduledNotifications.end(),
                                 [&](const SerializedNotification& n) { return n.Identifier == identifier; });
    if (it == _scheduledNotifications.end()) return;
    // The id has to be used before the erase, which invalidates the iterator.
    _notifications->CancelNotification(it->Id);
    // The stored list catches up at the next schedule.
    _scheduledNotifications.erase(it);
}

void PlatformNotificationCenterAndroid::CancelAllNotifications() {
    _notifications->CancelAllScheduledNotifications();
    _notifications->CancelAllDisplayedNotifications();
    // What was cancelled is forgotten too, so the next schedule never stores it again.
    _scheduledNotifications.clear();
}

void PlatformNotificationCenterAndroid::CheckIfOpenedWithNotif() {
    const auto intent = _notifications->GetLastNotificationIntent();
    if (!intent || !PlayerPrefs::HasKey(IDENTIFIERS_KEY)) return;
    // Reads the stored list, not the one in memory: when the tap started the app, nothing has been
    // scheduled in this run yet. An id without a stored entry is not reported.
    for (const SerializedNotification& n : ReadStoredList()) {
        if (n.Id != intent->id) continue;
        _eventManager->SendAppOpeningFromNotification(n.Identifier);
        return;
    }
}

std::vector<PlatformNotificationCenterAndroid::SerializedNotification>
PlatformNotificationCenterAndroid::ReadStoredList() {
    std::vector<SerializedNotification> list;
    if (!PlayerPrefs::HasKey(IDENTIFIERS_KEY)) return list;
    try {
        const auto stored = nlohmann::json::parse(PlayerPrefs::GetString(IDENTIFIERS_KEY));
        if (!stored.is_array()) throw std::runtime_error("not a list");
        // An entry without one of the keys, or with a value of the wrong type, throws and so
        // discards the whole list.
        for (const auto& entry : stored)
            list.emplace_back(entry.at("Identifier").get<std::string>(), entry.at("Id").get<int>());
    } catch (const std::exception& e) {
        kLog.Error(std::string("the stored reminder list cannot be read (") + e.what() +
                   "); taken as absent");
        // Drops the entries read before the bad one, so the caller gets a complete list or an
        // empty one.
        list.clear();
    }
    return list;
}

void PlatformNotificationCenterAndroid::WriteStoredList() const {
    // The ordered kind keeps the keys as inserted, giving for example
    // [{"Identifier":"reminder_d1","Id":7}]. The text replaces the whole earlier list.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const SerializedNotification& n : _scheduledNotifications)
        list.push_back({{"Identifier", n.Identifier}, {"Id", n.Id}});
    PlayerPrefs::SetString(IDENTIFIERS_KEY, list.dump());
    // Saved at once, because the list is needed after the process has ended.
    PlayerPrefs::Save();
}

}  // namespace StompwellScripts::LocalNotifications
