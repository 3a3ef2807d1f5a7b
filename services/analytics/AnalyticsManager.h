#pragma once
// Reports every lesson start, Manual or Demo, to the social SDK as a content view
// ("fb_mobile_content_view" with {"fb_content_id": lesson id, "fb_content_type": "lesson"}).
// A component of the pad scene: created, it activates the app with the SDK (initialising it
// first when needed); started, it waits for the pad scene's root and listens to its lesson
// manager. Starts while the SDK is not initialised are neither reported nor queued.
#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "lessons/engine/Lesson.h"

namespace StompwellScripts::Analytics {

class AnalyticsManager final : public engine::Behaviour {
public:
    using LessonStarted = engine::Event<std::shared_ptr<const Lessons::Lesson>, Lessons::LessonMode>;

    // The pad scene's root and its lesson manager.
    AnalyticsManager();
    // Tests: when the lessons are ready, and their start event.
    AnalyticsManager(std::function<bool()> ready, std::function<LessonStarted*()> lessonStarted);

    static void ReportLessonStart(const Lessons::Lesson& lesson);

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Routine ListenWhenReady();
    std::function<bool()> _ready;
    std::function<LessonStarted*()> _lessonStarted;
};

}  // namespace StompwellScripts::Analytics
