/*
 * Judges a press by how far its interval strays from the lesson's, and adds up the judged presses
 * into a lesson score. ComputeInputScore yields a deviation and a status; the recorder tallies the
 * status and keeps one entry per step and pad; GetLessonScore then weighs each entry through
 * GetScoreForInput. BeginNewLesson has to come before the presses of a run, since it clears the
 * last run and sets the expected count that the score is divided by.
 */
#include "lessons/engine/LessonScore.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Exception.h"
#include "lessons/engine/Lesson.h"

namespace StompwellScripts::Lessons {

namespace {

// The bounds of one kind of lesson, in seconds.
struct JudgementBounds {
    float perfect;
    float good;
    float average;
};

// The one table of bounds: a short lesson (below 5 on the caller's count) is judged more kindly.
struct JudgementTable {
    static constexpr int MaxCountOfShortLesson = LessonConstants::MaxInputsCountForShortLessons;
    static constexpr JudgementBounds Normal{LessonConstants::PerfectThreshold, LessonConstants::GoodThreshold,
                                            LessonConstants::AverageThreshold};
    static constexpr JudgementBounds Short{LessonConstants::PerfectThreshold,
                                           LessonConstants::GoodThresholdForShortLesson,
                                           LessonConstants::AverageThresholdForShortLesson};
    // 0.25 - 0.15 as the single-precision value the too-early and too-late ramp spans, for short
    // and long lessons alike.
    static constexpr float LateRampWidth = 0.099999994f;

    // The limit itself is short: a count of 4 gets the Short bounds, 5 the Normal ones.
    static const JudgementBounds& For(int count) { return count <= MaxCountOfShortLesson ? Short : Normal; }
};

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
}  // namespace

LessonInputScore LessonUtils::ComputeInputScore(float perfectInterval, float userInterval,
                                                int lessonInputsCount) {
    const JudgementBounds& bounds = JudgementTable::For(lessonInputsCount);
    // With 0.5 s expected and 0.7 s played, d is about 0.2: TooSlow in a normal lesson, but Good
    // in a short one, whose Good bound is 0.25.
    const float d = userInterval - perfectInterval;
    const float a = std::fabs(d);
    StepAccuracyStatus status = StepAccuracyStatus::Wrong;
    if (a < bounds.perfect)
        status = StepAccuracyStatus::Perfect;
    else if (a < bounds.good)
        status = StepAccuracyStatus::Good;
    else if (a < bounds.average)
        status = d > 0.0f ? StepAccuracyStatus::TooSlow : StepAccuracyStatus::TooFast;
    return {d, status};
}

float LessonUtils::GetScoreForInput(const LessonInputScore& input, float minInputScore, float maxInputScore,
                                    bool isShortLesson) {
    const JudgementBounds& bounds = isShortLesson ? JudgementTable::Short : JudgementTable::Normal;
    const float a = std::fabs(input.Accuracy);
    // The midpoint is where Good ends and TooFast or TooSlow begins, so the score has no jump at
    // the Good bound.
    const float half = (maxInputScore - minInputScore) / 2.0f;
    switch (input.Status) {
        case StepAccuracyStatus::Perfect:
            return maxInputScore;
        case StepAccuracyStatus::Good:
            // Falls from the maximum at the Perfect bound to the midpoint at the Good bound. In a
            // normal lesson with a range of 0 to 0.1, a deviation of 0.1 is halfway and scores
            // 0.075.
            return Lerp(minInputScore + half, maxInputScore,
                        1.0f - Clamp01((a - bounds.perfect) / (bounds.good - bounds.perfect)));
        case StepAccuracyStatus::TooFast:
        case StepAccuracyStatus::TooSlow:
            // Falls from the midpoint at the Good bound to the minimum; in that same range a
            // deviation of 0.2 scores about 0.025.
            return Lerp(minInputScore, maxInputScore - half,
                        1.0f - Clamp01((a - bounds.good) / JudgementTable::LateRampWidth));
        default:
            return minInputScore;
    }
}

void LessonScoreRecorder::BeginNewLesson(int lessonInputCount) {
    _playerInputs.clear();
    // A negative count would become a huge size once cast, so the reservation is floored at 0.
    _playerInputs.reserve(static_cast<std::size_t>(std::max(lessonInputCount, 0)));
    _lessonInputsCount = lessonInputCount;
    _completedInputs = 0;
    _missedInputs = 0;
    ErrorCount = TooFastInputs = TooSlowInputs = GoodInputs = PerfectInputs = 0;
}

void LessonScoreRecorder::AddInput(const LessonInputScore& input, int lessonStepId, int samplePosition) {
    switch (input.Status) {
        case StepAccuracyStatus::Perfect:
            ++PerfectInputs;
            break;
        case StepAccuracyStatus::Good:
            ++GoodInputs;
            break;
        case StepAccuracyStatus::TooFast:
            ++TooFastInputs;
            break;
        case StepAccuracyStatus::TooSlow:
            ++TooSlowInputs;
            break;
        case StepAccuracyStatus::Wrong:
            // A Wrong press is still stored below and can raise _completedInputs; this count
            // offsets that in GetUncompletedInputsCount. With 8 expected and 8 distinct presses,
            // one of them Wrong, it gives 8 + 1 - 8 = 1.
            ++_missedInputs;
            break;
        default:
            // Thrown before the entry is stored or a counter moves, so the recorder stays
            // unchanged.
            throw engine::ArgumentOutOfRangeException(
                "Unknown step accuracy status " + std::to_string(static_cast<int>(input.Status)), "input");
    }
    auto same = std::find_if(_playerInputs.begin(), _playerInputs.end(), [&](const RecordedInput& r) {
        return r.step == lessonStepId && r.position == samplePosition;
    });
    // A repeated input swaps its score in place and leaves _completedInputs alone, which counts
    // distinct inputs.
    if (same != _playerInputs.end()) {
        same->score = input;
        return;
    }
    _playerInputs.push_back({lessonStepId, samplePosition, input});
    ++_completedInputs;
}

float LessonScoreRecorder::GetLessonScore() const {
    const float n = static_cast<float>(_lessonInputsCount);
    const float balance = COMPLETION_OR_ACCURACY_BALANCE;
    // At the balance of 0.5 the divisor is the expected count and the minimum is 0: of 8 inputs
    // each Perfect one adds 0.125, so 6 Perfect and 2 unplayed score 0.75. A higher balance would
    // move the divisor towards the inputs completed, a lower one would raise the minimum.
    const float divisor =
        balance <= 0.5f ? n
                        : (1.0f - (balance - 0.5f) * 2.0f) * (n - static_cast<float>(_completedInputs)) +
                              static_cast<float>(_completedInputs);
    const float max = 1.0f / divisor;
    const float min = balance < 0.5f ? max * (1.0f - 2.0f * balance) : 0.0f;
    // Uses the same limit as JudgementTable::For, so presses are weighed with the bounds they were
    // judged by, as long as the caller gave ComputeInputScore the same count.
    const bool isShort = _lessonInputsCount <= LessonConstants::MaxInputsCountForShortLessons;
    float score = 0.0f;
    for (const RecordedInput& recorded : _playerInputs)
        score += LessonUtils::GetScoreForInput(recorded.score, min, max, isShort);
    return score;
}

std::string LessonScoreRecorder::GetInputId(int lessonStepId, int padPosition) {
    return std::to_string(lessonStepId) + "_" + std::to_string(padPosition);
}

}  // namespace StompwellScripts::Lessons
