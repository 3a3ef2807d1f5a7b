/*
 * Links the lesson-start event to the social SDK through two functions given at construction: one
 * is polled until it returns true, the other is then asked once for the event. Awake activates the
 * app, and Start launches the routine that waits and subscribes. From then on each start goes to
 * the static ReportLessonStart, which looks at the SDK's state at that moment.
 */
#include "services/analytics/AnalyticsManager.h"

#include "lessons/engine/LessonManager.h"
#include "pad/scene/PadSceneServices.h"
#include "platform/sdk/Sdks.h"

namespace StompwellScripts::Analytics {

AnalyticsManager::AnalyticsManager()
    : AnalyticsManager([] { return PadScene::SceneInitialized(); },
                       []() -> LessonStarted* {
                           // Either the scene or its lesson manager may be absent, and the result
                           // is then null.
                           auto* scene = PadScene::PadSceneServices::Find();
                           auto* lessons = scene ? scene->lessonManager : nullptr;
                           return lessons ? &lessons->LessonStartedEvent : nullptr;
                       }) {}

AnalyticsManager::AnalyticsManager(std::function<bool()> ready, std::function<LessonStarted*()> lessonStarted)
    : _ready(std::move(ready)), _lessonStarted(std::move(lessonStarted)) {}

void AnalyticsManager::Awake() {
    platform::sdk::SocialSdk::Shared().InitAndActivateApp();
}

void AnalyticsManager::Start() {
    StartRoutine(ListenWhenReady());
}

engine::Routine AnalyticsManager::ListenWhenReady() {
    co_await engine::WaitUntil([this] { return _ready(); });
    LessonStarted* started = _lessonStarted();
    // Without an event the routine ends for good; it does not ask again.
    if (!started) co_return;
    // Nothing of this component is captured: the subscription may outlive it.
    started->Subscribe([](const std::shared_ptr<const Lessons::Lesson>& lesson, Lessons::LessonMode) {
        if (lesson) ReportLessonStart(*lesson);
    });
}

void AnalyticsManager::ReportLessonStart(const Lessons::Lesson& lesson) {
    auto& social = platform::sdk::SocialSdk::Shared();
    if (!social.IsInitialized()) return;
    social.LogAppEvent("fb_mobile_content_view",
                       {{"fb_content_id", lesson.Id}, {"fb_content_type", "lesson"}});
}

}  // namespace StompwellScripts::Analytics
