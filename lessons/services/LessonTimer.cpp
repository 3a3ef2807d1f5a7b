/*
 * Advances the lesson time in a repeating routine and reports it, while the control methods keep
 * state, routine and time in step.
 */
#include "lessons/services/LessonTimer.h"

#include "engine/core/Exception.h"
#include "engine/core/Time.h"

namespace StompwellScripts::Lessons {

void LessonTimerBehaviour::StartTimer() {
    // Without this a restart would leave two loops adding to the same time.
    _tickJob.Stop();
    _currentLessonTime = 0.0f;
    // Raised before the state changes, so a subscriber that asks for it here still sees the
    // previous one.
    Report();
    _state = LessonTimerState::Running;
    _tickJob = StartRoutine(Tick());
}

void LessonTimerBehaviour::PauseTimer() {
    _state = LessonTimerState::Paused;
    _tickJob.Stop();
    Report();
}

void LessonTimerBehaviour::ResumeTimer() {
    if (_state != LessonTimerState::Paused) throw engine::Exception("Should never Resume a non-Paused Timer");
    _state = LessonTimerState::Running;
    _tickJob = StartRoutine(Tick());
    Report();
}

void LessonTimerBehaviour::StopTimer() {
    _state = LessonTimerState::Stopped;
    _tickJob.Stop();
    _currentLessonTime = 0.0f;
}

void LessonTimerBehaviour::ResetTimer() {
    _state = LessonTimerState::WaitingForFirstInput;
    _tickJob.Stop();
    _currentLessonTime = 0.0f;
    Report();
}

engine::Routine LessonTimerBehaviour::Tick() {
    while (true) {
        const double start = engine::Time::timeAsDouble();
        co_await engine::WaitForSeconds(TickSeconds);
        if (_state != LessonTimerState::Running) continue;
        // Adds the measured time, not the tick: at 60 Hz a 0.02 s wait ends on the second frame
        // and adds about 0.033.
        _currentLessonTime += static_cast<float>(engine::Time::timeAsDouble() - start);
        Report();
    }
}

}  // namespace StompwellScripts::Lessons
