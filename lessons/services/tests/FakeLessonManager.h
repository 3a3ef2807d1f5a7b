/*
 * Replaces the lesson manager with a score map and a hand-raised finish event. A test fills the
 * map directly or through Finish, and GetBestScore and IsLessonComplete answer from it. The
 * remaining overrides do nothing or return fixed values, so starting a lesson here changes no
 * state.
 */
#pragma once
// A lesson manager that runs no lesson: best scores set by the test, and the events raised by
// the test. For the services and screens built over the lesson manager's results.
#include <map>
#include <string>

#include "lessons/services/LessonManager.h"

namespace StompwellScripts::Lessons::testing {

class FakeLessonManager final : public LessonManager {
public:
    std::map<std::string, float> bestScores;

    // Stores the result as the best score, as the real manager does before it reports the finish.
    void Finish(const LessonScoreResult& result, LessonMode mode = LessonMode::Manual, bool isNew = true) {
        // Other modes and a result without a lesson store nothing, yet the event below is still
        // raised for them. A stored score is replaced even by a lower one: 0.9 followed by 0.4
        // leaves 0.4.
        if (mode == LessonMode::Manual && result.lesson)
            bestScores[result.lesson->Id] = result.BestScorePercent;
        // Raised after the store, so a subscriber that calls GetBestScore from its handler already
        // gets the new value.
        LessonFinishedEvent.Raise(result, mode, isNew);
    }

    void StartLesson(std::shared_ptr<const Lesson>, Common::ScreenNavigationEnum,
                     std::optional<LessonMode>) override {}
    bool IsLessonFinishing() const override { return false; }
    void StopLesson(bool) override {}
    void ClearCurrentLesson() override {}
    std::shared_ptr<const Lesson> GetCurrentLesson() const override { return nullptr; }
    const LessonStep* GetCurrentLessonStep() const override { return nullptr; }
    LessonMode GetCurrentMode() const override { return LessonMode::Manual; }
    bool IsSamplePackComplete(const Content::Data::SamplePack&) const override { return false; }
    bool IsSamplePackComplete(const std::string&) const override { return false; }
    StepPtr GetFirstMelodyStep() const override { return nullptr; }
    StepPtr GetFirstRhythmStep() const override { return nullptr; }
    StepPtr GetPreviousLessonStepWhichIsNotDeckStep(
        const std::vector<std::shared_ptr<LessonStep>>&) const override {
        return nullptr;
    }
    bool IsLessonPlaying() const override { return false; }
    // Unlike the other yes-or-no stubs this one says yes, so code under test is not held back by
    // locks.
    bool IsLessonUnlocked(const Lesson&) const override { return true; }
    void ForceCompleteLastStep(std::function<void()>) override {}
    bool NoMoreLessonFeedback() const override { return false; }
    int GetLatestPlayableLesson(const std::string&) const override { return 0; }
    bool IsLessonComplete(const std::string& lessonId) const override {
        // The limit itself counts: 0.51 is complete and 0.5 is not. A lesson with no entry scores
        // 0 and is therefore incomplete.
        return GetBestScore(lessonId) >= 0.51f;
    }
    float GetProgress() const override { return 0; }
    float GetCurrentLessonTime() const override { return 0; }
    LessonInputScore ProcessInputScore(float) override { return {}; }
    float GetBestScore(const std::string& lessonId) const override {
        const auto found = bestScores.find(lessonId);
        return found == bestScores.end() ? 0.0f : found->second;
    }
    std::string DidUserStartedALessonDuringSessionForCurrentPack(int& lessonNumber) const override {
        // Written even though there is no lesson to name, so the caller's variable never keeps an
        // earlier number.
        lessonNumber = -1;
        return {};
    }
    void AdminUnlockAllLessons() override {}
    void AdminLockAllLessons() override {}
};

}  // namespace StompwellScripts::Lessons::testing
