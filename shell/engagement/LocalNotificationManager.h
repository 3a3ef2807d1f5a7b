#pragma once
// The reminders that bring the user back: seven daily ones, one to seven days after they are set
// up, and one two hours after the user leaves in the middle of a pack's lessons. The launch (or
// the onboarding) sets them up; the pad scene schedules and cancels the lesson reminder as the
// app loses and gets focus.
#include <functional>
#include <memory>
#include <string>

#include "foundation/base/AsyncJobExecutor.h"
#include "foundation/base/DeviceManager.h"
#include "pad/content/CatalogFormats.h"
#include "platform/os/LocalNotifications.h"
#include "services/events/EventManager.h"
#include "shell/engagement/PlatformNotificationCenter.h"

namespace StompwellScripts::LocalNotifications {

class LocalNotificationManager {
public:
    static constexpr const char* LESSON_UNFINISHED = "reactivation_lessons_not_completed";
    using Clock = std::function<DateTime()>;

    // All must be non-null and outlive the manager; notifications is the operating system's
    // service the Android centre uses. Throws for a device target without a centre.
    LocalNotificationManager(Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager,
                             Orvix::Kit::BaseKit::Async::AsyncJobExecutor* asyncJobExecutor,
                             Event::EventManager* eventManager,
                             platform::os::LocalNotifications* notifications,
                             Clock clock = &platform::os::WallClock::now);
    // Over the given centre, whatever the device target (tests).
    LocalNotificationManager(Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager,
                             std::unique_ptr<PlatformNotificationCenter> center,
                             Clock clock = &platform::os::WallClock::now);

    // The callback (required) runs once the reminders may be shown, before they are scheduled.
    void Initialize(std::function<void()> callback);
    // lessonNumber is the 1-based number of the lesson the user started.
    void ScheduleLessonUnfinished(const Content::Data::SamplePack& samplePack, int lessonNumber);
    void CancelLessonUnfinished();

    PlatformNotificationCenter& Center() { return *_platformNotificationCenter; }

private:
    void ScheduleDailyReminders();

    std::unique_ptr<PlatformNotificationCenter> _platformNotificationCenter;
    Orvix::Kit::BaseKit::Devices::DeviceManager* _deviceManager;
    Clock _clock;
};

}  // namespace StompwellScripts::LocalNotifications
