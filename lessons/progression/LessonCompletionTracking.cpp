/*
 * Turns finished lessons into two analytics facts: enough time spent in one pack, and a pack
 * completed. The manager subscribes to the lesson manager's finish event and passes each result
 * that is not a demo first to the time tracker, then to the pack tracker. Time is gathered in
 * memory per pack and starts over after each report, while completed packs go through a storage
 * that remembers them between runs. The file storage keeps its list in memory, reads it once on
 * construction and rewrites the file on each new pack.
 */
#include "lessons/progression/LessonCompletionTracking.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Exception.h"
#include "engine/io/Paths.h"
#include "foundation/base/Precondition.h"
#include "lessons/engine/LessonManager.h"
#include "lessons/progression/ProgressionFiles.h"
#include "pad/sample_manager/ISampleManager.h"
#include "services/events/AmplitudeSender.h"
#include "services/events/EventManager.h"

namespace StompwellScripts::Lessons {

using Orvix::Kit::BaseKit::Utils::Precondition;

namespace {
// Lets the constructor check each pointer inside its initializer list, before a reference is bound
// to it.
template <class T>
T& Checked(T* service) {
    Precondition::CheckNotNull(service);
    return *service;
}
}  // namespace

PackCompletionTrackingStorageFile::PackCompletionTrackingStorageFile(std::string storageVersion)
    : _filePath(engine::io::Paths::persistentDataPath() + "/completed_packs_storage" + storageVersion +
                ".json") {
    const auto document = ProgressionFiles::ReadJson(_filePath, "completed packs", _keepStoredFile);
    if (!document) return;
    try {
        // The conversion throws if the document is not an array of strings, which leads to the
        // catch below. Repeated ids are dropped, so a, b, a loads as a, b.
        for (const auto& id : document->get<std::vector<std::string>>())
            if (!IsSamplePackAlreadyValidated(id)) _samplePackCompleted.push_back(id);
    } catch (const std::exception& e) {
        _samplePackCompleted.clear();
        ProgressionFiles::SetAsideDamaged(_filePath, "completed packs", e.what());
    }
}

void PackCompletionTrackingStorageFile::AddSamplePack(const std::string& packId) {
    if (IsSamplePackAlreadyValidated(packId)) return;
    _samplePackCompleted.push_back(packId);
    // The whole list is written each time. When the existing file could not be read, writing is
    // skipped so that its unknown contents are not replaced by this run's shorter list.
    if (!_keepStoredFile) ProgressionFiles::Write(_filePath, nlohmann::json(_samplePackCompleted).dump());
}

bool PackCompletionTrackingStorageFile::IsSamplePackAlreadyValidated(const std::string& packId) const {
    return std::find(_samplePackCompleted.begin(), _samplePackCompleted.end(), packId) !=
           _samplePackCompleted.end();
}

bool LessonTrackingItem::AddFinishedLesson(const Lesson& lesson) {
    if (lesson.SamplePackId != _packId)
        throw engine::Exception(
            "[LessonTracking] Lesson packId and LessonTrackingItem packId should be the same");
    // A lesson repeated within a batch adds no time and returns false, so replaying one short
    // lesson cannot reach the limit.
    if (std::find(_finishedLessons.begin(), _finishedLessons.end(), lesson.Id) != _finishedLessons.end())
        return false;
    _finishedLessons.push_back(lesson.Id);
    _timeSpentInLessons += lesson.Duration;
    // Reaching the limit exactly is enough: with a limit of 30, lessons of 12, 10 and 8 seconds
    // return false, false, true. The caller has to call Reset afterwards.
    return _timeSpentInLessons >= _timeLimit;
}

// Time beyond the limit is not carried over: a batch that ended at 37 restarts from 0, not 7.
// Lessons already counted may count again.
void LessonTrackingItem::Reset() {
    _finishedLessons.clear();
    _timeSpentInLessons = 0.0f;
}

LessonCompletionTrackingManagerImpl::LessonCompletionTrackingManagerImpl(
    LessonManager* lessonManager, Event::EventManager* eventManager,
    Analytics::AmplitudeSender* amplitudeSender, float timeLimitBeforeSendingEvent,
    Sample::ISampleManager* sampleManager, PackCompletionTrackingStorage* packCompletionStorage)
    : _lessonManager(Checked(lessonManager)),
      _eventManager(Checked(eventManager)),
      _amplitudeSender(Checked(amplitudeSender)),
      _timeLimitBeforeSendingEvent(timeLimitBeforeSendingEvent),
      _sampleManager(Checked(sampleManager)),
      _packCompletionStorage(Checked(packCompletionStorage)) {
    // The callback captures this, so the subscription is kept as a member and ends with the
    // manager. It is the last member declared and therefore the first destroyed, before the state
    // the callback uses.
    _lessonFinished = _lessonManager.LessonFinishedEvent.Scoped(
        [this](const LessonScoreResult& result, LessonMode mode, bool) { OnLessonFinished(result, mode); });
}

void LessonCompletionTrackingManagerImpl::OnLessonFinished(const LessonScoreResult& result, LessonMode mode) {
    // Both trackers dereference the lesson, so a result without one stops here.
    if (mode == LessonMode::Demo || !result.lesson) return;
    // Time counts whatever the score, while a completed pack also needs a passing one.
    TrackTimeSpent(*result.lesson);
    TrackPackCompletion(result);
}

void LessonCompletionTrackingManagerImpl::TrackTimeSpent(const Lesson& lesson) {
    auto found = _trackingItems.find(lesson.SamplePackId);
    if (found == _trackingItems.end())
        found = _trackingItems
                    .emplace(lesson.SamplePackId,
                             LessonTrackingItem(_timeLimitBeforeSendingEvent, lesson.SamplePackId))
                    .first;
    if (!found->second.AddFinishedLesson(lesson)) return;
    _eventManager.SendLessonTrackingTimeSpent(lesson.SamplePackId);
    found->second.Reset();
}

void LessonCompletionTrackingManagerImpl::TrackPackCompletion(const LessonScoreResult& result) {
    if (result.CurrentScorePercent < LessonConstants::ScoreRequiredToUnlockNextLesson) return;
    const Lesson& lesson = *result.lesson;
    if (!_sampleManager.IsSamplePackAvailable(lesson.SamplePackId)) return;
    const auto pack = _sampleManager.GetSamplePack(lesson.SamplePackId);
    // LessonIndex starts at 0: in a pack of 10, index 8 gives 9 < 10 and returns, index 9 goes on.
    // Only passing the last lesson counts, and earlier lessons are not looked at.
    if (!pack || lesson.LessonIndex + 1 < pack->LessonCount) return;
    if (_packCompletionStorage.IsSamplePackAlreadyValidated(pack->Id)) return;
    // Recorded before the events are sent, so finishing the last lesson again stops at the check
    // above and reports nothing.
    _packCompletionStorage.AddSamplePack(pack->Id);
    _eventManager.SendSamplePackCompleted(pack->Id);
    _amplitudeSender.SendSamplePackCompleted(pack->Id);
}

}  // namespace StompwellScripts::Lessons
