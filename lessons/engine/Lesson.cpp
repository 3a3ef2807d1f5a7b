/*
 * Builds lesson steps and lessons from pad samples and grades scores. A step works out its
 * duration when constructed and its rhythm and melody flags on first request; a lesson derives its
 * id from pack and index. The two score conversions share the limits in LessonConstants, and a
 * score equal to a limit earns the higher grade.
 */
#include "lessons/engine/Lesson.h"

#include <algorithm>

#include "foundation/base/Precondition.h"

namespace StompwellScripts::Lessons {

LessonStep::LessonStep(float time, std::vector<PadSample*> samples)
    : _time(time), _samples(std::move(samples)) {
    _duration = 0.0f;
    // The longest sample sets the duration: 0.4 and 1.2 give 1.2. The zero start covers a step
    // with no samples, such as a deck switch.
    for (const PadSample* s : _samples) _duration = std::max(_duration, s->Duration);
}

bool LessonStep::ContainsRhythmSample() const {
    // The answer is kept after the first call, so it relies on the samples and their groups
    // staying as they were then.
    if (!_rhythm)
        _rhythm = std::any_of(_samples.begin(), _samples.end(),
                              [](const PadSample* s) { return s->Group == Sample::SampleGroup::Drums; });
    return *_rhythm;
}

bool LessonStep::ContainsMelodySample() const {
    // Every group other than Drums counts as melody, so a mixed step answers true here and in
    // ContainsRhythmSample, an empty one false in both.
    if (!_melody)
        _melody = std::any_of(_samples.begin(), _samples.end(),
                              [](const PadSample* s) { return s->Group != Sample::SampleGroup::Drums; });
    return *_melody;
}

bool LessonStep::ContainsSample(const PadSample* padSample) const {
    return std::find(_samples.begin(), _samples.end(), padSample) != _samples.end();
}

std::string Lesson::GenerateLessonId(const std::string& samplePackId, int lessonIndex) {
    return samplePackId + std::to_string(lessonIndex + 1);
}

// Members initialise in declaration order, so Id reads samplePackId before SamplePackId moves it
// away.
Lesson::Lesson(std::string title, float duration, std::vector<std::shared_ptr<LessonStep>> steps,
               std::vector<PadSample*> activeSamples, std::string samplePackId, int lessonIndex)
    : Id(GenerateLessonId(samplePackId, lessonIndex)),
      Title(std::move(title)),
      LessonSteps(std::move(steps)),
      ActiveSamples(std::move(activeSamples)),
      SamplePackId(std::move(samplePackId)),
      Duration(duration),
      LessonIndex(lessonIndex) {}

int Lesson::GetLessonInputsCount() const {
    int count = 0;
    for (const auto& step : LessonSteps)
        if (!IsDeckStep(*step)) count += static_cast<int>(step->GetSamples().size());
    return count;
}

LessonScoreResult::LessonScoreResult(std::shared_ptr<const Lesson> l, std::string navigationOrigin,
                                     float currentScorePercent, float bestScorePercent, int missingInputs,
                                     int errorInputs, int tooFastInputs, int tooSlowInputs, int goodInputs,
                                     int perfectInputs)
    : lesson(std::move(l)),
      NavigationOrigin(std::move(navigationOrigin)),
      CurrentScorePercent(currentScorePercent),
      BestScorePercent(bestScorePercent),
      MissingInputs(missingInputs),
      ErrorInputs(errorInputs),
      TooFastInputs(tooFastInputs),
      TooSlowInputs(tooSlowInputs),
      GoodInputs(goodInputs),
      PerfectInputs(perfectInputs) {
    // Checks the member, as the parameter l is already moved from.
    Orvix::Kit::BaseKit::Utils::Precondition::CheckNotNull(lesson);
}

int LessonUtils::ConvertToNumberOfStars(float score) {
    score = std::clamp(score, 0.0f, 1.0f);
    if (score < LessonConstants::MinimumBronzeScore) return 0;
    if (score < LessonConstants::MinimumSilverScore) return 1;
    if (score < LessonConstants::MinimumGoldScore) return 2;
    return 3;
}

// Takes the score unclamped, unlike the stars; 0.99 is Gold and 0.995 Platinum, while both give
// three stars.
LessonVinylResult LessonUtils::ConvertScoreToVinyl(float s) {
    if (s < LessonConstants::MinimumBronzeScore) return LessonVinylResult::None;
    if (s < LessonConstants::MinimumSilverScore) return LessonVinylResult::Bronze;
    if (s < LessonConstants::MinimumGoldScore) return LessonVinylResult::Silver;
    if (s < LessonConstants::MinimumPlatinumScore) return LessonVinylResult::Gold;
    return LessonVinylResult::Platinum;
}

}  // namespace StompwellScripts::Lessons
