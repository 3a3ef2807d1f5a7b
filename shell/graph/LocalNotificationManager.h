#pragma once
// The reminders: the launch asks for their permission, the pad scene schedules the reminder of
// a lesson left unfinished when the app loses focus and cancels it when the app comes back.
#include <functional>
#include <string>

namespace StompwellScripts::Notifications {

class LocalNotificationManager {
public:
    virtual ~LocalNotificationManager() = default;
    virtual void Initialize(std::function<void()> then) = 0;
    // lessonNumber is 1-based.
    virtual void ScheduleLessonUnfinished(const std::string& samplePackId, const std::string& samplePackTitle,
                                          int lessonNumber) = 0;
    virtual void CancelLessonUnfinished() = 0;
};

// Schedules no reminder: there is no permission to ask for, so it goes on at once. What it is
// asked to schedule is only counted.
class ImmediateLocalNotificationManager final : public LocalNotificationManager {
public:
    void Initialize(std::function<void()> then) override {
        ++_initializeCount;
        if (then) then();
    }
    void ScheduleLessonUnfinished(const std::string& samplePackId, const std::string&,
                                  int lessonNumber) override {
        _scheduled = samplePackId + " " + std::to_string(lessonNumber);
    }
    void CancelLessonUnfinished() override { _scheduled.clear(); }
    int InitializeCount() const { return _initializeCount; }
    // "<pack id> <lesson number>" of the reminder waiting, empty when none.
    const std::string& Scheduled() const { return _scheduled; }

private:
    int _initializeCount = 0;
    std::string _scheduled;
};

}  // namespace StompwellScripts::Notifications
