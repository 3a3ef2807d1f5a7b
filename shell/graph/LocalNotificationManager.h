#pragma once
// The reminders as the launch starts them: asking for their permission, then going on.
#include <functional>

namespace StompwellScripts::Notifications {

class LocalNotificationManager {
public:
    virtual ~LocalNotificationManager() = default;
    virtual void Initialize(std::function<void()> then) = 0;
};

// Schedules no reminder: there is no permission to ask for, so it goes on at once.
class ImmediateLocalNotificationManager final : public LocalNotificationManager {
public:
    void Initialize(std::function<void()> then) override {
        ++_initializeCount;
        if (then) then();
    }
    int InitializeCount() const { return _initializeCount; }

private:
    int _initializeCount = 0;
};

}  // namespace StompwellScripts::Notifications
