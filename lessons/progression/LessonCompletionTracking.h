#pragma once
// Two analytics facts derived from finished Manual lessons: at least 30 seconds of distinct
// lessons played in one pack (reported once per batch of 30 seconds), and a pack completed
// (reported once per pack for the life of the installation, the completed packs kept in
// "completed_packs_storage" + version + ".json"). Main thread only.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "lessons/engine/Lesson.h"

namespace StompwellScripts::Event {
class EventManager;
}
namespace StompwellScripts::Analytics {
class AmplitudeSender;
}
namespace StompwellScripts::Sample {
class ISampleManager;
}

namespace StompwellScripts::Lessons {

class LessonManager;

struct LessonCompletionTrackingConst {
    static constexpr float TIME_LIMIT = 30.0f;
};

class PackCompletionTrackingStorage {
public:
    virtual ~PackCompletionTrackingStorage() = default;
    virtual void AddSamplePack(const std::string& packId) = 0;
    virtual bool IsSamplePackAlreadyValidated(const std::string& packId) const = 0;
};

// A JSON array of pack ids in completion order. A file that cannot be parsed is logged, set
// aside and read as empty; one that cannot be read is logged and left as it is, the run's
// completions then staying in memory; a failed write is logged and the list in memory stays.
class PackCompletionTrackingStorageFile final : public PackCompletionTrackingStorage {
public:
    explicit PackCompletionTrackingStorageFile(std::string storageVersion);
    const std::string& FilePath() const { return _filePath; }
    void AddSamplePack(const std::string& packId) override;
    bool IsSamplePackAlreadyValidated(const std::string& packId) const override;

private:
    std::string _filePath;
    bool _keepStoredFile = false;  // it exists but could not be read
    std::vector<std::string> _samplePackCompleted;
};

class LessonTrackingItem {
public:
    LessonTrackingItem(float timeLimit, std::string packId)
        : _timeLimit(timeLimit), _packId(std::move(packId)) {}
    // Counts a lesson not yet counted in this batch; true once the batch reaches the limit. A
    // lesson of another pack throws engine::Exception.
    bool AddFinishedLesson(const Lesson& lesson);
    void Reset();
    const std::string& GetPackId() const { return _packId; }

private:
    float _timeLimit;
    std::string _packId;
    std::vector<std::string> _finishedLessons;
    float _timeSpentInLessons = 0.0f;
};

class LessonCompletionTrackingManagerImpl {
public:
    // Each service is checked not null and must outlive the manager.
    LessonCompletionTrackingManagerImpl(LessonManager* lessonManager, Event::EventManager* eventManager,
                                        Analytics::AmplitudeSender* amplitudeSender,
                                        float timeLimitBeforeSendingEvent,
                                        Sample::ISampleManager* sampleManager,
                                        PackCompletionTrackingStorage* packCompletionStorage);
    LessonCompletionTrackingManagerImpl(const LessonCompletionTrackingManagerImpl&) = delete;
    LessonCompletionTrackingManagerImpl& operator=(const LessonCompletionTrackingManagerImpl&) = delete;

private:
    void OnLessonFinished(const LessonScoreResult& result, LessonMode mode);
    void TrackTimeSpent(const Lesson& lesson);
    void TrackPackCompletion(const LessonScoreResult& result);

    LessonManager& _lessonManager;
    Event::EventManager& _eventManager;
    Analytics::AmplitudeSender& _amplitudeSender;
    float _timeLimitBeforeSendingEvent;
    Sample::ISampleManager& _sampleManager;
    PackCompletionTrackingStorage& _packCompletionStorage;
    std::map<std::string, LessonTrackingItem> _trackingItems;
    engine::Subscription _lessonFinished;
};

}  // namespace StompwellScripts::Lessons
