// The judgement of one press and the lesson score, on the float bounds as they are stored.
#include <gtest/gtest.h>

#include "engine/core/Exception.h"
#include "lessons/engine/Lesson.h"

namespace StompwellScripts::Lessons {
namespace {

using S = StepAccuracyStatus;

struct JudgeCase {
    const char* name;
    float perfectInterval;
    float userInterval;
    int steps;    // decides a short lesson for the judgement
    int presses;  // decides a short lesson for the score
    S status;
    float score;  // the press's share, min 0 and max 1 / presses
};

TEST(LessonScoreTest, JudgementAndShareOfAPress) {
    const JudgeCase cases[] = {
        {"on time", 0.5f, 0.5f, 10, 10, S::Perfect, 0.1f},
        {"0.1 s late is halfway up the Good ramp", 0.5f, 0.6f, 10, 10, S::Good, 0.075f},
        {"0.2 s early", 0.5f, 0.3f, 10, 10, S::TooFast, 0.025f},
        {"exactly 0.05 s is no longer Perfect", 0.0f, 0.05f, 10, 10, S::Good, 0.1f},
        {"exactly 0.15 s is too late", 0.0f, 0.15f, 10, 10, S::TooSlow, 0.05f},
        {"just inside the early bound", 0.0f, -0.2499f, 10, 10, S::TooFast, 0.00005f},
        {"exactly 0.25 s is Wrong", 0.0f, 0.25f, 10, 10, S::Wrong, 0.0f},
        {"short judgement, long score", 0.0f, 0.2f, 4, 6, S::Good, 1.0f / 12.0f},
        {"short lesson Good", 0.0f, -0.1f, 4, 4, S::Good, 0.21875f},
        {"short lesson too late", 0.0f, 0.3f, 4, 4, S::TooSlow, 0.0625f},
        {"exactly 0.35 s in a short lesson", 0.0f, 0.35f, 4, 4, S::Wrong, 0.0f},
    };
    for (const JudgeCase& c : cases) {
        const LessonInputScore input =
            LessonUtils::ComputeInputScore(c.perfectInterval, c.userInterval, c.steps);
        EXPECT_EQ(input.Status, c.status) << c.name;
        EXPECT_FLOAT_EQ(input.Accuracy, c.userInterval - c.perfectInterval) << c.name;
        const float max = 1.0f / static_cast<float>(c.presses);
        EXPECT_NEAR(LessonUtils::GetScoreForInput(input, 0.0f, max, c.presses < 5), c.score, 1e-5f) << c.name;
    }
}

TEST(LessonScoreTest, AllPerfectScoresOneAndMissingPressesCount) {
    LessonScoreRecorder recorder;
    recorder.BeginNewLesson(4);
    for (int step = 0; step < 4; ++step) recorder.AddInput({0.0f, S::Perfect}, step, step);
    EXPECT_FLOAT_EQ(recorder.GetLessonScore(), 1.0f);
    EXPECT_EQ(recorder.GetUncompletedInputsCount(), 0);
    EXPECT_EQ(recorder.PerfectInputs, 4);

    // Three pads expected: one never pressed, one pressed Wrong, one pressed twice (the last
    // press counts).
    recorder.BeginNewLesson(3);
    EXPECT_EQ(recorder.PerfectInputs, 0);
    recorder.AddInput({0.3f, S::Wrong}, 0, 1);
    recorder.AddInput({0.0f, S::Perfect}, 0, 2);
    recorder.AddInput({0.3f, S::Wrong}, 0, 2);
    EXPECT_EQ(recorder.GetUncompletedInputsCount(), 3 + 2 - 2);
    EXPECT_FLOAT_EQ(recorder.GetLessonScore(), 0.0f);
    EXPECT_EQ(recorder.PerfectInputs, 1);
    EXPECT_EQ(LessonScoreRecorder::GetInputId(3, 14), "3_14");

    EXPECT_THROW(recorder.AddInput({0.0f, static_cast<S>(5)}, 1, 1), engine::ArgumentOutOfRangeException);
}

}  // namespace
}  // namespace StompwellScripts::Lessons
