/*
 * Holds one lesson at a time with its mode, preview phase, step cursors and flags, and reaches
 * pads, decks, clock and storage through borrowed pointers. Events come in through four
 * subscriptions and delayed work through four job slots. Both act on the same state, so a stop or
 * a new start has to account for waits that are still pending. Best and last scores are held in
 * memory as two maps beside the storage.
 */
#pragma once
// The lesson service over the sample and deck managers, the lesson clock, the Demo scheduler,
// the score storage and the application's job executor, which runs its four waits.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "foundation/base/AsyncJobExecutor.h"
#include "lessons/engine/LessonManager.h"
#include "lessons/engine/LessonScore.h"
#include "lessons/services/FeatureDiscoveryManager.h"
#include "lessons/services/LessonScoreStorage.h"
#include "lessons/services/LessonStepScheduler.h"
#include "lessons/services/LessonTimer.h"
#include "pad/samples/Deck.h"

namespace StompwellScripts {
class ISamplePackManager;
}
namespace StompwellScripts::Sample {
class ISampleManager;
}
namespace StompwellScripts::Audio {
class NativeAudioManager;
}
namespace StompwellScripts::Event {
class EventManager;
}
namespace StompwellScripts::Analytics {
class AmplitudeSender;
}
namespace Rating {
class Statistics;
}

namespace StompwellScripts::Lessons {

class LessonManagerImpl final : public LessonManager {
public:
    static constexpr float ResultScreenApparitionTime = 0.25f;
    static constexpr float ResultScreenForcedDelay = 1.0f;
    static constexpr float PreviewTransitionTime = 0.25f;

    // Every collaborator is required (checked in this order, "Object is null"); all must outlive
    // the manager, or Detach must be called first.
    struct Collaborators {
        Sample::ISampleManager* sampleManager = nullptr;
        Deck::IDeckManager* deckManager = nullptr;
        Audio::NativeAudioManager* nativeAudioManager = nullptr;
        Event::EventManager* eventManager = nullptr;
        Analytics::AmplitudeSender* amplitudeSender = nullptr;
        LessonScoreStorage* scoreStorage = nullptr;
        LessonStepScheduler* scheduler = nullptr;
        LessonTimer* timer = nullptr;
        ::Rating::Statistics* statistics = nullptr;
        Orvix::Kit::BaseKit::Async::AsyncJobExecutor* jobExecutor = nullptr;
        FeatureDiscoveryManager* featureDiscovery = nullptr;
        ISamplePackManager* samplePackManager = nullptr;
        // The pack whose Demo zooms out first and back in at its end.
        std::string defaultSamplePackId;
    };

    explicit LessonManagerImpl(Collaborators services);
    ~LessonManagerImpl() override;
    LessonManagerImpl(const LessonManagerImpl&) = delete;
    LessonManagerImpl& operator=(const LessonManagerImpl&) = delete;
    // Cancels the waits and lets go of every event it follows; call it while they still live.
    void Detach();

    void StartLesson(std::shared_ptr<const Lesson> lesson, Common::ScreenNavigationEnum origin,
                     std::optional<LessonMode> mode) override;
    // There is no separate flag for finishing: the lesson counts as finishing for as long as this
    // slot holds a job. The slot therefore has to be emptied both when the wait ends and when it
    // is cancelled, or this stays true.
    bool IsLessonFinishing() const override { return _waitLastStepSoundEndJob != nullptr; }
    void StopLesson(bool finishedLesson) override;
    void ClearCurrentLesson() override;
    // Hands out shared ownership, so a caller's lesson stays alive after ClearCurrentLesson. The
    // raw step pointer of the next method gives no such hold and should not be stored.
    std::shared_ptr<const Lesson> GetCurrentLesson() const override { return _currentLesson; }
    const LessonStep* GetCurrentLessonStep() const override;
    LessonMode GetCurrentMode() const override { return _currentLessonMode; }
    bool IsSamplePackComplete(const Content::Data::SamplePack& samplePack) const override;
    bool IsSamplePackComplete(const std::string& samplePackId) const override;
    StepPtr GetFirstMelodyStep() const override;
    StepPtr GetFirstRhythmStep() const override;
    StepPtr GetPreviousLessonStepWhichIsNotDeckStep(
        const std::vector<std::shared_ptr<LessonStep>>& lessonSteps) const override;
    bool IsLessonPlaying() const override { return _isLoadedLessonPlaying; }
    bool IsLessonUnlocked(const Lesson& lesson) const override;
    void ForceCompleteLastStep(std::function<void()> lastStepCompleted) override;
    bool NoMoreLessonFeedback() const override { return _noMoreEventsThisLesson; }
    int GetLatestPlayableLesson(const std::string& samplePackId) const override;
    bool IsLessonComplete(const std::string& lessonId) const override;
    float GetProgress() const override;
    float GetCurrentLessonTime() const override;
    LessonInputScore ProcessInputScore(float processedTime) override;
    float GetBestScore(const std::string& lessonId) const override;
    std::string DidUserStartedALessonDuringSessionForCurrentPack(int& lessonNumber) const override;
    // Flips a flag in memory and touches no score, so AdminLockAllLessons undoes it completely and
    // a newly built manager starts with it off.
    void AdminUnlockAllLessons() override { _adminUnlockedEverything = true; }
    void AdminLockAllLessons() override { _adminUnlockedEverything = false; }

private:
    using JobPtr = std::shared_ptr<Orvix::Kit::BaseKit::Async::AsyncJob>;

    void CheckScoresIntegrity();
    // Takes a plain LessonMode where StartLesson takes an optional one, so a missing mode has to
    // be settled before this call.
    void InternalStart(std::shared_ptr<const Lesson> lesson, Common::ScreenNavigationEnum origin,
                       LessonMode mode);
    void StartPreview();
    void BeginScheduledInputs();
    void SetPreviewPhase(LessonPreviewPhase phase);
    void SetStep(int stepIndex, bool shouldInvokeEvent);
    void OnPadSamplePlayed(PadSample* sample);
    void VisualStepSwitch(float t);
    void RaiseStepCompletedEvents(float deviation);
    void CompleteCurrentStep();
    void OnDeckChanged();
    // The clock's event also fires on a reset and on a pause, so t can fall back to 0 or repeat
    // the value of the previous report.
    void OnClockReport(float t);
    void FinishLesson();
    void InternalStop(bool finished, float duration, LessonMode mode);
    // The lesson's interval between the step at the cursor and the previous one that is not a
    // deck step; 0 on the first step.
    float PerfectIntervalAtCursor() const;
    StepPtr StepAt(int index) const;
    const LessonStep* StepRaw(int index) const;
    StepPtr NextStepAfterCursor(bool melody) const;
    bool CursorOnStep() const;
    float ScoreOf(const ScoreMap& scores, const std::string& lessonId) const;

    // Runs onEnd once the wait ends normally; a cancelled wait does nothing.
    void StartWait(JobPtr& slot, float seconds, std::function<void()> onEnd);
    void CancelWait(JobPtr& slot);

    Collaborators _s;
    LessonScoreRecorder _lessonScoreRecorder;
    // The storage clamps the map it is given in place, so passing this one makes memory and file
    // agree: a score of 1.2 becomes 1.0 in both.
    ScoreMap _bestScores;
    ScoreMap _lastScores;
    std::vector<PadSample*> _currentSamplesRemainingToPlay;
    std::shared_ptr<const Lesson> _currentLesson;
    LessonMode _currentLessonMode = LessonMode::Manual;
    LessonPreviewPhase _currentPreviewPhase = LessonPreviewPhase::Irrelevant;
    Common::ScreenNavigationEnum _screenNavigation = Common::ScreenNavigationEnum::None;
    // The analysed and the displayed step have separate cursors, so one can move before the other.
    // Code that restarts a lesson has to reset both.
    int _currentLessonStepAnalysisIndex = 0;
    int _currentLessonStepDisplayIndex = 0;
    // Lesson time starts at 0, which makes 0 a real input time; the negative start value can stand
    // for no input yet.
    float _stepFirstInputTime = -1.0f;
    float _lastStepCompletedTime = 0.0f;
    bool _isLoadedLessonPlaying = false;
    bool _adminUnlockedEverything = false;
    bool _noMoreEventsThisLesson = false;
    std::string _packUserLaunchedALessonForCurrentPackInSession;
    // 0 is a valid index as well as the start value, so it has to be read together with the pack
    // string above.
    int _lessonIndexUserLastLaunched = 0;

    // One slot for each wait, so that one can be cancelled without disturbing the others.
    JobPtr _waitForPreviewTransitionEnd;
    JobPtr _waitForOtherStepInputsJob;
    JobPtr _waitLastStepSoundEndJob;
    JobPtr _waitForResultScreenAppearance;

    bool _attached = false;
    // Declared last, so C++ destroys these handles first, while the lesson, the scores and the job
    // slots still exist. Keep new state above them.
    engine::Subscription _padPlayed;
    engine::Subscription _packChanged;
    engine::Subscription _clockReport;
    engine::Subscription _deckChanged;
};

}  // namespace StompwellScripts::Lessons
