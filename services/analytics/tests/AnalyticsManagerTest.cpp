/*
 * Drives the component with a flag and an event held by the fixture in place of the pad scene,
 * then reads the calls that the shared SDK recorded. That SDK outlives a single test, so SetUp
 * resets it. The component subscribes from a routine, so frames must run between setting the flag
 * and raising the event.
 */
#include "services/analytics/AnalyticsManager.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"
#include "platform/sdk/Sdks.h"

namespace {

using StompwellScripts::Analytics::AnalyticsManager;
using StompwellScripts::Lessons::Lesson;
using StompwellScripts::Lessons::LessonMode;

class AnalyticsManagerTest : public engine::testing::EngineTest {
protected:
    AnalyticsManager::LessonStarted started;
    bool ready = false;
    std::shared_ptr<const Lesson> lesson = std::make_shared<Lesson>(
        "Intro", 10.0f, std::vector<std::shared_ptr<StompwellScripts::Lessons::LessonStep>>{},
        std::vector<StompwellScripts::Lessons::PadSample*>{}, "Devevuz", 1);
    void SetUp() override { platform::sdk::ResetAll(); }
    void Add() {
        engine::GameObject::Create("analytics")
            ->AddComponent<AnalyticsManager>([this] { return ready; }, [this] { return &started; });
    }
    std::size_t ContentViews() {
        std::size_t n = 0;
        for (const auto& call : platform::sdk::SocialSdk::Shared().Calls())
            if (call.rfind("LogAppEvent fb_mobile_content_view", 0) == 0) ++n;
        return n;
    }
};

TEST_F(AnalyticsManagerTest, ADemoAndItsManualRestartAreTwoContentViewsOnceTheScenesLessonsAreReady) {
    Add();
    ASSERT_TRUE(PumpUntil([] { return platform::sdk::SocialSdk::Shared().IsInitialized(); }));
    Frames(3);
    EXPECT_TRUE(platform::sdk::SocialSdk::Shared().WasAsked("ActivateApp"));
    // Three starts are raised in all, and the count of 2 below shows that this one was lost, not
    // queued.
    started.Raise(lesson, LessonMode::Demo);  // not listening yet
    ready = true;
    Frames(2);
    started.Raise(lesson, LessonMode::Demo);
    started.Raise(lesson, LessonMode::Manual);
    EXPECT_EQ(ContentViews(), 2u);
    EXPECT_TRUE(platform::sdk::SocialSdk::Shared().WasAsked(
        R"(LogAppEvent fb_mobile_content_view {"fb_content_id":")" + lesson->Id +
        R"(","fb_content_type":"lesson"})"));
}

TEST_F(AnalyticsManagerTest, StartsBeforeTheSdkIsInitialisedAreDropped) {
    // Set before the component is added, because its Awake already asks the SDK to initialise. The
    // flag is true as well, so a count of 0 comes from the SDK's state and not from a missing
    // listener.
    platform::sdk::SocialSdk::Shared().Configure({.neverAnswer = true});
    ready = true;
    Add();
    Frames(3);
    started.Raise(lesson, LessonMode::Manual);
    EXPECT_EQ(ContentViews(), 0u);
}

}  // namespace
