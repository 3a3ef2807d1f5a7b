#include "pad/screen/PadPresenter.h"

#include <cstdio>

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "foundation/base/Precondition.h"

namespace StompwellScripts::Pad {

using Lessons::LessonStepFakeInitial;
using Lessons::LessonStepNoFeedback;
using Orvix::Kit::BaseKit::Utils::Precondition;
using Visibility = Screen::ScreenBehaviour::Visibility;

void PadPresenter::FreePadUsageEvent::BeginTrackingFreePadUsage(Event::EventEnums::PadScreenArrivedFromDetail fromDetail) {
    if (_log) engine::Log::Info("FreePadUsageEvent : Start recording");
    _clickCount = 0;
    _timeBegin = engine::Time::time();
    _timeStop = 0.0f;
    _started = true;
    _eventManager->SendFreePadUsageBegin(fromDetail);
    _amplitudeSender->SendFreePadDisplayed(fromDetail, _sampleManager->GetCurrentSamplePackId());
}

void PadPresenter::FreePadUsageEvent::StopTrackingFreePadUsageAndSendEvent(Common::ScreenNavigationEnum reason) {
    if (!_started) return;
    _timeStop = engine::Time::time();
    _started = false;
    const float duration = _timeStop - _timeBegin;
    if (_log) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(duration));
        engine::Log::Info("FreePadUsageEvent : Stop recording " + std::to_string(_clickCount) + " pad usage during " +
                          seconds + " sec");
    }
    const std::string packId = _sampleManager->GetCurrentSamplePackId();
    _eventManager->SendFreePadUsageEnd(_clickCount, duration, packId, reason);
    _amplitudeSender->SendFreePadDismiss(packId, _clickCount, duration, reason);
}

PadPresenter::PadPresenter(PadScreenView* view, Sample::ISampleManager* sampleManager,
                           Event::EventManager* eventManager, Analytics::AmplitudeSender* amplitudeSender,
                           Lessons::LessonManager* lessonManager, TimingFeedbackManager* timingFeedback,
                           Deck::IDeckManager* deckManager, ISamplePackManager* samplePackManager)
    : _view(view),
      _sampleManager(sampleManager),
      _eventManager(eventManager),
      _amplitudeSender(amplitudeSender),
      _lessonManager(lessonManager),
      _timingFeedback(timingFeedback),
      _deckManager(deckManager),
      _samplePackManager(samplePackManager),
      _freePadUsage(sampleManager, eventManager, amplitudeSender, false) {
    Precondition::CheckNotNull(_view);
    Precondition::CheckNotNull(_sampleManager);
    Precondition::CheckNotNull(_eventManager);
    Precondition::CheckNotNull(_amplitudeSender);
    Precondition::CheckNotNull(_lessonManager);
    Precondition::CheckNotNull(_timingFeedback);
    Precondition::CheckNotNull(_deckManager);
    Precondition::CheckNotNull(_samplePackManager);
}

PadPresenter::~PadPresenter() { Destroy(); }

void PadPresenter::SetModel(bool isRetry) {
    if (isRetry && !_lessonManager->GetCurrentLesson())
        throw engine::Exception("[PadPresenter] Trying to retry without any lesson loaded");
    _retry = isRetry;
}

void PadPresenter::Initialize(Visibility visibility) {
    _visibility = visibility;
    SyncWithCurrentSamplePack(_sampleManager->GetCurrentSamplePackId());
    _lessonChanged = _lessonManager->CurrentLessonChangedEvent.Subscribe(
        [this](const std::shared_ptr<const Lessons::Lesson>& lesson) { OnCurrentLessonChanged(lesson); });
    _failedMultiInput = _lessonManager->FailedMultiInput.Subscribe(
        [this](const std::vector<PadSample*>& missed) { OnFailedMultiInput(missed); });
    _packChanged = _sampleManager->CurrentSamplePackIdChangedEvent.Subscribe(
        [this](const std::string& id) { SyncWithCurrentSamplePack(id); });
    _deckChanged = _deckManager->DeckChanged.Subscribe([this](Deck::Deck deck) { _view->ShowDeck(deck); });
    _initialized = true;
    if (_visibility == Visibility::Shown && !_lessonManager->GetCurrentLesson()) _view->PlaceGridContainerForFreePad();
}

void PadPresenter::Destroy() {
    if (!_initialized) return;
    _initialized = false;
    _lessonManager->CurrentLessonChangedEvent.Unsubscribe(_lessonChanged);
    _lessonManager->FailedMultiInput.Unsubscribe(_failedMultiInput);
    _sampleManager->CurrentSamplePackIdChangedEvent.Unsubscribe(_packChanged);
    _deckManager->DeckChanged.Unsubscribe(_deckChanged);
}

void PadPresenter::OnPadPressed(const ISample* sample, const std::vector<PadView*>& pads) {
    DeterminePadPress(sample, pads);
    _sampleManager->PlaySample(*sample);
    _freePadUsage.PadClicked();
}

void PadPresenter::DeterminePadPress(const ISample* sample, const std::vector<PadView*>& pads) {
    const auto* padSample = dynamic_cast<const PadSample*>(sample);
    const bool lessonCurrent = _lessonManager->GetCurrentLesson() != nullptr;
    const Lessons::LessonStep* step = _lessonManager->GetCurrentLessonStep();
    auto animateAll = [&pads](StepAccuracyStatus status) {
        for (PadView* pad : pads) pad->AnimatePress(status);
    };
    if (!padSample || (lessonCurrent && step && !step->ContainsSample(padSample))) {
        animateAll(StepAccuracyStatus::Wrong);
        _timingFeedback->DisplayFeedback(pads, StepAccuracyStatus::Wrong);
        return;
    }
    if (!lessonCurrent || !step || dynamic_cast<const LessonStepNoFeedback*>(step)) {
        animateAll(StepAccuracyStatus::Good);
        return;
    }
    if (dynamic_cast<const LessonStepFakeInitial*>(step)) {
        animateAll(StepAccuracyStatus::Perfect);
        _timingFeedback->DisplayFeedback(pads, StepAccuracyStatus::Perfect);
        return;
    }
    const Lessons::LessonInputScore score = _lessonManager->ProcessInputScore(_lessonManager->GetCurrentLessonTime());
    for (PadView* pad : pads) {
        if (pads.size() == 1) {
            _timingFeedback->DisplayFeedback({pad}, score.Status);
            pad->AnimatePress(score.Status);
        } else {
            pad->AnimatePress(StepAccuracyStatus::Good);
        }
    }
}

void PadPresenter::OnFailedMultiInput(const std::vector<PadSample*>& missedSamples) {
    const std::vector<PadView*> pads = _view->GetPadsForSamples(missedSamples);
    _timingFeedback->DisplayFeedback(pads, StepAccuracyStatus::Wrong);
    for (PadView* pad : pads) pad->AnimatePress(StepAccuracyStatus::Wrong);
}

void PadPresenter::OnCurrentLessonChanged(const std::shared_ptr<const Lessons::Lesson>& lesson) {
    if (!lesson) ChangeState(PadState::FreePad);
}

void PadPresenter::ChangeState(PadState state) {
    switch (state) {
        case PadState::FreePad: _view->SetScreenName(Common::ScreenNavigationEnum::FreePad); return;
        case PadState::Lesson: _view->SetScreenName(Common::ScreenNavigationEnum::LessonPad); return;
    }
    throw engine::ArgumentOutOfRangeException("unknown value", "state");
}

void PadPresenter::SyncWithCurrentSamplePack(const std::string& samplePackId) {
    _deckManager->SetCurrentDeck(Deck::Deck::DeckA);
    const PadSampleList& samples = _samplePackManager->GetSamples(samplePackId);
    std::vector<PadSample*> raw;
    raw.reserve(samples.size());
    for (const auto& s : samples) raw.push_back(s.get());
    _view->SetSamples(raw);
    // The store review that later pack changes may ask for comes with the rating service.
    _firstPackLoaded = true;
}

void PadPresenter::OnViewStateChanged(const Screen::ScreenVisibilityData& visibilityData) {
    _visibility = visibilityData.visibility;
    switch (visibilityData.visibility) {
        case Visibility::Showing:
            if (_lessonManager->IsLessonPlaying())
                _view->PlaceGridContainerForLesson();
            else
                _view->PlaceGridContainerForFreePad();
            return;
        case Visibility::Shown:
            if (!_lessonManager->GetCurrentLesson()) {
                _view->PlaceGridContainerForFreePad();
                _freePadUsage.BeginTrackingFreePadUsage(_view->GetOriginDetail());
            }
            return;
        case Visibility::Hiding: return;
        case Visibility::Hidden: _freePadUsage.StopTrackingFreePadUsageAndSendEvent(visibilityData.destination); return;
    }
    throw engine::ArgumentOutOfRangeException("Specified argument was out of the range of valid values.", "visibilityData");
}

}  // namespace StompwellScripts::Pad
