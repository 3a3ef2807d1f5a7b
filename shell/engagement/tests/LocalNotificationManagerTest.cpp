/*
 * Runs the reminder manager against a file-backed notification service and a clock the tests own,
 * then compares the service's schedule, the list kept in the settings and the events sent. Start
 * plays a process restart and Initialize sets up the daily reminders, which most tests need before
 * anything else. Identifiers reads the stored list while Center gives the list in memory, so tests
 * can tell the two apart when they differ. Clicks go through the service and come back as recorded
 * events.
 */
#include "shell/engagement/LocalNotificationManager.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/io/File.h"
#include "engine/io/Paths.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/testing/EngineTest.h"
#include "foundation/base/AsyncJobExecutorBehaviour.h"
#include "foundation/base/testing/FakeDeviceManager.h"
#include "platform/android/DeviceFacts.h"
#include "platform/sdk/Sdks.h"
#include "services/events/testing/RecordingEventSender.h"
#include "shell/engagement/PlatformNotificationCenterAndroid.h"
#include "shell/i18n/LocalizationManager.h"

namespace {

using namespace StompwellScripts;
using namespace std::chrono_literals;
using engine::io::PlayerPrefs;
using LocalNotifications::LocalNotificationManager;
using LocalNotifications::PlatformNotificationCenterAndroid;
using Orvix::Kit::BaseKit::Devices::DeviceTarget;
using platform::os::Notification;
using platform::os::WallClock;

class LocalNotificationManagerTest : public engine::testing::EngineTest {
protected:
    // The service and the manager both read this member through a lambda, so adding to it moves
    // time for both at once, even after they are built.
    WallClock::time_point now = WallClock::time_point(std::chrono::hours(24 * 20000));
    Orvix::Kit::BaseKit::Devices::testing::FakeDeviceManager device;
    Event::testing::RecordingEventSender sender;
    Event::EventManagerImpl events{&sender};
    Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour* jobs =
        engine::GameObject::Create("Jobs")
            ->AddComponent<Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour>();
    // Declared before the manager so that it is destroyed after it: the manager is given a raw
    // pointer to this service.
    std::unique_ptr<platform::os::LocalNotifications> os;
    std::unique_ptr<LocalNotificationManager> manager;
    Content::Data::SamplePack pack{"Devevuz", "Devevuz Beats",
                                   "Fixture", Content::Data::SamplePackDifficulty::Easy,
                                   "p",       1.0f,
                                   1,         true,
                                   nullptr,   "d",
                                   "s"};

    void SetUp() override {
        device.development = false;
        platform::sdk::ResetAll();
        // The tests compare literal English texts, so the language is loaded before any reminder
        // is made.
        i18n::LocalizationManager::LoadLanguageFile(i18n::LocalizationManager::Language::English, false);
        Start();
    }
    // The localisation state is static and would otherwise carry over into the next test.
    void TearDown() override { i18n::LocalizationManager::Reset(); }

    // A process start: the operating system's service reads its schedule, the settings their file.
    void Start(const std::string& schedule = platform::os::LocalNotifications::DefaultSchedulePath()) {
        // The manager goes before the service it points to. The settings are saved before they are
        // unloaded, otherwise the stored reminder list would not survive the restart.
        manager.reset();
        os.reset();
        PlayerPrefs::Save();
        PlayerPrefs::Unload();
        os = std::make_unique<platform::os::LocalNotifications>(schedule, nullptr, [this] { return now; });
        manager = std::make_unique<LocalNotificationManager>(&device, jobs, &events, os.get(),
                                                             [this] { return now; });
    }
    void Initialize() {
        manager->Initialize([] {});
    }
    PlatformNotificationCenterAndroid& Center() {
        // A cast to a reference throws when the manager holds another kind of centre, so a wrong
        // target fails the test at once.
        return dynamic_cast<PlatformNotificationCenterAndroid&>(manager->Center());
    }
    std::vector<Notification> LessonReminders() const {
        std::vector<Notification> lessons;
        // The lesson reminder is the one sent without a title; the daily ones carry one, which is
        // how the tests tell them apart.
        for (const Notification& n : os->Scheduled())
            if (n.title.empty()) lessons.push_back(n);
        return lessons;
    }
    std::vector<std::string> Identifiers() const {
        std::vector<std::string> ids;
        for (const auto& n : PlatformNotificationCenterAndroid::ReadStoredList()) ids.push_back(n.Identifier);
        return ids;
    }
};

// Pins the order inside Initialize: cancel what is there, call back, then schedule. The count goes
// from 8 (seven daily and one lesson) to 0 inside the callback and to 7 afterwards.
TEST_F(LocalNotificationManagerTest, InitializeCallsBackFirstThenSchedulesTheSevenDailyReminders) {
    Initialize();
    manager->ScheduleLessonUnfinished(pack, 1);
    ASSERT_EQ(os->Scheduled().size(), 8u);
    bool calledBack = false;
    manager->Initialize([&] {
        calledBack = true;
        EXPECT_TRUE(os->Scheduled().empty()) << "earlier reminders cancelled, the daily ones not yet there";
    });
    ASSERT_TRUE(calledBack);

    const std::vector<Notification> scheduled = os->Scheduled();
    ASSERT_EQ(scheduled.size(), 7u);
    for (int day = 1; day <= 7; ++day) {
        // The schedule is expected in firing order, so index 0 is day 1 at now + 24 h and index 6
        // is day 7 at now + 168 h.
        EXPECT_EQ(scheduled[day - 1].fireTime, now + 24h * day);
        EXPECT_EQ(scheduled[day - 1].channelId, "SWLNotifChannel");
    }
    EXPECT_EQ(scheduled[0].title, "Your pads are waiting");
    EXPECT_EQ(scheduled[0].text, "Come back and make a beat in a minute.");
    EXPECT_EQ(scheduled[6].title, "One week of beats");

    // Spelled out by hand to fix the member order, the lack of spaces and the order of entries. A
    // later process has to read this text back, so a change of format shows up here.
    std::string expected = "[";
    for (int day = 1; day <= 7; ++day) {
        expected += std::string(day > 1 ? "," : "") + R"({"Identifier":"reminder_d)" + std::to_string(day) +
                    R"(","Id":)" + std::to_string(scheduled[day - 1].id) + "}";
    }
    EXPECT_EQ(PlayerPrefs::GetString("SWLNotifIdentifiers"), expected + "]")
        << "the cancelled lesson reminder is not stored again";

    // A further set-up has to replace the seven and not add to them, which would give 14.
    Initialize();
    EXPECT_EQ(os->Scheduled().size(), 7u) << "set up again, they count from the last set-up";
    EXPECT_EQ(Identifiers().size(), 7u);
}

TEST_F(LocalNotificationManagerTest, DevelopmentBuildsFireWithinSeconds) {
    struct Case {
        bool development;
        std::chrono::seconds firstDaily, lastDaily, lesson;
    };
    // Development steps are 20 s, so the seventh reminder falls at 7 * 20 = 140 s and the lesson
    // one at 15 s, before the first daily. Otherwise the steps are 24 h and the lesson waits 2 h.
    // The flag changes after the manager is built, so it has to be read when scheduling.
    for (const Case c : {Case{true, 20s, 140s, 15s}, Case{false, 24h, 7 * 24h, 2h}}) {
        SCOPED_TRACE(c.development);
        device.development = c.development;
        Initialize();
        manager->ScheduleLessonUnfinished(pack, 2);
        const auto scheduled = os->Scheduled();
        ASSERT_EQ(scheduled.size(), 8u);
        auto lesson = std::find_if(scheduled.begin(), scheduled.end(),
                                   [](const Notification& n) { return n.title.empty(); });
        ASSERT_NE(lesson, scheduled.end());
        EXPECT_EQ(lesson->fireTime, now + c.lesson);
        auto daily = scheduled;
        // The lesson entry is removed by index because an iterator into scheduled cannot be used
        // on its copy. What remains is the daily reminders in their old order.
        daily.erase(daily.begin() + (lesson - scheduled.begin()));
        EXPECT_EQ(daily.front().fireTime, now + c.firstDaily);
        EXPECT_EQ(daily[1].fireTime, now + 2 * c.firstDaily);
        EXPECT_EQ(daily.back().fireTime, now + c.lastDaily);
    }
}

TEST_F(LocalNotificationManagerTest, OneLessonReminderAtATimeAndTheStoredListCatchesUpAtTheNextSchedule) {
    Initialize();
    manager->CancelLessonUnfinished();  // none yet: nothing happens
    EXPECT_EQ(os->Scheduled().size(), 7u);

    // The second call replaces the first: only the text for lesson 3 remains, and the total is 7 +
    // 1 = 8, not 9.
    manager->ScheduleLessonUnfinished(pack, 2);
    manager->ScheduleLessonUnfinished(pack, 3);
    ASSERT_EQ(LessonReminders().size(), 1u);
    EXPECT_EQ(LessonReminders()[0].text, "Lesson 3 of Devevuz Beats is waiting for you. Finish it now!");
    EXPECT_EQ(Center().ScheduledNotifications().size(), 8u);

    // The cancel reaches the service and the list in memory, both back to 7, while the stored list
    // stays at 8 until something is scheduled.
    manager->CancelLessonUnfinished();
    EXPECT_TRUE(LessonReminders().empty());
    EXPECT_EQ(os->Scheduled().size(), 7u);
    EXPECT_EQ(Center().ScheduledNotifications().size(), 7u);
    EXPECT_EQ(Identifiers().size(), 8u) << "the cancel does not write the stored list";
    EXPECT_EQ(Identifiers().back(), "reactivation_lessons_not_completed");
    manager->CancelLessonUnfinished();
    // Rewriting from memory gives 7 + 1 = 8 entries; appending to the old stored list would give
    // 9.
    manager->ScheduleLessonUnfinished(pack, 1);
    EXPECT_EQ(Identifiers().size(), 8u) << "caught up: the cancelled entry gone, the new one in";
    EXPECT_EQ(Center().ScheduledNotifications().back().Id, LessonReminders()[0].id);
}

// Argument 0 is the lesson number and argument 1 the pack title. The first case repeats one
// placeholder and omits the other; in the second, {2} has no argument and must stay as it is, like
// {x} and the lone brace.
TEST_F(LocalNotificationManagerTest, TranslationsCannotBreakTheLessonReminder) {
    // The placeholders as translation tools leave them, and brace text that is no placeholder.
    const std::pair<std::string, std::string> cases[] = {
        {"Lesson {0} of {0} waits", "Lesson 4 of Devevuz Beats waits"},
        {"{1}: {0} {2} {x} {", "Devevuz Beats: 4 {2} {x} {"},
    };
    for (const auto& [translation, expected] : cases) {
        SCOPED_TRACE(translation);
        const std::string dir = folders.root().string() + "/i18n-assets";
        // The translation is pasted into the JSON unescaped, which works as long as the cases hold
        // no quotes, backslashes or control characters.
        ASSERT_TRUE(engine::io::File::WriteAtomic(
            dir + "/resources/i18n/en.json",
            R"({"items":[{"key":"reactivation_lessons_not_completed","value":")" + translation + R"("}]})"));
        engine::io::Paths::Override({folders.data(), folders.cache(), folders.config(), {dir}});
        i18n::LocalizationManager::Reset();
        i18n::LocalizationManager::LoadLanguageFile(i18n::LocalizationManager::Language::English, false);
        // Setting up again also cancels the lesson reminder of the previous pass, so each pass
        // finds exactly one.
        Initialize();
        manager->ScheduleLessonUnfinished(pack, 4);
        ASSERT_EQ(LessonReminders().size(), 1u);
        EXPECT_EQ(LessonReminders()[0].text, expected);
    }
}

TEST_F(LocalNotificationManagerTest, OpeningTheAppFromTheDayThreeReminderReportsIt) {
    Initialize();
    // The id is taken before the restart because the list in memory covers only the process that
    // scheduled it. Index 2 is day three.
    const int dayThree = Center().ScheduledNotifications()[2].Id;
    // The app is closed for three days; at the next start the reminders that fell due are shown.
    now += 3 * 24h + 1s;
    Start();
    std::vector<int> shown;
    os->SetInAppPresenter([&](const Notification& n) { shown.push_back(n.id); });
    os->Poll();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_TRUE(sender.sent.empty());

    // Showing a reminder sends nothing; only the click does. The new process knows the identifier
    // from the stored list alone.
    os->Click(dayThree);
    EXPECT_EQ(sender.sent, std::vector<std::string>{"A open_local_push_notification reminder_d3"});
    Initialize();
    EXPECT_EQ(sender.sent.size(), 1u) << "one opening, reported once";
}

// A well-formed list without the clicked id and an absent list are normal and stay silent. An
// object in place of the array, or an array of plain numbers, is unreadable and also logs an
// error. None of the four may send an event.
TEST_F(LocalNotificationManagerTest, OpeningsThatMatchNoStoredReminderReportNothing) {
    struct Case {
        const char* stored;  // null: no stored list
        bool unreadable;
    };
    const Case cases[] = {{R"([{"Identifier":"reminder_d1","Id":999}])", false},
                          {nullptr, false},
                          {R"({"Identifier":"reminder_d1","Id":1})", true},
                          {"[1]", true}};
    // No Initialize runs in this test, so it registers the channel itself.
    os->RegisterNotificationChannel({"SWLNotifChannel", "n", "d"});
    os->SetInAppPresenter([](const Notification&) {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "absent");
        // Each pass sends a fresh notification due at the current time, so the next Poll shows it
        // and its id can be clicked.
        const int id = os->SendNotification({"T", "t", now}, "SWLNotifChannel");
        if (c.stored)
            PlayerPrefs::SetString("SWLNotifIdentifiers", c.stored);
        else
            PlayerPrefs::DeleteKey("SWLNotifIdentifiers");
        os->Poll();
        // Capturing starts just before the click, so only errors logged by the click count.
        engine::LogCapture capture;
        os->Click(id);
        EXPECT_TRUE(sender.sent.empty());
        EXPECT_EQ(capture.ContainsError("stored reminder list cannot be read"), c.unreadable);
    }
}

TEST_F(LocalNotificationManagerTest, AFailedScheduleIsReportedToTheCrashReporterAndRecordsNothing) {
    // A folder where the schedule file should be: nothing can be sent.
    Start(engine::io::Paths::persistentDataPath());
    Initialize();
    EXPECT_TRUE(Center().ScheduledNotifications().empty());
    EXPECT_FALSE(PlayerPrefs::HasKey("SWLNotifIdentifiers"));
    const auto calls = platform::sdk::CrashReporting::Shared().Calls();
    // Each of the seven daily reminders fails on its own and makes two calls, a log line and then
    // the exception: 7 * 2 = 14. One failure does not stop the others.
    ASSERT_EQ(calls.size(), 14u);
    EXPECT_EQ(calls[0], std::string("Log Scheduling notification for ") +
                            platform::android::ToString(platform::android::DeviceFacts::Language()) +
                            " caused an exception");
    EXPECT_EQ(calls[1].rfind("LogException ", 0), 0u);
    EXPECT_TRUE(log.ContainsError("reminder reminder_d1 not scheduled"));
}

TEST_F(LocalNotificationManagerTest, TheCentreFollowsTheDeviceTarget) {
    // The centre is chosen in the constructor, so the target is set before each manager is built.
    device.target = DeviceTarget::Ios;
    LocalNotificationManager ios(&device, jobs, &events, os.get());
    bool calledBack = false;
    ios.Initialize([&] { calledBack = true; });
    EXPECT_TRUE(calledBack) << "the placeholder still lets the caller go on";
    ios.ScheduleLessonUnfinished(pack, 1);
    EXPECT_TRUE(os->Scheduled().empty()) << "the placeholder schedules nothing";

    device.target = DeviceTarget::NotSupported;
    try {
        LocalNotificationManager unsupported(&device, jobs, &events, os.get());
        ADD_FAILURE() << "no centre for this target";
    } catch (const engine::Exception& e) {
        EXPECT_STREQ(e.what(), "Unsupported device target");
    }
    // A value outside the known targets gets its own exception type, unlike NotSupported, which is
    // a known target without a centre.
    device.target = static_cast<DeviceTarget>(7);
    EXPECT_THROW(LocalNotificationManager(&device, jobs, &events, os.get()),
                 engine::ArgumentOutOfRangeException);
    // Back to a supported target, so that the next two throws come from the null arguments and not
    // from the target.
    device.target = DeviceTarget::Android;
    EXPECT_THROW(LocalNotificationManager(&device, jobs, nullptr, os.get()), engine::Exception);
    EXPECT_THROW(LocalNotificationManager(&device, jobs, &events, nullptr), engine::Exception);
    EXPECT_THROW(manager->Initialize(nullptr), engine::Exception);
}

}  // namespace
