#pragma once
// The lesson clock: lesson time from the first expected press, reported about every 0.02 s on
// the engine's frame clock. Main thread only.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"

namespace StompwellScripts::Lessons {

enum class LessonTimerState { WaitingForFirstInput = 0, Running = 1, Stopped = 2, Paused = 3 };

class LessonTimer {
public:
    virtual ~LessonTimer() = default;

    // The lesson time in seconds.
    engine::Event<float> CurrentLessonTimeChangedEvent;

    // From 0, reported at once.
    virtual void StartTimer() = 0;
    virtual void PauseTimer() = 0;
    // Throws engine::Exception "Should never Resume a non-Paused Timer" unless Paused.
    virtual void ResumeTimer() = 0;
    // Back to 0 without a report.
    virtual void StopTimer() = 0;
    // Back to 0, waiting for the first press; reports 0.
    virtual void ResetTimer() = 0;
    // The time of the last report.
    virtual float GetCurrentLessonTime() const = 0;
    virtual LessonTimerState GetTimerState() const = 0;
};

class LessonTimerBehaviour final : public engine::Behaviour, public LessonTimer {
public:
    static constexpr double TickSeconds = 0.02;

    void StartTimer() override;
    void PauseTimer() override;
    void ResumeTimer() override;
    void StopTimer() override;
    void ResetTimer() override;
    float GetCurrentLessonTime() const override { return _currentLessonTime; }
    LessonTimerState GetTimerState() const override { return _state; }

private:
    // Adds the frame time that passed between resumptions, so the clock does not drift.
    engine::Routine Tick();
    void Report() { CurrentLessonTimeChangedEvent.Raise(_currentLessonTime); }

    LessonTimerState _state = LessonTimerState::WaitingForFirstInput;
    float _currentLessonTime = 0.0f;
    engine::RoutineHandle _tickJob;
};

}  // namespace StompwellScripts::Lessons
