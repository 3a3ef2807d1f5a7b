/*
 * Tests the reminder service through its schedule file, its in-app presenter and a desktop service
 * on a private bus. A test sends reminders, moves the fixture's clock and calls Poll; what falls
 * due goes to the desktop if one is connected, else to the presenter. A restart is played by
 * making another service on the same path. The last part runs a real bus daemon with a fake
 * notification service, both served from the test's own thread.
 */
#include "platform/os/LocalNotifications.h"

#include <dbus/dbus.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "engine/io/File.h"
#include "engine/io/Paths.h"
#include "engine/testing/EngineTest.h"

extern char** environ;

namespace {

using engine::io::File;
using platform::os::DesktopNotifier;
using platform::os::LocalNotification;
using platform::os::LocalNotifications;
using platform::os::Notification;
using platform::os::NotificationChannel;
using platform::os::WallClock;
using namespace std::chrono_literals;

// Holds what outlives a single service in a test: the schedule's path, the time and what was
// shown. Services made from it are given callbacks that point back here, so none may outlive the
// fixture.
class LocalNotificationsTest : public engine::testing::EngineTest {
protected:
    std::string path = LocalNotifications::DefaultSchedulePath();
    WallClock::time_point now = WallClock::time_point(std::chrono::hours(24 * 20000));
    std::vector<std::string> shown;

    std::unique_ptr<LocalNotifications> Service(std::unique_ptr<DesktopNotifier> desktop = nullptr) {
        // The clock reads now at each call, so a test moves time for a living service by changing
        // the field.
        auto s = std::make_unique<LocalNotifications>(path, std::move(desktop), [this] { return now; });
        s->RegisterNotificationChannel({"C", "Channel", "Notifications"});
        return s;
    }
    void ShowInApp(LocalNotifications& s) {
        s.SetInAppPresenter([this](const Notification& n) { shown.push_back(n.title + "|" + n.text); });
    }
};

TEST_F(LocalNotificationsTest, TheScheduleSurvivesARestartAndIdsAreNeverGivenTwice) {
    int first = 0, second = 0;
    {
        auto s = Service();
        // Sent in the reverse of their fire order, so the order read back below must come from the
        // fire times.
        first = s->SendNotification({"Day 2", "two", now + 48h}, "C");
        second = s->SendNotification({"Day 1", "one", now + 24h}, "C");
        EXPECT_NE(first, second);
    }
    auto again = Service();
    const auto scheduled = again->Scheduled();
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled[0].id, second) << "in fire order";
    EXPECT_EQ(scheduled[0].title, "Day 1");
    EXPECT_EQ(scheduled[1].fireTime, now + 48h);
    EXPECT_EQ(scheduled[1].channelId, "C");

    // The cancelled id must not come back, not even in a service that learned of it from the file.
    again->CancelNotification(second);
    const int third = again->SendNotification({"Day 3", "three", now + 72h}, "C");
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
    again.reset();
    auto last = Service();
    ASSERT_EQ(last->Scheduled().size(), 2u);
    EXPECT_EQ(last->Scheduled()[0].id, first);
    last->CancelAllScheduledNotifications();
    EXPECT_TRUE(Service()->Scheduled().empty());

    // The channel was kept too.
    LocalNotifications unregistered(path, nullptr, [this] { return now; });
    EXPECT_NO_THROW(unregistered.SendNotification({"T", "t", now}, "C"));
}

TEST_F(LocalNotificationsTest, SeveralSentAtOnceTakeFreeIdsInTheirOrderOrNoneWhenTheWriteFails) {
    int earlier = 0;
    std::vector<int> ids;
    {
        auto s = Service();
        earlier = s->SendNotification({"Earlier", "e", now + 2h}, "C");
        // The ids come back in the order of the call, the schedule in fire order. By hours that is
        // First 1, Earlier 2, Third 3, Fourth 4, so entry 0 has ids[1] and entry 2 has ids[0].
        ids = s->SendNotifications(
            {{"Third", "3", now + 3h}, {"First", "1", now + 1h}, {"Fourth", "4", now + 4h}}, "C");
    }
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ((std::set<int>{earlier, ids[0], ids[1], ids[2]}).size(), 4u);
    const auto scheduled = Service()->Scheduled();
    ASSERT_EQ(scheduled.size(), 4u) << "all of them were written";
    EXPECT_EQ(scheduled[0].id, ids[1]);
    EXPECT_EQ(scheduled[0].title, "First");
    EXPECT_EQ(scheduled[2].id, ids[0]);
    EXPECT_EQ(scheduled[3].title, "Fourth");

    // A folder where the schedule file should be: nothing can be written.
    path = engine::io::Paths::persistentDataPath();
    auto unwritable = Service();
    EXPECT_THROW(unwritable->SendNotifications({{"A", "a", now + 1h}, {"B", "b", now + 2h}}, "C"),
                 std::runtime_error);
    // A failed write must leave no reminder in memory either, or the service and its file would
    // disagree.
    EXPECT_TRUE(unwritable->Scheduled().empty());
}

TEST_F(LocalNotificationsTest, DueRemindersAreShownInTheAppOnceIncludingThoseDueWhileClosed) {
    {
        auto s = Service();
        s->SendNotification({"Missed", "while closed", now + 1h}, "C");
    }
    // Passes the fire time while no service exists, as if the app were closed.
    now += 2h;
    auto s = Service();
    // Due ten seconds after the missed one is found, so the first Poll must show one reminder and
    // leave this one.
    s->SendNotification({"Later", "soon", now + 10s}, "C");
    ShowInApp(*s);
    s->Poll();
    EXPECT_EQ(shown, (std::vector<std::string>{"Missed|while closed"}));
    EXPECT_TRUE(log.Contains("reminder: Missed while closed"));
    // Now equals the fire time exactly, which already counts as due; the second Poll must show
    // nothing more.
    now += 10s;
    s->Poll();
    s->Poll();
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_TRUE(s->Scheduled().empty());
    EXPECT_EQ(s->Displayed().size(), 2u);
    EXPECT_TRUE(Service()->Scheduled().empty()) << "shown ones are not shown again at the next start";
}

TEST_F(LocalNotificationsTest, RemindersWaitForThePresenterUnlessCancelledMeanwhile) {
    auto s = Service();
    const int a = s->SendNotification({"A", "a", now}, "C");
    s->SendNotification({"B", "b", now}, "C");
    // Both are due but there is no presenter, so they wait.
    s->Poll();
    s->CancelNotification(a);
    // Setting the presenter hands over what waits, with no further Poll; the cancelled one is gone
    // from it.
    ShowInApp(*s);
    EXPECT_EQ(shown, (std::vector<std::string>{"B|b"}));

    // Without a presenter again, a due reminder goes back to waiting, and dismissing the displayed
    // ones drops it too.
    s->SetInAppPresenter(nullptr);
    s->SendNotification({"C", "c", now}, "C");
    s->Poll();
    s->CancelAllDisplayedNotifications();
    ShowInApp(*s);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_TRUE(s->Displayed().empty());
}

TEST_F(LocalNotificationsTest, AClickOpensTheAppFromThatNotificationOnce) {
    auto s = Service();
    ShowInApp(*s);
    std::vector<int> opened;
    // The subscription lasts as long as this object, so it must be kept for the whole test.
    auto subscription = s->NotificationOpened.Scoped([&](int id) { opened.push_back(id); });
    const int id = s->SendNotification({"T", "t", now}, "C");
    const int scheduledOnly = s->SendNotification({"U", "u", now + 1h}, "C");
    s->Poll();
    // Neither a reminder that is not yet shown nor an unknown id may count as a click.
    s->Click(scheduledOnly);
    s->Click(id + 100);
    EXPECT_FALSE(s->GetLastNotificationIntent());
    s->Click(id);
    // The first click took the notification down, so the second finds nothing to open.
    s->Click(id);
    EXPECT_EQ(opened, std::vector<int>{id});
    const auto intent = s->GetLastNotificationIntent();
    ASSERT_TRUE(intent);
    EXPECT_EQ(intent->id, id);
    EXPECT_EQ(intent->title, "T");
    // Reading the intent uses it up, so the app acts on one click once.
    EXPECT_FALSE(s->GetLastNotificationIntent());
    EXPECT_TRUE(s->Displayed().empty()) << "a tap dismisses it";
}

TEST_F(LocalNotificationsTest, ADamagedScheduleIsSetAsideAndTheScheduleStartsEmpty) {
    // In turn: an empty file, no JSON, a wrong root, no next id, a list and then channels of the
    // wrong kind, an importance out of range, a missing fire time, an id given as text and one id
    // used twice. Each spoils the whole file, unlike the numbers out of range in the next test.
    const std::vector<std::string> damaged = {
        "",
        "not json",
        "[]",
        R"({"scheduled": []})",
        R"({"nextId": 3, "scheduled": {}})",
        R"({"nextId": 3, "channels": 5, "scheduled": []})",
        R"({"nextId": 3, "channels": [{"id": "C", "name": "n", "description": "d", "importance": 9}], "scheduled": []})",
        R"({"nextId": 3, "scheduled": [{"id": 1, "channel": "C", "title": "T", "text": "t"}]})",
        R"({"nextId": 3, "scheduled": [{"id": "1", "channel": "C", "title": "T", "text": "t", "fireTime": 1}]})",
        R"({"nextId": 3, "scheduled": [{"id": 1, "channel": "C", "title": "T", "text": "t", "fireTime": 1},
                                       {"id": 1, "channel": "C", "title": "T", "text": "t", "fireTime": 2}]})",
    };
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        // Removed so that the check below cannot pass on the copy left by the case before.
        File::Delete(path + ".damaged");
        ASSERT_TRUE(File::WriteAtomic(path, text));
        // A capture for each case, so an error logged for an earlier one does not count.
        engine::LogCapture capture;
        auto s = Service();
        EXPECT_TRUE(s->Scheduled().empty());
        EXPECT_TRUE(capture.ContainsError("damaged reminder schedule"));
        EXPECT_EQ(File::ReadAllText(path + ".damaged"), text) << "kept for inspection";
        s->SendNotification({"T", "t", now + 1h}, "C");
        // Read by a new service, which shows that the file written after the damage is a good one.
        EXPECT_EQ(Service()->Scheduled().size(), 1u);
    }
}

// A value of the right kind that the app cannot hold refuses its own reminder, not the schedule;
// ids at the end of their range go on without overflowing.
TEST_F(LocalNotificationsTest, OutOfRangeValuesAreRefusedOneByOneAndIdsNeverOverflow) {
    // Takes the numbers as text, since some of them fit no type the app uses.
    auto entry = [](const std::string& id, const std::string& fireTime) {
        return R"({"id": )" + id + R"(, "channel": "C", "title": "T", "text": "t", "fireTime": )" + fireTime +
               "}";
    };
    const std::string good = entry("5", "1000");
    struct Case {
        std::string nextId;
        std::string entry;
        std::size_t kept;
    };
    // The first four each hold a fire time or an id the app cannot hold, so just the good entry
    // stays. The last two keep both entries but put the next id, or an id in use, at or past the
    // end of int.
    const Case cases[] = {
        {"6", entry("6", "9223372036854775807"), 1}, {"6", entry("6", "-9223372036854775808"), 1},
        {"6", entry("2147483648", "2000"), 1},       {"6", entry("18446744073709551615", "2000"), 1},
        {"2147483647", entry("6", "2000"), 2},       {"4294967296", entry("2147483647", "2000"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry + " next " + c.nextId);
        File::Delete(path + ".damaged");
        ASSERT_TRUE(File::WriteAtomic(
            path, R"({"nextId": )" + c.nextId + R"(, "scheduled": [)" + good + ", " + c.entry + "]}"));
        auto s = Service();
        EXPECT_EQ(s->Scheduled().size(), c.kept);
        // The good entry fires at 1000 and the others kept at 2000, so it comes first.
        EXPECT_EQ(s->Scheduled().front().id, 5);
        EXPECT_FALSE(File::Exists(path + ".damaged"));
        std::set<int> ids;
        for (const auto& n : s->Scheduled()) ids.insert(n.id);
        // With the next id at 2147483647 three more cannot follow by counting up, so the service
        // has to find free ids elsewhere, still above zero and not in the set.
        for (int i = 0; i < 3; ++i) {
            const int id = s->SendNotification({"N", "n", now + 1h}, "C");
            EXPECT_GT(id, 0);
            EXPECT_TRUE(ids.insert(id).second) << id;
        }
        s.reset();
        EXPECT_EQ(Service()->Scheduled().size(), c.kept + 3) << "the next start keeps them all";
    }
}

TEST_F(LocalNotificationsTest, ASendThatCannotBeKeptThrowsAndSchedulesNothing) {
    auto s = Service();
    // The channel has to be registered first; otherwise nothing is scheduled, as the last line of
    // the test checks.
    EXPECT_THROW(s->SendNotification({"T", "t", now}, "unregistered"), std::runtime_error);
    // A folder where the file should be: the schedule cannot be written.
    auto blocked = std::make_unique<LocalNotifications>(engine::io::Paths::persistentDataPath(), nullptr,
                                                        [this] { return now; });
    blocked->RegisterNotificationChannel({"C", "Channel", "Notifications"});
    EXPECT_THROW(blocked->SendNotification({"T", "t", now}, "C"), std::runtime_error);
    EXPECT_TRUE(blocked->Scheduled().empty());
    EXPECT_TRUE(s->Scheduled().empty());
}

// A private session bus with a notification service that records what it is asked.
class FakeNotificationService {
public:
    // Closes the connection before stopping the daemon. A private connection has to be closed by
    // its owner before the last reference goes, and the wait keeps the stopped daemon from staying
    // a zombie.
    ~FakeNotificationService() {
        if (_service) {
            dbus_connection_close(_service);
            dbus_connection_unref(_service);
        }
        if (_daemon > 0) {
            ::kill(_daemon, SIGTERM);
            ::waitpid(_daemon, nullptr, 0);
        }
    }

    // False when this machine has no bus daemon.
    bool Start(const std::string& folder) {
        // Needs a folder the test can write to, as the bus socket is made in it. On success this
        // object owns the daemon process and one connection that holds the notification service's
        // name.
        const std::string daemon = "/usr/bin/dbus-daemon";
        if (::access(daemon.c_str(), X_OK) != 0) return false;
        const std::string socket = folder + "/bus";
        address = "unix:path=" + socket;
        const std::string listen = "--address=" + address;
        std::vector<std::string> args = {daemon, "--session", "--nofork", "--nopidfile", listen};
        std::vector<char*> argv;
        // The pointers lead into the strings of args, so args must not change or go before the
        // spawn.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&_daemon, daemon.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            return false;
        // The daemon makes its socket some time after the spawn; 500 waits of 10 ms give it about
        // five seconds.
        for (int i = 0; i < 500 && !std::filesystem::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        DBusError error;
        dbus_error_init(&error);
        _service = dbus_connection_open_private(address.c_str(), &error);
        // A private connection must register with the bus before it may ask for a name.
        if (!_service || !dbus_bus_register(_service, &error)) return false;
        // Otherwise losing the bus could end the test process.
        dbus_connection_set_exit_on_disconnect(_service, FALSE);
        // Without queueing the request is refused if the name is taken, so any answer but primary
        // owner means the service would get no calls.
        const int got = dbus_bus_request_name(_service, "org.freedesktop.Notifications",
                                              DBUS_NAME_FLAG_DO_NOT_QUEUE, &error);
        dbus_error_free(&error);
        return got == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
    }

    // Answers what came in.
    void Pump() {
        // A timeout of zero takes what has arrived and does not wait, so the single test thread
        // can turn to the service under test.
        dbus_connection_read_write(_service, 0);
        while (DBusMessage* m = dbus_connection_pop_message(_service)) {
            if (dbus_message_is_method_call(m, "org.freedesktop.Notifications", "Notify")) {
                const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
                dbus_uint32_t replaces = 0;
                DBusMessageIter it;
                // The arguments are read by position: app name, id to replace, icon, title, body.
                // The ones not needed still have to be stepped over.
                dbus_message_iter_init(m, &it);
                dbus_message_iter_get_basic(&it, &app);
                dbus_message_iter_next(&it);
                dbus_message_iter_get_basic(&it, &replaces);
                dbus_message_iter_next(&it);
                dbus_message_iter_get_basic(&it, &icon);
                dbus_message_iter_next(&it);
                dbus_message_iter_get_basic(&it, &summary);
                dbus_message_iter_next(&it);
                dbus_message_iter_get_basic(&it, &body);
                // The strings belong to the message, so they are copied before it is released at
                // the end of the loop.
                notified.push_back(std::string(summary) + "|" + body);
                DBusMessage* reply = nullptr;
                // A reminder with this title makes the service answer with an error, which lets a
                // test see the fallback to the app.
                if (std::string(summary) == "refused") {
                    reply = dbus_message_new_error(m, DBUS_ERROR_FAILED, "refused");
                } else {
                    reply = dbus_message_new_method_return(m);
                    // Ids count up from 1 in the order of the calls answered; refused ones take
                    // none. The caller learns its id from this reply.
                    const dbus_uint32_t id = ++_lastId;
                    dbus_message_append_args(reply, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
                }
                dbus_connection_send(_service, reply, nullptr);
                dbus_message_unref(reply);
            } else if (dbus_message_is_method_call(m, "org.freedesktop.Notifications", "CloseNotification")) {
                dbus_uint32_t id = 0;
                dbus_message_get_args(m, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
                closed.push_back(id);
            }
            dbus_message_unref(m);
        }
        dbus_connection_flush(_service);
    }

    // Plays a click on the notification itself, for which the desktop sends the key "default". The
    // id is the service's, not the reminder's.
    void InvokeDefaultAction(dbus_uint32_t id) {
        DBusMessage* signal = dbus_message_new_signal("/org/freedesktop/Notifications",
                                                      "org.freedesktop.Notifications", "ActionInvoked");
        const char* key = "default";
        // Takes the addresses of the values, for the string the address of the pointer.
        dbus_message_append_args(signal, DBUS_TYPE_UINT32, &id, DBUS_TYPE_STRING, &key, DBUS_TYPE_INVALID);
        dbus_connection_send(_service, signal, nullptr);
        dbus_connection_flush(_service);
        dbus_message_unref(signal);
    }

    std::string address;
    std::vector<std::string> notified;  // "summary|body"
    std::vector<dbus_uint32_t> closed;  // the service's ids

private:
    pid_t _daemon = -1;
    DBusConnection* _service = nullptr;
    dbus_uint32_t _lastId = 0;
};

TEST_F(LocalNotificationsTest, WithADesktopServiceRemindersGoThereAndItsClicksOpenTheApp) {
    FakeNotificationService bus;
    // Skipped rather than failed, because the daemon is a program the machine may lack.
    if (!bus.Start(folders.root().string())) GTEST_SKIP() << "no dbus-daemon on this machine";
    auto desktop = DesktopNotifier::ConnectSessionBus(bus.address);
    ASSERT_TRUE(desktop);
    auto s = Service(std::move(desktop));
    ShowInApp(*s);
    std::vector<int> opened;
    auto subscription = s->NotificationOpened.Scoped([&](int id) { opened.push_back(id); });
    const int lesson = s->SendNotification({"", "Lesson <2> & more", now}, "C");
    const int daily = s->SendNotification({"Day 1", "one", now}, "C");
    // Both ends live on this thread, so each round first lets the fake service answer and then
    // lets Poll take in the answers, until the condition holds. Waiting on one end alone would
    // never finish.
    auto pump = [&](const std::function<bool()>& done) {
        return PumpUntil([&] {
            bus.Pump();
            s->Poll();
            return done();
        });
    };
    ASSERT_TRUE(pump([&] { return bus.notified.size() == 2; }));
    // The angle brackets and the ampersand arrive escaped, since a notification's body may be read
    // as markup.
    EXPECT_EQ(bus.notified[0], "Orvix Pads|Lesson &lt;2&gt; &amp; more")
        << "an empty title shows the app's name";
    EXPECT_EQ(bus.notified[1], "Day 1|one");
    EXPECT_TRUE(shown.empty()) << "nothing in the app";

    // The service's ids follow the order of the calls: 1 for the lesson reminder, 2 for the daily one.
    bus.InvokeDefaultAction(2);
    ASSERT_TRUE(pump([&] { return !opened.empty(); }));
    // The signal carried the service's id 2; the listener must get the reminder's own id.
    EXPECT_EQ(opened, std::vector<int>{daily});
    EXPECT_EQ(s->GetLastNotificationIntent()->id, daily);

    s->CancelNotification(lesson);
    ASSERT_TRUE(pump([&] { return !bus.closed.empty(); }));
    // Cancelling translates the other way: the reminder's id becomes the service's id 1.
    EXPECT_EQ(bus.closed, std::vector<dbus_uint32_t>{1});

    // What the service refuses is shown in the app instead.
    s->SendNotification({"refused", "r", now}, "C");
    ASSERT_TRUE(pump([&] { return !shown.empty(); }));
    EXPECT_EQ(shown, std::vector<std::string>{"refused|r"});
}

TEST_F(LocalNotificationsTest, WithoutASessionBusThereIsNoDesktopService) {
    // No socket exists at that path, so connecting gives an empty result instead of throwing, and
    // the service can run without a desktop.
    EXPECT_FALSE(DesktopNotifier::ConnectSessionBus("unix:path=" + folders.root().string() + "/no-bus"));
}

}  // namespace
