/*
 * Runs the pad screen: it turns pad presses into sound, animation and lesson scoring, and turns
 * lesson, pack, deck and visibility events into changes of the view. SetModel stores the retry
 * flag, Initialize subscribes to the managers and Destroy ends those subscriptions. A lesson start
 * lays out the grid, schedules the marbles for the next frame and calls the guidance; a stop
 * clears the widgets and, after a finished Demo, starts the Manual run. The stored visibility
 * decides whether a lesson stop lets pushed screens through again. Free-pad usage is measured from
 * a Shown without a lesson until a lesson starts or the screen is hidden.
 */
#include "pad/screen/PadPresenter.h"

#include <cstdio>
#include <stdexcept>
#include <utility>

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "foundation/base/Precondition.h"
#include "pad/content/SamplePackManager.h"
#include "pad/screen/PadLessonWidgets.h"
#include "screens_kit/bridge/PushScreenDisplayManager.h"
#include "services/ads/AdsManager.h"
#include "services/events/AmplitudeSender.h"
#include "services/events/EventManager.h"
#include "shell/admin/IAdminPanel.h"
#include "shell/navigation/ButtonNavigationEnum.h"
#include "shell/rating/RatingManager.h"
#include "shell/rating/Statistics.h"

namespace StompwellScripts::Pad {

using Lessons::LessonStepFakeInitial;
using Lessons::LessonStepNoFeedback;
using Orvix::Kit::BaseKit::Utils::Precondition;
using Visibility = Screen::ScreenBehaviour::Visibility;

// Starts a fresh measurement: the click count and clock are reset before the begin events go out.
// Calling it while already tracking restarts both without sending an end event.
void PadPresenter::FreePadUsageEvent::BeginTrackingFreePadUsage(
    Event::EventEnums::PadScreenArrivedFromDetail fromDetail) {
    if (_log) engine::Log::Info("FreePadUsageEvent : Start recording");
    _clickCount = 0;
    _timeBegin = engine::Time::time();
    _timeStop = 0.0f;
    _started = true;
    _eventManager->SendFreePadUsageBegin(fromDetail);
    _amplitudeSender->SendFreePadDisplayed(fromDetail, _sampleManager->GetCurrentSamplePackId());
}

void PadPresenter::FreePadUsageEvent::StopTrackingFreePadUsageAndSendEvent(
    Common::ScreenNavigationEnum reason) {
    // Makes a second stop harmless. Several paths end the session, and the first one to arrive
    // decides the reason that is sent.
    if (!_started) return;
    _timeStop = engine::Time::time();
    _started = false;
    // Seconds between the two clock readings: a begin at 12.5 and a stop at 20.0 send 7.5, logged
    // as 7.50.
    const float duration = _timeStop - _timeBegin;
    if (_log) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(duration));
        engine::Log::Info("FreePadUsageEvent : Stop recording " + std::to_string(_clickCount) +
                          " pad usage during " + seconds + " sec");
    }
    // The pack is read at the stop, so a session during which the pack changed is reported under
    // the last one.
    const std::string packId = _sampleManager->GetCurrentSamplePackId();
    _eventManager->SendFreePadUsageEnd(_clickCount, duration, packId, reason);
    _amplitudeSender->SendFreePadDismiss(packId, _clickCount, duration, reason);
}

// The members are built from _c rather than c, because c has already been moved from. The null
// checks run in the body, after the usage tracker and the guidance have received their pointers.
PadPresenter::PadPresenter(Collaborators c)
    : _c(std::move(c)),
      _freePadUsage(_c.sampleManager, _c.eventManager, _c.amplitudeSender, false),
      _guidance({_c.view, _c.lessonManager, _c.featureDiscoveryManager, _c.screenManager, _c.sampleManager,
                 _c.routineHost}) {
    Precondition::CheckNotNull(_c.view);
    Precondition::CheckNotNull(_c.sampleManager);
    Precondition::CheckNotNull(_c.eventManager);
    Precondition::CheckNotNull(_c.amplitudeSender);
    Precondition::CheckNotNull(_c.lessonManager);
    Precondition::CheckNotNull(_c.timingFeedback);
    Precondition::CheckNotNull(_c.lessonOverlays);
    Precondition::CheckNotNull(_c.interstitialManager);
    Precondition::CheckNotNull(_c.featureDiscoveryManager);
    Precondition::CheckNotNull(_c.deckManager);
    Precondition::CheckNotNull(_c.screenManager);
    Precondition::CheckNotNull(_c.globalInputManager);
    Precondition::CheckNotNull(_c.bannerManager);
    Precondition::CheckNotNull(_c.routineHost);
    Precondition::CheckNotNull(_c.pushScreenDisplayManager);
    Precondition::CheckNotNull(_c.samplePackManager);
    Precondition::CheckNotNull(_c.adminPanel);
    Precondition::CheckNotNull(_c.ratingManager);
    Precondition::CheckNotNull(_c.statistics);
}

PadPresenter::~PadPresenter() {
    Destroy();
}

// A retry replays the lesson the manager still holds, so the flag is refused when there is none.
// It later drives the preview button's animation and is passed to the guidance at each lesson
// start.
void PadPresenter::SetModel(bool isRetry) {
    if (isRetry && !_c.lessonManager->GetCurrentLesson())
        throw engine::Exception("[PadPresenter] Trying to retry without any lesson loaded");
    _retry = isRetry;
}

void PadPresenter::Initialize(Visibility visibility) {
    _visibility = visibility;
    // First, so that a lesson stop reaches the guidance before a Demo's Manual run starts.
    _guidance.Initialize();
    // Loads the current pack before the handlers below are attached, so a stale lesson cleared
    // here does not come back through this presenter's own lesson callbacks.
    SyncWithCurrentSamplePack(_c.sampleManager->GetCurrentSamplePackId());
    using LessonPtr = std::shared_ptr<const Lessons::Lesson>;
    // Each subscription is kept in a member because its lambda captures this; Destroy resets them
    // all before the presenter goes.
    _lessonChanged = _c.lessonManager->CurrentLessonChangedEvent.Scoped(
        [this](const LessonPtr& lesson) { OnCurrentLessonChanged(lesson); });
    _phaseChanged = _c.lessonManager->LessonPreviewPhaseChanged.Scoped(
        [this](const LessonPtr& lesson, Lessons::LessonPreviewPhase phase) {
            OnLessonPreviewPhaseChanged(lesson, phase);
        });
    _lessonStarted = _c.lessonManager->LessonStartedEvent.Scoped(
        [this](const LessonPtr& lesson, Lessons::LessonMode mode) { OnLessonStarted(lesson, mode); });
    _failedMultiInput = _c.lessonManager->FailedMultiInput.Scoped(
        [this](const std::vector<PadSample*>& missed) { OnFailedMultiInput(missed); });
    _lessonFinished = _c.lessonManager->LessonFinishedEvent.Scoped(
        [this](const Lessons::LessonScoreResult& result, Lessons::LessonMode mode, bool) {
            OnLessonFinished(result, mode);
        });
    _lessonStopped = _c.lessonManager->LessonStoppedEvent.Scoped(
        [this](const LessonPtr& lesson, Lessons::LessonMode mode, float, bool finished) {
            OnLessonStopped(lesson, mode, finished);
        });
    _packChanged = _c.sampleManager->CurrentSamplePackIdChangedEvent.Scoped(
        [this](const std::string& id) { SyncWithCurrentSamplePack(id); });
    _deckChanged = _c.deckManager->DeckChanged.Scoped([this](Deck::Deck deck) { _c.view->ShowDeck(deck); });
    _initialized = true;
    // Covers a screen that is already Shown at initialisation, when the visibility change that
    // normally places the free-pad layout may have passed.
    if (_visibility == Visibility::Shown && !_c.lessonManager->GetCurrentLesson())
        _c.view->PlaceGridContainerForFreePad();
}

void PadPresenter::Destroy() {
    // Allows an explicit Destroy followed by the destructor: the second call finds the flag
    // cleared and leaves at once. PlaceMarblesNextFrame reads the same flag to give up after a
    // teardown.
    if (!_initialized) return;
    _initialized = false;
    _guidance.Destroy();
    _c.globalInputManager->RemoveOnBackPressedListeners(this);
    _lessonChanged.Reset();
    _phaseChanged.Reset();
    _lessonStarted.Reset();
    _failedMultiInput.Reset();
    _lessonFinished.Reset();
    _lessonStopped.Reset();
    _packChanged.Reset();
    _deckChanged.Reset();
}

// The press is judged before the sample is played, so the lesson time used for scoring is read
// first. Wrong presses still sound and still count as pad usage.
void PadPresenter::OnPadPressed(const ISample* sample, const std::vector<PadView*>& pads) {
    DeterminePadPress(sample, pads);
    _c.sampleManager->PlaySample(*sample);
    _freePadUsage.PadClicked();
}

// Sorts a press into four cases, tested in this order: wrong pad, nothing to judge, the fake
// initial step, and a scored step. Only the last one reaches the lesson manager's scoring, so the
// earlier returns keep the other presses out of the score.
void PadPresenter::DeterminePadPress(const ISample* sample, const std::vector<PadView*>& pads) {
    const auto* padSample = dynamic_cast<const PadSample*>(sample);
    const bool lessonCurrent = _c.lessonManager->GetCurrentLesson() != nullptr;
    const Lessons::LessonStep* step = _c.lessonManager->GetCurrentLessonStep();
    auto animateAll = [&pads](StepAccuracyStatus status) {
        for (PadView* pad : pads) pad->AnimatePress(status);
    };
    // A sample that is not a PadSample is Wrong even in free play. In a lesson, a pad is Wrong
    // when the current step does not contain its sample.
    if (!padSample || (lessonCurrent && step && !step->ContainsSample(padSample))) {
        animateAll(StepAccuracyStatus::Wrong);
        _c.timingFeedback->DisplayFeedback(pads, StepAccuracyStatus::Wrong);
        return;
    }
    // Free play, a lesson with no current step and a no-feedback step all animate as Good but show
    // no label, as there is no timing to report.
    if (!lessonCurrent || !step || dynamic_cast<const LessonStepNoFeedback*>(step)) {
        animateAll(StepAccuracyStatus::Good);
        return;
    }
    if (dynamic_cast<const LessonStepFakeInitial*>(step)) {
        animateAll(StepAccuracyStatus::Perfect);
        _c.timingFeedback->DisplayFeedback(pads, StepAccuracyStatus::Perfect);
        return;
    }
    // Scored once per press, outside the loop, so a press that covers several pads is not entered
    // once for each of them.
    const Lessons::LessonInputScore score =
        _c.lessonManager->ProcessInputScore(_c.lessonManager->GetCurrentLessonTime());
    for (PadView* pad : pads) {
        // Only a single pad shows the timing verdict. With two pads and a score status of Wrong,
        // for example, both still animate as Good and no label appears.
        if (pads.size() == 1) {
            _c.timingFeedback->DisplayFeedback({pad}, score.Status);
            pad->AnimatePress(score.Status);
        } else {
            pad->AnimatePress(StepAccuracyStatus::Good);
        }
    }
}

// Marks the pads of a simultaneous input that were not hit. They are looked up from the samples,
// since no press supplies their views.
void PadPresenter::OnFailedMultiInput(const std::vector<PadSample*>& missedSamples) {
    const std::vector<PadView*> pads = _c.view->GetPadsForSamples(missedSamples);
    _c.timingFeedback->DisplayFeedback(pads, StepAccuracyStatus::Wrong);
    for (PadView* pad : pads) pad->AnimatePress(StepAccuracyStatus::Wrong);
}

void PadPresenter::OnCurrentLessonChanged(const std::shared_ptr<const Lessons::Lesson>& lesson) {
    // A newly chosen lesson needs no work yet, because the Lesson state is entered when it starts.
    // Only the loss of the lesson returns the screen to free play.
    if (lesson) return;
    ClearLessonWidgets();
    ChangeState(PadState::FreePad);
}

void PadPresenter::OnLessonStarted(const std::shared_ptr<const Lessons::Lesson>& lesson,
                                   Lessons::LessonMode mode) {
    // Closes a free-pad session that is still open. When the lessons button starts the lesson, it
    // has already ended the session with its own reason, so this branch is skipped.
    if (_freePadUsage.IsTracking())
        _freePadUsage.StopTrackingFreePadUsageAndSendEvent(Common::ScreenNavigationEnum::IncentivePopup);
    _c.view->PlaceGridContainerForLesson();
    // A screen a push asks for waits for the lesson's end rather than covering it.
    engine::Log::Info("[PadPresenter] a lesson plays: pushed screens wait for its end");
    _c.pushScreenDisplayManager->SetPushScreenDisplayAvailable(false);
    // The Demo plays the pads itself.
    _c.view->BlockClick(mode == Lessons::LessonMode::Demo);
    ChangeState(PadState::Lesson);
    if (lesson) PrepareMarble(lesson);
    // Runs last because the guidance works on the same view and can also block clicks; run
    // earlier, its choice could be overwritten by the BlockClick above. It also consumes the
    // score-too-low flag left by the previous Manual run.
    _guidance.OnLessonStarted(lesson, mode, _retry, _scoreTooLow);
}

// Prepares marbles in two stages: the pads of the first step show a substitute at once, and the
// real marbles follow a frame later. A lesson without rhythm samples clears any marbles left over
// from before.
void PadPresenter::PrepareMarble(const std::shared_ptr<const Lessons::Lesson>& lesson) {
    LessonWidgets::MarblePresenterImpl& marbles = _c.lessonOverlays->marbles();
    // A lesson of deck steps only has neither drum samples nor a first step to show them on.
    if (GetRhythmSamples(lesson->ActiveSamples).empty() || lesson->LessonSteps.empty()) {
        marbles.Clear();
        return;
    }
    for (PadView* pad : PadsOf(GetRhythmSamples(lesson->LessonSteps.front()->GetSamples())))
        pad->PrepareMarbleSubstituteForInitialStep();
    InitialMarblePrepared.Raise();
    _c.routineHost->StartRoutine(PlaceMarblesNextFrame(lesson));
}

// The lesson is taken by value so that the coroutine's own copy keeps it alive across the wait; a
// reference could dangle once the caller returns.
engine::Routine PadPresenter::PlaceMarblesNextFrame(std::shared_ptr<const Lessons::Lesson> lesson) {
    co_await engine::WaitForNextFrame{};
    // Left, changed or stopped within the frame: nothing to place.
    if (!_initialized || _c.lessonManager->GetCurrentLesson() != lesson ||
        !_c.lessonManager->IsLessonPlaying())
        co_return;
    _c.lessonOverlays->SetupMarble(PadsOf(GetRhythmSamples(lesson->ActiveSamples)));
    // Setup comes first because placement works on the pads it registers. GetRhythmSamples is
    // passed along so that steps are filtered by the same rule as the pads. If placement throws,
    // the marbles are cleared and the lesson goes on without them.
    try {
        _c.lessonOverlays->marbles().FirstPlacement(*lesson, &PadPresenter::GetRhythmSamples);
    } catch (const engine::Exception& e) {
        engine::Log::Error(std::string("[PadPresenter] ") + e.what() + " in lesson " + lesson->Id);
        _c.lessonOverlays->marbles().Clear();
    }
}

// Translates samples to pad views in order, leaving out those without a pad. The result can
// therefore be shorter than the input: three samples with one missing from the pack give two pads
// and a warning.
std::vector<PadView*> PadPresenter::PadsOf(const std::vector<PadSample*>& samples) const {
    std::vector<PadView*> pads;
    for (PadSample* sample : samples) {
        try {
            if (PadView* pad = _c.view->GetPadForSample(sample)) pads.push_back(pad);
        } catch (const std::out_of_range&) {
            engine::Log::Warning("[PadPresenter] No pad holds " +
                                 (sample ? sample->FileName() : std::string("null")));
        }
    }
    return pads;
}

void PadPresenter::PreparePadTutorialHands(const std::shared_ptr<const Lessons::Lesson>& lesson,
                                           Lessons::LessonMode mode) {
    LessonWidgets::PadTutorialHandsPresenterImpl& hands = _c.lessonOverlays->hands();
    // The hands appear only in a Demo of the default pack. In other cases they are unloaded, so
    // that hands from an earlier Demo do not linger.
    if (mode != Lessons::LessonMode::Demo || !lesson || lesson->SamplePackId != _c.defaultSamplePackId) {
        hands.Unload();
        return;
    }
    try {
        _c.lessonOverlays->SetupPadTutorialHands(*_c.view, GetMelodySamples(lesson->ActiveSamples),
                                                 GetRhythmSamples(lesson->ActiveSamples),
                                                 lesson->LessonSteps);
    } catch (const engine::Exception& e) {
        engine::Log::Error(std::string("[PadPresenter] ") + e.what() + " in lesson " + lesson->Id);
        hands.Unload();
    }
}

// Compares each step with the number of hands available, counting melody and rhythm separately. If
// the melody limit were 2, a step with two melody and two rhythm samples would pass that check,
// while one with three melody samples would rule out the whole lesson.
bool PadPresenter::CheckIfHandTutorialCanHandleLesson(const Lessons::Lesson& lesson) const {
    const LessonWidgets::PadTutorialHandsPresenter& hands = _c.lessonOverlays->hands();
    for (const auto& step : lesson.LessonSteps) {
        const std::vector<PadSample*>& samples = step->Samples();
        if ((step->ContainsMelodySample() && static_cast<int>(GetMelodySamples(samples).size()) >
                                                 hands.GetMaxNumberOfSimultaneousMelodyHands()) ||
            (step->ContainsRhythmSample() && static_cast<int>(GetRhythmSamples(samples).size()) >
                                                 hands.GetMaxNumberOfSimultaneousRhythmHands())) {
            engine::Log::Warning(
                "Hand Tutorial can't handle this many pads of the same type (melody or rhythm). Skipping "
                "this "
                "visual part of the tutorial.");
            return false;
        }
    }
    return true;
}

void PadPresenter::ClearLessonWidgets() {
    // The marbles are frozen before they are cleared.
    _c.lessonOverlays->marbles().SetFrozen(true);
    _c.lessonOverlays->marbles().Clear();
    _c.lessonOverlays->hands().Unload();
}

void PadPresenter::OnLessonStopped(const std::shared_ptr<const Lessons::Lesson>& lesson,
                                   Lessons::LessonMode mode, bool finished) {
    _c.view->BlockClick(false);
    _restartedDuringLesson = false;
    ClearLessonWidgets();
    // A watched Demo is followed by the user's own run.
    if (finished && mode == Lessons::LessonMode::Demo && lesson) {
        // Starting the Manual run raises the lesson-started handling again, which keeps pushed
        // screens waiting. The early return matters: falling through would allow them while that
        // run plays.
        _c.lessonManager->StartLesson(lesson, Common::ScreenNavigationEnum::None,
                                      Lessons::LessonMode::Manual);
        return;
    }
    // Leaving the pad screen allows them as well.
    if (_visibility == Visibility::Shown) _c.pushScreenDisplayManager->SetPushScreenDisplayAvailable(true);
}

void PadPresenter::OnLessonFinished(const Lessons::LessonScoreResult& result, Lessons::LessonMode mode) {
    // A Demo is played by the app, so its result is neither reported nor allowed to change the
    // score-too-low flag.
    if (mode != Lessons::LessonMode::Manual) return;
    const float score = result.CurrentScorePercent;
    // A score exactly on the required value passes, which matches the >= sent to analytics below.
    // The flag waits for the guidance at the next lesson start.
    _scoreTooLow = score < Lessons::LessonConstants::ScoreRequiredToUnlockNextLesson;
    const Sample::SamplePackPtr pack =
        _c.sampleManager->GetSamplePack(_c.sampleManager->GetCurrentSamplePackId());
    // A pack that cannot be found is reported as free.
    _c.eventManager->SendLessonScoreResult({result.NavigationOrigin, result.lesson->SamplePackId,
                                            result.lesson->Id, score, !pack || pack->Free, result.ErrorInputs,
                                            result.TooFastInputs, result.TooSlowInputs});
    _c.amplitudeSender->SendLessonFinished(result.lesson->SamplePackId, result.lesson->Id, score,
                                           score >= Lessons::LessonConstants::ScoreRequiredToUnlockNextLesson,
                                           result.MissingInputs, result.ErrorInputs, result.TooFastInputs,
                                           result.TooSlowInputs);
}

void PadPresenter::OnLessonPreviewPhaseChanged(const std::shared_ptr<const Lessons::Lesson>& lesson,
                                               Lessons::LessonPreviewPhase phase) {
    // Only a Demo of the default pack that the hands can follow zooms out; every other lesson
    // stays at full size.
    const bool zooms = lesson && lesson->SamplePackId == _c.defaultSamplePackId &&
                       CheckIfHandTutorialCanHandleLesson(*lesson);
    // Forcing the standard zoom also brings back a grid left zoomed out by a previous lesson.
    if (!zooms) {
        _c.view->ForceZoomState(PadZoomState::Standard);
        return;
    }
    switch (phase) {
        case Lessons::LessonPreviewPhase::Irrelevant:
            _c.lessonOverlays->hands().Unload();
            _c.view->ForceZoomState(PadZoomState::Standard);
            return;
        case Lessons::LessonPreviewPhase::Dezooming:
            // The hands are set up before the zoom starts. The mode is checked again inside, so a
            // run other than a Demo unloads them even though the grid zooms.
            PreparePadTutorialHands(lesson, _c.lessonManager->GetCurrentMode());
            _c.view->ZoomOut(kZoomSeconds);
            return;
        case Lessons::LessonPreviewPhase::ScheduledInputs:
            // Sets the zoomed-out state directly instead of animating, so the scheduled inputs
            // begin from a known layout.
            _c.view->ForceZoomState(PadZoomState::Dezoomed);
            return;
        case Lessons::LessonPreviewPhase::Zooming:
            _c.view->ZoomIn(kZoomSeconds);
            return;
    }
}

void PadPresenter::RestartCurrentLesson(Lessons::LessonMode mode) {
    // The local shared pointer keeps the lesson alive through the stop, whose handlers may drop
    // other references, so that the same lesson can be started again.
    const std::shared_ptr<const Lessons::Lesson> lesson = _c.lessonManager->GetCurrentLesson();
    if (!lesson) return;
    _c.lessonManager->StopLesson(false);
    _c.lessonManager->StartLesson(lesson, Common::ScreenNavigationEnum::LessonPad, mode);
}

// Reports the listen action and then replays the lesson as a Demo. Without a current lesson
// nothing is sent, and the restart returns without effect.
void PadPresenter::OnStartPreviewClicked() {
    if (const auto lesson = _c.lessonManager->GetCurrentLesson()) {
        _c.eventManager->SendLessonPreviewStateChange(Event::PreviewLessonStateEnum::Listen, lesson->Id);
        _c.amplitudeSender->SendLessonPreviewStateChanged(Event::PreviewLessonStateEnum::Listen, lesson->Id);
    }
    RestartCurrentLesson(Lessons::LessonMode::Demo);
}

// Leaves the Demo by restarting the lesson from its beginning in Manual mode, rather than by
// taking over where the Demo stood.
void PadPresenter::OnStopPreviewClicked() {
    if (const auto lesson = _c.lessonManager->GetCurrentLesson()) {
        _c.eventManager->SendLessonPreviewStateChange(Event::PreviewLessonStateEnum::Stop, lesson->Id);
        _c.amplitudeSender->SendLessonPreviewStateChanged(Event::PreviewLessonStateEnum::Stop, lesson->Id);
    }
    RestartCurrentLesson(Lessons::LessonMode::Manual);
}

void PadPresenter::OnRetryClicked() {
    _restartedDuringLesson = true;
    RestartCurrentLesson(Lessons::LessonMode::Manual);
}

void PadPresenter::ChangeState(PadState state) {
    switch (state) {
        case PadState::FreePad:
            _c.view->SetScreenName(Common::ScreenNavigationEnum::FreePad);
            return;
        case PadState::Lesson:
            _c.view->SetScreenName(Common::ScreenNavigationEnum::LessonPad);
            return;
    }
    // Reached only by a value outside the enum, since both states return from the switch.
    throw engine::ArgumentOutOfRangeException("unknown value", "state");
}

// Brings the screen in line with a pack: drops a lesson from another pack, returns to deck A, then
// gives the view the new samples. The first load ends there; later pack changes also check whether
// to ask for a rating.
void PadPresenter::SyncWithCurrentSamplePack(const std::string& samplePackId) {
    // A lesson of the pack the pads no longer hold cannot go on: it goes with its widgets.
    if (const auto lesson = _c.lessonManager->GetCurrentLesson();
        lesson && lesson->SamplePackId != samplePackId)
        _c.lessonManager->ClearCurrentLesson();
    _c.deckManager->SetCurrentDeck(Deck::Deck::DeckA);
    const PadSampleList& samples = _c.samplePackManager->GetSamples(samplePackId);
    std::vector<PadSample*> raw;
    raw.reserve(samples.size());
    // The view receives borrowed pointers in pack order; ownership stays with the smart pointers
    // in the sample list.
    for (const auto& s : samples) raw.push_back(s.get());
    _c.view->SetSamples(raw);
    // The load made by Initialize is not a pack change by the user, so it must not trigger a
    // rating request.
    if (!_firstPackLoaded) {
        _firstPackLoaded = true;
        return;
    }
    if (Rating::RatingRules::ShouldDisplayRatingRequest(*_c.statistics)) {
        _c.ratingManager->RequestReview();
        _c.routineHost->StartRoutine(DisplayReviewWithDelay());
    }
}

// Waits two seconds first, which gives an advert time to appear, and only then waits for it to
// close. Checking at once could find no advert yet and show the card just before one.
engine::Routine PadPresenter::DisplayReviewWithDelay() {
    co_await engine::WaitForSeconds{2.0};
    // The pack load that asked for the review may have brought an advert: the card waits for it.
    Ads::IInterstitialManager* adverts = _c.interstitialManager;
    co_await engine::WaitUntil([adverts] { return !adverts->IsShowingAdvert(); });
    _c.ratingManager->DisplayReview();
}

void PadPresenter::OnViewStateChanged(const Screen::ScreenVisibilityData& visibilityData) {
    // Stored before the switch because lesson callbacks raised from within it read this value. A
    // lesson cleared under Hidden, for example, is then no longer handled as if the screen were
    // Shown.
    _visibility = visibilityData.visibility;
    _c.view->SetGreenScreenVisibility(_c.adminPanel->IsGreenScreenVisible());
    switch (visibilityData.visibility) {
        case Visibility::Showing:
            _c.bannerManager->Show();
            // A lesson can already be playing when the screen slides in. It then needs the lesson
            // layout and blocked pushed screens here as well as at its start.
            if (_c.lessonManager->IsLessonPlaying()) {
                _c.pushScreenDisplayManager->SetPushScreenDisplayAvailable(false);
                _c.view->PlaceGridContainerForLesson();
            } else {
                _c.view->PlaceGridContainerForFreePad();
            }
            if (_retry) _c.view->AnimatePreviewButton();
            return;
        case Visibility::Shown:
            // Back presses are handled only while the screen is fully Shown; Hiding removes the
            // listener, and Destroy does so if the screen never got that far.
            _c.globalInputManager->AddOnBackPressedListeners(
                this, GlobalInput::GlobalInputManager::Priority::Pause);
            // Usage tracking starts only without a lesson, so time spent on a loaded lesson is not
            // counted as free play.
            if (!_c.lessonManager->GetCurrentLesson()) {
                _c.view->PlaceGridContainerForFreePad();
                _freePadUsage.BeginTrackingFreePadUsage(_c.view->GetOriginDetail());
            }
            _guidance.OnShown();
            return;
        case Visibility::Hiding:
            _c.globalInputManager->RemoveOnBackPressedListeners(this);
            return;
        case Visibility::Hidden:
            // Does nothing when a lesson start has already closed the session; otherwise the
            // screen the user went to becomes the reason.
            _freePadUsage.StopTrackingFreePadUsageAndSendEvent(visibilityData.destination);
            _c.pushScreenDisplayManager->SetPushScreenDisplayAvailable(true);
            // Nobody plays a lesson the screen no longer shows; a stopped one stays for a retry.
            if (_c.lessonManager->IsLessonPlaying()) _c.lessonManager->ClearCurrentLesson();
            return;
    }
    throw engine::ArgumentOutOfRangeException("Specified argument was out of the range of valid values.",
                                              "visibilityData");
}

// Navigation waits in the interstitial manager's callback, so the catalogue opens after any
// advert. The callback's bool is ignored: the catalogue opens whatever it says. The feature is
// marked as discovered only once the screen has been requested.
void PadPresenter::OnCatalogueButtonClicked(Common::ScreenNavigationEnum origin) {
    _c.interstitialManager->ShowInterstitialIfAppropriate(
        Common::ButtonNavigationEnum::PadButtonCatalog, [this, origin](bool) {
            _c.screenManager->ShowCatalogueScreen(origin, Screen::Orientation::NoTransition);
            _c.screenManager->ShowNavigationBottomBar();
            _c.featureDiscoveryManager->MarkFeatureAsDiscovered(Lessons::Feature::OpenCatalog);
        });
}

void PadPresenter::OnLessonsButtonClicked(Screen::Orientation transition,
                                          Common::ScreenNavigationEnum origin) {
    if (_c.featureDiscoveryManager->GetDiscoveryState(Lessons::Feature::OpenLesson) ==
        Lessons::DiscoveryState::ToDiscover)
        _c.featureDiscoveryManager->MarkFeatureAsDiscovered(Lessons::Feature::OpenLesson);
    const LessonList& lessons = _c.samplePackManager->GetLessons(_c.sampleManager->GetCurrentSamplePackId());
    // From free play, a user who has not yet passed the pack's first lesson goes straight into it
    // instead of the list. With a required score of 70, for instance, a best score of 69 starts
    // the lesson and 70 opens the list.
    if (origin == Common::ScreenNavigationEnum::FreePad && !lessons.empty() &&
        _c.lessonManager->GetBestScore(lessons.front()->Id) <
            Lessons::LessonConstants::ScoreRequiredToUnlockNextLesson) {
        // Must precede StartLesson. Otherwise the lesson-started handler would find the session
        // still open and report it as ended by the incentive popup.
        _freePadUsage.StopTrackingFreePadUsageAndSendEvent(Common::ScreenNavigationEnum::LessonPad);
        // No mode is given here, which leaves the choice between Demo and Manual to the lesson
        // manager.
        _c.lessonManager->StartLesson(lessons.front(), Common::ScreenNavigationEnum::FreePad, std::nullopt);
        return;
    }
    _c.screenManager->ShowLessonsScreen(
        Common::ScreenNavigationEnum::FreePad,
        static_cast<int>(Event::EventEnums::PadScreenArrivedFromDetail::FreePad), transition);
    // The pad screen leaves with the transition paired to the one that brings in the lesson list.
    _c.screenManager->HidePadScreen(Common::ScreenNavigationEnum::LessonList,
                                    Screen::ScreenTransitionUtils::GetReserveScreenTransition(transition));
}

void PadPresenter::OnStopLessonButtonClicked() {
    // A finishing lesson is already on its way to its result, so a late stop is ignored.
    if (_c.lessonManager->IsLessonFinishing()) return;
    StopLessonThroughInterstitial();
}

// Returning true claims the back press. While a lesson plays it is claimed even if the stop is
// ignored because the lesson is finishing; without a playing lesson it passes to other listeners.
bool PadPresenter::OnBackPressed() {
    if (!_c.lessonManager->IsLessonPlaying()) return false;
    OnStopLessonButtonClicked();
    return true;
}

void PadPresenter::StopLessonThroughInterstitial() {
    _c.interstitialManager->ShowInterstitialIfAppropriate(
        Common::ButtonNavigationEnum::StopLesson, [this](bool) {
            // A lesson that ended under the advert has shown its result screen, which leads on.
            if (!_c.lessonManager->IsLessonPlaying()) return;
            // The lesson is cleared by a delayed routine rather than here, so it is still current
            // while the two screen changes below are requested.
            _c.routineHost->StartRoutine(ClearLessonAfterDelay());
            _c.screenManager->HidePadScreen(Common::ScreenNavigationEnum::LessonList,
                                            Screen::Orientation::HideDelayed);
            _c.screenManager->ShowLessonsScreen(
                Common::ScreenNavigationEnum::LessonPad,
                static_cast<int>(Event::EventEnums::PadScreenArrivedFromDetail::Lesson),
                Screen::Orientation::Right);
        });
}

engine::Routine PadPresenter::ClearLessonAfterDelay() {
    // A quarter of a second lets the transition get under way before the lesson's widgets are
    // cleared and the screen returns to its free-pad state.
    co_await engine::WaitForSeconds{0.25};
    _c.lessonManager->ClearCurrentLesson();
}

}  // namespace StompwellScripts::Pad
