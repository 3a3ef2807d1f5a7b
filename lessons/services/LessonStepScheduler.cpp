#include "lessons/services/LessonStepScheduler.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "pad/sample_manager/ISampleManager.h"

namespace StompwellScripts::Lessons {

namespace {
const engine::Logger kLog("LessonStepScheduler");
}

void LessonStepSchedulerBehaviour::SetServices(Sample::ISampleManager* sampleManager,
                                               Deck::IDeckManager* deckManager) {
    _sampleManager = sampleManager;
    _deckManager = deckManager;
}

void LessonStepSchedulerBehaviour::Schedule(const std::vector<std::shared_ptr<LessonStep>>& lessonSteps) {
    CancelLastSchedule();
    if (!_sampleManager || !_deckManager) {
        kLog.Error("a lesson was scheduled before the pad scene handed its sample and deck managers over");
        return;
    }
    _playback = StartRoutine(Play(lessonSteps, _generation));
}

void LessonStepSchedulerBehaviour::CancelLastSchedule() {
    ++_generation;
    _playback.Stop();
    _playback = {};
}

engine::Routine LessonStepSchedulerBehaviour::Play(std::vector<std::shared_ptr<LessonStep>> steps,
                                                   unsigned generation) {
    const double start = engine::Time::timeAsDouble();
    double elapsed = 0.0;
    for (const auto& step : steps) {
        const auto* deckStep = dynamic_cast<const LessonStepDeck*>(step.get());
        if (deckStep) _deckManager->SetStatus(Deck::Status::Highlighted);
        co_await engine::WaitForSeconds(std::max(0.0, static_cast<double>(step->GetTime()) - elapsed));
        if (deckStep) {
            _deckManager->SetCurrentDeck(deckStep->GetDeck());
            if (generation != _generation) co_return;
            _deckManager->SetStatus(Deck::Status::Idle);
        } else {
            for (PadSample* sample : step->GetSamples()) {
                _sampleManager->PlaySample(*sample);
                if (generation != _generation) co_return;
            }
        }
        elapsed = engine::Time::timeAsDouble() - start;
    }
    _playback = {};
}

}  // namespace StompwellScripts::Lessons
