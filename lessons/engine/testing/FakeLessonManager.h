#pragma once
// A lesson manager that runs no lesson: best scores set by the test, and the events raised by
// the test. For the services and screens built over the lesson manager's results.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "lessons/engine/LessonManager.h"
#include "lessons/engine/testing/SilentLessonManager.h"
#include "pad/content/CatalogFormats.h"

namespace StompwellScripts::Lessons::testing {

class FakeLessonManager final : public SilentLessonManager {
public:
    std::map<std::string, float> bestScores;
    // Unlocking, the first playable lesson and complete packs as the test sets them.
    std::function<bool(const Lesson&)> unlocked;
    int latestPlayable = 0;
    std::set<std::string> completePacks;
    std::shared_ptr<const Lesson> current;
    // Lesson starts and clears, "start <id> <origin>" and "clear", when set.
    std::vector<std::string>* journal = nullptr;
    // The mode and the playing flag the test sets.
    LessonMode mode = LessonMode::Manual;
    bool playing = false;
    // Every start, in order, with its mode; the step the manager answers.
    struct Start {
        std::shared_ptr<const Lesson> lesson;
        Common::ScreenNavigationEnum origin;
        std::optional<LessonMode> mode;
    };
    std::vector<Start> starts;
    const LessonStep* currentStep = nullptr;

    // Stores the result as the best score, as the real manager does before it reports the finish.
    void Finish(const LessonScoreResult& result, LessonMode finishedMode = LessonMode::Manual,
                bool isNew = true) {
        if (finishedMode == LessonMode::Manual && result.lesson)
            bestScores[result.lesson->Id] = result.BestScorePercent;
        LessonFinishedEvent.Raise(result, finishedMode, isNew);
    }

    void StartLesson(std::shared_ptr<const Lesson> lesson, Common::ScreenNavigationEnum origin,
                     std::optional<LessonMode> startMode) override {
        starts.push_back({lesson, origin, startMode});
        current = lesson;
        if (journal)
            journal->push_back("start " + (lesson ? lesson->Id : "?") + " " + Common::ToString(origin));
    }
    void ClearCurrentLesson() override {
        current = nullptr;
        if (journal) journal->push_back("clear");
    }
    std::shared_ptr<const Lesson> GetCurrentLesson() const override { return current; }
    const LessonStep* GetCurrentLessonStep() const override { return currentStep; }
    LessonMode GetCurrentMode() const override { return mode; }
    bool IsSamplePackComplete(const Content::Data::SamplePack& pack) const override;
    bool IsSamplePackComplete(const std::string& id) const override { return completePacks.contains(id); }
    bool IsLessonPlaying() const override { return playing; }
    bool IsLessonUnlocked(const Lesson& lesson) const override { return !unlocked || unlocked(lesson); }
    int GetLatestPlayableLesson(const std::string&) const override { return latestPlayable; }
    bool IsLessonComplete(const std::string& lessonId) const override {
        return GetBestScore(lessonId) >= 0.51f;
    }
    float GetBestScore(const std::string& lessonId) const override {
        const auto found = bestScores.find(lessonId);
        return found == bestScores.end() ? 0.0f : found->second;
    }
};

inline bool FakeLessonManager::IsSamplePackComplete(const Content::Data::SamplePack& pack) const {
    return IsSamplePackComplete(pack.Id);
}

}  // namespace StompwellScripts::Lessons::testing
