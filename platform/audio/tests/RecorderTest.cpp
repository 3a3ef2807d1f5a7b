/*
 * Drives the recorder through an offline audio system in which the tests render every block
 * themselves, so that a take's length in frames is known exactly. The fixture tests walk the path
 * of record, stop, then encode or delete, and compare both the current state and the sequence of
 * state events gathered by the collector. Encoding ends after its call has returned, so a test
 * waits for events before it looks at the state or the files. The last tests need no fixture: they
 * cover the clean-up at construction, the result mapping and a missing input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>

#include "engine/core/Log.h"
#include "engine/testing/TestFolders.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Decoder.h"
#include "platform/audio/tests/AudioFixtures.h"
#include "platform/audio/tests/EventCollector.h"

namespace platform::audio {
namespace {

namespace fs = std::filesystem;
using Kind = AudioEvent::Kind;
using S = RecorderState;
using R = RecorderResult;

class RecorderFlow : public ::testing::Test {
protected:
    // Members are destroyed in reverse order: the system goes first, while the collector it
    // reports to and the folders it works in still exist.
    engine::testing::TestFolders folders;
    engine::LogCapture log;
    fixtures::EventCollector events;
    std::unique_ptr<AudioSystem> system;
    // Obtained from system and usable only as long as that lives; the fixture never deletes it.
    Recorder* recorder = nullptr;
    // Room for exactly the 256 frames RenderBlocks asks for; the two numbers must change together.
    std::vector<float> block = std::vector<float>(256 * kChannels);

    void SetUp() override {
        AudioSystemConfig config;
        config.output.kind = OutputKind::Offline;
        config.workFolder = (folders.root() / "takes").string();
        system = std::make_unique<AudioSystem>(config, events.Handler());
        recorder = system->GetRecorder();
        ASSERT_NE(recorder, nullptr);
        // Slot 0 gets a 330 Hz sine with a peak of 0.4, the figures from which the round-trip test
        // computes its expected sample.
        system->GetMixer().SetSamples({fixtures::Sine(5.0, 330.0, 0.4f)});
    }
    void RenderBlocks(int n) {
        for (int i = 0; i < n; ++i) system->RenderOffline(block.data(), 256);
    }
    // Leaves a pending take of blocks * 256 frames. Recording starts before the sample is played,
    // so the sound's first frame is also the take's.
    void RecordTake(int blocks) {
        ASSERT_EQ(recorder->StartRecord(), R::Success);
        system->GetMixer().PlaySample(0);
        RenderBlocks(blocks);
        ASSERT_EQ(recorder->StopRecord(), R::Success);
        RenderBlocks(2);  // after the stop: not part of the take
    }
    // Lists the state changes since the fixture was set up, in the order they were collected. The
    // flush comes first so that events still queued are counted.
    std::vector<int> States() {
        system->Notifier().Flush();
        std::vector<int> out;
        for (const auto& e : events.Events())
            if (e.kind == Kind::RecorderStateChanged) out.push_back(e.value);
        return out;
    }
};

TEST_F(RecorderFlow, RecordStopEncodeRoundTripKeepsTheRecordedLength) {
    RecordTake(300);  // 76800 frames, 1.6 s
    EXPECT_EQ(recorder->State(), S::Pending);
    EXPECT_EQ(recorder->PendingFrames(), 300u * 256u);
    EXPECT_FLOAT_EQ(recorder->RecordingTimeInSeconds(), 300.0f * 256.0f / 48000.0f);
    const std::string take = recorder->PendingTakePath();
    EXPECT_TRUE(fs::exists(take));

    const std::string out = (folders.root() / "records" / "perf.aac").string();
    fs::create_directories(fs::path(out).parent_path());
    // Starts as a value the check below refuses, so a listener that never ran fails the test too.
    S stateWhenFinished = S::Idle;
    events.Before([&](const AudioEvent& e) {
        if (e.kind == Kind::RecorderEncodingFinished) stateWhenFinished = recorder->State();
    });
    ASSERT_EQ(recorder->EncodePendingRecord(out), R::Success);
    ASSERT_TRUE(events.WaitFor(Kind::RecorderEncodingFinished));
    // The fourth change is the return to Idle, which follows the finished event; reading State()
    // after the finished event alone could still give Encoding.
    ASSERT_TRUE(events.WaitFor(Kind::RecorderStateChanged, 4));
    EXPECT_EQ(stateWhenFinished, S::Encoding);
    EXPECT_EQ(recorder->State(), S::Idle);
    EXPECT_FLOAT_EQ(recorder->EncodingProgress(), 1.0f);
    EXPECT_FALSE(fs::exists(take));
    EXPECT_FALSE(fs::exists(out + ".part"));

    std::string finished;
    for (const auto& e : events.Events())
        if (e.kind == Kind::RecorderEncodingFinished) finished = e.text;
    EXPECT_EQ(finished, out);
    EXPECT_EQ(States(),
              (std::vector<int>{int(S::Recording), int(S::Pending), int(S::Encoding), int(S::Idle)}));

    std::ifstream in(out, std::ios::binary);
    unsigned char sync[2] = {};
    in.read(reinterpret_cast<char*>(sync), 2);
    // An ADTS frame of AAC opens with twelve set bits: all of the first byte and the upper half of
    // the second.
    EXPECT_EQ(sync[0], 0xFF);
    EXPECT_EQ(sync[1] & 0xF0, 0xF0);
    const DecodeResult decoded = DecodeFile(out);
    ASSERT_TRUE(decoded.Ok()) << decoded.error;
    const auto recorded = static_cast<long>(300 * 256);
    // AAC codes 1024 frames at a time. The take is 76800 frames, or 75 such units, and less than
    // one extra unit is accepted: 76800 to 77823.
    EXPECT_GE(static_cast<long>(decoded.buffer->Frames()), recorded);
    EXPECT_LT(static_cast<long>(decoded.buffer->Frames()), recorded + 1024);
    // Lined up with what was played: the sine's peak shows at the same place.
    const auto& samples = decoded.buffer->samples;
    // One period is 48000 / 330 = 145.5 frames, so frame 36 lies about a quarter in, at the peak
    // near 0.4. The index is doubled because the samples are interleaved stereo, and the tolerance
    // leaves room for lossy coding.
    EXPECT_NEAR(samples[2 * 36], 0.4f * std::sin(2.0 * M_PI * 330.0 * 36 / 48000.0), 0.05);
}

TEST_F(RecorderFlow, AnUnwritableOutputIsReportedWhileEncodingAndLeavesTheTakePending) {
    RecordTake(40);
    // An ordinary file stands where the output's folder should be, so creating the output fails
    // whatever rights the test runs with.
    const std::string blocker = fixtures::WriteText((folders.root() / "not-a-folder").string(), "x");
    const std::string out = blocker + "/perf.aac";
    S stateWhenError = S::Idle;
    events.Before([&](const AudioEvent& e) {
        if (e.kind == Kind::RecorderError) stateWhenError = recorder->State();
    });
    // The call itself succeeds; the failure to create the file arrives later, as an error event.
    ASSERT_EQ(recorder->EncodePendingRecord(out), R::Success);
    ASSERT_TRUE(events.WaitFor(Kind::RecorderError));
    // Here the fourth change is the way back from Encoding to Pending.
    ASSERT_TRUE(events.WaitFor(Kind::RecorderStateChanged, 4));
    EXPECT_EQ(stateWhenError, S::Encoding);
    EXPECT_EQ(recorder->State(), S::Pending);
    int error = -1;
    for (const auto& e : events.Events())
        if (e.kind == Kind::RecorderError) error = e.value;
    EXPECT_EQ(error, int(R::EncoderFailedCreateOutputFile));
    EXPECT_STREQ(ToString(R::EncoderFailedCreateOutputFile), "ENCODER_FAILED_CREATE_OUTPUT_FILE");
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(out + ".part"));
    EXPECT_TRUE(log.ContainsError("ENCODER_FAILED_CREATE_OUTPUT_FILE"));

    // The failed encoding must not cost the recording: the take is still on disk until it is
    // deleted explicitly, which also brings the fifth state change, to Idle.
    const std::string take = recorder->PendingTakePath();
    EXPECT_TRUE(fs::exists(take));
    EXPECT_EQ(recorder->DeletePendingRecord(), R::Success);
    EXPECT_FALSE(fs::exists(take));
    EXPECT_EQ(recorder->State(), S::Idle);
    EXPECT_EQ(States(), (std::vector<int>{int(S::Recording), int(S::Pending), int(S::Encoding),
                                          int(S::Pending), int(S::Idle)}));
}

// A refused call must leave the state as it was, since the following calls count on it. The test
// passes through Idle, Recording, Pending and Encoding in that order and tries the calls that do
// not fit each one.
TEST_F(RecorderFlow, CallsInTheWrongStateAnswerTheCurrentStatesBadStatus) {
    const std::string out = (folders.root() / "x.aac").string();
    EXPECT_EQ(recorder->StopRecord(), R::BadStatusIdle);
    EXPECT_EQ(recorder->EncodePendingRecord(out), R::BadStatusIdle);
    EXPECT_EQ(recorder->DeletePendingRecord(), R::BadStatusIdle);
    ASSERT_EQ(recorder->StartRecord(), R::Success);
    EXPECT_EQ(recorder->StartRecord(), R::BadStatusRecording);
    EXPECT_EQ(recorder->EncodePendingRecord(out), R::BadStatusRecording);
    EXPECT_EQ(recorder->DeletePendingRecord(), R::BadStatusRecording);
    RenderBlocks(8);
    ASSERT_EQ(recorder->StopRecord(), R::Success);
    EXPECT_EQ(recorder->StartRecord(), R::BadStatusPending);
    EXPECT_EQ(recorder->StopRecord(), R::BadStatusPending);

    // Hold the listener inside the finished event: the state still reads Encoding there.
    std::promise<void> release;
    // Shared, so that the listener can hold its own copy and wait on it, while the promise stays
    // with the test.
    auto held = release.get_future().share();
    events.Before([held](const AudioEvent& e) {
        if (e.kind == Kind::RecorderEncodingFinished) held.wait();
    });
    ASSERT_EQ(recorder->EncodePendingRecord(out), R::Success);
    EXPECT_EQ(recorder->EncodePendingRecord(out), R::BadStatusEncoding);
    EXPECT_EQ(recorder->StartRecord(), R::BadStatusEncoding);
    EXPECT_EQ(recorder->DeletePendingRecord(), R::BadStatusEncoding);
    // Has to come before the wait below: the change to Idle cannot happen while the listener is
    // still held.
    release.set_value();
    ASSERT_TRUE(events.WaitFor(Kind::RecorderStateChanged, 4));
    EXPECT_EQ(recorder->State(), S::Idle);

    // A second take starts clean.
    RecordTake(4);
    // Only the four new blocks count, none of the eight from the take before.
    EXPECT_EQ(recorder->PendingFrames(), 4u * 256u);
}

// The constructor does the clean-up, so the files are written before the recorder is made and
// checked right after it.
TEST(RecorderStart, TakesLeftByAnEarlierRunAreRemovedAndOtherFilesKept) {
    engine::testing::TestFolders folders;
    const fs::path work = folders.root() / "takes";
    fs::create_directories(work);
    fixtures::WriteText((work / "take-3.pcm").string(), "old");
    fixtures::WriteText((work / "notes.txt").string(), "keep");
    Mixer mixer;
    EventNotifier notifier(&mixer, nullptr);
    Recorder recorder(mixer, notifier, work.string());
    EXPECT_FALSE(fs::exists(work / "take-3.pcm"));
    EXPECT_TRUE(fs::exists(work / "notes.txt"));
}

// Pins the names too: a state prints in mixed case, a result in capitals with underscores.
TEST(RecorderResults, EncodeErrorsMapToTheirResults) {
    EXPECT_EQ(ToRecorderResult(EncodeError::None), R::Success);
    EXPECT_EQ(ToRecorderResult(EncodeError::CreateOutputFile), R::EncoderFailedCreateOutputFile);
    EXPECT_EQ(ToRecorderResult(EncodeError::ReadInputFile), R::EncoderFailedReadInputFile);
    EXPECT_EQ(ToRecorderResult(EncodeError::Codec), R::EncoderMediaCodecError);
    EXPECT_EQ(ToRecorderResult(EncodeError::Unknown), R::EncoderUnknownError);
    EXPECT_STREQ(ToString(S::Encoding), "Encoding");
    EXPECT_STREQ(ToString(R::BadStatusPending), "BAD_STATUS_PENDING");
}

TEST(EncoderInput, AMissingTakeIsAReadError) {
    engine::testing::TestFolders folders;
    // The output would go straight into the test's root folder, so the absent input is what must
    // be reported, not a failure to create the output.
    const auto outcome =
        EncodePcmFile((folders.root() / "none.pcm").string(), (folders.root() / "o.aac").string());
    EXPECT_EQ(outcome.error, EncodeError::ReadInputFile);
}

}  // namespace
}  // namespace platform::audio
