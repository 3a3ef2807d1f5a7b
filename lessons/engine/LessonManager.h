#pragma once
// The lesson service of the pad scene: one lesson at a time, run in Manual mode (the user plays
// and every press is judged) or in Demo mode (the scheduler plays the steps), a cursor over its
// steps, the finish with its score, the stored best and last scores, and the unlock and
// completion rules. It learns of pads only from the sample manager's events. Main thread only;
// events are raised synchronously, and raising one without subscribers does nothing.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "lessons/engine/Lesson.h"
#include "lessons/engine/LessonScore.h"
#include "shell/navigation/ScreenNavigationEnum.h"

namespace StompwellScripts::Content::Data {
class SamplePack;
}

namespace StompwellScripts::Lessons {

using StepPtr = std::shared_ptr<const LessonStep>;

class LessonManager {
public:
    virtual ~LessonManager() = default;

    // Manual: at the end of StartLesson; Demo: when the playback begins.
    engine::Event<std::shared_ptr<const Lesson>, LessonMode> LessonStartedEvent;
    // The lesson and clock / duration, at every clock report while a lesson is loaded.
    engine::Event<std::shared_ptr<const Lesson>, float> LessonProgressedEvent;
    // The lesson, its mode, the clock at the stop in seconds (0 for a finished Demo) and
    // whether it was finished.
    engine::Event<std::shared_ptr<const Lesson>, LessonMode, float, bool> LessonStoppedEvent;
    // After a finished lesson was scored and stopped: its result, its mode and whether it was
    // completed for the first time.
    engine::Event<LessonScoreResult, LessonMode, bool> LessonFinishedEvent;
    // The new current lesson, or nullptr when the current one was cleared.
    engine::Event<std::shared_ptr<const Lesson>> CurrentLessonChangedEvent;
    engine::Event<std::shared_ptr<const Lesson>, LessonPreviewPhase> LessonPreviewPhaseChanged;
    // The pads of a step still unplayed when its wait for them ended (Manual).
    engine::Event<std::vector<PadSample*>> FailedMultiInput;
    // A step of melody and drum pads completed with none missing.
    engine::Event<> SuccessMultiInput;
    // Manual: at a step's first press; Demo: when the step completes.
    engine::Event<> CurrentLessonStepCompleted;
    // The step shown before (or nullptr) and the one shown now.
    engine::Event<StepPtr, StepPtr> NewLessonStepActive;
    // The step, the next step holding a drum (melody) pad or nullptr, and the deviation in
    // seconds from the lesson's interval (positive when late).
    engine::Event<StepPtr, StepPtr, float> RhythmStepCompleted;
    engine::Event<StepPtr, StepPtr, float> MelodyStepCompleted;
    // True when the last step is completed, false whenever a lesson stops.
    engine::Event<bool> AllStepsPressed;

    // Makes the lesson current and starts it; no mode means Manual. A null lesson throws.
    virtual void StartLesson(std::shared_ptr<const Lesson> lesson, Common::ScreenNavigationEnum origin,
                             std::optional<LessonMode> mode) = 0;
    // From the completion of a Manual lesson's last step until it stops.
    virtual bool IsLessonFinishing() const = 0;
    // Stops the current lesson, which stays current.
    virtual void StopLesson(bool finishedLesson) = 0;
    // Stops and forgets the current lesson, back to Manual with every pad enabled.
    virtual void ClearCurrentLesson() = 0;
    virtual std::shared_ptr<const Lesson> GetCurrentLesson() const = 0;
    // The step whose pads are expected now; nullptr without a lesson or past its last step.
    virtual const LessonStep* GetCurrentLessonStep() const = 0;
    // The mode of the loaded (or last) lesson; Manual at first.
    virtual LessonMode GetCurrentMode() const = 0;
    // Whether the best score of the pack's last lesson reaches 0.51.
    virtual bool IsSamplePackComplete(const Content::Data::SamplePack& samplePack) const = 0;
    virtual bool IsSamplePackComplete(const std::string& samplePackId) const = 0;
    // The first step of the loaded lesson, not a deck step, holding a melody (drum) pad.
    virtual StepPtr GetFirstMelodyStep() const = 0;
    virtual StepPtr GetFirstRhythmStep() const = 0;
    // The step before the cursor, or the one before it when that is a deck step; nullptr on the
    // first step.
    virtual StepPtr GetPreviousLessonStepWhichIsNotDeckStep(
        const std::vector<std::shared_ptr<LessonStep>>& lessonSteps) const = 0;
    virtual bool IsLessonPlaying() const = 0;
    // The first lesson of a pack, or one whose previous lesson's best score is above 0.51.
    virtual bool IsLessonUnlocked(const Lesson& lesson) const = 0;
    // Counts the lesson's steps as played; a Manual lesson then finishes after its last
    // sound and calls lastStepCompleted first.
    virtual void ForceCompleteLastStep(std::function<void()> lastStepCompleted) = 0;
    virtual bool NoMoreLessonFeedback() const = 0;
    // The index of the pack's first lesson below 0.51; -1 when all lessons are unlocked by the
    // admin switch, or the pack is complete.
    virtual int GetLatestPlayableLesson(const std::string& samplePackId) const = 0;
    virtual bool IsLessonComplete(const std::string& lessonId) const = 0;
    // Clock / duration; 0 without a lesson.
    virtual float GetProgress() const = 0;
    virtual float GetCurrentLessonTime() const = 0;
    // The judgement of a press at that clock time against the current step; changes nothing.
    virtual LessonInputScore ProcessInputScore(float processedTime) = 0;
    // 0 to 1; 0 for a lesson never scored.
    virtual float GetBestScore(const std::string& lessonId) const = 0;
    // The current pack's id when one of its lessons was started since it became current, with
    // that lesson's 1-based number; empty (and -1) otherwise.
    virtual std::string DidUserStartedALessonDuringSessionForCurrentPack(int& lessonNumber) const = 0;
    virtual void AdminUnlockAllLessons() = 0;
    virtual void AdminLockAllLessons() = 0;
};

}  // namespace StompwellScripts::Lessons
