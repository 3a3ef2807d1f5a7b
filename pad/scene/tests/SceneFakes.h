#pragma once
// The fakes a pad scene's root is built over in tests, and the wiring they fill. The screens
// helper, the push queue, the ads manager, the consent displayer and the back-key dispatcher
// are each test's own.
#include <string>
#include <vector>

#include "pad/samples/tests/SampleFakes.h"
#include "pad/scene/PadSceneGraph.h"

namespace StompwellScripts::PadScene::testing {

struct SceneFakes {
    Sample::testing::FakeNativeAudioManager audio;
    Sample::testing::FakePackManager packs;
    Sample::SampleConfigs configs;
    Sample::testing::FakeLastUsed lastUsed;
    Sample::testing::FakePlayed played;
    std::vector<std::string> journal;
    Sample::testing::RecordingAmplitude amplitude{journal};
    Sample::testing::RecordingEvents events{journal};
    Sample::testing::FakeSwitches switches;
    std::vector<Content::Data::Raw::SamplePackRaw> raws{Sample::testing::RawPack("Devevuz"),
                                                        Sample::testing::RawPack("P")};

    PadSceneGraph::Wiring Wiring(Sample::DebounceSampleManager* front, Screen::ScreenManager* screens) {
        PadSceneGraph::Wiring w;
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
        return w;
    }
};

}  // namespace StompwellScripts::PadScene::testing
