// The in-memory discovery service: starting states, first-mark-only events, the refused
// Discovered set, and the per-pack suggestion flags.
#include "lessons/services/FeatureDiscoveryManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Exception.h"

namespace StompwellScripts::Lessons {
namespace {

TEST(FeatureDiscoveryManagerTest, StartingStatesOfAFirstLaunchAndOfTheRunningApp) {
    FeatureDiscoveryManagerInMemory first;
    for (int i = 0; i < kFeatureCount; ++i) {
        const auto feature = static_cast<Feature>(i);
        EXPECT_EQ(first.GetDiscoveryState(feature), feature == Feature::ManualLessonStep
                                                        ? DiscoveryState::NotToDiscover
                                                        : DiscoveryState::ToDiscover)
            << ToString(feature);
    }
    FeatureDiscoveryManagerInMemory app(FeatureDiscoveryManagerInMemory::RunningAppStates());
    for (int i = 0; i < kFeatureCount; ++i) {
        const auto feature = static_cast<Feature>(i);
        EXPECT_EQ(app.GetDiscoveryState(feature), feature == Feature::IncentivePopupClosed
                                                      ? DiscoveryState::ToDiscover
                                                      : DiscoveryState::Discovered)
            << ToString(feature);
    }
    EXPECT_EQ(ToString(Feature::PopupHandPlacementBeatAndMelody), "PopupHandPlacementBeatAndMelody");
    EXPECT_EQ(static_cast<int>(Feature::PopupHandPlacementBeatAndMelody), 15);
}

TEST(FeatureDiscoveryManagerTest, OnlyTheFirstMarkRaisesTheEventAndDiscoveredCannotBeSet) {
    FeatureDiscoveryManagerInMemory app(FeatureDiscoveryManagerInMemory::RunningAppStates());
    std::vector<std::string> events;
    app.DiscoveryStateChangeEvent.Subscribe(
        [&](Feature f, DiscoveryState s) { events.push_back(ToString(f) + "=" + ToString(s)); });

    app.MarkFeatureAsDiscovered(Feature::IncentivePopupClosed);
    app.MarkFeatureAsDiscovered(Feature::IncentivePopupClosed);
    // Features that start Discovered count as already marked.
    app.MarkFeatureAsDiscovered(Feature::OpenCatalog);
    // A state set for the run raises even when unchanged; a later mark still acts once.
    app.SetDiscoveryState(Feature::OpenLesson, DiscoveryState::ToDiscover);
    app.SetDiscoveryState(Feature::OpenLesson, DiscoveryState::ToDiscover);
    app.MarkFeatureAsDiscovered(Feature::OpenLesson);
    EXPECT_EQ(events, (std::vector<std::string>{"IncentivePopupClosed=Discovered", "OpenLesson=ToDiscover",
                                                "OpenLesson=ToDiscover"}));
    EXPECT_EQ(app.GetDiscoveryState(Feature::IncentivePopupClosed), DiscoveryState::Discovered);
    EXPECT_EQ(app.GetDiscoveryState(Feature::OpenLesson), DiscoveryState::ToDiscover);

    FeatureDiscoveryManagerInMemory fresh;
    fresh.MarkFeatureAsDiscovered(Feature::OpenLesson);
    EXPECT_EQ(fresh.GetDiscoveryState(Feature::OpenLesson), DiscoveryState::Discovered);
    try {
        fresh.SetDiscoveryState(Feature::StartLesson, DiscoveryState::Discovered);
        FAIL();
    } catch (const engine::Exception& e) {
        EXPECT_STREQ(e.what(),
                     "[FeatureDiscovery] To set a feature as discovered use MarkFeatureAsDiscovered instead");
    }
    EXPECT_EQ(fresh.GetDiscoveryState(Feature::StartLesson), DiscoveryState::ToDiscover);
    EXPECT_THROW(fresh.GetDiscoveryState(static_cast<Feature>(16)), engine::ArgumentOutOfRangeException);
}

TEST(FeatureDiscoveryManagerTest, LessonSuggestionFlagsArePerPack) {
    FeatureDiscoveryManagerInMemory manager;
    EXPECT_FALSE(manager.GetLessonSuggestionHasBeenShownForPack("A"));
    manager.MarkLessonSuggestionShownForPack("A");
    manager.MarkLessonSuggestionShownForPack("A");
    EXPECT_TRUE(manager.GetLessonSuggestionHasBeenShownForPack("A"));
    EXPECT_FALSE(manager.GetLessonSuggestionHasBeenShownForPack("B"));
}

}  // namespace
}  // namespace StompwellScripts::Lessons
