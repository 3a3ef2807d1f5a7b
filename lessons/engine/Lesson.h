#pragma once
// A lesson: a timed sequence of pad presses from one pack, built once when the pack's data is
// read and read-only afterwards.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lessons/engine/LessonScore.h"
#include "pad/samples/Deck.h"
#include "pad/samples/PadSample.h"

namespace StompwellScripts::Lessons {

using Sample::PadSample;

class LessonStep {
public:
    LessonStep(float time, std::vector<PadSample*> samples);
    virtual ~LessonStep() = default;

    float GetTime() const { return _time; }
    // A new copy on every call.
    std::vector<PadSample*> GetSamples() const { return _samples; }
    // The step's own list, for readers that keep nothing of it.
    const std::vector<PadSample*>& Samples() const { return _samples; }
    float GetDuration() const { return _duration; }
    bool ContainsRhythmSample() const;
    bool ContainsMelodySample() const;
    bool ContainsSample(const PadSample* padSample) const;
    // Only LessonStepDeck, which nothing derives from, is a deck switch.
    virtual bool IsDeckSwitch() const { return false; }

private:
    float _time;
    std::vector<PadSample*> _samples;
    float _duration;
    mutable std::optional<bool> _rhythm;
    mutable std::optional<bool> _melody;
};

// A deck switch at its time; holds no samples.
class LessonStepDeck final : public LessonStep {
public:
    LessonStepDeck(float time, Deck::Deck deck) : LessonStep(time, {}), _deck(deck) {}
    Deck::Deck GetDeck() const { return _deck; }
    bool IsDeckSwitch() const override { return true; }

private:
    Deck::Deck _deck;
};

// Shown as Perfect without being judged.
class LessonStepFakeInitial final : public LessonStep {
public:
    using LessonStep::LessonStep;
};

// Shown as Good, without a timing label.
class LessonStepNoFeedback final : public LessonStep {
public:
    using LessonStep::LessonStep;
};

inline bool IsDeckStep(const LessonStep& step) {
    return dynamic_cast<const LessonStepDeck*>(&step) != nullptr;
}

class Lesson {
public:
    Lesson(std::string title, float duration, std::vector<std::shared_ptr<LessonStep>> steps,
           std::vector<PadSample*> activeSamples, std::string samplePackId, int lessonIndex);

    // The pack id followed by the 1-based lesson number, with no separator.
    static std::string GenerateLessonId(const std::string& samplePackId, int lessonIndex);

    const std::string Id;
    const std::string Title;
    const std::vector<std::shared_ptr<LessonStep>> LessonSteps;
    const std::vector<PadSample*> ActiveSamples;
    const std::string SamplePackId;
    const float Duration;
    const int LessonIndex;

    // Presses the lesson expects: the samples of every step that is not a deck step.
    int GetLessonInputsCount() const;
    // Fewer than 4 steps, deck steps included.
    bool IsShort() const { return LessonSteps.size() < 4; }
};

enum class LessonMode { Manual = 0, Demo = 1 };
enum class LessonPreviewPhase { Irrelevant = 0, Dezooming = 1, ScheduledInputs = 2, Zooming = 3 };
enum class LessonVinylResult { None = 0, Bronze = 1, Silver = 2, Gold = 3, Platinum = 4 };

struct LessonConstants {
    static constexpr float ScoreRequiredToUnlockNextLesson = 0.51f;
    static constexpr float DelayToValidateAStep = 0.2f;
    static constexpr float PerfectThreshold = 0.05f;
    static constexpr float GoodThreshold = 0.15f;
    static constexpr float GoodThresholdForShortLesson = 0.25f;
    static constexpr float AverageThreshold = 0.25f;
    static constexpr float AverageThresholdForShortLesson = 0.35f;
    static constexpr int MaxInputsCountForShortLessons = 4;
    static constexpr int NumberOfMaxStarsPerLesson = 3;
    static constexpr float MinimumBronzeScore = 0.51f;
    static constexpr float MinimumSilverScore = 0.75f;
    static constexpr float MinimumGoldScore = 0.9f;
    static constexpr float MinimumPlatinumScore = 0.995f;
};

struct LessonScoreResult {
    // Throws engine::Exception ("Object is null") without a lesson.
    LessonScoreResult(std::shared_ptr<const Lesson> lesson, std::string navigationOrigin,
                      float currentScorePercent, float bestScorePercent, int missingInputs, int errorInputs,
                      int tooFastInputs, int tooSlowInputs, int goodInputs, int perfectInputs);

    std::shared_ptr<const Lesson> lesson;
    std::string NavigationOrigin;
    float CurrentScorePercent;
    float BestScorePercent;
    int MissingInputs;
    int ErrorInputs;
    int TooFastInputs;
    int TooSlowInputs;
    int GoodInputs;
    int PerfectInputs;
};

class LessonUtils {
public:
    static int ConvertToNumberOfStars(float score);
    static LessonVinylResult ConvertScoreToVinyl(float lessonScore);
    static float GetLoaderToleranceDuration(bool shortLesson) {
        return shortLesson ? LessonConstants::GoodThresholdForShortLesson : LessonConstants::GoodThreshold;
    }
    // The class of a press whose interval from the previous step is userInterval where the
    // lesson asks for perfectInterval; a count below 5 makes the lesson short.
    static LessonInputScore ComputeInputScore(float perfectInterval, float userInterval,
                                              int lessonInputsCount);
    // One press's share of the score, between minInputScore and maxInputScore.
    static float GetScoreForInput(const LessonInputScore& input, float minInputScore, float maxInputScore,
                                  bool isShortLesson);
};

}  // namespace StompwellScripts::Lessons
