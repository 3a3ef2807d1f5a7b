#pragma once
// The lesson service as the pad scene sees it: the current lesson and step, the mode, the
// lesson clock and the judging of one press. Main thread only; events are raised synchronously.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "lessons/engine/Lesson.h"
#include "shell/screens/ScreenNavigationEnum.h"

namespace StompwellScripts::Sample {
class ISampleManager;
}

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
    engine::Event<std::shared_ptr<const Lesson>, LessonMode> LessonStartedEvent;
    // The lesson, its mode, its duration in seconds and whether it was finished.
    engine::Event<std::shared_ptr<const Lesson>, LessonMode, float, bool> LessonStoppedEvent;
    engine::Event<std::shared_ptr<const Lesson>, LessonPreviewPhase> LessonPreviewPhaseChanged;

    virtual std::shared_ptr<const Lesson> GetCurrentLesson() const = 0;
    // The step to play now; nullptr when no lesson is current.
    virtual const LessonStep* GetCurrentLessonStep() const = 0;
    // Manual while no lesson is current.
    virtual LessonMode GetCurrentMode() const = 0;
    virtual float GetCurrentLessonTime() const = 0;
    virtual LessonInputScore ProcessInputScore(float processedTime) = 0;
    virtual bool IsLessonPlaying() const = 0;
    virtual bool IsLessonFinishing() const = 0;

    // Makes the lesson current and starts it; no mode means Manual. A null lesson throws.
    virtual void StartLesson(std::shared_ptr<const Lesson> lesson, Common::ScreenNavigationEnum origin,
                             std::optional<LessonMode> mode) = 0;
    // Stops the current lesson, which stays current.
    virtual void StopLesson(bool finishedLesson) = 0;
    // Stops and forgets the current lesson, back to Manual with every pad enabled.
    virtual void ClearCurrentLesson() = 0;
    // 0 to 1; 0 for a lesson never scored.
    virtual float GetBestScore(const std::string& lessonId) const = 0;
    // The current pack's id when one of its lessons was started since it became current, with
    // that lesson's 1-based number; empty (and -1) otherwise.
    virtual std::string DidUserStartedALessonDuringSessionForCurrentPack(int& lessonNumber) const = 0;
    virtual bool IsSamplePackComplete(const std::string& samplePackId) const = 0;
};

// The lesson service until the lesson engine runs lessons: it keeps the current lesson and mode
// and raises the start, stop and change events, but no lesson progresses, nothing is scored and
// no score is kept.
class LessonManagerInMemory final : public LessonManager {
public:
    // The sample manager re-enables the pads when a lesson is cleared and tells of pack changes;
    // it may be null.
    explicit LessonManagerInMemory(Sample::ISampleManager* sampleManager = nullptr);
    ~LessonManagerInMemory() override;
    LessonManagerInMemory(const LessonManagerInMemory&) = delete;
    LessonManagerInMemory& operator=(const LessonManagerInMemory&) = delete;
    // Lets go of the sample manager; call it while the sample manager still lives.
    void Detach();

    std::shared_ptr<const Lesson> GetCurrentLesson() const override { return _lesson; }
    const LessonStep* GetCurrentLessonStep() const override;
    LessonMode GetCurrentMode() const override { return _mode; }
    float GetCurrentLessonTime() const override { return 0.0f; }
    LessonInputScore ProcessInputScore(float) override { return {}; }
    bool IsLessonPlaying() const override { return _playing; }
    bool IsLessonFinishing() const override { return false; }
    void StartLesson(std::shared_ptr<const Lesson> lesson, Common::ScreenNavigationEnum origin,
                     std::optional<LessonMode> mode) override;
    void StopLesson(bool finishedLesson) override;
    void ClearCurrentLesson() override;
    float GetBestScore(const std::string&) const override { return 0.0f; }
    std::string DidUserStartedALessonDuringSessionForCurrentPack(int& lessonNumber) const override;
    bool IsSamplePackComplete(const std::string&) const override { return false; }

private:
    Sample::ISampleManager* _sampleManager;
    std::string _startedPackId;
    int _startedLessonNumber = -1;
    engine::SubscriptionId _packChanged = 0;
    std::shared_ptr<const Lesson> _lesson;
    LessonMode _mode = LessonMode::Manual;
    bool _playing = false;
};

}  // namespace StompwellScripts::Lessons
