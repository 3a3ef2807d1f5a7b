// The unit adapters over the scripted SDK: the sampler's id mapping and main-thread queue, the
// players' per-index hand-off, the recorder's codes, states and encoding completion, the synth.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "audio/android/AndroidRecorderResultUtils.h"
#include "audio/android/tests/ScriptedAudioTest.h"

namespace Orvix::Audio::testing {
namespace {

using Internal::Android::AndroidRecorderResultUtils;
using Internal::iOS::IOSRecorderResultUtils;
using Native = Internal::Android::Tonvex::NativeRecorderState;

// --- sampler -------------------------------------------------------------------------------

class SamplerTest : public ScriptedAudioTest {
protected:
    // Declared before the reference below, which is bound to a unit this engine owns. Two players,
    // 56 samples, no synth (-1) and a recorder.
    std::unique_ptr<TonvexAudioEngine> audio = factory->CreateForApp(2, 56, -1, true);
    SamplerUnit& sampler = audio->GetSamplerUnit();
    std::vector<std::string> heard;  // "+id" and "-id", in order
    std::vector<LoadingResult> results;

    void SetUp() override {
        sampler.SampleStarted.Subscribe([this](const std::string& id) { heard.push_back("+" + id); });
        sampler.SampleStopped.Subscribe([this](const std::string& id) { heard.push_back("-" + id); });
    }

    // 28 internal then 24 external samples: "I0".."I27" and "E0".."E23".
    static SamplerConfiguration AppLoad() {
        // Indices follow from the order of the load: "I0" to "I27" take 0 to 27, and "E0" to "E23"
        // take 28 to 51, 52 in total. Internal paths carry no extension here, while external ones
        // already end in ".opus".
        SamplerConfiguration c;
        for (int i = 0; i < 28; ++i)
            c.AddInternal("I" + std::to_string(i), "SamplesOrvix/i" + std::to_string(i));
        for (int i = 0; i < 24; ++i)
            c.AddExternal("E" + std::to_string(i), "/packs/P/s" + std::to_string(i) + ".opus");
        return c;
    }
    LoadingCompletion Keep() {
        return [this](const LoadingResult& r) { results.push_back(r); };
    }
};

// Pins the mapping from ids to SDK indices, which is what every later start and stop depends on:
// internal samples first, external ones after them.
TEST_F(SamplerTest, InternalSamplesComeFirstWithOpusAddedAndPlayByTheirIndex) {
    sdk.ClearCalls();
    sampler.Load(AppLoad(), Keep());
    Frame();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].IsSuccess());
    const auto assets = StringArgs("SamplerUnit$SamplePathHolder.addAssetPath");
    const auto disks = StringArgs("SamplerUnit$SamplePathHolder.addDiskPath");
    ASSERT_EQ(assets.size(), 28u);
    ASSERT_EQ(disks.size(), 24u);
    EXPECT_EQ(assets[0], "SamplesOrvix/i0.opus");
    EXPECT_EQ(disks[23], "/packs/P/s23.opus");
    // The extraction must receive the very paths that the load names, extension included, or the
    // SDK would look for files that were not prepared.
    EXPECT_EQ(StringArgs("Extraction$Request.addAssetPath"), assets);
    EXPECT_EQ(sdk.Calls("Extraction.removeUnusedFiles").size(), 1u);
    EXPECT_EQ(sdk.Calls("SamplerUnit.load").size(), 1u);

    sdk.ClearCalls();
    sampler.Start("I0");
    sampler.Start("E0");
    sampler.Stop("E23");
    sampler.Start("unknown");
    sampler.Stop("unknown");
    // "E0" is the first external sample, so its index is 28 + 0 = 28, and "E23" below is 28 + 23 =
    // 51. The unknown id reaches the SDK neither as a start nor as a stop.
    EXPECT_EQ(IntArgs("SamplerUnit.playSample"), (std::vector<int>{0, 28}));
    EXPECT_EQ(IntArgs("SamplerUnit.stopSample"), (std::vector<int>{51}));
    sdk.ClearCalls();
    sampler.StopAll();
    // StopAll makes one stop call per loaded sample, in index order: 0 to 51 for 28 + 24 samples.
    const auto stops = IntArgs("SamplerUnit.stopSample");
    ASSERT_EQ(stops.size(), 52u);
    EXPECT_EQ(stops.front(), 0);
    EXPECT_EQ(stops.back(), 51);
}

TEST_F(SamplerTest, SdkThreadCallbacksArriveNextFrameInOrderAndBadIndicesAreDropped) {
    sampler.Load(AppLoad(), Keep());
    std::thread::id sdkThread;
    OnSdkThread([&] {
        sdkThread = std::this_thread::get_id();
        sdk.FireSampleStarted(3);
        sdk.FireSampleStopped(3);
        // 60 lies beyond the 52 loaded samples, so it has no id to report; it is logged instead of
        // reaching the subscribers.
        sdk.FireSampleStopped(60);
    });
    EXPECT_TRUE(heard.empty());
    Frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"+I3", "-I3"}));
    EXPECT_TRUE(log.ContainsError("Index must be in range [0; 52[ Found: 60"));
    // Makes sure the callbacks really came from another thread. On the main thread the queue would
    // run them at once, and the check for an empty list above would mean nothing.
    EXPECT_NE(sdkThread, std::this_thread::get_id());
}

// Four threads post 50 starts each, 200 in all. Their events may interleave freely, so only the
// order within one thread is checked.
TEST_F(SamplerTest, ManyCallbacksFromSeveralThreadsAllArriveInOrderPerThread) {
    sampler.Load(AppLoad(), Keep());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t] {
            // Each thread keeps to its own ten indices, t * 10 to t * 10 + 9, so the index alone
            // tells later which thread sent it. The highest is 39, inside the 52 loaded.
            for (int k = 0; k < 50; ++k) sdk.FireSampleStarted(t * 10 + (k % 10));
        });
    for (auto& t : threads) t.join();
    Frame();
    ASSERT_EQ(heard.size(), 200u);
    std::vector<std::vector<int>> perThread(4);
    for (const auto& h : heard) {
        // Turns the id back into an index. Thread 2 at k = 8 fires 28, heard as "+E0": the text
        // after the sign and the letter is 0, the letter E adds 28, then 28 / 10 = 2 gives the
        // thread and 28 % 10 = 8 the step.
        const int n = std::stoi(h.substr(2));
        const int index = h[1] == 'I' ? n : 28 + n;
        perThread[static_cast<std::size_t>(index / 10)].push_back(index % 10);
    }
    for (const auto& seq : perThread) {
        ASSERT_EQ(seq.size(), 50u);
        for (std::size_t k = 0; k < seq.size(); ++k) EXPECT_EQ(seq[k], static_cast<int>(k % 10));
    }
}

TEST_F(SamplerTest, SubscribersMayPlayAndAThrowingOneDoesNotStopTheDrain) {
    sampler.Load(AppLoad(), Keep());
    sampler.SampleStarted.Subscribe([this](const std::string& id) {
        // Calls back into the sampler from inside the drain. This works because the drain holds no
        // lock while an action runs; a held mutex would block a post made from here.
        if (id == "I1") sampler.Start("I2");
        if (id == "I4") throw std::runtime_error("subscriber failed");
    });
    sdk.ClearCalls();
    OnSdkThread([&] {
        sdk.FireSampleStarted(1);
        sdk.FireSampleStarted(4);
        sdk.FireSampleStopped(4);
    });
    Frame();
    EXPECT_EQ(IntArgs("SamplerUnit.playSample"), (std::vector<int>{2}));
    // "-I4" is still heard after the subscriber threw on "+I4": each queued action has its own
    // catch, so the exception ends that one call and not the batch.
    EXPECT_EQ(heard, (std::vector<std::string>{"+I1", "+I4", "-I4"}));
    EXPECT_TRUE(log.ContainsError("subscriber failed"));
}

TEST_F(SamplerTest, AFailedExtractionLogsAndCompletesOnceWithAFailure) {
    // Both final statuses must count as a failure, not just the one named "Error"; the successful
    // loads in these tests script "Success".
    for (const char* status : {"Error", "Done"}) {
        SCOPED_TRACE(status);
        // The fixture is shared by both passes of the loop, so the results, log and recorded calls
        // of the first must not satisfy the checks of the second.
        results.clear();
        log.Clear();
        sdk.ClearCalls();
        sdk.ScriptExtraction({"InProgress", status});
        sampler.Load(AppLoad(), Keep());
        Frames(3);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].GetStatus(), LoadingStatus::Failed);
        EXPECT_TRUE(log.ContainsError("Extraction failed"));
        EXPECT_EQ(sdk.Calls("SamplerUnit.load").size(), 1u) << "taken while its files decoded";
        // The SDK had already taken this load, yet a start is no longer forwarded once the
        // extraction has failed: the ids are gone on the adapter's side.
        sampler.Start("I0");
        EXPECT_TRUE(sdk.Calls("SamplerUnit.playSample").empty());
    }
}

TEST_F(SamplerTest, OverlappingLoadsEndWithTheLaterLoadOnly) {
    // One script per load, used in order. The first load would need longer than the second, so it
    // is still extracting when the second replaces it.
    sdk.ScriptExtraction({"InProgress", "InProgress", "InProgress", "Success"});
    sdk.ScriptExtraction({"InProgress", "Success"});
    std::vector<std::string> done;
    sampler.Load(AppLoad(), [&](const LoadingResult&) { done.push_back("first"); });
    Frame();
    SamplerConfiguration second;
    second.AddInternal("Only", "SamplesOrvix/only");
    sampler.Load(second,
                 [&](const LoadingResult& r) { done.push_back(r.IsSuccess() ? "second" : "failed"); });
    // Long enough for the first script to have run out too, so a late completion of the replaced
    // load would show up in the list.
    Frames(5);
    EXPECT_EQ(done, (std::vector<std::string>{"second"}));
    EXPECT_EQ(sdk.Calls("SamplerUnit.load").size(), 2u)
        << "each taken while its files decoded, the later last";
    sdk.ClearCalls();
    sampler.StopAll();
    // Only index 0 is stopped because the second load holds a single sample. Ids left over from
    // the first would give 52 stops.
    EXPECT_EQ(IntArgs("SamplerUnit.stopSample"), (std::vector<int>{0}));
}

// The SDK takes a load while its files decode, and plays each sample once its file is ready:
// starts and stops reach it at once.
TEST_F(SamplerTest, StartsWhileTheSoundsDecodeReachTheSdkThatHasTheLoadAlready) {
    sdk.ClearCalls();
    sdk.ScriptExtraction({"InProgress", "InProgress", "Success"});
    sampler.Load(AppLoad(), Keep());
    // Checked before a frame has passed: Load itself hands the samples to the SDK and does not
    // wait for the extraction.
    EXPECT_EQ(sdk.Calls("SamplerUnit.load").size(), 1u);
    Frame();
    sampler.Start("E0");
    sampler.Stop("I3");
    sampler.Start("unknown");
    // Ids resolve while the extraction is still in progress: "E0" to 28 and "I3" to 3. The unknown
    // id is dropped here as it is after a finished load.
    EXPECT_EQ(IntArgs("SamplerUnit.playSample"), (std::vector<int>{28}));
    EXPECT_EQ(IntArgs("SamplerUnit.stopSample"), (std::vector<int>{3}));
    Frames(5);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].IsSuccess());
    EXPECT_EQ(sdk.Calls("SamplerUnit.load").size(), 1u) << "not loaded again once decoded";

    // A failed load leaves nothing to play.
    sdk.ClearCalls();
    sdk.ScriptExtraction({"InProgress", "Error"});
    sampler.Load(AppLoad(), Keep());
    Frames(5);
    // "E2" was playable as index 30 after the successful load above. The failed reload must take
    // that earlier mapping away as well.
    sampler.Start("E2");
    EXPECT_TRUE(IntArgs("SamplerUnit.playSample").empty());
}

// --- players -------------------------------------------------------------------------------

class PlayersTest : public ScriptedAudioTest {
protected:
    std::unique_ptr<TonvexAudioEngine> audio = AppEngine();
    MultiPlayerUnit& players = audio->GetMultiPlayerUnit();
};

TEST_F(PlayersTest, IndexOutsideTheRangeFailsWithTheRangeText) {
    // Caught by hand because the message is compared too, which EXPECT_THROW does not do. FAIL
    // covers the case where nothing is thrown.
    try {
        players.GetPlayer(2);
        FAIL() << "no throw";
    } catch (const engine::ArgumentOutOfRangeException& e) {
        EXPECT_STREQ(e.what(), "Player index range: [0; 2] Found: 2");
    }
    EXPECT_THROW(players.GetPlayer(-1), engine::ArgumentOutOfRangeException);
}

// A player holds one completion at a time: a newer load replaces the waiting one, and the end of a
// load uses it up.
TEST_F(PlayersTest, LoadsCompleteOncePerIndexWithTheLatestCompletionAndReportFailures) {
    std::vector<std::string> done;
    auto keep = [&](std::string name) {
        return [&done, name](const LoadingResult& r) {
            done.push_back(name + (r.IsSuccess() ? ":ok" : ":failed"));
        };
    };
    sdk.ClearCalls();
    players.GetPlayer(0).LoadExternal("/p/first.mp3", keep("first"));
    players.GetPlayer(0).LoadExternal("/p/preview.mp3", keep("second"));
    EXPECT_EQ(sdk.MethodNames().at(0), "MultiPlayerUnit.pauseMusic");  // the load stops first
    EXPECT_EQ(sdk.Calls("MultiPlayerUnit.loadMusic").at(1).args,
              (std::vector<jb::Value>{0, std::string("file:////p/preview.mp3")}));

    OnSdkThread([&] {
        // true marks the start of a load and must complete nothing; the false for index 1 must not
        // end the load waiting on index 0.
        sdk.FireLoadingStateChanged(0, true);
        sdk.FireLoadingStateChanged(1, false);  // another player's end
    });
    Frame();
    EXPECT_TRUE(done.empty());
    // Success is judged by the duration when the load ends: 12.0 passes here, while -1.0 further
    // down makes the load a failure.
    sdk.SetPlayerDuration(0, 12.0);
    OnSdkThread([&] { sdk.FireLoadingStateChanged(0, false); });
    Frame();
    // "first" is missing because its completion was replaced; it is not told of a failure either.
    EXPECT_EQ(done, (std::vector<std::string>{"second:ok"}));

    // A file the SDK could not open: negative duration at the end of the load.
    players.GetPlayer(1).LoadExternal("/records/missing.aac", keep("missing"));
    sdk.SetPlayerDuration(1, -1.0);
    OnSdkThread([&] {
        // The end is reported twice on purpose. The first one uses up the completion, so the
        // second finds none and "missing" appears once.
        sdk.FireLoadingStateChanged(1, false);
        sdk.FireLoadingStateChanged(1, false);
    });
    Frame();
    EXPECT_EQ(done, (std::vector<std::string>{"second:ok", "missing:failed"}));
}

TEST_F(PlayersTest, SdkThreadCallbacksWaitForTheFrameAndMainThreadOnesRunAtOnce) {
    Player& p1 = players.GetPlayer(1);
    std::vector<std::string> heard;
    p1.PlayingStateChanged.Subscribe([&](Player& p, bool playing) {
        // Compares addresses: the event must hand over the same Player object that GetPlayer
        // returned, not another one for the same index.
        heard.push_back(std::string(&p == &p1 ? "p1 " : "other ") + (playing ? "playing" : "stopped"));
    });
    p1.EndOfFileReached.Subscribe([&](Player&) { heard.push_back("end"); });
    // Subscribed only to catch callbacks sent to the wrong player; "p0" must not appear in the
    // list.
    players.GetPlayer(0).PlayingStateChanged.Subscribe([&](Player&, bool) { heard.push_back("p0"); });

    OnSdkThread([&] {
        sdk.FirePlayingStateChanged(1, true);
        sdk.FirePlayingStateChanged(1, false);
        sdk.FireEndOfFileReached(1);
    });
    EXPECT_TRUE(heard.empty());
    Frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"p1 playing", "p1 stopped", "end"}));
    // Fired from the test's own thread, which is the main thread for the queue, so it is heard
    // without a Frame.
    sdk.FirePlayingStateChanged(1, true);
    EXPECT_EQ(heard.back(), "p1 playing");

    sdk.ClearCalls();
    p1.Stop();
    // Stopping is made of two SDK calls, a pause and then a seek of player 1 to 0.0, so that the
    // next play starts from the beginning.
    EXPECT_EQ(sdk.MethodNames(),
              (std::vector<std::string>{"MultiPlayerUnit.pauseMusic", "MultiPlayerUnit.seek"}));
    EXPECT_EQ(sdk.Calls("MultiPlayerUnit.seek").at(0).args, (std::vector<jb::Value>{1, 0.0f}));
    sdk.SetPlayerPosition(1, 3.5);
    EXPECT_FLOAT_EQ(p1.GetCurrentTime(), 3.5f);
}

// --- recorder ------------------------------------------------------------------------------

TEST(RecorderCodes, NativeCodesStatesAndIosCodesMapByTheirTables) {
    // Several codes share a result: 5 and 6 are both file errors, and 8, 9 and -1 all end as
    // NotWrappedException. The table is therefore not reversible.
    const std::pair<int, RecorderResult> native[] = {
        {0, RecorderResult::Success},
        {1, RecorderResult::BadStateIsIdle},
        {2, RecorderResult::BadStateIsRecording},
        {3, RecorderResult::BadStateIsPending},
        {4, RecorderResult::BadStateIsEncoding},
        {5, RecorderResult::IOFileException},
        {6, RecorderResult::IOFileException},
        {7, RecorderResult::MediaServiceException},
        {8, RecorderResult::NotWrappedException},
        {9, RecorderResult::NotWrappedException},
        {-1, RecorderResult::NotWrappedException},
    };
    for (const auto& [code, result] : native)
        EXPECT_EQ(AndroidRecorderResultUtils::GetRecorderResultFromNative(code), result) << code;

    EXPECT_EQ(AndroidRecorderResultUtils::ConvertNativeRecorderState(Native::Pending),
              RecorderState::Pending);
    EXPECT_EQ(AndroidRecorderResultUtils::ConvertNativeRecorderState(Native::Encoding),
              RecorderState::Encoding);
    try {
        // A state without a mapping must throw, with its number in the text, whereas an unmapped
        // result code falls back to NotWrappedException.
        AndroidRecorderResultUtils::ConvertNativeRecorderState(static_cast<Native>(7));
        FAIL() << "no throw";
    } catch (const engine::Exception& e) {
        EXPECT_STREQ(e.what(), "Unknown NativeRecorderState : 7");
    }

    // The code packs four ASCII letters with the first in the highest byte: 0x73 's', 0x72 'r',
    // 0x62 'b', 0x73 's'.
    EXPECT_EQ(IOSRecorderResultUtils::GetRecorderResultFromCode(0x73726273),
              RecorderResult::BadStateIsIdle);  // 'srbs'
    EXPECT_EQ(IOSRecorderResultUtils::GetRecorderResultFromCode(0x73616472),
              RecorderResult::StopEngineCallDuringRecord);
    EXPECT_EQ(IOSRecorderResultUtils::GetRecorderResultFromCode(0x66746372),
              RecorderResult::IOFileException);  // 'ftcr'
    EXPECT_EQ(IOSRecorderResultUtils::GetRecorderResultFromCode(0), RecorderResult::Success);
    // The same letters as 'srbs' with the middle two swapped: the match is on the whole value, so
    // a near miss gets the fallback.
    EXPECT_EQ(IOSRecorderResultUtils::GetRecorderResultFromCode(0x73627273),
              RecorderResult::NotWrappedException);  // 'sbrs'
}

class RecorderTest : public ScriptedAudioTest {
protected:
    std::unique_ptr<TonvexAudioEngine> audio = AppEngine();
    RecorderUnit& recorder = audio->GetRecorderUnit();
    std::vector<std::string> heard;

    void SetUp() override {
        recorder.OnRecorderStateChanged.Subscribe(
            [this](RecorderState s) { heard.push_back("state " + std::to_string(static_cast<int>(s))); });
        recorder.OnRecorderError.Subscribe([this](RecorderState s, RecorderResult r) {
            heard.push_back("error " + std::to_string(static_cast<int>(s)) + " " +
                            std::to_string(static_cast<int>(r)));
        });
    }
    std::function<void(RecorderResult)> Completion(const std::string& name) {
        // The name is captured by copy because the completion may run in a later frame, long after
        // the caller's string is gone.
        return [this, name](RecorderResult r) {
            heard.push_back(name + " " + std::to_string(static_cast<int>(r)));
        };
    }
};

TEST_F(RecorderTest, ResultsAndStateAreTranslated) {
    // Only stopRecord is scripted; startRecord keeps the default answer, which is a success.
    sdk.ScriptRecorderResult("stopRecord", "BAD_STATUS_IDLE");
    EXPECT_EQ(recorder.StartRecord(), RecorderResult::Success);
    EXPECT_EQ(recorder.StopRecord(), RecorderResult::BadStateIsIdle);
    sdk.SetRecorderState("Recording");
    sdk.SetRecordingTime(4.5f);
    sdk.SetEncodingProgress(0.25f);
    EXPECT_EQ(recorder.GetState(), RecorderState::Recording);
    EXPECT_FLOAT_EQ(recorder.GetRecordDuration(), 4.5f);
    EXPECT_FLOAT_EQ(recorder.GetEncodeProgress(), 0.25f);
    recorder.RemovePendingRecord();
    EXPECT_EQ(sdk.Calls("AudioRecorderUnit.deletePendingRecord").size(), 1u);
}

TEST_F(RecorderTest, AnErrorWhileEncodingEndsTheCompletionOnceBeforeTheEvent) {
    EXPECT_EQ(recorder.EncodePendingRecord("/records/a.aac", Completion("done")), RecorderResult::Success);
    EXPECT_EQ(StringArgs("AudioRecorderUnit.encodePendingRecord"),
              (std::vector<std::string>{"/records/a.aac"}));
    sdk.SetRecorderState("Encoding");
    OnSdkThread([&] { sdk.FireRecorderError("ENCODER_FAILED_CREATE_OUTPUT_FILE"); });
    // The state changes between the error and the frame that delivers it. The event must still
    // carry 3, the state at the moment of the error, not 2, the state when it is delivered.
    sdk.SetRecorderState("Pending");
    EXPECT_TRUE(heard.empty());
    Frame();
    // The order matters: the completion hears code 5 first, then the event follows with the state
    // and the same code.
    EXPECT_EQ(heard, (std::vector<std::string>{"done 5", "error 3 5"}));
    // A late finish after the error finds no completion to call, so the list stays at two entries.
    OnSdkThread([&] { sdk.FireRecorderEncodingFinished("/records/a.aac"); });
    Frame();
    EXPECT_EQ(heard.size(), 2u);
}

// An error ends the held completion only when it arrives in the encoding state. Here the state is
// recording, so just the event is heard and the completion waits for its own finish.
TEST_F(RecorderTest, AnErrorWhileRecordingKeepsTheHeldCompletion) {
    recorder.EncodePendingRecord("/records/b.aac", Completion("done"));
    sdk.SetRecorderState("Recording");
    OnSdkThread([&] { sdk.FireRecorderError("ENCODER_UNKNOWN_ERROR"); });
    Frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"error 1 7"}));
    OnSdkThread([&] { sdk.FireRecorderEncodingFinished("/records/b.aac"); });
    Frame();
    EXPECT_EQ(heard.back(), "done 0");
}

TEST_F(RecorderTest, ARefusedEncodeLeavesTheRunningEncodingsCompletion) {
    recorder.EncodePendingRecord("/records/c.aac", Completion("first"));
    // Scripted after the first call, so only the second encode is refused.
    sdk.ScriptRecorderResult("encodePendingRecord", "BAD_STATUS_ENCODING");
    EXPECT_EQ(recorder.EncodePendingRecord("/records/d.aac", Completion("second")),
              RecorderResult::BadStateIsEncoding);
    OnSdkThread([&] { sdk.FireRecorderEncodingFinished("/records/c.aac"); });
    Frame();
    // "second" is not called at all: the refusal is told by the return value, and storing its
    // completion would have lost "first".
    EXPECT_EQ(heard, (std::vector<std::string>{"first 0"}));
}

TEST_F(RecorderTest, NotificationsComeInOrderNextFrameOrAtOnceOnTheMainThread) {
    // With no encode started there is nobody to tell, and this finish must leave no entry in front
    // of the two states.
    OnSdkThread([&] { sdk.FireRecorderEncodingFinished("/x.aac"); });  // no completion: nothing
    OnSdkThread([&] {
        sdk.FireRecorderStateChanged("Recording");
        sdk.FireRecorderStateChanged("Pending");
    });
    EXPECT_TRUE(heard.empty());
    Frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"state 1", "state 2"}));
    sdk.FireRecorderStateChanged("Encoding");
    EXPECT_EQ(heard.back(), "state 3");
}

// The handler that throws on the recording state must cost neither the entry for that state nor
// the idle notification queued after it.
TEST_F(RecorderTest, AThrowingSubscriberDoesNotStopTheOtherNotifications) {
    recorder.OnRecorderStateChanged.Subscribe([](RecorderState s) {
        if (s == RecorderState::Recording) throw std::runtime_error("handler failed");
    });
    OnSdkThread([&] {
        sdk.FireRecorderStateChanged("Recording");
        sdk.FireRecorderStateChanged("Idle");
    });
    Frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"state 1", "state 0"}));
    EXPECT_TRUE(log.ContainsError("handler failed"));
}

// --- synth ---------------------------------------------------------------------------------

class SynthTest : public ScriptedAudioTest {
protected:
    // Only a synth with two tracks: zero players, zero samples and no recorder.
    std::unique_ptr<TonvexAudioEngine> audio = factory->CreateForGame(0, 0, 2, false);
    SamplingSynthUnit& synth = audio->GetSamplingSynthUnit();
};

TEST_F(SynthTest, StopAllNotesCoversEveryTrackAndLoadsNameTheConfigFile) {
    // Raises the count from the 2 tracks given at creation, so the four stops below show that the
    // current number is used: tracks 0 to 3, one call each.
    synth.SetNumberTracks(4);
    sdk.ClearCalls();
    synth.StopAllNotes(true);
    EXPECT_EQ(IntArgs("SamplingSynthUnit.stopAllNotes"), (std::vector<int>{0, 1, 2, 3}));
    synth.PedalOn(1);
    EXPECT_EQ(sdk.Calls("SamplingSynthUnit.setPedalStatus").at(0).args, (std::vector<jb::Value>{1, true}));

    // The scripted notes serve whichever instrument is loaded next, which is why the external load
    // of "/data/Organ" also asks for the "Piano" files below.
    sdk.SetInstrumentNotes({"Piano/060_127.mp3", "Piano/061_127.mp3"});
    std::vector<LoadingStatus> done;
    synth.LoadInternal("Piano", [&](const LoadingResult& r) { done.push_back(r.GetStatus()); });
    synth.LoadExternal("/data/Organ", [&](const LoadingResult& r) { done.push_back(r.GetStatus()); });
    EXPECT_EQ(StringArgs("SamplingSynthUnit.createInternalInstrument"),
              (std::vector<std::string>{"Piano/instrument_config.json"}));
    EXPECT_EQ(StringArgs("SamplingSynthUnit.createExternalInstrument"),
              (std::vector<std::string>{"/data/Organ/instrument_config.json"}));
    // The kind of load decides where the notes are extracted from: asset paths for the internal
    // one, disk paths for the external one.
    EXPECT_EQ(StringArgs("Extraction$Request.addAssetPath"),
              (std::vector<std::string>{"Piano/060_127.mp3", "Piano/061_127.mp3"}));
    EXPECT_EQ(StringArgs("Extraction$Request.addDiskPath"),
              (std::vector<std::string>{"Piano/060_127.mp3", "Piano/061_127.mp3"}));
    // No Frame has run since the loads: an unscripted extraction finishes within the call, so the
    // first load is complete before the second starts and is not replaced by it.
    EXPECT_EQ(done, (std::vector<LoadingStatus>{LoadingStatus::Ok, LoadingStatus::Ok}));
    EXPECT_EQ(sdk.Calls("SamplingSynthUnit.load").size(), 2u);
}

TEST_F(SynthTest, AFailedExtractionLogsAndCompletesOnceWithAFailure) {
    sdk.ScriptExtraction({"InProgress", "Error"});
    std::vector<LoadingStatus> done;
    synth.LoadInternal("Piano", [&](const LoadingResult& r) { done.push_back(r.GetStatus()); });
    Frames(3);
    EXPECT_EQ(done, (std::vector<LoadingStatus>{LoadingStatus::Failed}));
    EXPECT_TRUE(log.ContainsError("Extraction failed"));
    // Unlike the sampler, the synth gives its instrument to the SDK only after the extraction
    // succeeded, so a failure leaves no load call.
    EXPECT_TRUE(sdk.Calls("SamplingSynthUnit.load").empty());
}

}  // namespace
}  // namespace Orvix::Audio::testing

namespace Orvix::Audio::testing {
namespace {

// --- lifetimes -----------------------------------------------------------------------------

using LifetimeTest = ScriptedAudioTest;

TEST_F(LifetimeTest, TheEngineMayGoWhileTheSdkKeepsCalling) {
    auto audio = AppEngine();
    SamplerConfiguration c;
    c.AddInternal("A", "SamplesOrvix/a");
    // A load without a completion is allowed; this test needs only the sample at index 0.
    audio->GetSamplerUnit().Load(c, nullptr);
    std::atomic<bool> stop{false};
    std::thread sdkThread([&] {
        // Keeps the three kinds of callback coming without a pause, so that some are in flight or
        // queued when the engine goes.
        while (!stop) {
            sdk.FireSampleStarted(0);
            sdk.FirePlayingStateChanged(0, true);
            sdk.FireRecorderStateChanged("Recording");
        }
    });
    for (int i = 0; i < 5; ++i) Frame();
    audio.reset();
    for (int i = 0; i < 3; ++i) Frame();
    stop = true;
    // The thread uses locals of this test by reference, so it must end before they do; destroying
    // a thread that is still joinable would also terminate the program.
    sdkThread.join();
    EXPECT_EQ(root->childCount(), 0u);  // the hand-offs went with the engine
}

TEST_F(LifetimeTest, AHostDestroyedFirstLeavesTheEngineSafeAndLoadsFail) {
    auto audio = AppEngine();
    engine::GameObject::Destroy(root);
    Frame();
    std::vector<LoadingStatus> done;
    SamplerConfiguration c;
    c.AddInternal("A", "SamplesOrvix/a");
    audio->GetSamplerUnit().Load(c, [&](const LoadingResult& r) { done.push_back(r.GetStatus()); });
    // The failure is there right after Load, with no frame in between: without the host nothing
    // could run the load later, and the caller would wait forever.
    EXPECT_EQ(done, (std::vector<LoadingStatus>{LoadingStatus::Failed}));
    // Has no result to compare: the callback simply has to return although the host and its scene
    // objects are gone.
    sdk.FireSampleStarted(0);
    audio->Destroy();
    audio.reset();
    Frame();
}

TEST_F(LifetimeTest, ACompletionMayStartTheNextLoad) {
    auto audio = AppEngine();
    SamplerUnit& sampler = audio->GetSamplerUnit();
    SamplerConfiguration first, second;
    first.AddInternal("A", "SamplesOrvix/a");
    second.AddExternal("B", "/p/b.opus");
    std::vector<std::string> done;
    sdk.ScriptExtraction({"InProgress", "Success"});
    sdk.ScriptExtraction({"InProgress", "Success"});
    sampler.Load(first, [&](const LoadingResult&) {
        done.push_back("first");
        // Started from inside the completion of the first load, so finishing that load must not
        // afterwards discard the new one or its completion.
        sampler.Load(second, [&](const LoadingResult&) { done.push_back("second"); });
    });
    Frames(4);
    EXPECT_EQ(done, (std::vector<std::string>{"first", "second"}));
    sdk.ClearCalls();
    sampler.Start("B");
    // "B" has index 0, not 1: the second load replaces the ids of the first instead of adding to
    // them.
    EXPECT_EQ(IntArgs("SamplerUnit.playSample"), (std::vector<int>{0}));
}

}  // namespace
}  // namespace Orvix::Audio::testing
