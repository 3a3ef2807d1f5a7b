/*
 * Checks the two ways a take is heard: a saved one through an engine player that loads its audio
 * file, and a pending one replayed step by step as frames pass. In the first, a load ends when the
 * test calls FinishLoad; in the second, time moves when the test runs a frame. Both fixtures
 * collect the playing changes in told, and the tests compare the whole sequence, repeats included.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/testing/EngineTest.h"
#include "performances/core/PerformancePlayer.h"
#include "performances/core/tests/PerformanceFakes.h"

namespace StompwellScripts::Performances {
namespace {

using Sample::SampleGroup;
using namespace testing;

// The player is built from the addresses of the fakes above it, so their order of declaration
// matters.
class DevicePlayerTest : public engine::testing::EngineTest {
protected:
    Journal journal;
    FakeDevice device;
    FakePlayer engine1{journal};
    RecordEvents events{journal};
    PerformancePlayerImplTonvex player{&engine1, &device, &events};
    std::vector<bool> told;
    // The path need not exist: the fake engine player stores it without opening anything.
    PerformancePtr take =
        std::make_shared<const Performance>("a_1", "Devevuz", "beat", "/d/records/a_1.aac", 1, 30);

    void SetUp() override {
        player.PlayingStateChanged.Subscribe([this](bool p) { told.push_back(p); });
    }
};

TEST_F(DevicePlayerTest, APlayAskedDuringTheLoadStartsOnceLoaded) {
    player.Load(take);
    player.Play();
    // A second request during the load adds nothing: told holds a single true and one
    // "player:play" follows the load.
    player.Play();
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(told, std::vector<bool>{true});
    EXPECT_FALSE(player.GetLoadedPerformance());
    // Drops the lines of the load itself, so what follows is what its completion caused.
    journal.clear();
    engine1.FinishLoad(true);
    EXPECT_EQ(player.GetLoadedPerformance(), take);
    EXPECT_EQ(journal, (Journal{"record_play a_1 catalog_my_record", "player:play"}));
    // The second true comes with the engine player's own change when it starts. Subscribers can
    // thus be told true twice in a row.
    EXPECT_EQ(told, (std::vector<bool>{true, true}));
}

TEST_F(DevicePlayerTest, AStopOrAFailedLoadDropsTheRequestedPlayAndSaysFalse) {
    player.Load(take);
    player.Play();
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    engine1.FinishLoad(true);
    EXPECT_FALSE(engine1.playing);
    // The engine player had not started, so its Stop raised nothing; this false comes from the
    // player under test.
    EXPECT_EQ(told, (std::vector<bool>{true, false}));

    told.clear();
    player.Load(take);
    player.Play();
    engine1.FinishLoad(false);  // missing or not audio
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_FALSE(player.GetLoadedPerformance());
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    EXPECT_TRUE(log.ContainsError("could not load /d/records/a_1.aac"));
}

TEST_F(DevicePlayerTest, TheEndOfTheFileRewindsOnAndroidOnly) {
    player.Load(take);
    engine1.FinishLoad(true);
    player.Play();
    engine1.time = 29;
    engine1.End();
    // End leaves the position at 29, so 0 means that the player rewound it.
    EXPECT_EQ(engine1.time, 0);
    EXPECT_EQ(told.back(), false);
    // The same player object now behaves differently, so the runtime is read when the end is
    // reached and not at construction.
    device.runtime = RuntimeType::Ios;
    player.Play();
    engine1.time = 29;
    engine1.End();
    EXPECT_EQ(engine1.time, 29);
}

class ReplayTest : public engine::testing::EngineTest {
protected:
    Journal journal;
    FakeSampleManager samples{journal};
    PendingPerformancePlayerBehaviour* player = nullptr;
    std::vector<bool> told;
    std::shared_ptr<Sample::PadSample> kick = Sample::testing::Pad("Devevuz", "kick", SampleGroup::Drums, 0);
    std::shared_ptr<Sample::PadSample> bass = Sample::testing::Pad("Devevuz", "bass", SampleGroup::Bass, 1);

    void SetUp() override {
        samples.Add("Devevuz");
        player = engine::GameObject::Create("Pending")->AddComponent<PendingPerformancePlayerBehaviour>();
        player->SetSampleManager(&samples);
        player->OnPlayingStateChanged.Subscribe([this](bool p) { told.push_back(p); });
        // Notes the frame in which a pad sounds. The "play:" line of the same sample is already in
        // the journal, and Heard filters it out.
        samples.PadSamplePlayingEvent.Subscribe([this](Sample::PadSample* s) {
            journal.push_back("@" + std::to_string(engine::Time::frameCount()) + " " + s->FileName());
        });
        Frame();
    }
    std::vector<std::string> Heard() {
        std::vector<std::string> heard;
        for (const auto& line : journal)
            if (line.starts_with("@")) heard.push_back(line);
        return heard;
    }
};

TEST_F(ReplayTest, StepsPlayInTheFirstFrameAtOrAfterTheirTimeWithoutDrift) {
    player->LoadPerformance(
        "Devevuz", {SamplesTimeStep(0.0f, {kick.get()}), SamplesTimeStep(0.5f, {bass.get(), kick.get()}),
                    SamplesTimeStep(0.51f, {kick.get()}), SamplesTimeStep(1.0f, {bass.get()})});
    // The engine's frame count is not reset for this test, so expected frames are counted from
    // here.
    const auto start = engine::Time::frameCount();
    player->StartPerformance();
    EXPECT_EQ(told, std::vector<bool>{true});
    auto at = [&](int frames, const char* name) { return "@" + std::to_string(start + frames) + " " + name; };
    Frames(29, 1.0 / 60);  // 0.483 s
    Frame(0.1);            // a late frame: 0.583 s
    Frames(30, 1.0 / 60);  // to 1.08 s
    // One step plays per frame: the late frame 30 passes both 0.5 and 0.51, yet the second waits
    // for frame 31. The last step sounds in frame 55, as 0.583 + 25/60 reaches 1.0. Had its wait
    // been counted from frame 31, at 0.6 s, the 0.49 s between the steps would have ended at 1.09,
    // after the last frame run here.
    EXPECT_EQ(Heard(), (std::vector<std::string>{at(1, "kick"), at(30, "bass"), at(30, "kick"),
                                                 at(31, "kick"), at(55, "bass")}));
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    EXPECT_FALSE(player->IsPlaying());
}

TEST_F(ReplayTest, EmptyTakesStopsAndMisuse) {
    // Nothing has been loaded yet, which is an error rather than an empty replay.
    EXPECT_THROW(player->StartPerformance(), engine::Exception);
    player->StopPerformance();  // idle: nothing raised, nothing stopped
    EXPECT_TRUE(told.empty());
    EXPECT_TRUE(journal.empty());

    player->LoadPerformance("Devevuz", {});
    player->StartPerformance();
    Frame();
    // A take without steps still tells both its start and its end, so a subscriber that shows a
    // playing state gets it cleared.
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    EXPECT_FALSE(player->IsPlaying());

    told.clear();
    player->LoadPerformance("Devevuz", {SamplesTimeStep(1.0f, {kick.get()})});
    player->StartPerformance();
    player->StopPerformance();
    // These frames go past 1.0 s, so the step would be heard if the stop had not dropped it.
    Frames(90);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(journal.back(), "samples:stop_all");

    samples.Add("Other");  // the pack changed after the take: it becomes current again
    samples.current = "Other";
    // Loading alone switches the pack back; StartPerformance is not needed for it.
    player->LoadPerformance("Devevuz", {});
    EXPECT_EQ(samples.current, "Devevuz");
}

}  // namespace
}  // namespace StompwellScripts::Performances
