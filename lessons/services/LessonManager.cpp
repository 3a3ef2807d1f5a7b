/*
 * Keeps one current lesson with its mode and playing flag, and announces starts, stops and changes
 * without moving through the steps. StartLesson stores its state before it raises events, so a
 * listener that asks back sees the new lesson. Stopping leaves the lesson current, while clearing
 * stops it first and then drops it. The pack and number of the last start are kept apart from the
 * current lesson and last until the pack changes.
 */
#include "lessons/services/LessonManager.h"

#include "foundation/base/Precondition.h"
#include "pad/samples/ISampleManager.h"

namespace StompwellScripts::Lessons {

LessonManagerInMemory::LessonManagerInMemory(Sample::ISampleManager* sampleManager) : _sampleManager(sampleManager) {
    // A lesson started on a pack counts until another pack is made current.
    if (_sampleManager)
        _packChanged = _sampleManager->CurrentSamplePackIdChangedEvent.Subscribe([this](const std::string&) {
            _startedPackId.clear();
            _startedLessonNumber = -1;
        });
}

LessonManagerInMemory::~LessonManagerInMemory() { Detach(); }

// The pointer is nulled, so the destructor's own call after an explicit Detach does nothing.
void LessonManagerInMemory::Detach() {
    if (_sampleManager) _sampleManager->CurrentSamplePackIdChangedEvent.Unsubscribe(_packChanged);
    _sampleManager = nullptr;
}

const LessonStep* LessonManagerInMemory::GetCurrentLessonStep() const {
    if (!_lesson || _lesson->LessonSteps.empty()) return nullptr;
    return _lesson->LessonSteps.front().get();
}

void LessonManagerInMemory::StartLesson(std::shared_ptr<const Lesson> lesson, Common::ScreenNavigationEnum,
                                        std::optional<LessonMode> mode) {
    Orvix::Kit::BaseKit::Utils::Precondition::CheckNotNull(lesson.get());
    const bool changed = lesson != _lesson;
    _lesson = std::move(lesson);
    _mode = mode.value_or(LessonMode::Manual);
    _playing = true;
    _startedPackId = _lesson->SamplePackId;
    // Turns the 0-based index into the 1-based number handed to callers: index 0 gives 1.
    _startedLessonNumber = _lesson->LessonIndex + 1;
    if (changed) CurrentLessonChangedEvent.Raise(_lesson);
    LessonStartedEvent.Raise(_lesson, _mode);
}

std::string LessonManagerInMemory::DidUserStartedALessonDuringSessionForCurrentPack(int& lessonNumber) const {
    if (_startedPackId.empty() || !_sampleManager || _sampleManager->GetCurrentSamplePackId() != _startedPackId) {
        lessonNumber = -1;
        return {};
    }
    lessonNumber = _startedLessonNumber;
    return _startedPackId;
}

void LessonManagerInMemory::StopLesson(bool finishedLesson) {
    if (!_lesson || !_playing) return;
    _playing = false;
    AllStepsPressed.Raise(false);
    LessonStoppedEvent.Raise(_lesson, _mode, 0.0f, finishedLesson);
}

void LessonManagerInMemory::ClearCurrentLesson() {
    if (!_lesson) return;
    // Must come before the lesson is dropped, since StopLesson returns early without one and its
    // event carries it.
    StopLesson(false);
    _lesson = nullptr;
    CurrentLessonChangedEvent.Raise(nullptr);
    _mode = LessonMode::Manual;
    if (_sampleManager) _sampleManager->EnableAllPads();
}

}  // namespace StompwellScripts::Lessons
