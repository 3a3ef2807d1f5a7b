#pragma once
// Judging one press against the lesson's timing, and the lesson's score as the sum of its
// presses. Every bound and constant is single precision and every bound is strict.
#include <string>
#include <vector>

namespace StompwellScripts::Lessons {

enum class StepAccuracyStatus { Perfect = 0, Good = 1, TooFast = 2, TooSlow = 3, Wrong = 4 };

struct LessonInputScore {
    // Signed deviation in seconds: positive when the press came late.
    float Accuracy = 0.0f;
    StepAccuracyStatus Status = StepAccuracyStatus::Good;
};

// The presses of one lesson run, by input id (step index "_" pad position).
class LessonScoreRecorder {
public:
    static constexpr float COMPLETION_OR_ACCURACY_BALANCE = 0.5f;

    void BeginNewLesson(int lessonInputCount);
    // Throws engine::ArgumentOutOfRangeException for a status beyond Wrong. A later press of the
    // same input replaces the earlier one.
    void AddInput(const LessonInputScore& input, int lessonStepId, int samplePosition);
    void AddAnError() { ++ErrorCount; }
    // Expected presses never made, plus the presses judged Wrong.
    int GetUncompletedInputsCount() const { return _lessonInputsCount + _missedInputs - _completedInputs; }
    float GetLessonScore() const;
    static std::string GetInputId(int lessonStepId, int padPosition);

    int ErrorCount = 0;
    int TooFastInputs = 0;
    int TooSlowInputs = 0;
    int GoodInputs = 0;
    int PerfectInputs = 0;

private:
    struct RecordedInput {
        int step;
        int position;
        LessonInputScore score;
    };
    // One entry per input id (step index and pad position), room made for the expected presses
    // when a lesson begins so that a press allocates nothing.
    std::vector<RecordedInput> _playerInputs;
    int _lessonInputsCount = 0;
    int _completedInputs = 0;
    int _missedInputs = 0;
};

}  // namespace StompwellScripts::Lessons
