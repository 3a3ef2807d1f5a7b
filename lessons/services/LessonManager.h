#pragma once
// The lesson service as the pad scene sees it: the current lesson and step, the mode, the
// lesson clock and the judging of one press. Main thread only; events are raised synchronously.
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "lessons/engine/Lesson.h"

namespace StompwellScripts::Lessons {

enum class StepAccuracyStatus { Perfect = 0, Good = 1, TooFast = 2, TooSlow = 3, Wrong = 4 };

struct LessonInputScore {
    float Accuracy = 0.0f;  // the input's offset in seconds
    StepAccuracyStatus Status = StepAccuracyStatus::Good;
};

class LessonManager {
public:
    virtual ~LessonManager() = default;

    // The new current lesson, or nullptr when the current one was cleared.
    engine::Event<std::shared_ptr<const Lesson>> CurrentLessonChangedEvent;
    // The samples still missing from a step of several samples, once the step gave up on them.
    engine::Event<std::vector<PadSample*>> FailedMultiInput;
    // True when the last step of a lesson is completed, false when a lesson stops.
    engine::Event<bool> AllStepsPressed;

    virtual std::shared_ptr<const Lesson> GetCurrentLesson() const = 0;
    // The step to play now; nullptr when no lesson is current.
    virtual const LessonStep* GetCurrentLessonStep() const = 0;
    // Manual while no lesson is current.
    virtual LessonMode GetCurrentMode() const = 0;
    virtual float GetCurrentLessonTime() const = 0;
    virtual LessonInputScore ProcessInputScore(float processedTime) = 0;
    virtual bool IsLessonPlaying() const = 0;
    virtual bool IsLessonFinishing() const = 0;
};

// The lesson service while the app has no lessons to run: nothing is ever current.
class NoLessonManager final : public LessonManager {
public:
    std::shared_ptr<const Lesson> GetCurrentLesson() const override { return nullptr; }
    const LessonStep* GetCurrentLessonStep() const override { return nullptr; }
    LessonMode GetCurrentMode() const override { return LessonMode::Manual; }
    float GetCurrentLessonTime() const override { return 0.0f; }
    LessonInputScore ProcessInputScore(float) override { return {}; }
    bool IsLessonPlaying() const override { return false; }
    bool IsLessonFinishing() const override { return false; }
};

}  // namespace StompwellScripts::Lessons
