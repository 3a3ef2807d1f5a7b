#pragma once
// Plays a lesson's steps at their times, as if the user pressed the pads: each step's samples go
// through the sample manager, and a deck step highlights the deck button until its time, then
// switches the deck. Step times count from the start of the playback, so late frames do not add
// up; a step is played in the first frame at or after its time, and its sounds are started in
// the mixer so that they keep the steps' intervals, one 60 Hz frame after their step's time.
// Main thread only.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "lessons/engine/Lesson.h"
#include "pad/samples/Deck.h"

namespace StompwellScripts::Sample {
class ISampleManager;
}

namespace StompwellScripts::Lessons {

class LessonStepScheduler {
public:
    virtual ~LessonStepScheduler() = default;
    // Stops a running playback before playing the given steps.
    virtual void Schedule(const std::vector<std::shared_ptr<LessonStep>>& lessonSteps) = 0;
    virtual void CancelLastSchedule() = 0;
};

class LessonStepSchedulerBehaviour final : public engine::Behaviour, public LessonStepScheduler {
public:
    // The pad scene hands its sample and deck managers over once they exist; both must outlive
    // any playback. Scheduling without them is refused with an error in the log.
    void SetServices(Sample::ISampleManager* sampleManager, Deck::IDeckManager* deckManager);

    void Schedule(const std::vector<std::shared_ptr<LessonStep>>& lessonSteps) override;
    void CancelLastSchedule() override;
    bool IsPlaying() const { return _playback.IsRunning(); }

private:
    engine::Routine Play(std::vector<std::shared_ptr<LessonStep>> steps, unsigned generation);

    Sample::ISampleManager* _sampleManager = nullptr;
    Deck::IDeckManager* _deckManager = nullptr;
    engine::RoutineHandle _playback;
    // Moves on at every schedule and cancel: a playback whose sample starts another one, or
    // cancels it, goes no further.
    unsigned _generation = 0;
};

}  // namespace StompwellScripts::Lessons
