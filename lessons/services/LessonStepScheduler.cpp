#include "lessons/services/LessonStepScheduler.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "pad/sample_manager/ISampleManager.h"

namespace StompwellScripts::Lessons {

namespace {
const engine::Logger kLog("LessonStepScheduler");
// A step is played in the first frame at or after its time, so up to a frame late. Its sounds
// start this long after their step's time instead, less what the frame was late: every one is
// then heard at its step's time plus the same lead, and the intervals hold to the mixer's frame.
constexpr double kSoundLead = 1.0 / 60.0;
}  // namespace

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
            const double late = engine::Time::timeAsDouble() - start - step->GetTime();
            const auto delay = static_cast<float>(std::max(0.0, kSoundLead - late));
            for (PadSample* sample : step->GetSamples()) {
                _sampleManager->PlaySampleAfter(*sample, delay);
                if (generation != _generation) co_return;
            }
        }
        elapsed = engine::Time::timeAsDouble() - start;
    }
    _playback = {};
}

}  // namespace StompwellScripts::Lessons
