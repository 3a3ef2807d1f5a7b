// The engine assembly: which units each set of factory arguments builds, what the SDK receives,
// and the one destroy.
#include <gtest/gtest.h>

#include "audio/android/tests/ScriptedAudioTest.h"
#include "platform/tonvex/surface/TonvexNames.h"

namespace Orvix::Audio::testing {
namespace {

namespace names = platform::tonvex::names;

using AssemblyTest = ScriptedAudioTest;

// Returns the message of the std::exception that f throws, or an empty string when f returns
// normally. One string comparison can then check both outcomes: "" means the unit was there, and
// any other text must match the expected message exactly. Something thrown that does not derive
// from std::exception passes through and fails the test.
std::string ThrowText(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST_F(AssemblyTest, TheAppEngineHasTwoPlayersASamplerAndARecorderButNoSynth) {
    auto audio = AppEngine();
    // The recorder has no configuration object of its own: it is switched on by the third argument
    // here.
    EXPECT_EQ(sdk.Calls("AudioEngineConfig.<init>").at(0).args, (std::vector<jb::Value>{2, 0, true}));
    EXPECT_EQ(sdk.Calls("SamplerConfig.<init>").at(0).args, (std::vector<jb::Value>{56, 2}));
    EXPECT_EQ(sdk.Calls("MultiPlayerConfig.<init>").at(0).args, (std::vector<jb::Value>{2}));
    EXPECT_TRUE(sdk.Calls("SamplingSynthConfig.<init>").empty());
    // The constructor takes context, engine, sampler, synth and player configurations in that
    // order, so index 3 is the synth that AppEngine() leaves out by passing -1 tracks.
    const auto init = sdk.Calls("AudioEngine.<init>").at(0).args;
    ASSERT_EQ(init.size(), 5u);
    EXPECT_FALSE(init[0].IsNull());  // the activity as context
    EXPECT_FALSE(init[1].IsNull());
    EXPECT_FALSE(init[2].IsNull());
    EXPECT_TRUE(init[3].IsNull());
    EXPECT_FALSE(init[4].IsNull());

    EXPECT_NO_THROW(audio->GetMultiPlayerUnit().GetPlayer(0));
    EXPECT_NO_THROW(audio->GetMultiPlayerUnit().GetPlayer(1));
    EXPECT_NO_THROW(audio->GetSamplerUnit());
    EXPECT_NO_THROW(audio->GetRecorderUnit());
    EXPECT_EQ(ThrowText([&] { audio->GetSamplingSynthUnit(); }), "Sampling synth unit not initialized.");
    // The hand-offs live under the factory's object.
    EXPECT_NE(root->Find("AndroidSamplerMainThreadDispatcher"), nullptr);
    EXPECT_NE(root->Find("AndroidRecorder$SyncContext"), nullptr);
    EXPECT_NE(root->Find("AndroidMultiPlayer$SyncContext"), nullptr);
}

TEST_F(AssemblyTest, CountsOfZeroOrLessLeaveTheirUnitsOut) {
    struct Row {
        int players, samples, tracks;
        bool recorder;
        bool hasPlayers, hasSampler, hasSynth, hasRecorder;
    };
    // Zero and negative counts both have to mean "no unit", so the first two rows mix them, while
    // the third row uses 1 as the smallest count that builds one.
    const Row rows[] = {
        {0, 0, -1, true, false, false, false, true},
        {-1, -5, 0, false, false, false, false, false},
        {1, 1, 1, false, true, true, true, false},
        {3, 56, 4, true, true, true, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message()
                     << r.players << "," << r.samples << "," << r.tracks << "," << r.recorder);
        auto audio = factory->CreateForGame(r.players, r.samples, r.tracks, r.recorder);
        EXPECT_EQ(ThrowText([&] { audio->GetMultiPlayerUnit(); }),
                  r.hasPlayers ? "" : "Multi player unit not initialized.");
        EXPECT_EQ(ThrowText([&] { audio->GetSamplerUnit(); }),
                  r.hasSampler ? "" : "Sampler unit not initialized.");
        EXPECT_EQ(ThrowText([&] { audio->GetSamplingSynthUnit(); }),
                  r.hasSynth ? "" : "Sampling synth unit not initialized.");
        EXPECT_EQ(ThrowText([&] { audio->GetRecorderUnit(); }),
                  r.hasRecorder ? "" : "Recorder unit not initialized.");
        // Earlier rows' constructor calls stay recorded in the same SDK, so the last entry is the
        // one that belongs to this row.
        const auto init = sdk.Calls("AudioEngine.<init>").back().args;
        EXPECT_EQ(init[2].IsNull(), !r.hasSampler);
        EXPECT_EQ(init[3].IsNull(), !r.hasSynth);
        EXPECT_EQ(init[4].IsNull(), !r.hasPlayers);
    }
    // Only the last two rows ask for tracks, hence two synth configurations in total. The second
    // carries that row's 4 tracks, and its 30 is not among the factory's arguments.
    const auto synth = sdk.Calls("SamplingSynthConfig.<init>");
    ASSERT_EQ(synth.size(), 2u);
    EXPECT_EQ(synth[1].args, (std::vector<jb::Value>{4, 30}));
}

TEST_F(AssemblyTest, DestroyReachesTheSdkOnceAndRenderingSwitchesNothing) {
    auto audio = AppEngine();
    // Drops the calls made during construction, so that the emptiness check below sees only what
    // SetAudioRendering sends.
    sdk.ClearCalls();
    audio->SetAudioRendering(false);
    audio->SetAudioRendering(true);
    EXPECT_TRUE(sdk.Calls().empty());
    audio->Destroy();
    audio->Destroy();
    EXPECT_EQ(sdk.DestroyCount(), 1);
}

TEST_F(AssemblyTest, ABridgeFailureWhileBuildingPropagates) {
    // With the engine class gone from the bridge, its construction throws. The factory must let
    // that out instead of returning an engine without a Java object.
    jb::JavaBridge::Unregister(names::kAudioEngine);
    EXPECT_THROW(AppEngine(), jb::JavaException);
}

}  // namespace
}  // namespace Orvix::Audio::testing
