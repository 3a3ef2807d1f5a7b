#pragma once
// A lesson service whose events the test raises itself; the queries answer from its fields.
#include <memory>

#include "lessons/services/LessonManager.h"

namespace StompwellScripts::LessonWidgets::testing {

class FakeLessonManager final : public Lessons::LessonManager {
public:
    std::shared_ptr<const Lessons::Lesson> lesson;
    Lessons::StepPtr firstMelody, firstRhythm;
    bool noMoreFeedback = false;

    void StartLesson(std::shared_ptr<const Lessons::Lesson>, Common::ScreenNavigationEnum,
                     std::optional<Lessons::LessonMode>) override {}
    bool IsLessonFinishing() const override { return false; }
    void StopLesson(bool) override {}
    void ClearCurrentLesson() override { lesson = nullptr; }
    std::shared_ptr<const Lessons::Lesson> GetCurrentLesson() const override { return lesson; }
    const Lessons::LessonStep* GetCurrentLessonStep() const override { return nullptr; }
    Lessons::LessonMode GetCurrentMode() const override { return Lessons::LessonMode::Manual; }
    bool IsSamplePackComplete(const Content::Data::SamplePack&) const override { return false; }
    bool IsSamplePackComplete(const std::string&) const override { return false; }
    Lessons::StepPtr GetFirstMelodyStep() const override { return firstMelody; }
    Lessons::StepPtr GetFirstRhythmStep() const override { return firstRhythm; }
    Lessons::StepPtr GetPreviousLessonStepWhichIsNotDeckStep(
        const std::vector<std::shared_ptr<Lessons::LessonStep>>&) const override {
        return nullptr;
    }
    bool IsLessonPlaying() const override { return lesson != nullptr; }
    bool IsLessonUnlocked(const Lessons::Lesson&) const override { return true; }
    void ForceCompleteLastStep(std::function<void()>) override {}
    bool NoMoreLessonFeedback() const override { return noMoreFeedback; }
    int GetLatestPlayableLesson(const std::string&) const override { return 0; }
    bool IsLessonComplete(const std::string&) const override { return false; }
    float GetProgress() const override { return 0; }
    float GetCurrentLessonTime() const override { return 0; }
    Lessons::LessonInputScore ProcessInputScore(float) override { return {}; }
    float GetBestScore(const std::string&) const override { return 0; }
    std::string DidUserStartedALessonDuringSessionForCurrentPack(int& number) const override {
        number = -1;
        return {};
    }
    void AdminUnlockAllLessons() override {}
    void AdminLockAllLessons() override {}
};

}  // namespace StompwellScripts::LessonWidgets::testing
