// The engine, sampler, players and synth as the app's binding calls them: through the bridge,
// rendered offline, listeners heard on the SDK's own thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/tonvex/Tonvex.h"
#include "platform/tonvex/surface/TonvexNames.h"
#include "platform/tonvex/tests/TonvexTestSupport.h"

namespace platform::tonvex::testing {
namespace {

namespace fs = std::filesystem;

// Frames (interleaved) equal (left, right) over [from, to).
::testing::AssertionResult Holds(const std::vector<float>& out, std::size_t from, std::size_t to, float left,
                                 float right) {
    // Compares with exact equality, so it suits expected values that floats hold exactly, such as
    // 0.25 or -0.125 and their sums. It stops at the first frame that differs and names it. The
    // range counts frames, not floats: out must hold at least 2 * to values, and an empty range
    // passes.
    for (std::size_t f = from; f < to; ++f)
        if (out[2 * f] != left || out[2 * f + 1] != right)
            return ::testing::AssertionFailure()
                   << "frame " << f << " is (" << out[2 * f] << ", " << out[2 * f + 1] << "), wanted ("
                   << left << ", " << right << ")";
    return ::testing::AssertionSuccess();
}

// Adds nothing to the base fixture: these tests create their own engines because the unit counts
// and the output kind differ between them. PlayerTest further down builds one engine in its
// members instead.
class EngineTest : public TonvexTest {};

TEST_F(EngineTest, BuildsExactlyTheConfiguredUnits) {
    struct Case {
        int players, slots, tracks;
        bool recorder;
    };
    // The three cases switch the units on and off in different mixes. The first has no synth (-1
    // tracks), the second has nothing but the recorder, and the third has everything except the
    // recorder. Both -1 and 0 tracks must give no synth.
    for (const Case c : {Case{2, 56, -1, true}, Case{0, 0, 0, true}, Case{1, 4, 2, false}}) {
        SCOPED_TRACE(::testing::Message()
                     << c.players << " " << c.slots << " " << c.tracks << " " << c.recorder);
        auto engine = NewEngine(c.players, c.slots, c.tracks, c.recorder);
        // A unit that was not configured comes back as a null object, which converts to false, so
        // the getter neither throws nor hands out an idle unit.
        EXPECT_EQ(static_cast<bool>(engine.Call<jb::JavaObject>("getMultiPlayerUnit")), c.players > 0);
        EXPECT_EQ(static_cast<bool>(engine.Call<jb::JavaObject>("getSamplerUnit")), c.slots > 0);
        EXPECT_EQ(static_cast<bool>(engine.Call<jb::JavaObject>("getSamplingSynthUnit")), c.tracks > 0);
        EXPECT_EQ(static_cast<bool>(engine.Call<jb::JavaObject>("getAudioRecorderUnit")), c.recorder);
        engine.Call("destroy");
    }
}

TEST_F(EngineTest, DestroyReleasesOnceAndLaterCallsAreHarmless) {
    auto engine = NewEngine(2, 56, -1, true);
    auto sampler = engine.Call<jb::JavaObject>("getSamplerUnit");
    auto players = engine.Call<jb::JavaObject>("getMultiPlayerUnit");
    // The count belongs to Tonvex as a whole, not to this engine, so the test compares against a
    // value read just before rather than against 1.
    const auto before = Tonvex::DestroyCount();
    engine.Call("destroy");
    engine.Call("destroy");
    EXPECT_EQ(Tonvex::DestroyCount(), before + 1);
    // The unit handles were taken before the destroy and are still held here. A play must simply
    // return, a duration turns negative as for a player without music, and an offline render
    // yields no frames.
    sampler.Call("playSample", 0);
    EXPECT_LT(players.Call<double>("getDuration", 0), 0.0);
    EXPECT_TRUE(Native(engine).RenderOffline(64).empty());
}

TEST_F(EngineTest, AListenerMayDestroyTheEngine) {
    auto engine = NewEngine(2, 56, -1, true);
    auto sampler = engine.Call<jb::JavaObject>("getSamplerUnit");
    auto listener = std::make_shared<ListenerLog>(names::kSamplerListener);
    // The callback runs on the SDK's event thread, so destroy is entered from inside a delivery. A
    // destroy that waited for that delivery to finish would wait on itself and hang the test.
    listener->SetDuring([&](const ListenerLog::Heard&) { engine.Call("destroy"); });
    sampler.Call("setListener", listener);
    auto holder = jb::JavaObject::New(names::kSamplePathHolder);
    holder.Call("addDiskPath", WriteConstantWav(Path("pads/a.wav"), 480, 0.25f, 0.25f));
    sampler.Call("load", holder.Ref());
    sampler.Call("playSample", 0);
    // The render is what carries out the queued play and so raises the start event; without it the
    // wait below would run out.
    Native(engine).RenderOffline(64);
    ASSERT_TRUE(listener->WaitFor("onSampleStarted(0)"));
    EXPECT_TRUE(Native(engine).RenderOffline(64).empty());
}

TEST_F(EngineTest, CallsAreTypedAsTheJavaSignatures) {
    auto engine = NewEngine(2, 56, -1, true);
    auto players = engine.Call<jb::JavaObject>("getMultiPlayerUnit");
    // The float call is the control for the next line: same method, same player, and it must pass,
    // so the throw there can come from nothing but the argument's type.
    players.Call("seek", 1, 0.0f);
    EXPECT_THROW(players.Call("seek", 1, 0), jb::JavaException);  // an int where a float is declared
    EXPECT_THROW(jb::JavaObject::New(names::kSamplerConfig, 56.0f, 2), jb::JavaException);
    // The config object itself accepts -2. The check sits in the engine's constructor, which is
    // why this line stands outside the EXPECT_THROW.
    auto negative = jb::JavaObject::New(names::kMultiPlayerConfig, -2);
    EXPECT_THROW(
        jb::JavaObject::New(names::kAudioEngine, Context().Ref(), nullptr, nullptr, nullptr, negative.Ref()),
        jb::JavaException);
}

TEST_F(EngineTest, TwoSamplesSumExactlyAndEveryStartAndStopIsHeardInOrderOffTheMainThread) {
    auto engine = NewEngine(2, 56, -1, true);
    auto sampler = engine.Call<jb::JavaObject>("getSamplerUnit");
    auto listener = std::make_shared<ListenerLog>(names::kSamplerListener);
    sampler.Call("setListener", listener);

    // Left and right differ in level and sign, so swapped or merged channels would show up in the
    // exact comparisons below.
    WriteConstantWav(assets + "/SamplesOrvix/low.wav", 4800, 0.25f, -0.125f);
    auto holder = jb::JavaObject::New(names::kSamplePathHolder);
    // Sample numbers follow the order of adding, across asset and disk paths alike: low.wav is 0,
    // high.wav is 1 and short.wav is 2.
    holder.Call("addAssetPath", std::string("SamplesOrvix/low.wav"));
    holder.Call("addDiskPath", WriteConstantWav(Path("pads/high.wav"), 4800, 0.5f, 0.25f));
    holder.Call("addDiskPath", WriteConstantWav(Path("pads/short.wav"), 100, 0.125f, 0.125f));
    sampler.Call("load", holder.Ref());
    // 4800 frames at 48000 per second are 0.1 s.
    EXPECT_FLOAT_EQ(sampler.Call<float>("getDuration", 1), 0.1f);

    sampler.Call("playSample", 0);
    auto out = Render(engine, 256);
    EXPECT_TRUE(Holds(out, 0, 256, 0.25f, -0.125f));

    sampler.Call("playSample", 1);
    out = Render(engine, 256);
    // Sample 0 is still sounding, so the two add up: 0.25 + 0.5 = 0.75 on the left and -0.125 +
    // 0.25 = 0.125 on the right. No scaling or limiting may alter the sum.
    EXPECT_TRUE(Holds(out, 0, 256, 0.75f, 0.125f));

    // These four calls are made before one render and take effect together at the start of that
    // block, in the order of the calls.
    sampler.Call("stopSample", 0);
    sampler.Call("playSample", 1);   // a restart: stopped, then started again from the top
    sampler.Call("playSample", 2);   // ends by itself after 100 frames
    sampler.Call("playSample", 60);  // out of range: ignored
    out = Render(engine, 256);
    // Samples 1 and 2 overlap for the first 100 frames: 0.5 + 0.125 = 0.625 and 0.25 + 0.125 =
    // 0.375. Sample 0 is already gone at frame 0, so a stop has no fade.
    EXPECT_TRUE(Holds(out, 0, 100, 0.625f, 0.375f));
    EXPECT_TRUE(Holds(out, 100, 256, 0.5f, 0.25f));
    sampler.Call("stopSample", 1);
    sampler.Call("stopSample", 1);  // stopping an idle slot is harmless
    Render(engine, 64);

    // The restart of sample 1 is heard as a stop followed by a start, and sample 2 reports its own
    // end without a stopSample. Neither the play of number 60 nor the second stop of sample 1
    // leaves an entry.
    EXPECT_EQ(listener->Texts(),
              (std::vector<std::string>{"onSampleStarted(0)", "onSampleStarted(1)", "onSampleStopped(0)",
                                        "onSampleStopped(1)", "onSampleStarted(1)", "onSampleStarted(2)",
                                        "onSampleStopped(2)", "onSampleStopped(1)"}));
    const auto heard = listener->All();
    // Besides being off the main thread, the events must share a single thread; that lets a
    // listener rely on their order without locking between its own callbacks.
    for (const auto& h : heard) {
        EXPECT_NE(h.thread, mainThread);
        EXPECT_EQ(h.thread, heard.front().thread);
    }
}

// A start due between two frames: it sounds from its frame after the next block's start, across
// blocks, and the start event carries that frame to the watch; no delay is an ordinary start.
TEST_F(EngineTest, ADelayedStartSoundsFromItsFrameAfterTheNextBlock) {
    auto engine = NewEngine(2, 56, -1, true);
    auto sampler = engine.Call<jb::JavaObject>("getSamplerUnit");
    auto holder = jb::JavaObject::New(names::kSamplePathHolder);
    holder.Call("addDiskPath", WriteConstantWav(Path("pads/a.wav"), 4800, 0.25f, 0.25f));
    sampler.Call("load", holder.Ref());
    std::vector<std::uint64_t> starts;
    // The watch reports the engine's running frame count, not an offset within a block.
    Native(engine).SetSampleStartWatch([&](int, std::uint64_t frame) { starts.push_back(frame); });
    // Moves the frame count on to 256 first, so that a start reported relative to the block or to
    // the call would not match the expected numbers.
    Render(engine, 256);

    // 300 frames after the next block's start at 256 is frame 556. The block 256 to 511 therefore
    // stays silent, and the one from 512 begins to sound at 556 - 512 = 44.
    sampler.Call("playSampleAfter", 0, 300.0f / 48000.0f);
    auto out = Render(engine, 256);
    EXPECT_TRUE(Holds(out, 0, 256, 0.0f, 0.0f));
    out = Render(engine, 256);
    EXPECT_TRUE(Holds(out, 0, 44, 0.0f, 0.0f));
    EXPECT_TRUE(Holds(out, 44, 256, 0.25f, 0.25f));

    sampler.Call("stopSample", 0);
    // Three blocks have been rendered, so a start without delay falls on frame 3 * 256 = 768, the
    // first frame of the next block.
    sampler.Call("playSampleAfter", 0, 0.0f);
    out = Render(engine, 256);
    EXPECT_TRUE(Holds(out, 0, 256, 0.25f, 0.25f));
    // Flush first, so that starts already raised are in the vector before it is compared. The
    // watch is then cleared because it refers to starts, which as the later local is destroyed
    // before engine.
    Native(engine).FlushEvents();
    Native(engine).SetSampleStartWatch(nullptr);
    EXPECT_EQ(starts, (std::vector<std::uint64_t>{256 + 300, 768}));
}

TEST_F(EngineTest, PadPressesGoThroughTheRawLayerWithoutLookups) {
    auto engine = NewEngine(2, 56, -1, true);
    auto sampler = engine.Call<jb::JavaObject>("getSamplerUnit");
    auto listener = std::make_shared<ListenerLog>(names::kSamplerListener);
    sampler.Call("setListener", listener);
    auto holder = jb::JavaObject::New(names::kSamplePathHolder);
    holder.Call("addDiskPath", WriteOpusSine(Path("pads/kick.opus"), 0.2));
    sampler.Call("load", holder.Ref());
    EXPECT_NEAR(sampler.Call<float>("getDuration", 0), 0.2f, 0.01f);

    // The method IDs are resolved before the counter is read. An unchanged count after the call
    // then shows that the press itself looked up nothing by name or signature. "(I)V" stands for
    // one int argument and no result.
    const auto play = jb::GetMethodID(sampler.GetRawClass(), "playSample", "(I)V");
    const auto stop = jb::GetMethodID(sampler.GetRawClass(), "stopSample", "(I)V");
    jb::jvalue args[1];
    args[0].i = 0;
    const auto lookups = jb::JavaBridge::ResolutionCount();
    jb::CallVoidMethod(sampler.GetRawObject(), play, args);
    EXPECT_EQ(jb::JavaBridge::ResolutionCount(), lookups);
    auto out = Render(engine, 2048);
    // Opus is lossy, so the samples cannot be compared exactly as with the constant WAV files. The
    // largest magnitude over both channels shows that real sound came out.
    float peak = 0.0f;
    for (float v : out) peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0.2f);  // the decoded opus sounds
    jb::CallVoidMethod(sampler.GetRawObject(), stop, args);
    Render(engine, 64);
    EXPECT_EQ(listener->Texts(), (std::vector<std::string>{"onSampleStarted(0)", "onSampleStopped(0)"}));
}

TEST_F(EngineTest, AnUnreadableSampleLeavesItsNumberSilentAndTheOthersInPlace) {
    auto engine = NewEngine(2, 56, -1, true);
    auto sampler = engine.Call<jb::JavaObject>("getSamplerUnit");
    auto holder = jb::JavaObject::New(names::kSamplePathHolder);
    // Number 0 exists but is not audio, and number 1 points out of the assets folder. Both are
    // expected to fail without making load throw.
    holder.Call("addDiskPath", WriteText(Path("pads/not-audio.opus"), "hello"));
    holder.Call("addAssetPath", std::string("../outside.wav"));
    holder.Call("addDiskPath", WriteConstantWav(Path("pads/ok.wav"), 4800, 0.25f, 0.25f));
    sampler.Call("load", holder.Ref());
    EXPECT_FALSE(log.Errors().empty());
    // All three are started, yet the output must equal sample 2 alone. A failed file that was
    // dropped from the list would have shifted ok.wav to another number and left 2 silent.
    sampler.Call("playSample", 0);
    sampler.Call("playSample", 1);
    sampler.Call("playSample", 2);
    EXPECT_TRUE(Holds(Render(engine, 64), 0, 64, 0.25f, 0.25f));
}

TEST_F(EngineTest, OnTheNullDeviceSamplesPlayInRealTimeWithoutASoundCard) {
    // The settings are put in place before NewEngine, so that the engine is created with this
    // output rather than the offline one the other tests render from.
    Tonvex::SetSettings({audio::OutputKind::Null, 256, 1});
    auto engine = NewEngine(2, 56, -1, true);
    auto sampler = engine.Call<jb::JavaObject>("getSamplerUnit");
    auto listener = std::make_shared<ListenerLog>(names::kSamplerListener);
    sampler.Call("setListener", listener);
    auto holder = jb::JavaObject::New(names::kSamplePathHolder);
    holder.Call("addDiskPath", WriteConstantWav(Path("pads/blip.wav"), 480, 0.25f, 0.25f));
    sampler.Call("load", holder.Ref());
    // Nothing in this test renders, so the start and the stop can only come from the null device
    // driving the engine on its own.
    sampler.Call("playSample", 0);
    ASSERT_TRUE(listener->WaitFor("onSampleStopped(0)"));  // 10 ms of sound, then its end
    EXPECT_EQ(listener->Texts(), (std::vector<std::string>{"onSampleStarted(0)", "onSampleStopped(0)"}));
    // While a device drives the engine, an offline render is refused with an exception rather than
    // an empty result, which is the answer of a destroyed engine.
    EXPECT_THROW(Native(engine).RenderOffline(64), std::logic_error);  // a device renders here
    engine.Call("destroy");
}

TEST_F(EngineTest, APadPressReachesTheSdlDiskDriver) {
    const std::string file = Path("sdl-out.raw");
    // SDL reads its driver and the disk driver's output file from the environment, so both
    // variables must be set before the engine opens its output.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    Tonvex::SetSettings({audio::OutputKind::Sdl, 256, 1});
    {
        // The engine lives in an inner scope and is destroyed there, so that its output has ended
        // before the variables are removed and the file is read back.
        auto engine = NewEngine(2, 56, -1, true);
        auto sampler = engine.Call<jb::JavaObject>("getSamplerUnit");
        auto listener = std::make_shared<ListenerLog>(names::kSamplerListener);
        sampler.Call("setListener", listener);
        auto holder = jb::JavaObject::New(names::kSamplePathHolder);
        holder.Call("addDiskPath", WriteConstantWav(Path("pads/blip.wav"), 2400, 0.25f, 0.25f));
        sampler.Call("load", holder.Ref());
        sampler.Call("playSample", 0);
        EXPECT_TRUE(listener->WaitFor("onSampleStopped(0)"));
        engine.Call("destroy");
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    std::ifstream raw(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
    std::size_t loud = 0;
    // The file is read as raw 32-bit floats, and the loop condition leaves out an incomplete value
    // at the end. memcpy avoids reading a float through a char pointer.
    for (std::size_t i = 0; i + sizeof(float) <= bytes.size(); i += sizeof(float)) {
        float v = 0.0f;
        std::memcpy(&v, bytes.data() + i, sizeof(float));
        // Counts exact matches only, so the silence the device writes around the pad does not
        // matter. 2400 frames in two channels must give at least 4800 of them.
        loud += v == 0.25f ? 1 : 0;
    }
    EXPECT_GE(loud, 2u * 2400u);  // every frame of the pad, both channels
}

// Members are initialized in the order of declaration, and players calls into engine, so engine
// has to stay first. The listener is attached in the constructor, before a test can load anything.
class PlayerTest : public TonvexTest {
protected:
    jb::JavaObject engine = NewEngine(2, 56, -1, true);
    jb::JavaObject players = engine.Call<jb::JavaObject>("getMultiPlayerUnit");
    std::shared_ptr<ListenerLog> listener = std::make_shared<ListenerLog>(names::kMultiPlayerListener);

    PlayerTest() { players.Call("setListener", listener); }

    // Clearing first keeps the wait from matching the end of an earlier load. The false state also
    // follows a failed load, so returning from here does not mean that there is music. An ASSERT
    // in this helper leaves the helper, not the calling test.
    void Load(int player, const std::string& uri) {
        listener->Clear();
        players.Call("loadMusic", player, uri);
        ASSERT_TRUE(listener->WaitFor("onLoadingStateChanged(" + std::to_string(player) + ", false)"));
    }
};

TEST_F(PlayerTest, PlaysSeeksAndReportsTheEndOfTheFile) {
    Load(1, "file:///" + WriteConstantWav(Path("records/take.wav"), 4800, 0.5f, 0.25f));  // "file:////abs"
    EXPECT_EQ(listener->Texts(), (std::vector<std::string>{"onLoadingStateChanged(1, true)",
                                                           "onLoadingStateChanged(1, false)"}));
    EXPECT_DOUBLE_EQ(players.Call<double>("getDuration", 1), 0.1);
    listener->Clear();

    // Volume scales the file's (0.5, 0.25) to (0.25, 0.125). It applies from the first frame, with
    // no ramp.
    players.Call("setVolume", 1, 0.5f);
    EXPECT_FLOAT_EQ(players.Call<float>("getVolume", 1), 0.5f);
    players.Call("playMusic", 1);
    auto out = Render(engine, 960);
    EXPECT_TRUE(Holds(out, 0, 960, 0.25f, 0.125f));
    EXPECT_TRUE(players.Call<bool>("isPlaying", 1));

    const auto getPosition = jb::GetMethodID(players.GetRawClass(), "getPosition", "(I)D");
    jb::jvalue args[1];
    args[0].i = 1;
    // 960 rendered frames at 48000 per second are 0.02 s.
    EXPECT_DOUBLE_EQ(jb::CallDoubleMethod(players.GetRawObject(), getPosition, args), 0.02);

    players.Call("seek", 1, 0.09f);
    out = Render(engine, 960);
    // Repeats the seek in float arithmetic: 0.09f * 48000 gives frame 4320, so 480 frames are
    // left. The block of 960 then holds 480 frames of music and 480 of silence.
    const std::size_t left = 4800 - static_cast<std::size_t>(0.09f * 48000);
    EXPECT_TRUE(Holds(out, 0, left, 0.25f, 0.125f));
    EXPECT_TRUE(Holds(out, left, 960, 0.0f, 0.0f));
    EXPECT_FALSE(players.Call<bool>("isPlaying", 1));
    // At the end of the file the player first reports that it stopped, then that the end was
    // reached. The seek adds no event of its own.
    EXPECT_EQ(listener->Texts(),
              (std::vector<std::string>{"onPlayingStateChanged(1, true)", "onPlayingStateChanged(1, false)",
                                        "onEndOfFileReached(1)"}));
    for (const auto& h : listener->All()) EXPECT_NE(h.thread, mainThread);
}

TEST_F(PlayerTest, StopIsAPauseThenASeekToTheStart) {
    Load(0, "asset:///AllMusic/preview.wav");  // missing yet: a failed load
    EXPECT_LT(players.Call<double>("getDuration", 0), 0.0);
    // The same URI now has a file behind it. The second load must read the disk again, so the
    // earlier failure may not be remembered.
    WriteConstantWav(assets + "/AllMusic/preview.wav", 48000, 0.25f, 0.25f);
    Load(0, "asset:///AllMusic/preview.wav");
    EXPECT_DOUBLE_EQ(players.Call<double>("getDuration", 0), 1.0);
    players.Call("playMusic", 0);
    Render(engine, 4800);
    players.Call("pauseMusic", 0);
    // The pause comes first so that the render below cannot move the position on from 0. Before
    // it, 4800 frames had brought the player to 0.1 s.
    players.Call("seek", 0, 0.0f);
    Render(engine, 256);
    EXPECT_DOUBLE_EQ(players.Call<double>("getPosition", 0), 0.0);
    EXPECT_FALSE(players.Call<bool>("isPlaying", 0));
    players.Call("setRepeat", 0, true);
    EXPECT_TRUE(players.Call<bool>("isRepeat", 0));
}

TEST_F(PlayerTest, AFailedLoadEndsWithLoadingFalseAndANegativeDurationUntilTheNextGoodOne) {
    const std::string good = WriteConstantWav(Path("ok.wav"), 4800, 0.25f, 0.25f);
    const std::vector<std::string> bad = {
        "file:///" + Path("missing.aac"),
        "file:///" + WriteText(Path("text.mp3"), "not audio at all"),
        "asset:///../../etc/passwd",
        "",
    };
    for (const auto& uri : bad) {
        SCOPED_TRACE(uri);
        // A good file is loaded before each bad one. The negative duration and the silence then
        // show that the failed load dropped the earlier music, and the next turn shows that the
        // player recovers.
        Load(0, "file:///" + good);
        EXPECT_GT(players.Call<double>("getDuration", 0), 0.0);
        Load(0, uri);
        EXPECT_LT(players.Call<double>("getDuration", 0), 0.0);
        players.Call("playMusic", 0);
        EXPECT_TRUE(Holds(Render(engine, 64), 0, 64, 0.0f, 0.0f));
    }
    EXPECT_FALSE(log.Errors().empty());
}

TEST_F(EngineTest, SynthPlaysTheNotesOfAnInstrumentAfterItsExtraction) {
    auto engine = NewEngine(0, 0, 2, false);
    auto synth = engine.Call<jb::JavaObject>("getSamplingSynthUnit");
    // The configuration names its files relative to its own folder, so "060_127.wav" comes back
    // from getNoteFilePaths as "Piano/060_127.wav", still relative to the assets.
    WriteConstantWav(assets + "/Piano/060_127.wav", 4800, 0.5f, 0.5f);
    WriteText(assets + "/Piano/instrument_config.json",
              R"({"notes": [{"note": 60, "file": "060_127.wav"}]})");

    auto instrument =
        synth.Call<jb::JavaObject>("createInternalInstrument", std::string("Piano/instrument_config.json"));
    EXPECT_TRUE(instrument.Call<bool>("isInternalInstrument"));
    const auto notes = instrument.Call<std::vector<std::string>>("getNoteFilePaths");
    ASSERT_EQ(notes, (std::vector<std::string>{"Piano/060_127.wav"}));

    jb::JavaClass extraction(names::kExtraction);
    auto request = extraction.CallStatic<jb::JavaObject>("createRequestForSamplingSynthFiles");
    for (const auto& n : notes) request.Call("addAssetPath", n);
    auto job = extraction.CallStatic<jb::JavaObject>("extract", Context().Ref(), request.Ref());
    // Polls once per millisecond for at least 20 s at most tries. If the job never ends, the loop
    // gives up and the ASSERT below fails on "InProgress" instead of hanging.
    for (int i = 0;
         i < 20000 && job.Call<jb::JavaObject>("getStatus").Call<std::string>("name") == "InProgress"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(job.Call<jb::JavaObject>("getStatus").Call<std::string>("name"), "Success");
    // The cache is keyed by the full path of the file, not by the asset path given in the request.
    EXPECT_NE(Tonvex::SynthCache()->Find(assets + "/Piano/060_127.wav"), nullptr);

    synth.Call("load", instrument.Ref());
    const auto playNote = jb::GetMethodID(synth.GetRawClass(), "playNote", "(III)V");
    jb::jvalue args[3];
    // 60 is the one note the configuration defines, and the 1 is the same number that stopAllNotes
    // gets below.
    args[0].i = 1;
    args[1].i = 60;
    args[2].i = 127;
    jb::CallVoidMethod(synth.GetRawObject(), playNote, args);
    auto out = Render(engine, 256);
    // Index 200 is the left channel of frame 100. The test asks only for a positive value and does
    // not fix the note's exact level.
    EXPECT_GT(out[200], 0.0f);
    synth.Call("stopAllNotes", 1);
    out = Render(engine, 256);
    // Silence from frame 0 of the next block: stopAllNotes leaves no release tail.
    EXPECT_TRUE(Holds(out, 0, 256, 0.0f, 0.0f));
}

TEST_F(EngineTest, AnInstrumentWhoseConfigurationCannotBeReadFailsItsExtraction) {
    auto engine = NewEngine(0, 0, 2, false);
    auto synth = engine.Call<jb::JavaObject>("getSamplingSynthUnit");
    // This configuration exists and is valid JSON, but its note file lies outside the instrument's
    // folder; the other case has no configuration at all.
    const std::string outside =
        WriteText(Path("Bad/instrument_config.json"), R"({"notes": [{"note": 60, "file": "../x.wav"}]})");
    for (const std::string& config : {Path("Missing/instrument_config.json"), outside}) {
        SCOPED_TRACE(config);
        // Creating the instrument must not throw for either configuration; the failure is heard
        // later, as the status of the extraction job.
        auto instrument = synth.Call<jb::JavaObject>("createExternalInstrument", config);
        EXPECT_FALSE(instrument.Call<bool>("isInternalInstrument"));
        // An empty request to extract succeeds, as the extraction tests show for sampler files.
        // The list from a bad configuration therefore cannot just be empty if the job is to end in
        // "Error".
        const auto notes = instrument.Call<std::vector<std::string>>("getNoteFilePaths");
        jb::JavaClass extraction(names::kExtraction);
        auto request = extraction.CallStatic<jb::JavaObject>("createRequestForSamplingSynthFiles");
        for (const auto& n : notes) request.Call("addDiskPath", n);
        auto job = extraction.CallStatic<jb::JavaObject>("extract", Context().Ref(), request.Ref());
        for (int i = 0;
             i < 20000 && job.Call<jb::JavaObject>("getStatus").Call<std::string>("name") == "InProgress";
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(job.Call<jb::JavaObject>("getStatus").Call<std::string>("name"), "Error");
    }
}

}  // namespace
}  // namespace platform::tonvex::testing
