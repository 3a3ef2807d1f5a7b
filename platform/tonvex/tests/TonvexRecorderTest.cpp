// The recorder's contract through the bridge: results by state, state changes heard in order,
// a record, stop and encode round trip, and an encode that cannot create its file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/audio/Decoder.h"
#include "platform/tonvex/surface/TonvexNames.h"
#include "platform/tonvex/tests/TonvexTestSupport.h"

namespace platform::tonvex::testing {
namespace {

namespace fs = std::filesystem;

// Results and states arrive as Java enum objects; comparing them by name lets a failed check print
// readable text.
std::string Name(const jb::JavaObject& e) {
    return e.Call<std::string>("name");
}

// The engine is declared first because the units below are fetched from it during initialization.
// The listener is attached before the test body runs, so its log starts with the first change away
// from Idle.
class RecorderTest : public TonvexTest {
protected:
    jb::JavaObject engine = NewEngine(2, 56, -1, true);
    jb::JavaObject recorder = engine.Call<jb::JavaObject>("getAudioRecorderUnit");
    jb::JavaObject sampler = engine.Call<jb::JavaObject>("getSamplerUnit");
    std::shared_ptr<ListenerLog> listener = std::make_shared<ListenerLog>(names::kRecorderListener);

    RecorderTest() { recorder.Call("setListener", listener); }

    std::string Do(const std::string& method) { return Name(recorder.Call<jb::JavaObject>(method)); }
    std::string Encode(const std::string& path) {
        return Name(recorder.Call<jb::JavaObject>("encodePendingRecord", path));
    }
    std::string State() { return Name(recorder.Call<jb::JavaObject>("getRecorderState")); }

    // Records `frames` frames of a constant sample.
    void RecordTake(int frames) {
        // The source has 96000 frames, so it keeps sounding through the takes made here, the
        // longest being 48000. Recording starts before the pad so that the take includes its first
        // frame.
        auto holder = jb::JavaObject::New(names::kSamplePathHolder);
        holder.Call("addDiskPath", WriteConstantWav(Path("pads/long.wav"), 96000, 0.25f, 0.25f));
        sampler.Call("load", holder.Ref());
        ASSERT_EQ(Do("startRecord"), "SUCCESS");
        sampler.Call("playSample", 0);
        // Whole blocks of 480 are rendered, so a length is rounded up: 48000 gives 100 blocks
        // exactly, while 500 would give 960 frames.
        for (int done = 0; done < frames; done += 480) Render(engine, 480);
        ASSERT_EQ(Do("stopRecord"), "SUCCESS");
    }
};

TEST_F(RecorderTest, EveryCallInTheWrongStateAnswersTheBadStatusOfTheCurrentState) {
    EXPECT_EQ(State(), "Idle");
    EXPECT_EQ(Do("stopRecord"), "BAD_STATUS_IDLE");
    EXPECT_EQ(Encode(Path("x.aac")), "BAD_STATUS_IDLE");
    EXPECT_EQ(Do("startRecord"), "SUCCESS");
    EXPECT_EQ(State(), "Recording");
    EXPECT_EQ(Do("startRecord"), "BAD_STATUS_RECORDING");
    EXPECT_EQ(Encode(Path("x.aac")), "BAD_STATUS_RECORDING");
    EXPECT_EQ(Do("stopRecord"), "SUCCESS");
    EXPECT_EQ(State(), "Pending");
    EXPECT_EQ(Do("startRecord"), "BAD_STATUS_PENDING");
    EXPECT_EQ(Do("stopRecord"), "BAD_STATUS_PENDING");
    // In Pending the take is a file on disk owned by the engine. deletePendingRecord must remove
    // that file as well as return the state to Idle.
    const std::string take = Native(engine).PendingTakePath();
    EXPECT_TRUE(fs::exists(take));
    recorder.Call("deletePendingRecord");
    EXPECT_EQ(State(), "Idle");
    EXPECT_FALSE(fs::exists(take));
    // State changes are delivered on another thread, so they are flushed before the log is
    // compared.
    Native(engine).FlushEvents();
    // Three changes for ten or so calls: the refused ones raise no event and leave the state as it
    // was.
    EXPECT_EQ(listener->Texts(),
              (std::vector<std::string>{"onRecorderStateChanged(Recording)",
                                        "onRecorderStateChanged(Pending)", "onRecorderStateChanged(Idle)"}));
    EXPECT_FALSE(fs::exists(Path("x.aac")));
}

TEST_F(RecorderTest, RecordStopEncodeGivesAnAdtsFileOfTheRecordedLength) {
    RecordTake(48000);
    // 100 blocks of 480 frames are 48000 frames, which is 1 s.
    EXPECT_FLOAT_EQ(recorder.Call<float>("getRecordingTimeInSeconds"), 1.0f);
    const std::string out = Path("records/perf-1.aac");
    fs::create_directories(fs::path(out).parent_path());
    // SUCCESS means that encoding was accepted, not that the file is finished. The wait for Idle
    // below marks the end, and the finished event has to come before it.
    EXPECT_EQ(Encode(out), "SUCCESS");
    ASSERT_TRUE(listener->WaitFor("onRecorderStateChanged(Idle)"));
    EXPECT_EQ(State(), "Idle");
    EXPECT_FLOAT_EQ(recorder.Call<float>("getEncodingProgress"), 1.0f);

    EXPECT_EQ(listener->Texts(),
              (std::vector<std::string>{"onRecorderStateChanged(Recording)",
                                        "onRecorderStateChanged(Pending)", "onRecorderStateChanged(Encoding)",
                                        "onRecorderEncodingFinished(" + out + ")",
                                        "onRecorderStateChanged(Idle)"}));
    for (const auto& h : listener->All()) EXPECT_NE(h.thread, mainThread);

    std::ifstream in(out, std::ios::binary);
    unsigned char sync[2] = {};
    in.read(reinterpret_cast<char*>(sync), 2);
    // An ADTS frame starts with twelve set bits: the whole first byte and the upper half of the
    // second. The mask drops the other four bits, which carry header fields.
    EXPECT_EQ(sync[0], 0xFF);
    EXPECT_EQ(sync[1] & 0xF0, 0xF0);
    const audio::DecodeResult decoded = audio::DecodeFile(out);
    ASSERT_TRUE(decoded.Ok()) << decoded.error;
    // AAC codes blocks of 1024 frames, so the length may be off by up to one block. Padding 48000
    // to 47 whole blocks, for example, gives 48128.
    EXPECT_NEAR(static_cast<double>(decoded.buffer->Frames()), 48000.0, 1024.0 + 1.0);

    // The saved performance plays back through player 1.
    auto players = engine.Call<jb::JavaObject>("getMultiPlayerUnit");
    auto playerListener = std::make_shared<ListenerLog>(names::kMultiPlayerListener);
    // Set before loadMusic, so that the end of loading cannot pass unheard.
    players.Call("setListener", playerListener);
    players.Call("loadMusic", 1, "file:///" + out);
    ASSERT_TRUE(playerListener->WaitFor("onLoadingStateChanged(1, false)"));
    EXPECT_NEAR(players.Call<double>("getDuration", 1), 1.0, 1024.0 / 48000 + 1e-6);
}

TEST_F(RecorderTest, AnUnwritablePathIsHeardAsAnErrorWhileStillEncodingThenThePendingTakeStays) {
    RecordTake(4800);
    std::vector<std::string> stateDuringError;
    // Asks for the state from inside the callback. This shows that the error is delivered while
    // the recorder is still Encoding, and that calling back into it from a listener works.
    listener->SetDuring([&](const ListenerLog::Heard& h) {
        if (h.method == "onRecorderError") stateDuringError.push_back(State());
    });
    const std::string blocker = WriteText(Path("a-file"), "x");
    const std::string out = blocker + "/perf.aac";  // a folder that is a file
    // RecordTake left a change to Pending in the queue or the log. Without the flush and clear,
    // the wait below could match that old event instead of the one after the failed encode.
    Native(engine).FlushEvents();
    listener->Clear();
    // The call still answers SUCCESS, since the output file is created later; the failure reaches
    // the app through the listener.
    EXPECT_EQ(Encode(out), "SUCCESS");
    ASSERT_TRUE(listener->WaitFor("onRecorderStateChanged(Pending)"));
    Native(engine).FlushEvents();
    EXPECT_EQ(listener->Texts(),
              (std::vector<std::string>{"onRecorderStateChanged(Encoding)",
                                        "onRecorderError(ENCODER_FAILED_CREATE_OUTPUT_FILE)",
                                        "onRecorderStateChanged(Pending)"}));
    EXPECT_EQ(stateDuringError, (std::vector<std::string>{"Encoding"}));
    EXPECT_EQ(State(), "Pending");
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(log.ContainsError("ENCODER_FAILED_CREATE_OUTPUT_FILE"));

    // The take is still there: a second try to a good path succeeds.
    const std::string good = Path("retry.aac");
    EXPECT_EQ(Encode(good), "SUCCESS");
    ASSERT_TRUE(listener->WaitFor("onRecorderEncodingFinished(" + good + ")"));
    EXPECT_TRUE(fs::exists(good));
    listener->SetDuring(nullptr);  // it refers to this test's locals
}

TEST_F(RecorderTest, DestroyWhileEncodingEndsCleanly) {
    RecordTake(48000);
    const std::string out = Path("late.aac");
    EXPECT_EQ(Encode(out), "SUCCESS");
    // Called without waiting for the encoder, so the second-long take may still be in work. The
    // test does not check for the finished file, as the encode may or may not have got that far,
    // but no ".part" file may remain.
    engine.Call("destroy");
    EXPECT_EQ(State(), "Idle");  // a destroyed engine's recorder answers neutrally
    EXPECT_FALSE(fs::exists(out + ".part"));
}

}  // namespace
}  // namespace platform::tonvex::testing
