/*
 * Runs a lesson from start to result: it moves a cursor through the steps, judges presses against
 * the lesson clock and stores last and best scores. A press reaches OnPadSamplePlayed, which takes
 * the sample off the step's remaining ones; an emptied list, or in Manual mode an expired wait,
 * completes the step. Deck steps advance through the deck manager's event instead. The end comes
 * from a wait after the last step or from a clock report, and both meet in FinishLesson. Timed
 * waits sit in member slots, which Detach must cancel while the collaborators still live.
 */
#include "lessons/services/LessonManagerImpl.h"

#include <algorithm>
#include <cmath>

#include "audio/services/NativeAudioManager.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "foundation/base/Precondition.h"
#include "pad/content/SamplePackManager.h"
#include "pad/sample_manager/ISampleManager.h"
#include "services/events/AmplitudeSender.h"
#include "services/events/EventManager.h"
#include "shell/rating/Statistics.h"

namespace StompwellScripts::Lessons {

using Common::ScreenNavigationEnum;
using Content::Data::SampleState;
using Orvix::Kit::BaseKit::Async::AsyncJob;
using Orvix::Kit::BaseKit::Utils::Precondition;

namespace {
const engine::Logger kLog("LessonManager");
constexpr float kScoreRequired = LessonConstants::ScoreRequiredToUnlockNextLesson;

// The seconds are taken by value, so they live in the coroutine's frame after the caller has
// returned.
engine::Routine Wait(float seconds) {
    co_await engine::WaitForSeconds(seconds);
}

// NaN fails both comparisons and so counts as invalid.
bool IsValidScore(float value) {
    return value >= 0.0f && value <= 1.0f;
}
}  // namespace

// ---- creation ---------------------------------------------------------------------------------

LessonManagerImpl::LessonManagerImpl(Collaborators services) : _s(std::move(services)) {
    Precondition::CheckNotNull(_s.sampleManager);
    Precondition::CheckNotNull(_s.deckManager);
    Precondition::CheckNotNull(_s.nativeAudioManager);
    Precondition::CheckNotNull(_s.eventManager);
    Precondition::CheckNotNull(_s.amplitudeSender);
    Precondition::CheckNotNull(_s.scoreStorage);
    Precondition::CheckNotNull(_s.scheduler);
    Precondition::CheckNotNull(_s.timer);
    Precondition::CheckNotNull(_s.statistics);
    Precondition::CheckNotNull(_s.jobExecutor);
    Precondition::CheckNotNull(_s.featureDiscovery);
    Precondition::CheckNotNull(_s.samplePackManager);

    // Every pad sample asked to play, also one the front's same-frame rule drops: a step of two
    // interrupting pads of one group must still complete.
    _padPlayed =
        _s.sampleManager->PadSampleAskedToPlayEvent.Scoped([this](PadSample* s) { OnPadSamplePlayed(s); });
    // Leaving a pack forgets its started lesson: coming back does not restore it, only another
    // StartLesson does.
    _packChanged = _s.sampleManager->CurrentSamplePackIdChangedEvent.Scoped([this](const std::string&) {
        _packUserLaunchedALessonForCurrentPackInSession.clear();
        _lessonIndexUserLastLaunched = -1;
    });
    _clockReport = _s.timer->CurrentLessonTimeChangedEvent.Scoped([this](float t) { OnClockReport(t); });
    _deckChanged = _s.deckManager->DeckChanged.Scoped([this](Deck::Deck) { OnDeckChanged(); });
    _attached = true;

    _bestScores = _s.scoreStorage->ReadBestScores();
    _lastScores = _s.scoreStorage->ReadLastScores();
    CheckScoresIntegrity();
}

LessonManagerImpl::~LessonManagerImpl() {
    Detach();
}

// A second call returns at once, so the destructor may follow an explicit Detach. The waits are
// cancelled because their callbacks hold this object and the address of one of its slots.
void LessonManagerImpl::Detach() {
    if (!_attached) return;
    _attached = false;
    for (JobPtr* job : {&_waitForPreviewTransitionEnd, &_waitForOtherStepInputsJob, &_waitLastStepSoundEndJob,
                        &_waitForResultScreenAppearance})
        CancelWait(*job);
    _padPlayed.Reset();
    _packChanged.Reset();
    _clockReport.Reset();
    _deckChanged.Reset();
}

// A stored 1.2 becomes 1, -0.3 becomes 0, and NaN becomes 0 because it is not greater than 1. Both
// maps are written back even when only one needed correcting.
void LessonManagerImpl::CheckScoresIntegrity() {
    // Values are corrected after the pass over a map, never while walking it.
    bool changed = false;
    for (ScoreMap* scores : {&_bestScores, &_lastScores}) {
        std::vector<std::string> wrong;
        for (const auto& [id, value] : *scores)
            if (!IsValidScore(value)) wrong.push_back(id);
        for (const std::string& id : wrong) {
            const float value = (*scores)[id];
            kLog.Warning("stored score " + std::to_string(value) + " of lesson " + id + " is outside 0..1");
            (*scores)[id] = value > 1.0f ? 1.0f : 0.0f;
            changed = true;
        }
    }
    if (!changed) return;
    _s.scoreStorage->WriteLastScores(_lastScores);
    _s.scoreStorage->WriteBestScores(_bestScores);
}

// ---- waits ------------------------------------------------------------------------------------

void LessonManagerImpl::StartWait(JobPtr& slot, float seconds, std::function<void()> onEnd) {
    CancelWait(slot);
    // The callback empties the slot, not just its own job pointer, so the slot must be a member
    // that outlives the job.
    JobPtr* where = &slot;
    slot = std::make_shared<AsyncJob>(Wait(seconds), [where, onEnd = std::move(onEnd)](bool ended) {
        // A wait that did not run to its end leaves the slot alone, which may already hold a
        // replacement.
        if (!ended) return;
        where->reset();  // the executor keeps the job alive through its callback
        // The slot is empty by now, so onEnd may cancel or refill it: CompleteCurrentStep cancels
        // the very slot whose wait called it.
        onEnd();
    });
    // The local copy keeps the job alive should its callback empty the slot during Execute.
    JobPtr job = slot;
    _s.jobExecutor->Execute(job);
}

void LessonManagerImpl::CancelWait(JobPtr& slot) {
    if (!slot) return;
    // The slot is emptied before Cancel, so code reached from there finds no wait in it.
    JobPtr job = std::move(slot);
    slot.reset();
    _s.jobExecutor->Cancel(job);
}

// ---- start ------------------------------------------------------------------------------------

void LessonManagerImpl::StartLesson(std::shared_ptr<const Lesson> lesson, ScreenNavigationEnum origin,
                                    std::optional<LessonMode> mode) {
    Precondition::CheckNotNull(lesson.get());
    // A lesson started within the result screen's wait must keep its own pads.
    CancelWait(_waitForResultScreenAppearance);
    _noMoreEventsThisLesson = false;
    _packUserLaunchedALessonForCurrentPackInSession = lesson->SamplePackId;
    _lessonIndexUserLastLaunched = lesson->LessonIndex + 1;
    if (origin != ScreenNavigationEnum::None && origin != ScreenNavigationEnum::LessonPad) {
        _s.eventManager->SendStartLesson(lesson->SamplePackId, lesson->Id, origin);
        _s.amplitudeSender->SendLessonStart(lesson->SamplePackId, lesson->Id, origin);
    }
    // An empty lesson never becomes current, because InternalStart needs a first step: SetStep(0)
    // throws without one. A lesson that was already current stays as it was.
    if (lesson->LessonSteps.empty()) {
        kLog.Error("lesson " + lesson->Id + " has no steps and cannot be played");
        return;
    }
    const LessonMode lessonMode = mode.value_or(LessonMode::Manual);
    InternalStart(std::move(lesson), origin, lessonMode);
    if (lessonMode == LessonMode::Manual)
        LessonStartedEvent.Raise(_currentLesson, LessonMode::Manual);
    else
        StartPreview();
}

void LessonManagerImpl::InternalStart(std::shared_ptr<const Lesson> lesson, ScreenNavigationEnum origin,
                                      LessonMode mode) {
    const std::shared_ptr<const Lesson> previous = _currentLesson;
    // Without a current lesson OnClockReport returns at once, so a report raised by the reset
    // cannot finish or progress the previous lesson.
    _currentLesson = nullptr;
    _s.timer->ResetTimer();
    _currentLesson = std::move(lesson);
    _currentLessonMode = mode;
    _screenNavigation = origin;
    _lessonScoreRecorder.BeginNewLesson(_currentLesson->GetLessonInputsCount());
    // Compared by pointer: restarting the same lesson object raises no change event.
    if (_currentLesson != previous) CurrentLessonChangedEvent.Raise(_currentLesson);
    // All pads are enabled first, because this lesson may use pads that an earlier one disabled.
    _s.sampleManager->EnableAllPads();
    _s.sampleManager->DisableUnusedPads(_currentLesson->ActiveSamples);
    SetStep(0, true);
    _s.sampleManager->StopAllSamples();
    _s.nativeAudioManager->ResetAudioRendering();
    const std::vector<PadSample*> first = _currentLesson->LessonSteps.front()->GetSamples();
    if (!first.empty()) _s.deckManager->SetCurrentDeck(Deck::DeckManager::GetSampleDeck(*first.front()));
    // Set last, so that if no lesson was playing before, OnPadSamplePlayed ignores samples
    // reported during the setup above.
    _isLoadedLessonPlaying = true;
}

void LessonManagerImpl::StartPreview() {
    // The slot is shared with the Zooming wait that ends a Demo of the default pack. Left pending,
    // that wait would run InternalStop on the lesson being started.
    CancelWait(_waitForPreviewTransitionEnd);
    if (_currentLesson->SamplePackId != _s.defaultSamplePackId) {
        BeginScheduledInputs();
        return;
    }
    SetPreviewPhase(LessonPreviewPhase::Dezooming);
    StartWait(_waitForPreviewTransitionEnd, PreviewTransitionTime, [this] { BeginScheduledInputs(); });
}

void LessonManagerImpl::BeginScheduledInputs() {
    // Listeners hear of the start before any input is scheduled. In the default pack this happens
    // after the Dezooming wait, not within StartLesson.
    LessonStartedEvent.Raise(_currentLesson, LessonMode::Demo);
    _s.scheduler->Schedule(_currentLesson->LessonSteps);
    SetPreviewPhase(LessonPreviewPhase::ScheduledInputs);
}

void LessonManagerImpl::SetPreviewPhase(LessonPreviewPhase phase) {
    _currentPreviewPhase = phase;
    LessonPreviewPhaseChanged.Raise(_currentLesson, phase);
}

// ---- steps ------------------------------------------------------------------------------------

void LessonManagerImpl::SetStep(int stepIndex, bool shouldInvokeEvent) {
    // The cursor only moves forward, except for the return to 0 at a start. With the cursor at 3,
    // index 2 throws while 0, 3 and 4 pass, provided the lesson has such a step.
    if (stepIndex < 0 || (stepIndex != 0 && stepIndex < _currentLessonStepAnalysisIndex))
        throw engine::ArgumentException(
            "Invalid step index: " + std::to_string(stepIndex) + " _currentLessonStepIndex: " +
            std::to_string(_currentLessonStepAnalysisIndex) + ". Should always increase or reset to 0.");
    const StepPtr step = StepAt(stepIndex);
    if (!step) throw engine::ArgumentException("Invalid step index: " + std::to_string(stepIndex));
    const bool manual = _currentLessonMode == LessonMode::Manual;
    _currentSamplesRemainingToPlay = step->Samples();
    // For step 0 the previous step is null. In Manual mode CompleteCurrentStep asks for no event,
    // because VisualStepSwitch already announced this step at the first press of the one before.
    if (shouldInvokeEvent) NewLessonStepActive.Raise(StepAt(stepIndex - 1), step);
    if (_s.timer->GetTimerState() == LessonTimerState::Paused) _s.timer->ResumeTimer();
    // The cursor must be set before the deck call at the end: that call can re-enter SetStep
    // through OnDeckChanged, which reads the cursor to find the next step.
    _currentLessonStepAnalysisIndex = stepIndex;
    _currentLessonStepDisplayIndex = stepIndex;
    // A negative time means that no press of this step has been accepted yet; OnPadSamplePlayed
    // tests for it.
    _stepFirstInputTime = -1.0f;
    // The step's pads end highlighted in both modes (the analysis and the display step are one):
    // the front announces only a pad's last state of the frame, so one set per pad is enough.
    for (PadSample* s : step->Samples()) _s.sampleManager->SetSampleState(s, SampleState::Highlight);
    // The deck manager tells of every set, so a deck step passes at once in Manual mode.
    if (manual && IsDeckStep(*step))
        _s.deckManager->SetCurrentDeck(static_cast<const LessonStepDeck&>(*step).GetDeck());
}

StepPtr LessonManagerImpl::StepAt(int index) const {
    if (!_currentLesson || index < 0 || index >= static_cast<int>(_currentLesson->LessonSteps.size()))
        return nullptr;
    return _currentLesson->LessonSteps[static_cast<std::size_t>(index)];
}

// Unlike StepAt this shares no ownership, so the pointer is good only while the lesson keeps the
// step alive.
const LessonStep* LessonManagerImpl::StepRaw(int index) const {
    if (!_currentLesson || index < 0 || index >= static_cast<int>(_currentLesson->LessonSteps.size()))
        return nullptr;
    return _currentLesson->LessonSteps[static_cast<std::size_t>(index)].get();
}

// False without a lesson, and also once a final deck step has put the cursor one past the end.
bool LessonManagerImpl::CursorOnStep() const {
    return StepRaw(_currentLessonStepAnalysisIndex) != nullptr;
}

const LessonStep* LessonManagerImpl::GetCurrentLessonStep() const {
    return StepRaw(_currentLessonStepAnalysisIndex);
}

// Searches strictly after the cursor. A step holding both kinds of samples is found by both
// searches; null means no later step has that kind.
StepPtr LessonManagerImpl::NextStepAfterCursor(bool melody) const {
    if (!_currentLesson) return nullptr;
    const auto& steps = _currentLesson->LessonSteps;
    for (std::size_t i = static_cast<std::size_t>(_currentLessonStepAnalysisIndex) + 1; i < steps.size();
         ++i) {
        if (IsDeckStep(*steps[i])) continue;
        if (melody ? steps[i]->ContainsMelodySample() : steps[i]->ContainsRhythmSample()) return steps[i];
    }
    return nullptr;
}

// Steps back over one deck step: with the cursor at 5 and a deck step at 4 it returns step 3. With
// the cursor at 1 and a deck step at 0 the index falls to -1 and the result is null.
StepPtr LessonManagerImpl::GetPreviousLessonStepWhichIsNotDeckStep(
    const std::vector<std::shared_ptr<LessonStep>>& lessonSteps) const {
    int index = _currentLessonStepAnalysisIndex - 1;
    if (index >= 0 && index < static_cast<int>(lessonSteps.size()) && IsDeckStep(*lessonSteps[index]))
        --index;
    if (index < 0 || index >= static_cast<int>(lessonSteps.size())) return nullptr;
    return lessonSteps[static_cast<std::size_t>(index)];
}

// Steps at 1.5 and 2.0 seconds give an interval of 0.5. The result is 0 where there is nothing to
// measure from: on the first step, or when only a deck step comes before.
float LessonManagerImpl::PerfectIntervalAtCursor() const {
    const LessonStep* step = StepRaw(_currentLessonStepAnalysisIndex);
    if (!step || _currentLessonStepAnalysisIndex == 0) return 0.0f;
    const StepPtr previous = GetPreviousLessonStepWhichIsNotDeckStep(_currentLesson->LessonSteps);
    return previous ? step->GetTime() - previous->GetTime() : 0.0f;
}

// ---- presses ----------------------------------------------------------------------------------

LessonInputScore LessonManagerImpl::ProcessInputScore(float processedTime) {
    // The first step has no predecessor to measure from, so it is scored with both intervals and
    // the step count at 0.
    if (!CursorOnStep() || _currentLessonStepAnalysisIndex == 0)
        return LessonUtils::ComputeInputScore(0.0f, 0.0f, 0);
    // With the last step completed at 2.0 and a press at 2.6, the player's interval is 0.6.
    const float userInterval = processedTime - _lastStepCompletedTime;
    return LessonUtils::ComputeInputScore(PerfectIntervalAtCursor(), userInterval,
                                          static_cast<int>(_currentLesson->LessonSteps.size()));
}

void LessonManagerImpl::OnPadSamplePlayed(PadSample* sample) {
    // A stopped lesson stays loaded, but free play on its pads counts for nothing.
    if (!_currentLesson || !_isLoadedLessonPlaying || !CursorOnStep()) return;
    // A deck step is completed by OnDeckChanged, so a press during it is neither a hit nor an
    // error.
    if (IsDeckStep(*StepRaw(_currentLessonStepAnalysisIndex))) return;
    auto it = std::find(_currentSamplesRemainingToPlay.begin(), _currentSamplesRemainingToPlay.end(), sample);
    // A sample already played in this step has left the list, so pressing it again counts as an
    // error, just like a pad outside the step.
    if (it == _currentSamplesRemainingToPlay.end()) {
        _lessonScoreRecorder.AddAnError();
        return;
    }
    const bool manual = _currentLessonMode == LessonMode::Manual;
    // The clock starts with the first correct press; a wrong one has returned above and leaves it
    // waiting.
    if (_s.timer->GetTimerState() == LessonTimerState::WaitingForFirstInput) {
        if (manual) _s.featureDiscovery->MarkFeatureAsDiscovered(Feature::ManualLessonStep);
        _s.timer->StartTimer();
    }
    _currentSamplesRemainingToPlay.erase(it);
    const float t = _s.timer->GetCurrentLessonTime();
    if (manual)
        _lessonScoreRecorder.AddInput(ProcessInputScore(t), _currentLessonStepAnalysisIndex,
                                      sample->Position);
    if (_stepFirstInputTime < 0.0f) {
        _stepFirstInputTime = t;
        // A press that completes its step would end the wait at once: none is started for it.
        if (manual && !_currentSamplesRemainingToPlay.empty())
            StartWait(_waitForOtherStepInputsJob, LessonConstants::DelayToValidateAStep, [this] {
                FailedMultiInput.Raise(_currentSamplesRemainingToPlay);
                CompleteCurrentStep();
            });
        // Must run before the step is completed: it reads the cursor and _lastStepCompletedTime,
        // and both change there.
        if (manual) VisualStepSwitch(t);
    }
    if (_currentSamplesRemainingToPlay.empty()) CompleteCurrentStep();
}

// The cursor must stand on a step, since the step is used unchecked. A step with both kinds raises
// both events, each with the next step of its own kind.
void LessonManagerImpl::RaiseStepCompletedEvents(float deviation) {
    const StepPtr step = StepAt(_currentLessonStepAnalysisIndex);
    CurrentLessonStepCompleted.Raise();
    if (step->ContainsMelodySample()) MelodyStepCompleted.Raise(step, NextStepAfterCursor(true), deviation);
    if (step->ContainsRhythmSample()) RhythmStepCompleted.Raise(step, NextStepAfterCursor(false), deviation);
}

void LessonManagerImpl::VisualStepSwitch(float t) {
    // Measured from the previous step that is not a deck step, as the judgement is.
    RaiseStepCompletedEvents((t - _lastStepCompletedTime) - PerfectIntervalAtCursor());
    if (const StepPtr next = StepAt(_currentLessonStepAnalysisIndex + 1))
        NewLessonStepActive.Raise(StepAt(_currentLessonStepAnalysisIndex), next);
}

void LessonManagerImpl::CompleteCurrentStep() {
    if (!CursorOnStep()) return;
    const float t = _s.timer->GetCurrentLessonTime();
    // When the last missing press got here first, a wait left running would later complete the
    // following step.
    CancelWait(_waitForOtherStepInputsJob);
    const LessonStep* step = StepRaw(_currentLessonStepAnalysisIndex);
    const bool demo = _currentLessonMode == LessonMode::Demo;
    // Manual mode has raised these events already, at the step's first press.
    if (demo) RaiseStepCompletedEvents((t - _lastStepCompletedTime) - PerfectIntervalAtCursor());
    // The next interval is measured from this step's first press, not its last: presses at 1.0 and
    // 1.1 store 1.0. This must follow the deviation above, which needs the old value, and precede
    // SetStep, which resets the first press time.
    _lastStepCompletedTime = _stepFirstInputTime;
    if (step->ContainsMelodySample() && step->ContainsRhythmSample() &&
        _currentSamplesRemainingToPlay.empty())
        SuccessMultiInput.Raise();
    if (StepRaw(_currentLessonStepAnalysisIndex + 1)) {
        SetStep(_currentLessonStepAnalysisIndex + 1, demo);
        return;
    }
    AllStepsPressed.Raise(true);
    // A Demo gets no wait here and ends through the clock report.
    if (!demo)
        StartWait(_waitLastStepSoundEndJob, step->GetDuration() + ResultScreenForcedDelay,
                  [this] { FinishLesson(); });
}

// A change of deck completes a deck step. _lastStepCompletedTime is left alone, so the next
// interval spans the deck step, matching PerfectIntervalAtCursor.
void LessonManagerImpl::OnDeckChanged() {
    if (!CursorOnStep() || !IsDeckStep(*StepRaw(_currentLessonStepAnalysisIndex))) return;
    _s.deckManager->SetStatus(Deck::Status::Idle);
    const int next = _currentLessonStepAnalysisIndex + 1;
    if (StepAt(next)) {
        SetStep(next, true);
        return;
    }
    // After a final deck step the cursor stands one past the end, so presses no longer count and
    // the clock report is left to finish the lesson.
    _currentLessonStepAnalysisIndex = next;
    _currentLessonStepDisplayIndex = next;
}

// ---- clock, finish and stop --------------------------------------------------------------------

void LessonManagerImpl::OnClockReport(float t) {
    if (!_currentLesson) return;
    const float extra = _currentLessonMode == LessonMode::Manual ? ResultScreenForcedDelay : 0.0f;
    // This ends the lesson even when some steps were never completed.
    if (_isLoadedLessonPlaying && t > _currentLesson->Duration + extra) FinishLesson();
    // Checked again because a listener may have cleared the lesson during FinishLesson.
    if (_currentLesson) LessonProgressedEvent.Raise(_currentLesson, GetProgress());
}

void LessonManagerImpl::FinishLesson() {
    if (!_currentLesson) return;
    const LessonMode mode = _currentLessonMode;
    // Mode, lesson and origin are copied because listeners called by StopLesson may change them
    // before the result is built.
    const std::shared_ptr<const Lesson> lesson = _currentLesson;
    const std::string id = lesson->Id;
    bool isNewCompletedLesson = false;
    if (mode == LessonMode::Manual) {
        float score = _lessonScoreRecorder.GetLessonScore();
        // Absorbs rounding just below a full score: 0.9996 becomes 1, while 0.999 stays.
        if (score > 1.0f || std::fabs(1.0f - score) < 0.0005f) score = 1.0f;
        _lastScores[id] = score;
        _s.scoreStorage->WriteLastScores(_lastScores);
        auto best = _bestScores.find(id);
        if (best == _bestScores.end()) {
            _bestScores[id] = score;
            _s.scoreStorage->WriteBestScores(_bestScores);
            isNewCompletedLesson = score >= kScoreRequired;
        } else if (score > best->second) {
            // Counts as new only when this score crosses the requirement; improving a best that
            // already met it does not.
            isNewCompletedLesson = score >= kScoreRequired && best->second < kScoreRequired;
            best->second = score;
            _s.scoreStorage->WriteBestScores(_bestScores);
        }
        if (score >= kScoreRequired) _s.statistics->IncrementTotalNumberOfGames();
    }
    const ScreenNavigationEnum origin = _screenNavigation;
    StopLesson(true);
    if (mode == LessonMode::Manual) _s.sampleManager->StopAllSamples();
    const std::string originText =
        Common::ScreenNavigation::GetNavigationOriginStringOrLog(origin, "lesson result").value_or("");
    const LessonScoreRecorder& r = _lessonScoreRecorder;
    LessonScoreResult result(lesson, originText, ScoreOf(_lastScores, id), ScoreOf(_bestScores, id),
                             r.GetUncompletedInputsCount(), r.ErrorCount, r.TooFastInputs, r.TooSlowInputs,
                             r.GoodInputs, r.PerfectInputs);
    // For a Demo of the default pack this precedes LessonStoppedEvent, which waits for the zoom to
    // end; otherwise it follows it.
    LessonFinishedEvent.Raise(result, mode, isNewCompletedLesson);
}

void LessonManagerImpl::StopLesson(bool finishedLesson) {
    if (!_currentLesson) return;
    // A pending wait would act on a stopped lesson: the last-step one would call FinishLesson a
    // second time when the clock report had finished the lesson first.
    CancelWait(_waitForPreviewTransitionEnd);
    CancelWait(_waitForOtherStepInputsJob);
    CancelWait(_waitLastStepSoundEndJob);
    const float duration = _s.timer->GetCurrentLessonTime();
    _s.timer->StopTimer();
    const LessonMode mode = _currentLessonMode;
    // A finished Demo is reported with a duration of 0; the other stops carry the clock's time.
    if (!(finishedLesson && mode == LessonMode::Demo)) {
        InternalStop(finishedLesson, duration, mode);
        return;
    }
    if (_currentLesson->SamplePackId != _s.defaultSamplePackId) {
        InternalStop(true, 0.0f, mode);
        return;
    }
    SetPreviewPhase(LessonPreviewPhase::Zooming);
    StartWait(_waitForPreviewTransitionEnd, PreviewTransitionTime,
              [this, mode] { InternalStop(true, 0.0f, mode); });
}

void LessonManagerImpl::InternalStop(bool finished, float duration, LessonMode mode) {
    _s.scheduler->CancelLastSchedule();
    _currentSamplesRemainingToPlay.clear();
    _lastStepCompletedTime = 0.0f;
    if (_currentPreviewPhase != LessonPreviewPhase::Irrelevant)
        SetPreviewPhase(LessonPreviewPhase::Irrelevant);
    // After a finished Manual lesson the unused pads stay disabled until the wait ends. A Demo
    // leaves the pads untouched here.
    if (mode == LessonMode::Manual) {
        if (finished)
            StartWait(_waitForResultScreenAppearance, ResultScreenApparitionTime,
                      [this] { _s.sampleManager->EnableAllPads(); });
        else
            _s.sampleManager->EnableAllPads();
    }
    // Cleared before the events, so their listeners find the lesson still loaded but no longer
    // playing.
    _isLoadedLessonPlaying = false;
    AllStepsPressed.Raise(false);
    LessonStoppedEvent.Raise(_currentLesson, mode, duration, finished);
}

void LessonManagerImpl::ClearCurrentLesson() {
    if (!_currentLesson) return;
    // Passing false avoids the Zooming wait, so the stop completes here, while the lesson is still
    // set and can go into the event.
    StopLesson(false);
    _currentLesson = nullptr;
    CurrentLessonChangedEvent.Raise(nullptr);
    _currentLessonMode = LessonMode::Manual;
    _s.sampleManager->EnableAllPads();
}

// Shares the slot of the ordinary last-step wait and so replaces a pending one. The callback runs
// just before FinishLesson, in Manual mode only. With the cursor off a step, only the fixed delay
// is waited.
void LessonManagerImpl::ForceCompleteLastStep(std::function<void()> lastStepCompleted) {
    _noMoreEventsThisLesson = true;
    AllStepsPressed.Raise(true);
    if (_currentLessonMode != LessonMode::Manual) return;
    const StepPtr step = StepAt(_currentLessonStepAnalysisIndex);
    const float wait = (step ? step->GetDuration() : 0.0f) + ResultScreenForcedDelay;
    StartWait(_waitLastStepSoundEndJob, wait, [this, lastStepCompleted = std::move(lastStepCompleted)] {
        if (lastStepCompleted) lastStepCompleted();
        FinishLesson();
    });
}

// ---- queries ------------------------------------------------------------------------------------

float LessonManagerImpl::ScoreOf(const ScoreMap& scores, const std::string& lessonId) const {
    auto it = scores.find(lessonId);
    return it == scores.end() ? 0.0f : it->second;
}

float LessonManagerImpl::GetBestScore(const std::string& lessonId) const {
    return ScoreOf(_bestScores, lessonId);
}

bool LessonManagerImpl::IsLessonComplete(const std::string& lessonId) const {
    return GetBestScore(lessonId) >= kScoreRequired;
}

// The last lesson alone decides: in a pack of 8 it is the one at index 7. A pack without lessons
// is never complete.
bool LessonManagerImpl::IsSamplePackComplete(const Content::Data::SamplePack& samplePack) const {
    if (samplePack.LessonCount <= 0) return false;
    return IsLessonComplete(Lesson::GenerateLessonId(samplePack.Id, samplePack.LessonCount - 1));
}

// The id must name a pack that the sample manager can return, since the result is dereferenced
// directly.
bool LessonManagerImpl::IsSamplePackComplete(const std::string& samplePackId) const {
    return IsSamplePackComplete(*_s.sampleManager->GetSamplePack(samplePackId));
}

bool LessonManagerImpl::IsLessonUnlocked(const Lesson& lesson) const {
    if (_adminUnlockedEverything || lesson.LessonIndex == 0) return true;
    return GetBestScore(Lesson::GenerateLessonId(lesson.SamplePackId, lesson.LessonIndex - 1)) >
           kScoreRequired;
}

// Gives the 0-based index of the first lesson below the required score: with three lessons of
// which only the first reaches it, the result is 1. A result of -1 means there is none to point
// to, because everything is unlocked or the pack counts as complete.
int LessonManagerImpl::GetLatestPlayableLesson(const std::string& samplePackId) const {
    if (_adminUnlockedEverything) return -1;
    const auto pack = _s.sampleManager->GetSamplePack(samplePackId);
    if (IsSamplePackComplete(*pack)) return -1;
    for (int i = 0; i < pack->LessonCount; ++i)
        if (GetBestScore(Lesson::GenerateLessonId(samplePackId, i)) < kScoreRequired) return i;
    return -1;
}

// Searches from the start of the lesson, wherever the cursor stands.
StepPtr LessonManagerImpl::GetFirstMelodyStep() const {
    if (!_currentLesson) return nullptr;
    for (const auto& step : _currentLesson->LessonSteps)
        if (!IsDeckStep(*step) && step->ContainsMelodySample()) return step;
    return nullptr;
}

StepPtr LessonManagerImpl::GetFirstRhythmStep() const {
    if (!_currentLesson) return nullptr;
    for (const auto& step : _currentLesson->LessonSteps)
        if (!IsDeckStep(*step) && step->ContainsRhythmSample()) return step;
    return nullptr;
}

float LessonManagerImpl::GetCurrentLessonTime() const {
    return _s.timer->GetCurrentLessonTime();
}

// Not clamped: in Manual mode the clock may run past Duration, so 10.5 seconds of 10 give 1.05. A
// duration of 0 or less gives 0 and avoids the division.
float LessonManagerImpl::GetProgress() const {
    if (!_currentLesson || _currentLesson->Duration <= 0.0f) return 0.0f;
    return _s.timer->GetCurrentLessonTime() / _currentLesson->Duration;
}

// The number is written on both paths, so a caller never reads a stale value.
std::string LessonManagerImpl::DidUserStartedALessonDuringSessionForCurrentPack(int& lessonNumber) const {
    const std::string& pack = _packUserLaunchedALessonForCurrentPackInSession;
    if (pack.empty() || _s.sampleManager->GetCurrentSamplePackId() != pack) {
        lessonNumber = -1;
        return {};
    }
    lessonNumber = _lessonIndexUserLastLaunched;
    return pack;
}

}  // namespace StompwellScripts::Lessons
