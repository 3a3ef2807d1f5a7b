/*
 * Keeps reminders in fire order, moves each to the displayed list when its time comes, and turns a
 * click into the last intent. Store rewrites the whole JSON file after a change, and Load reads it
 * back once, in the constructor. Poll drives the rest: it takes due reminders off the front,
 * stores what is left, delivers them, then handles the desktop's answers. A reminder shown in the
 * app without a presenter sits in both _displayed and _waitingForPresenter until one is set or it
 * is clicked or cancelled. No lock guards these members, so calls belong on one thread.
 */
#include "platform/os/LocalNotifications.h"

#include <algorithm>
#include <limits>
#include <set>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/File.h"
#include "engine/io/Paths.h"

namespace platform::os {

namespace {
const engine::Logger kLog("LocalNotifications");
using Json = nlohmann::json;

// Ids run from 1 to this value; adding one to it would overflow, so each place that counts up
// tests for it and goes back to 1.
constexpr int kLastId = std::numeric_limits<int>::max();

// Fractions of a millisecond are cut off, so a fire time read back from the file can differ
// slightly from the one that was sent.
std::int64_t ToMillis(WallClock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}
// None for a time the clock cannot hold.
std::optional<WallClock::time_point> FromMillis(std::int64_t ms) {
    using std::chrono::milliseconds;
    // The limits are compared in milliseconds, before converting: a clock that ticks in finer
    // units holds a smaller range than 64-bit milliseconds, and the conversion itself would
    // overflow.
    constexpr auto lowest = std::chrono::duration_cast<milliseconds>(WallClock::duration::min()).count();
    constexpr auto highest = std::chrono::duration_cast<milliseconds>(WallClock::duration::max()).count();
    if (ms < lowest || ms > highest) return std::nullopt;
    return WallClock::time_point(std::chrono::duration_cast<WallClock::duration>(milliseconds(ms)));
}

// Thrown for a value of the right type that the app cannot hold: only its entry is refused.
struct OutOfRange : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads a required member as a string or an integer. A missing member or a wrong type throws a
// plain runtime_error, while an integer too large or small for T throws OutOfRange, which callers
// can catch apart: 3000000000 read as an int does the latter.
template <class T>
T Member(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) throw std::runtime_error(std::string("no ") + key);
    if constexpr (std::is_same_v<T, std::string>) {
        if (!it->is_string()) throw std::runtime_error(std::string(key) + " is not a text");
        return it->template get<T>();
    } else {
        if (!it->is_number_integer()) throw std::runtime_error(std::string(key) + " is not a whole number");
        // Unsigned values are compared as unsigned, because one above the signed 64-bit maximum
        // would turn negative if read as int64 and could pass as fitting.
        const bool fits = it->is_number_unsigned()
                              ? it->template get<std::uint64_t>() <=
                                    static_cast<std::uint64_t>(std::numeric_limits<T>::max())
                              : it->template get<std::int64_t>() >= std::numeric_limits<T>::min() &&
                                    it->template get<std::int64_t>() <= std::numeric_limits<T>::max();
        if (!fits) throw OutOfRange(std::string(key) + " is out of range");
        return static_cast<T>(it->template get<std::int64_t>());
    }
}

Notification ParseEntry(const Json& entry) {
    if (!entry.is_object()) throw std::runtime_error("an entry is not an object");
    Notification n;
    n.id = Member<int>(entry, "id");
    n.channelId = Member<std::string>(entry, "channel");
    n.title = Member<std::string>(entry, "title");
    n.text = Member<std::string>(entry, "text");
    const auto fireTime = FromMillis(Member<std::int64_t>(entry, "fireTime"));
    if (!fireTime) throw OutOfRange("fireTime is out of range");
    n.fireTime = *fireTime;
    return n;
}

// Throws on anything but a whole, well-formed schedule.
void Parse(const std::string& text, std::vector<Notification>& scheduled, int& nextId,
           std::map<std::string, NotificationChannel>& channels) {
    const Json root = Json::parse(text);
    if (!root.is_object()) throw std::runtime_error("not an object");
    try {
        // An out-of-range counter is survivable, since the end of this function raises it above
        // the ids found. A missing or non-integer one still fails the whole file.
        nextId = Member<int>(root, "nextId");
    } catch (const OutOfRange&) {
        kLog.Error("the reminder schedule's next id is out of range; the ids in use decide it");
        nextId = 1;
    }
    const auto channelList = root.find("channels");
    // The channel list may be absent, but the scheduled list further down may not.
    if (channelList != root.end()) {
        if (!channelList->is_array()) throw std::runtime_error("no channel list");
        for (const Json& entry : *channelList) {
            if (!entry.is_object()) throw std::runtime_error("a channel is not an object");
            NotificationChannel c;
            c.id = Member<std::string>(entry, "id");
            c.name = Member<std::string>(entry, "name");
            c.description = Member<std::string>(entry, "description");
            const int importance = Member<int>(entry, "importance");
            // The number is checked before the cast so that no value outside the enum gets in; 0
            // to 3 pass, 4 fails the whole file.
            if (importance < 0 || importance > static_cast<int>(NotificationImportance::High))
                throw std::runtime_error("unknown importance");
            c.importance = static_cast<NotificationImportance>(importance);
            channels[c.id] = std::move(c);
        }
    }
    const auto list = root.find("scheduled");
    if (list == root.end() || !list->is_array()) throw std::runtime_error("no scheduled list");
    std::set<int> ids;
    for (const Json& entry : *list) {
        Notification n;
        try {
            n = ParseEntry(entry);
        } catch (const OutOfRange& e) {
            kLog.Error(std::string("a stored reminder is refused: ") + e.what());
            // The refused entry's id never reaches the set, so it does not influence the next id.
            continue;
        }
        // Cancels and clicks look a reminder up by id and stop at the first match, so ids must be
        // positive and unique. A breach means the file as a whole cannot be relied on.
        if (n.id <= 0 || !ids.insert(n.id).second) throw std::runtime_error("bad or repeated id");
        scheduled.push_back(std::move(n));
    }
    // Ids are not given twice, even when the counter was written behind.
    nextId = std::max(nextId, 1);
    // With ids 3 and 7 and a stored counter of 5 the next id becomes 8; a counter of 9 stays. If
    // the largest id is kLastId the count restarts at 1, and FreeId steps over those still in use.
    if (!ids.empty() && *ids.rbegin() >= nextId) nextId = *ids.rbegin() == kLastId ? 1 : *ids.rbegin() + 1;
}

// Poll depends on the earliest reminder being at the front. The stable sort keeps reminders with
// equal times in the order they were added.
void SortByFireTime(std::vector<Notification>& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const Notification& a, const Notification& b) { return a.fireTime < b.fireTime; });
}

std::string Describe(const Notification& n) {
    return n.title.empty() ? n.text : n.title + " " + n.text;
}

// Erases at most one entry. The result lets CancelNotification skip the file write or the desktop
// call when nothing was held under that id.
bool Remove(std::vector<Notification>& list, int id) {
    const auto it =
        std::find_if(list.begin(), list.end(), [id](const Notification& n) { return n.id == id; });
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}
}  // namespace

std::string LocalNotifications::DefaultSchedulePath() {
    return engine::io::Paths::persistentDataPath() + "/local_notifications.json";
}

LocalNotifications::LocalNotifications(std::string schedulePath, std::unique_ptr<DesktopNotifier> desktop,
                                       Clock clock)
    : _schedulePath(std::move(schedulePath)), _desktop(std::move(desktop)), _clock(std::move(clock)) {
    Load();
}

void LocalNotifications::Load() {
    std::string error;
    const auto bytes = engine::io::File::ReadAllBytes(_schedulePath, error);
    if (!bytes) {
        // Without an error text nothing is logged, and the schedule starts empty.
        if (!error.empty()) kLog.Error("cannot read the reminder schedule " + _schedulePath + ": " + error);
        return;
    }
    try {
        // Parsing fills locals that are moved into the members at the end, so a file that fails
        // halfway leaves no partial schedule behind.
        std::vector<Notification> scheduled;
        int nextId = 1;
        std::map<std::string, NotificationChannel> channels;
        Parse(std::string(bytes->begin(), bytes->end()), scheduled, nextId, channels);
        SortByFireTime(scheduled);
        _scheduled = std::move(scheduled);
        _nextId = nextId;
        _channels = std::move(channels);
    } catch (const std::exception& e) {
        bool setAside = false;
        const std::string aside = engine::io::File::SetAsideForLog(_schedulePath, setAside);
        kLog.Error("damaged reminder schedule " + _schedulePath + " (" + e.what() + "), starting empty; " +
                   aside);
        // If the damaged file could not be moved, an empty schedule is written over it, so that
        // the next start does not meet the same damage.
        if (!setAside) Store({}, _nextId);
    }
}

// The schedule and counter come in as arguments so that SendNotifications can try to store a new
// state before adopting it; the channels are taken from the member. A true result means the write
// was queued, not that it finished.
bool LocalNotifications::Store(const std::vector<Notification>& scheduled, int nextId) const {
    Json list = Json::array();
    for (const Notification& n : scheduled) {
        list.push_back({{"id", n.id},
                        {"channel", n.channelId},
                        {"title", n.title},
                        {"text", n.text},
                        {"fireTime", ToMillis(n.fireTime)}});
    }
    Json channels = Json::array();
    for (const auto& [id, c] : _channels) {
        channels.push_back({{"id", c.id},
                            {"name", c.name},
                            {"description", c.description},
                            {"importance", static_cast<int>(c.importance)}});
    }
    const Json root{{"nextId", nextId}, {"channels", std::move(channels)}, {"scheduled", std::move(list)}};
    // Written off the main thread: what can be told at once fails here, a failing write logs.
    if (!engine::io::File::Writable(_schedulePath)) return false;
    // The callback holds its own copy of the path because it runs later and must not depend on
    // this object still existing.
    engine::io::File::WriteAtomicInBackground(_schedulePath, root.dump(2), true, [path = _schedulePath] {
        kLog.Error("the reminder schedule " + path + " could not be written; the schedule in memory holds");
    });
    return true;
}

void LocalNotifications::RegisterNotificationChannel(const NotificationChannel& channel) {
    const auto known = _channels.find(channel.id);
    // An unchanged channel costs no write, so registering the same channels at each start is
    // cheap.
    if (known != _channels.end() && known->second.name == channel.name &&
        known->second.description == channel.description && known->second.importance == channel.importance)
        return;
    // The channel is usable from here on even if storing it fails; it is then just not kept across
    // a restart.
    _channels[channel.id] = channel;
    if (!Store(_scheduled, _nextId))
        kLog.Error("the notification channel " + channel.id + " could not be kept");
}

int LocalNotifications::SendNotification(const LocalNotification& notification,
                                         const std::string& channelId) {
    return SendNotifications({notification}, channelId).front();
}

std::vector<int> LocalNotifications::SendNotifications(const std::vector<LocalNotification>& notifications,
                                                       const std::string& channelId) {
    // The channel is checked before the empty list, so an unknown channel throws even when there
    // is nothing to send.
    if (!_channels.count(channelId))
        throw std::runtime_error("no notification channel \"" + channelId + "\" is registered");
    if (notifications.empty()) return {};
    // Everything is built on copies and adopted after Store accepts it, which is what makes the
    // call all or nothing.
    std::vector<Notification> scheduled = _scheduled;
    std::vector<int> ids;
    int nextId = _nextId;
    for (const LocalNotification& notification : notifications) {
        // The growing copy is searched, so ids given earlier in this batch count as taken. With
        // the counter at 5 and id 6 in use, two reminders get 5 and 7, and the counter ends at 8.
        const int id = FreeId(nextId, scheduled);
        nextId = id == kLastId ? 1 : id + 1;
        scheduled.push_back({id, channelId, notification.title, notification.text, notification.fireTime});
        ids.push_back(id);
    }
    SortByFireTime(scheduled);
    if (!Store(scheduled, nextId))
        throw std::runtime_error("the reminder schedule " + _schedulePath + " cannot be written");
    _scheduled = std::move(scheduled);
    _nextId = nextId;
    return ids;
}

// `from`, or the next id after it that no notification holds; past the last id the count starts
// again at 1.
int LocalNotifications::FreeId(int from, const std::vector<Notification>& scheduled) const {
    // Shown and waiting reminders count too: a reused id would make a later click or cancel hit
    // the wrong one.
    auto inUse = [&](int id) {
        auto holds = [id](const std::vector<Notification>& list) {
            return std::any_of(list.begin(), list.end(), [id](const Notification& n) { return n.id == id; });
        };
        return holds(scheduled) || holds(_displayed) || holds(_waitingForPresenter);
    };
    int id = from;
    while (inUse(id)) id = id == kLastId ? 1 : id + 1;
    return id;
}

void LocalNotifications::CancelNotification(int id) {
    // Remove runs first and Store is reached just when something was removed. If the write fails
    // the reminder stays cancelled in memory, but the old file may bring it back after a restart.
    if (Remove(_scheduled, id) && !Store(_scheduled, _nextId))
        kLog.Error("the reminder schedule could not be written after a cancel");
    if (Remove(_displayed, id) && _desktop) _desktop->Close(id);
    Remove(_waitingForPresenter, id);
}

void LocalNotifications::CancelAllScheduledNotifications() {
    if (_scheduled.empty()) return;
    _scheduled.clear();
    if (!Store(_scheduled, _nextId)) kLog.Error("the reminder schedule could not be written after a cancel");
}

void LocalNotifications::CancelAllDisplayedNotifications() {
    // The desktop is told first, because the ids it needs are gone once the list is cleared. Shown
    // reminders are not in the file, so no write follows.
    if (_desktop)
        for (const Notification& n : _displayed) _desktop->Close(n.id);
    _displayed.clear();
    _waitingForPresenter.clear();
}

std::optional<Notification> LocalNotifications::GetLastNotificationIntent() {
    // The exchange empties the member as it returns the value, so a second call gives nullopt
    // until another click.
    return std::exchange(_lastIntent, std::nullopt);
}

void LocalNotifications::Poll() {
    const WallClock::time_point now = _clock();
    std::vector<Notification> due;
    // The list is in fire order, so the loop can stop at the first reminder still in the future;
    // one due exactly now is taken.
    while (!_scheduled.empty() && _scheduled.front().fireTime <= now) {
        due.push_back(std::move(_scheduled.front()));
        _scheduled.erase(_scheduled.begin());
    }
    // The shortened schedule is stored before anything is shown, once for all that fell due, to
    // keep a restart from showing them again.
    if (!due.empty() && !Store(_scheduled, _nextId))
        kLog.Error("the reminder schedule could not be written; shown reminders may show again");
    // The due reminders are already out of _scheduled, so a presenter that sends or cancels
    // reminders does not disturb this loop.
    for (const Notification& n : due) Deliver(n);

    if (!_desktop) return;
    const DesktopNotifier::Answers answers = _desktop->Poll();
    // Refusals come after Show had returned true, so the reminder is already in _displayed and
    // just needs the in-app route. An id no longer there was cancelled or clicked meanwhile and is
    // skipped.
    for (int id : answers.failed) {
        const auto it = std::find_if(_displayed.begin(), _displayed.end(),
                                     [id](const Notification& n) { return n.id == id; });
        if (it == _displayed.end()) continue;
        kLog.Warning("the desktop's notification service refused reminder " + std::to_string(id));
        ShowInApp(*it);
    }
    for (int id : answers.clicked) Click(id);
}

void LocalNotifications::Deliver(const Notification& notification) {
    // Listed before it is shown, so that a presenter that reports a click at once finds the id in
    // Click.
    _displayed.push_back(notification);
    if (_desktop && _desktop->Show(notification.id, notification.title, notification.text)) {
        kLog.Info("reminder shown on the desktop: " + Describe(notification));
        return;
    }
    ShowInApp(notification);
}

void LocalNotifications::ShowInApp(const Notification& notification) {
    kLog.Info("reminder: " + Describe(notification));
    if (_presenter) {
        _presenter(notification);
        return;
    }
    _waitingForPresenter.push_back(notification);
}

void LocalNotifications::SetInAppPresenter(InAppPresenter presenter) {
    _presenter = std::move(presenter);
    if (!_presenter) return;
    // The waiting list is emptied before the loop, because a presenter may call Click, which
    // removes from that member and would upset an iteration over it.
    std::vector<Notification> waiting = std::exchange(_waitingForPresenter, {});
    for (const Notification& n : waiting) _presenter(n);
}

void LocalNotifications::Click(int id) {
    const auto it = std::find_if(_displayed.begin(), _displayed.end(),
                                 [id](const Notification& n) { return n.id == id; });
    if (it == _displayed.end()) return;
    // A tap opens the app and dismisses the notification.
    _lastIntent = *it;
    // The erase invalidates the iterator, so the intent has to be copied out first. With the entry
    // gone, a second click on the same id is ignored.
    _displayed.erase(it);
    Remove(_waitingForPresenter, id);
    // Raised last, so a handler that calls GetLastNotificationIntent gets this reminder and sees
    // the lists already updated.
    NotificationOpened.Raise(id);
}

std::vector<Notification> LocalNotifications::Scheduled() const {
    return _scheduled;
}

std::vector<Notification> LocalNotifications::Displayed() const {
    return _displayed;
}

}  // namespace platform::os
