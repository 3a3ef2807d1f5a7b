/*
 * Stubs the lesson interface with one-line overrides that hold no state, so no call changes what a
 * later call answers. Queries give null, false, a fixed number or an empty value, and commands
 * drop their arguments, callbacks included. No method here calls another, so a fake that overrides
 * one of them changes only that one answer.
 */
#pragma once
// A lesson manager that runs nothing: no lesson is current, every query answers its empty value
// and every command does nothing. Test fakes derive from it and keep only what their test needs.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lessons/engine/LessonManager.h"
#include "pad/content/CatalogFormats.h"

namespace StompwellScripts::Lessons::testing {

class SilentLessonManager : public LessonManager {
public:
    void StartLesson(std::shared_ptr<const Lesson>, Common::ScreenNavigationEnum,
                     std::optional<LessonMode>) override {}
    bool IsLessonFinishing() const override { return false; }
    void StopLesson(bool) override {}
    void ClearCurrentLesson() override {}
    std::shared_ptr<const Lesson> GetCurrentLesson() const override { return nullptr; }
    const LessonStep* GetCurrentLessonStep() const override { return nullptr; }
    // The enum has no empty value, so Manual stands in; code that branches on Demo takes its other
    // path.
    LessonMode GetCurrentMode() const override { return LessonMode::Manual; }
    // Both overloads are overridden together, because overriding only one would hide the other for
    // calls made through this class.
    bool IsSamplePackComplete(const Content::Data::SamplePack&) const override { return false; }
    bool IsSamplePackComplete(const std::string&) const override { return false; }
    StepPtr GetFirstMelodyStep() const override { return nullptr; }
    StepPtr GetFirstRhythmStep() const override { return nullptr; }
    StepPtr GetPreviousLessonStepWhichIsNotDeckStep(
        const std::vector<std::shared_ptr<LessonStep>>&) const override {
        return nullptr;
    }
    bool IsLessonPlaying() const override { return false; }
    bool IsLessonUnlocked(const Lesson&) const override { return false; }
    // The callback is dropped without being called, so a test that waits for it has to override
    // this.
    void ForceCompleteLastStep(std::function<void()>) override {}
    bool NoMoreLessonFeedback() const override { return false; }
    int GetLatestPlayableLesson(const std::string&) const override { return 0; }
    bool IsLessonComplete(const std::string&) const override { return false; }
    float GetProgress() const override { return 0; }
    float GetCurrentLessonTime() const override { return 0; }
    LessonInputScore ProcessInputScore(float) override { return {}; }
    float GetBestScore(const std::string&) const override { return 0; }
    // No lesson was started: an empty id and -1.
    std::string DidUserStartedALessonDuringSessionForCurrentPack(int& lessonNumber) const override {
        // Written on each call, so a caller never reads an uninitialised number.
        lessonNumber = -1;
        return {};
    }
    void AdminUnlockAllLessons() override {}
    void AdminLockAllLessons() override {}
};

}  // namespace StompwellScripts::Lessons::testing
