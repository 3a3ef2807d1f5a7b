#pragma once
// The fakes a pad scene's root is built over in tests, and the wiring they fill. The screens
// helper, the push queue, the ads manager, the consent displayer and the back-key dispatcher
// are each test's own.
#include <string>
#include <vector>

#include "app/composition/PadSceneGraph.h"
#include "pad/sample_manager/tests/SampleFakes.h"
#include "shell/admin/testing/SwitchableAdminPanel.h"
#include "shell/rating/testing/CountingStatistics.h"

namespace StompwellScripts::PadScene::testing {

struct RecordingRatingManager final : Rating::RatingManagerInterface {
    std::vector<std::string> calls;
    void RequestReview() override { calls.push_back("request"); }
    void DisplayReview() override { calls.push_back("display"); }
};

// Counters in memory; the review rules allow a prompt once a game was played.
using FakeStatistics = ::Rating::testing::CountingStatistics;

struct SceneFakes : Sample::testing::SampleManagerFakes {
    Sample::testing::FakeNativeAudioManager audio;
    Admin::testing::SwitchableAdminPanel adminPanel;
    RecordingRatingManager rating;
    FakeStatistics statistics;

    // A returning user of the live scene: the invitation answered, the first-open tooltips and
    // the first forced preview behind them, the lesson suggestion shown for the packs.
    static void AsAReturningUser(std::initializer_list<const char*> packIds) {
        Lessons::FeatureDiscoveryManager* discovery = PadSceneGraph::GetFeatureDiscoveryManager();
        for (auto f : {Lessons::Feature::IncentivePopupClosed, Lessons::Feature::OpenLesson,
                       Lessons::Feature::OpenCatalog, Lessons::Feature::LessonDemoFirstTime})
            discovery->MarkFeatureAsDiscovered(f);
        for (const char* pack : packIds) discovery->MarkLessonSuggestionShownForPack(pack);
    }

    PadSceneGraph::Collaborators SceneCollaborators(Sample::DebounceSampleManager* front,
                                                    Screen::ScreenManager* screens) {
        PadSceneGraph::Collaborators w;
        w.sampleFront = front;
        w.nativeAudioManager = &audio;
        w.screenManager = screens;
        w.samplePackManager = &packs;
        w.catalogueSamplePacks = &raws;
        w.sampleConfigs = &configs;
        w.amplitudeSender = &amplitude;
        w.eventManager = &events;
        w.engineAudioManager = &switches;
        w.defaultSamplePackId = "Devevuz";
        w.lastUsedStorage = &lastUsed;
        w.playedStorage = &played;
        w.adminPanel = &adminPanel;
        w.ratingManager = &rating;
        w.statistics = &statistics;
        return w;
    }
};

}  // namespace StompwellScripts::PadScene::testing
