// The engine-audio units on the manual clock and the offline mixer: players' events, the
// sampler's starts and stops, the recorder's times, the synth's note pool and the factory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "audio/engine/EngineAudioFactory.h"
#include "audio/engine/EngineAudioPlayer.h"
#include "audio/engine/EngineAudioRecorderUnit.h"
#include "audio/engine/EngineAudioSamplerUnit.h"
#include "audio/engine/EngineAudioSamplingSynthUnit.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"
#include "foundation/base/AsyncJobExecutorBehaviour.h"
#include "platform/audio/tests/AudioFixtures.h"

namespace Orvix::Audio::Internal::EngineAudio {
namespace {

namespace fs = std::filesystem;
using engine::audio::AudioDevice;

// Adds nothing to Behaviour; the units need one to run their routines and sources on.
struct Host final : engine::Behaviour {};

// Returns the text of a thrown std::exception, or an empty string when the call returns normally.
// An exception of another type passes through and fails the test.
std::string ThrowText(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

class EngineAudioTest : public engine::testing::EngineTest {
protected:
    // The offline output lets Peak pull samples from the mixer itself, with no sound device.
    // Fixtures derived from this one construct their units before SetUp runs, since members come
    // first.
    void SetUp() override {
        AudioDevice::Reset();
        AudioDevice::SetOutput(platform::audio::OutputKind::Offline);
    }
    void TearDown() override { AudioDevice::Reset(); }

    // The order matters: the host and the executor are components of this object, so it has to be
    // created before them.
    engine::GameObject* root = engine::GameObject::Create("AudioHost");
    Host* host = root->AddComponent<Host>();
    Kit::BaseKit::Async::AsyncJobExecutorBehaviour* jobs =
        root->AddComponent<Kit::BaseKit::Async::AsyncJobExecutorBehaviour>();

    std::string Dir() const { return folders.cache(); }
    // An encoded sine of the given length on disk.
    std::string Sine(const std::string& name, double seconds) {
        return platform::audio::fixtures::WriteSine(Dir() + "/" + name, seconds);
    }
    // Runs 20 frames of 0.05 s for each second, so 1.4 s is 28 frames. Rounding keeps a product
    // that falls just under a whole number from losing a frame.
    void Advance(double seconds) { Frames(static_cast<int>(std::lround(seconds * 20.0)), 0.05); }
    // Renders the next stretch of the mix and returns its loudest absolute sample; zero means
    // complete silence. It does not step the frame clock.
    static float Peak(int frames = 2400) {
        float peak = 0.0f;
        for (float s : AudioDevice::RenderOffline(frames)) peak = std::max(peak, std::fabs(s));
        return peak;
    }
};

// ---- players -------------------------------------------------------------------------------

class PlayerTest : public EngineAudioTest {
protected:
    // Declared before the reference below, which is bound to its first player.
    EngineAudioMultiPlayer players{*host, 2};
    Player& player = players.GetPlayer(0);
    std::vector<std::string> events;

    // Both events go into one list, so the tests can check their order against each other and not
    // just their number.
    void SetUp() override {
        EngineAudioTest::SetUp();
        player.PlayingStateChanged.Subscribe(
            [this](Player&, bool playing) { events.push_back(playing ? "playing" : "stopped"); });
        player.EndOfFileReached.Subscribe([this](Player&) { events.push_back("end"); });
    }
    // Loads a one-second file and checks the delay from both sides: nothing at 1.4 s, one report
    // at 1.6 s. The counter would also show a second report.
    void LoadSecond() {
        int loaded = 0;
        player.LoadExternal(Sine("one.mp3", 1.0), [&](const LoadingResult& r) { loaded += r.IsSuccess(); });
        Advance(1.4);
        EXPECT_EQ(loaded, 0) << "loading reports after 1.5 s";
        Advance(0.2);
        EXPECT_EQ(loaded, 1);
    }
};

TEST_F(PlayerTest, PlayPauseStopAndANaturalEnd) {
    LoadSecond();
    EXPECT_NEAR(player.GetTotalTime(), 1.0f, 0.05f);
    player.Pause();
    player.Stop();
    EXPECT_TRUE(events.empty()) << "pause and stop of an idle player say nothing";

    player.Play();
    // The second call finds the player already playing and must add no event; the list at the end
    // holds a single "playing" before the pause.
    player.Play();
    EXPECT_GT(Peak(), 0.05f);
    Advance(0.4);
    player.Pause();
    const float pausedAt = player.GetCurrentTime();
    EXPECT_NEAR(pausedAt, 0.4f, 0.06f);
    // A whole second passes, as long as the file, so a position that still ran while paused would
    // be plainly off.
    Advance(1.0);
    EXPECT_FLOAT_EQ(player.GetCurrentTime(), pausedAt);
    // Resumes at about 0.4 s. Half a second later the position is near 0.9 and the file still
    // plays; 0.3 s more carries it past the end at 1.0.
    player.Play();
    Advance(0.5);
    EXPECT_TRUE(player.IsPlaying());
    Advance(0.3);
    EXPECT_FALSE(player.IsPlaying());
    // A pause gives "stopped" alone, while a natural end gives "stopped" and then "end". That
    // order is part of what callers see.
    EXPECT_EQ(events, (std::vector<std::string>{"playing", "stopped", "playing", "stopped", "end"}));
    EXPECT_FLOAT_EQ(player.GetCurrentTime(), 0.0f);
}

TEST_F(PlayerTest, ALoopingFileReportsEachEndAndKeepsPlaying) {
    LoadSecond();
    player.SetRepeat(true);
    player.Play();
    // The one-second file wraps at 1.0 and 2.0, which gives two ends and leaves the position near
    // 0.5. No "stopped" comes with a wrap.
    Advance(2.5);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(events, (std::vector<std::string>{"playing", "end", "end"}));
    EXPECT_NEAR(player.GetCurrentTime(), 0.5f, 0.1f);
    player.Stop();
    EXPECT_EQ(events.back(), "stopped");
    EXPECT_FLOAT_EQ(player.GetCurrentTime(), 0.0f);
}

TEST_F(PlayerTest, AnUnreadableFileStillReportsSuccessWithNoClip) {
    fs::create_directories(Dir());
    const std::string damaged = platform::audio::fixtures::WriteText(Dir() + "/bad.mp3", "not audio");
    // One path does not exist and the other holds text instead of audio. Both must come out the
    // same: success reported, length zero and an error in the log that names the path.
    for (const std::string& path : {Dir() + "/missing.mp3", damaged}) {
        bool ok = false;
        player.LoadExternal(path, [&](const LoadingResult& r) { ok = r.IsSuccess(); });
        Advance(1.6);
        EXPECT_TRUE(ok) << path;
        EXPECT_EQ(player.GetTotalTime(), 0.0f);
        EXPECT_TRUE(log.ContainsError(path));
        // Playing nothing ends on the next frame, so a caller waiting for the end is not left hanging.
        events.clear();
        player.Play();
        Frame();
        EXPECT_EQ(events, (std::vector<std::string>{"playing", "stopped", "end"}));
    }
}

TEST_F(PlayerTest, PlayersAreNamedAndAnIndexOutOfRangeThrows) {
    EXPECT_EQ(static_cast<EngineAudioPlayer&>(players.GetPlayer(1)).Name(), "engine-audio-player-1");
    // With two players the valid indices are 0 and 1, so 2 and -1 test the nearest values outside
    // on each side.
    EXPECT_EQ(ThrowText([&] { players.GetPlayer(2); }), "Index must be in range [0;2] Found: 2");
    EXPECT_EQ(ThrowText([&] { players.GetPlayer(-1); }), "Index must be in range [0;2] Found: -1");
}

// ---- sampler -------------------------------------------------------------------------------

class SamplerTest : public EngineAudioTest {
protected:
    EngineAudioSamplerUnit sampler{*host};
    std::vector<std::string> events;

    // Subscribes before loading, so events raised during the load would be recorded too. A start
    // is noted as "+id" and a stop as "-id". One sample comes from the resources and one from
    // disk, to cover both paths through Load.
    void SetUp() override {
        EngineAudioTest::SetUp();
        sampler.SampleStarted.Subscribe([this](const std::string& id) { events.push_back("+" + id); });
        sampler.SampleStopped.Subscribe([this](const std::string& id) { events.push_back("-" + id); });
        SamplerConfiguration configuration;
        configuration.AddInternal("pad", "SamplesOrvix/wrong_pad");
        configuration.AddExternal("half", Sine("half.mp3", 0.5));
        bool loaded = false;
        sampler.Load(configuration, [&](const LoadingResult& r) { loaded = r.IsSuccess(); });
        Advance(1.6);
        EXPECT_TRUE(loaded);
    }
};

TEST_F(SamplerTest, ARestartStopsFirstAndTheEndIsReportedOnceAfterTheClipLength) {
    EXPECT_NEAR(sampler.GetTotalTime("half"), 0.5f, 0.05f);
    sampler.Start("half");
    EXPECT_GT(Peak(), 0.05f);
    Advance(0.3);
    // The first play would end at 0.5 s. Restarting at 0.3 s moves the end to about 0.8 s, so
    // nothing is reported at 0.7 s and the stop is there at 0.9 s.
    sampler.Start("half");
    EXPECT_EQ(events, (std::vector<std::string>{"+half", "-half", "+half"}));
    Advance(0.4);
    EXPECT_EQ(events.size(), 3u) << "the restart waits the full length again";
    Advance(0.2);
    EXPECT_EQ(events, (std::vector<std::string>{"+half", "-half", "+half", "-half"}));
    // The sample has already ended, so this raises nothing, and the second that follows shows that
    // no routine was left waiting.
    sampler.Stop("half");
    Advance(1.0);
    EXPECT_EQ(events.size(), 4u);
}

TEST_F(SamplerTest, StopAllStopsWhatPlaysAndKeepsTheSamplesLoaded) {
    sampler.Start("pad");
    sampler.Start("half");
    sampler.StopAll();
    // The stops come in the order of the ids in the map, "half" before "pad", although "pad" was
    // started first.
    EXPECT_EQ(events, (std::vector<std::string>{"+pad", "+half", "-half", "-pad"}));
    // This first render after the stop is discarded; silence is required only from the next one
    // on.
    Peak();
    EXPECT_EQ(Peak(), 0.0f);
    sampler.Start("half");
    EXPECT_EQ(events.back(), "+half");
    EXPECT_GT(Peak(), 0.05f);
}

TEST_F(SamplerTest, UnknownIdsAndMissingFilesThrowTheirTexts) {
    EXPECT_EQ(ThrowText([&] { sampler.Start("nope"); }), "No sample loaded for id: nope");
    EXPECT_EQ(ThrowText([&] { sampler.Stop("nope"); }), "No sample loaded for id: nope");
    SamplerConfiguration internal;
    internal.AddInternal("x", "SamplesOrvix/none");
    // The empty completion is never reached, because the missing clip throws before the loading
    // routine starts.
    EXPECT_EQ(ThrowText([&] { sampler.Load(internal, {}); }),
              "Internal sample not found. Asset path: SamplesOrvix/none");
    SamplerConfiguration external;
    external.AddExternal("y", Dir() + "/none.mp3");
    EXPECT_EQ(ThrowText([&] { sampler.Load(external, {}); }),
              "External sample not found. Disk path: " + Dir() + "/none.mp3");
}

TEST_F(SamplerTest, AKnownIdKeepsItsFirstClipWhateverThePath) {
    SamplerConfiguration again;
    // No file exists at this path. The load succeeds only because the id's clip is cached, so the
    // disk is not read.
    again.AddExternal("half", Dir() + "/gone.mp3");
    EXPECT_NO_THROW(sampler.Load(again, {}));
    EXPECT_NEAR(sampler.GetTotalTime("half"), 0.5f, 0.05f);
    // The new configuration replaces the whole set, so "pad" is no longer loaded even though its
    // clip was cached.
    EXPECT_EQ(ThrowText([&] { sampler.Start("pad"); }), "No sample loaded for id: pad");
}

// ---- recorder ------------------------------------------------------------------------------

class RecorderTest : public EngineAudioTest {
protected:
    // The executor is fetched through the function at each encode, not when the recorder is built.
    EngineAudioRecorderUnit recorder{[this] { return jobs; }};
    std::vector<RecorderState> states;
    void SetUp() override {
        EngineAudioTest::SetUp();
        recorder.OnRecorderStateChanged.Subscribe([this](RecorderState s) { states.push_back(s); });
    }
};

TEST_F(RecorderTest, TheDurationRunsWhileRecordingAndHoldsAfterTheStop) {
    // Moves the clock off zero, so a duration measured from zero instead of from the start would
    // show.
    Advance(1.0);
    EXPECT_EQ(recorder.StartRecord(), RecorderResult::Success);
    // The state is already Recording, so this raises no second event; it only sets the start time
    // again, here at the same moment.
    EXPECT_EQ(recorder.StartRecord(), RecorderResult::Success);
    Advance(2.0);
    EXPECT_NEAR(recorder.GetRecordDuration(), 2.0f, 0.01f);
    Advance(2.0);
    EXPECT_EQ(recorder.StopRecord(), RecorderResult::Success);
    Advance(10.0);
    // Recording ran from 1.0 to 5.0 on the clock. After the stop the duration is the difference of
    // two stored times, so ten more seconds leave it at 4.0.
    EXPECT_NEAR(recorder.GetRecordDuration(), 4.0f, 0.01f);
    recorder.RemovePendingRecord();
    // Both times are reset to zero, so the difference is exactly zero.
    EXPECT_EQ(recorder.GetRecordDuration(), 0.0f);
    EXPECT_EQ(states, (std::vector<RecorderState>{RecorderState::Recording, RecorderState::Pending,
                                                  RecorderState::Idle}));
}

TEST_F(RecorderTest, EncodingTakesFiveSecondsWithItsProgress) {
    recorder.StartRecord();
    Advance(1.0);
    recorder.StopRecord();
    std::vector<RecorderResult> done;
    EXPECT_EQ(recorder.EncodePendingRecord(Dir() + "/take.m4a", [&](RecorderResult r) { done.push_back(r); }),
              RecorderResult::Success);
    // Encoding has no state of its own: the recorder stays Pending until the job ends.
    EXPECT_EQ(recorder.GetState(), RecorderState::Pending);
    Advance(2.5);
    // 2.5 s of the 5 s encoding time have passed, so progress is about one half. At 6 s the
    // quotient would be 1.2, and it is capped at exactly 1.
    EXPECT_NEAR(recorder.GetEncodeProgress(), 0.5f, 0.02f);
    EXPECT_TRUE(done.empty());
    Advance(3.5);
    EXPECT_EQ(recorder.GetEncodeProgress(), 1.0f);
    EXPECT_EQ(done, (std::vector<RecorderResult>{RecorderResult::Success}));
    EXPECT_EQ(recorder.GetState(), RecorderState::Idle);
    EXPECT_FALSE(fs::exists(Dir() + "/take.m4a"));
    EXPECT_EQ(states.back(), RecorderState::Idle);
}

TEST_F(RecorderTest, WithoutAnExecutorTheTakeIsReportedAtOnceAndLogged) {
    // The source function exists but returns null. EncodePendingRecord treats an empty function
    // the same way.
    EngineAudioRecorderUnit lone{[] { return nullptr; }};
    lone.StartRecord();
    lone.StopRecord();
    bool done = false;
    EXPECT_EQ(lone.EncodePendingRecord("out", [&](RecorderResult r) { done = r == RecorderResult::Success; }),
              RecorderResult::Success);
    // No frame has run since the call, so the completion must have been called from inside it.
    EXPECT_TRUE(done);
    EXPECT_EQ(lone.GetState(), RecorderState::Idle);
    EXPECT_TRUE(log.ContainsError("no job executor"));
}

// The unit goes with an encoding under way: after the scene that ran it (whose root then throws
// when asked for its executor, as the pad scene root does), or before its executor, which ends
// the job later. Neither throws nor reports to the gone unit.
TEST_F(RecorderTest, GoingWithAnEncodingInFlightNeverThrowsNorReports) {
    for (const bool sceneGoesFirst : {true, false}) {
        engine::GameObject* scene = engine::GameObject::Create("PadScene");
        Kit::BaseKit::Async::AsyncJobExecutor* executor =
            scene->AddComponent<Kit::BaseKit::Async::AsyncJobExecutorBehaviour>();
        bool sceneAlive = true;
        int reports = 0;
        auto unit =
            std::make_unique<EngineAudioRecorderUnit>([&]() -> Kit::BaseKit::Async::AsyncJobExecutor* {
                // Makes any request for the executor after the scene is gone throw, so a
                // destructor that asked for it would be caught below.
                if (!sceneAlive) throw std::runtime_error("Pad Scene graph not instantiated");
                return executor;
            });
        unit->StartRecord();
        unit->StopRecord();
        unit->EncodePendingRecord("take", [&](RecorderResult) { ++reports; });
        // The job is one second into its five, so it is still under way when the unit goes.
        Advance(1.0);
        if (sceneGoesFirst) {
            engine::GameObject::Destroy(scene);
            sceneAlive = false;
            Frame();
        }
        EXPECT_NO_THROW(unit.reset()) << sceneGoesFirst;
        // Longer than the four seconds left, so a job that still runs has time to finish and try
        // to report.
        Advance(6.0);
        EXPECT_EQ(reports, 0) << sceneGoesFirst;
        if (!sceneGoesFirst) engine::GameObject::Destroy(scene);
    }
}

// ---- synth ---------------------------------------------------------------------------------

class SynthTest : public EngineAudioTest {
protected:
    // Two tracks with six sources each; the tests below count on both numbers.
    EngineAudioSamplingSynthUnit synth{*host, 2, 6};
    std::string instrument;

    void SetUp() override {
        EngineAudioTest::SetUp();
        instrument = Dir() + "/piano";
        fs::create_directories(instrument);
        const std::string first = Sine("piano/060_127.mp3", 2.0);
        // All notes share the same sound, so the tests tell them apart by clip name and by which
        // calls succeed. Note 70 has no file on purpose.
        for (int note : {7, 61, 62, 63, 64, 65, 66})
            fs::copy_file(first,
                          instrument + "/" + EngineAudioSamplingSynthUnit::NoteFileName(note) + ".mp3");
    }
    void Load(const std::string& path) {
        bool loaded = false;
        synth.LoadExternal(path, [&](const LoadingResult& r) { loaded = r.IsSuccess(); });
        Advance(1.6);
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_TRUE(loaded);
    }
};

TEST(SynthNoteFiles, AreNamedByTheZeroPaddedNoteAndFullVelocity) {
    EXPECT_EQ(EngineAudioSamplingSynthUnit::NoteFileName(60), "060_127");
    EXPECT_EQ(EngineAudioSamplingSynthUnit::NoteFileName(5), "005_127");
    EXPECT_EQ(EngineAudioSamplingSynthUnit::NoteFileName(127), "127_127");
}

TEST_F(SynthTest, NotesPlayTheirFilesUntilTheTrackPoolIsExhausted) {
    synth.NoteOn(0, 60, 127);
    EXPECT_TRUE(log.Contains("no instrument is loaded"));
    EXPECT_EQ(Peak(), 0.0f);

    Load(instrument);
    synth.NoteOn(0, 7, 127);
    EXPECT_GT(Peak(), 0.05f) << "note 7 plays 007_127.mp3";
    synth.NoteOn(0, 7, 64);  // the same source again
    // Note 7 holds one of the six sources and these five notes take the rest, so note 65 finds
    // neither a source of its own nor an idle one.
    for (int note = 60; note < 65; ++note) synth.NoteOn(0, note, 100);
    EXPECT_EQ(ThrowText([&] { synth.NoteOn(0, 65, 100); }),
              "EngineAudioSamplingSynthAudioSourcePool: no more audio source available. Please increase "
              "`maxSimultaneousNotes` at init.");
    EXPECT_NO_THROW(synth.NoteOn(1, 65, 100)) << "each track has its own pool";
    // Stopping note 60 leaves its source idle, and note 65 can then take it over on the same
    // track.
    synth.NoteOff(0, 60);
    EXPECT_NO_THROW(synth.NoteOn(0, 65, 100));
    synth.StopAllNotes(true);
    Peak();
    EXPECT_EQ(Peak(), 0.0f);
}

TEST_F(SynthTest, ANoteOffOnAnotherNotesSourceNamesThatNote) {
    Load(instrument);
    // Each pass ends with an idle source, so the next note, which no source remembers, takes the
    // first one again. After the loop that source holds the clip of note 65.
    for (int note = 60; note < 66; ++note) {
        synth.NoteOn(0, note, 100);
        synth.NoteOff(0, note);
    }
    // Each note took the first idle source; note 70, which has no file, takes it too and finds
    // the clip of the last note there.
    EXPECT_EQ(ThrowText([&] { synth.NoteOff(0, 70); }),
              "Can't turn off note 70 for track 0. Current note: " + instrument + "/065_127.mp3");
    EXPECT_TRUE(log.Contains("no clip for note 70"));
    synth.NoteOn(0, 70, 100);  // a missing file plays nothing
}

TEST_F(SynthTest, LoadingAgainAndTrackCounts) {
    Load(instrument);
    bool again = false;
    synth.LoadExternal(instrument, [&](const LoadingResult& r) { again = r.IsSuccess(); });
    EXPECT_TRUE(again) << "the current instrument answers at once";

    // Leaves a note sounding when the next instrument is loaded, so the silence checked below
    // means something.
    synth.NoteOn(0, 60, 127);
    fs::create_directories(Dir() + "/empty");
    Load(Dir() + "/empty");
    EXPECT_EQ(Peak(), 0.0f) << "another instrument stops every note";
    // Note 60 had a clip in the first instrument. The warning shows that the clip was dropped and
    // looked up again in the empty folder.
    synth.NoteOn(0, 60, 127);
    EXPECT_TRUE(log.Contains("no clip for note 60")) << "its clips are read afresh";

    synth.SetNumberTracks(3);
    EXPECT_NO_THROW(synth.NoteOn(2, 60, 127));
    // Drops tracks 2 and 1 and keeps track 0. The pool's lookup then throws for both before a clip
    // is asked for.
    synth.SetNumberTracks(1);
    EXPECT_THROW(synth.NoteOn(1, 60, 127), std::out_of_range);
    EXPECT_THROW(synth.NoteOn(2, 60, 127), std::out_of_range);
}

// ---- factory -------------------------------------------------------------------------------

TEST_F(EngineAudioTest, TheFactoryBuildsTheUnitsItsCountsAskFor) {
    auto full = EngineAudioFactory::Create(*host, 2, 1, 2, true, [this] { return jobs; });
    EXPECT_NO_THROW(full->GetMultiPlayerUnit().GetPlayer(1));
    EXPECT_NO_THROW(full->GetSamplerUnit());
    // No instrument is loaded, so the note is ignored with a warning before the pool is asked; the
    // call only shows that the unit exists.
    EXPECT_NO_THROW(full->GetSamplingSynthUnit().NoteOn(1, 60, 1));
    EXPECT_EQ(full->GetRecorderUnit().GetState(), RecorderState::Idle);

    // A count of zero and a negative count both leave their unit out, and asking for a unit that
    // was left out throws a text naming it.
    auto none = EngineAudioFactory::Create(*host, 0, -1, 0, false);
    EXPECT_EQ(ThrowText([&] { none->GetMultiPlayerUnit(); }), "Multi player unit not initialized.");
    EXPECT_EQ(ThrowText([&] { none->GetSamplerUnit(); }), "Sampler unit not initialized.");
    EXPECT_EQ(ThrowText([&] { none->GetSamplingSynthUnit(); }), "Sampling synth unit not initialized.");
    EXPECT_EQ(ThrowText([&] { none->GetRecorderUnit(); }), "Recorder unit not initialized.");
}

}  // namespace
}  // namespace Orvix::Audio::Internal::EngineAudio
