/*
 * Answers the widgets' queries from public fields that a test fills in. Nothing here ties the
 * fields to the events: raising a step or a stop leaves them as they are, so a test sets them to
 * match before it raises anything.
 */
#pragma once
// A lesson service whose events the test raises itself; the queries answer from its fields.
#include <memory>

#include "lessons/engine/LessonManager.h"
#include "lessons/engine/testing/SilentLessonManager.h"

namespace StompwellScripts::LessonWidgets::testing {

class FakeLessonManager final : public Lessons::testing::SilentLessonManager {
public:
    std::shared_ptr<const Lessons::Lesson> lesson;
    Lessons::StepPtr firstMelody, firstRhythm;
    bool noMoreFeedback = false;

    void ClearCurrentLesson() override { lesson = nullptr; }
    std::shared_ptr<const Lessons::Lesson> GetCurrentLesson() const override { return lesson; }
    Lessons::StepPtr GetFirstMelodyStep() const override { return firstMelody; }
    Lessons::StepPtr GetFirstRhythmStep() const override { return firstRhythm; }
    // Holding a lesson counts as playing it, so a loaded but idle lesson can't be expressed.
    bool IsLessonPlaying() const override { return lesson != nullptr; }
    bool IsLessonUnlocked(const Lessons::Lesson&) const override { return true; }
    bool NoMoreLessonFeedback() const override { return noMoreFeedback; }
};

}  // namespace StompwellScripts::LessonWidgets::testing
