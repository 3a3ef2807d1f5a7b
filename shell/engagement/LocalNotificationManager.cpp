/*
 * Schedules the reminders through a notification centre chosen by the device target. Initialize
 * reports a launch from a notification, clears what is pending, asks for authorization and then
 * sets up the daily series; the lesson reminder is scheduled and cancelled separately under its
 * own fixed identifier. Times come from the injected clock, and development builds use delays of
 * seconds so that the reminders can be watched arriving.
 */
#include "shell/engagement/LocalNotificationManager.h"

#include <chrono>

#include "engine/core/Exception.h"
#include "foundation/base/Precondition.h"
#include "shell/engagement/PlatformNotificationCenterAndroid.h"
#include "shell/engagement/PlatformNotificationCenterIos.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/i18n/TranslationHelper.h"

namespace StompwellScripts::LocalNotifications {

namespace {
using Orvix::Kit::BaseKit::Devices::DeviceTarget;
using Orvix::Kit::BaseKit::Utils::Precondition;
using namespace std::chrono_literals;

std::string ReplaceAll(std::string text, const std::string& placeholder, const std::string& value) {
    // The search goes on behind the inserted value, so a value that contains the placeholder is
    // not expanded again. The placeholder must not be empty: an empty one is found at every
    // position and the loop would not end.
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
    return text;
}

std::string WithDay(const char* pattern, int day) {
    return ReplaceAll(pattern, "{0}", std::to_string(day));
}
}  // namespace

LocalNotificationManager::LocalNotificationManager(
    Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager,
    Orvix::Kit::BaseKit::Async::AsyncJobExecutor* asyncJobExecutor, Event::EventManager* eventManager,
    platform::os::LocalNotifications* notifications, Clock clock)
    : _deviceManager(deviceManager), _clock(std::move(clock)) {
    // All three are checked before the target is known, although only the iOS centre receives the
    // executor.
    Precondition::CheckNotNull(deviceManager);
    Precondition::CheckNotNull(asyncJobExecutor);
    Precondition::CheckNotNull(eventManager);
    switch (deviceManager->GetDeviceTarget()) {
        case DeviceTarget::Android:
            _platformNotificationCenter =
                std::make_unique<PlatformNotificationCenterAndroid>(eventManager, notifications);
            break;
        case DeviceTarget::Ios:
            _platformNotificationCenter =
                std::make_unique<PlatformNotificationCenterIos>(asyncJobExecutor, eventManager);
            break;
        case DeviceTarget::NotSupported:
            throw engine::Exception("Unsupported device target");
        default:
            throw engine::ArgumentOutOfRangeException("device target out of range", "deviceTarget");
    }
}

LocalNotificationManager::LocalNotificationManager(Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager,
                                                   std::unique_ptr<PlatformNotificationCenter> center,
                                                   Clock clock)
    : _platformNotificationCenter(std::move(center)),
      _deviceManager(deviceManager),
      _clock(std::move(clock)) {
    Precondition::CheckNotNull(deviceManager);
    // Checks the member, as the parameter has already been moved from.
    Precondition::CheckNotNull(_platformNotificationCenter);
}

void LocalNotificationManager::Initialize(std::function<void()> callback) {
    Precondition::CheckNotNull(callback, "callback");
    // This order matters: the Android centre matches the tap against the list stored by an earlier
    // schedule, which the new schedule overwrites, and cancelling first keeps the daily reminders
    // from being set up twice.
    _platformNotificationCenter->CheckIfOpenedWithNotif();
    _platformNotificationCenter->CancelAllNotifications();
    // The callback captures this manager, which must still exist when the authorization is
    // answered.
    _platformNotificationCenter->RequestAuthorization([this, callback = std::move(callback)] {
        callback();
        ScheduleDailyReminders();
    });
}

void LocalNotificationManager::ScheduleDailyReminders() {
    const bool development = _deviceManager->IsDevelopmentBuild();
    // Read once, so the seven times are exact multiples apart. Day 3 uses the texts push_d3_title
    // and push_d3_subtitle and the identifier reminder_d3, and fires after 72 hours, or after 60
    // seconds in a development build.
    const DateTime now = _clock();
    std::vector<Reminder> reminders;
    for (int day = 1; day <= 7; ++day) {
        reminders.push_back({i18n::LocalizationManager::GetLocalizedValue(WithDay("push_d{0}_title", day)),
                             i18n::LocalizationManager::GetLocalizedValue(WithDay("push_d{0}_subtitle", day)),
                             development ? now + 20s * day : now + 24h * day, WithDay("reminder_d{0}", day)});
    }
    // Set up at every start: one write for the seven keeps the launch from waiting on fourteen.
    _platformNotificationCenter->ScheduleNotifications(reminders);
}

void LocalNotificationManager::ScheduleLessonUnfinished(const Content::Data::SamplePack& samplePack,
                                                        int lessonNumber) {
    // Leaves at most one lesson reminder pending, with the delay counted from the latest call.
    CancelLessonUnfinished();
    // Plain replacement: no translation can make the text fail to format.
    std::string message = i18n::TranslationHelper::FixTranslationStringWithFormatArtifact(
        i18n::LocalizationManager::GetLocalizedValue(LESSON_UNFINISHED));
    // The title goes in last, so a pack title that itself contains "{0}" is kept as it is.
    message = ReplaceAll(ReplaceAll(message, "{0}", std::to_string(lessonNumber)), "{1}", samplePack.Title);
    const DateTime fireTime =
        _clock() + (_deviceManager->IsDevelopmentBuild() ? DateTime::duration(15s) : DateTime::duration(2h));
    // The translation key doubles as the identifier by which the reminder is cancelled.
    _platformNotificationCenter->ScheduleNotification("", message, fireTime, LESSON_UNFINISHED);
}

void LocalNotificationManager::CancelLessonUnfinished() {
    if (_platformNotificationCenter)
        _platformNotificationCenter->CancelScheduledNotification(LESSON_UNFINISHED);
}

}  // namespace StompwellScripts::LocalNotifications
