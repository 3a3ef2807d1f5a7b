// The lesson clock on the manual frame clock: reports, stops, resets and the resume rule.
#include "lessons/services/LessonTimer.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"

namespace StompwellScripts::Lessons {
namespace {

class LessonClockTest : public engine::testing::EngineTest {
protected:
    engine::GameObject* root = engine::GameObject::Create("Clock");
    LessonTimerBehaviour* timer = root->AddComponent<LessonTimerBehaviour>();
    std::vector<float> reports;

    void SetUp() override {
        timer->CurrentLessonTimeChangedEvent.Subscribe([this](float t) { reports.push_back(t); });
    }
    void TearDown() override { engine::GameObject::Destroy(root); }
};

TEST_F(LessonClockTest, RunsOnFrameTimeAndReportsAtMostEveryTick) {
    EXPECT_EQ(timer->GetTimerState(), LessonTimerState::WaitingForFirstInput);
    timer->StartTimer();
    EXPECT_EQ(reports, std::vector<float>{0.0f});
    // 60 frames at 60 Hz: one second of clock, reported every other frame (0.02 s ticks).
    Frames(60);
    EXPECT_NEAR(timer->GetCurrentLessonTime(), 1.0f, 1.0f / 30.0f);
    EXPECT_GE(reports.size(), 29u);
    EXPECT_LE(reports.size(), 31u);
    // A long frame is counted in full: the clock does not drift behind the frame time.
    const float before = timer->GetCurrentLessonTime();
    Frame(0.3);
    EXPECT_NEAR(timer->GetCurrentLessonTime() - before, 0.3f, 1.0f / 60.0f + 1e-4f);
}

TEST_F(LessonClockTest, StopResetPauseAndResume) {
    timer->StartTimer();
    Frames(10);
    reports.clear();
    timer->StopTimer();
    EXPECT_EQ(timer->GetCurrentLessonTime(), 0.0f);
    EXPECT_EQ(timer->GetTimerState(), LessonTimerState::Stopped);
    Frames(10);
    EXPECT_TRUE(reports.empty()) << "a stopped clock reports nothing";

    try {
        timer->ResumeTimer();
        FAIL();
    } catch (const engine::Exception& e) {
        EXPECT_STREQ(e.what(), "Should never Resume a non-Paused Timer");
    }

    timer->ResetTimer();
    EXPECT_EQ(reports, std::vector<float>{0.0f});
    EXPECT_EQ(timer->GetTimerState(), LessonTimerState::WaitingForFirstInput);

    // Paused time is not counted.
    timer->StartTimer();
    Frames(6);
    timer->PauseTimer();
    const float paused = timer->GetCurrentLessonTime();
    Frames(30);
    EXPECT_EQ(timer->GetCurrentLessonTime(), paused);
    timer->ResumeTimer();
    Frames(6);
    EXPECT_NEAR(timer->GetCurrentLessonTime(), paused + 0.1f, 1.0f / 30.0f);
}

}  // namespace
}  // namespace StompwellScripts::Lessons
