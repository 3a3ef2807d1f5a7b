/*
 * Drives the recorder with the real storage, repository, capture and replay, while the audio unit,
 * the sample manager and the event senders are fakes. A take goes from Idle through Recording,
 * Pending and Saving back to Idle; a failed save returns it to Pending, where it can be saved
 * again or deleted. The clock is fixed, so ids are known in advance. A save ends when the test
 * calls unit.Complete or, if its result is already known, in the next frame.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/GameObject.h"
#include "engine/core/WallClock.h"
#include "engine/io/File.h"
#include "engine/testing/EngineTest.h"
#include "performances/core/PerformanceRecorder.h"
#include "performances/core/tests/PerformanceFakes.h"

namespace StompwellScripts::Performances {
namespace {

using engine::io::File;
using Sample::SampleGroup;
using namespace testing;
using State = PerformanceRecorderState;

// The recorder is declared after all it points to and is destroyed before them. Moving a member up
// or down can leave a pointer to a destroyed object.
class RecorderTest : public engine::testing::EngineTest {
protected:
    Journal journal;
    FakeDevice device;
    FakeSampleManager samples{journal};
    Sample::testing::FakePackManager packs;
    FakeRecorderUnit unit{journal};
    FakeAudio audio{unit};
    RecordEvents events{journal};
    RecordAmplitude amplitude{journal};
    Haptics::HapticsManager haptics{&device};
    std::unique_ptr<FilePerformanceStorage> storage;
    std::unique_ptr<PerformanceRepositoryImpl> repository;
    std::unique_ptr<SamplerPlayerInterceptorImpl> capture;
    // A plain pointer, because the component belongs to the game object created in SetUp.
    PendingPerformancePlayerBehaviour* pendingPlayer = nullptr;
    std::unique_ptr<PerformanceRecorderImpl> recorder;
    std::vector<State> states;

    std::shared_ptr<Sample::PadSample> kick = Sample::testing::Pad("Devevuz", "kick", SampleGroup::Drums, 0);
    std::shared_ptr<Sample::PadSample> snare =
        Sample::testing::Pad("Devevuz", "snare", SampleGroup::Drums, 1);
    // The final true makes this pad cut the earlier samples of its group, which the capture test
    // relies on.
    std::shared_ptr<Sample::PadSample> cut =
        Sample::testing::Pad("Devevuz", "cut", SampleGroup::Drums, 2, true);
    std::shared_ptr<Sample::PadSample> bass = Sample::testing::Pad("Devevuz", "bass", SampleGroup::Bass, 3);

    void SetUp() override {
        samples.Add("Devevuz");
        samples.Add("Other");
        // Two takes recorded without advancing this clock get the same id for the same pack, so
        // tests that save twice move it on by a second.
        engine::WallClock::Set(engine::WallClock::TimePoint(std::chrono::milliseconds(1700000000000)));
        storage = std::make_unique<FilePerformanceStorage>(&device, &samples, &packs);
        repository = std::make_unique<PerformanceRepositoryImpl>(storage.get(), DeviceTarget::Android);
        capture = std::make_unique<SamplerPlayerInterceptorImpl>(&samples);
        pendingPlayer =
            engine::GameObject::Create("PendingPlayer")->AddComponent<PendingPerformancePlayerBehaviour>();
        pendingPlayer->SetSampleManager(&samples);
        // Built last, because it takes the addresses of everything made above.
        recorder = std::make_unique<PerformanceRecorderImpl>(
            PerformanceRecorderImpl::Collaborators{&device, &samples, pendingPlayer, capture.get(), &audio,
                                                   repository.get(), &events, &amplitude, &haptics});
        recorder->OnStateChanged.Subscribe([this](State s) { states.push_back(s); });
        Frame();
    }
    // The clock is shared by the whole process, so a fixed time would leak into later tests.
    void TearDown() override { engine::WallClock::Set(std::nullopt); }

    // A take of the given length with the pads played in it; ends Pending.
    void Take(float seconds = 37.5f) {
        ASSERT_TRUE(recorder->StartRecord());
        Frame(seconds);
        // The duration comes from the unit, not from the frames run. It has to be set by hand,
        // also because one long frame is capped and advances the time by less than asked.
        unit.duration = seconds;
        ASSERT_TRUE(recorder->StopRecord());
    }
    std::vector<std::string> StepText() {
        std::vector<std::string> text;
        for (const auto& step : recorder->GetPendingPerformance().GetSteps()) {
            // Four characters hold a time below ten seconds with its hundredths: 1.230000 becomes
            // "1.23".
            std::string line = std::to_string(step.GetTime()).substr(0, 4) + ":";
            for (auto* s : step.GetSamples()) line += " " + s->FileName();
            text.push_back(line);
        }
        return text;
    }
};

TEST_F(RecorderTest, StateTable) {
    unit.startResult = RecorderResult::MediaServiceException;
    EXPECT_FALSE(recorder->StartRecord());
    EXPECT_EQ(recorder->GetState(), State::Idle);
    // The start is announced before the unit is asked, so a refused one leaves both start lines,
    // followed by the failure.
    EXPECT_EQ(journal,
              (Journal{"record_start", "ampl:record_started Devevuz", "unit:start", "record_failed"}));
    EXPECT_TRUE(log.ContainsError("An error has occured during startRecord : MediaServiceException"));

    unit.startResult = RecorderResult::Success;
    EXPECT_TRUE(recorder->StartRecord());
    // Starting while already recording answers false; from Pending or Saving it throws instead.
    EXPECT_FALSE(recorder->StartRecord());
    unit.stopResult = RecorderResult::UnexpectedFailureDuringRecord;
    // A refused stop loses the take: the recorder goes back to Idle instead of Pending, and the
    // capture is ended as well.
    EXPECT_FALSE(recorder->StopRecord());
    EXPECT_EQ(recorder->GetState(), State::Idle);
    EXPECT_FALSE(capture->IsRunning());

    unit.stopResult = RecorderResult::Success;
    Take();
    // Stopping once more in Pending is harmless and answers false, whereas in Idle or Saving it
    // throws.
    EXPECT_FALSE(recorder->StopRecord());
    EXPECT_EQ(recorder->GetTimePendingPerformanceFormat(), "00:37");
    const PendingPerformance& take = recorder->GetPendingPerformance();
    EXPECT_EQ(take.GetId(), "devevuz_1700000000000");
    // The end of the default name is a local time, which depends on the machine's zone, so it is
    // left out of the check.
    EXPECT_TRUE(take.GetDisplayName().starts_with("Devevuz_record_"));
    EXPECT_EQ(take.GetDuration(), 37);
    EXPECT_TRUE(take.GetSteps().empty());
    recorder->DeletePendingPerformance();
    EXPECT_EQ(recorder->GetState(), State::Idle);
    EXPECT_EQ(journal.back(), "unit:remove");
    // The refused start at the top adds nothing here, since the state did not change. The first
    // pair is the refused stop, and the last three are the take and its deletion.
    EXPECT_EQ(states, (std::vector<State>{State::Recording, State::Idle, State::Recording, State::Pending,
                                          State::Idle}));
}

TEST_F(RecorderTest, OperationsOutsideTheirStatesThrowTheirTexts) {
    // Compares the whole text, so rewording a message in the recorder breaks these checks.
    auto expectThrow = [](const std::function<void()>& call, const std::string& text) {
        try {
            call();
            ADD_FAILURE() << "no exception: " << text;
        } catch (const engine::Exception& e) {
            EXPECT_EQ(e.what(), text);
        }
    };
    const std::string only = " can be call only when state is ";
    expectThrow([&] { recorder->StopRecord(); },
                "Bad State : The StopRecord cannot be call when state is Idle or Saving, found : Idle");
    expectThrow([&] { recorder->GetTimeRecordFormat(); },
                "Bad State : The GetTimeRecordFormat" + only + "Recording, found : Idle");
    // Run in Idle, so what refuses these calls is the state and not their arguments: the save is
    // given an empty completion and still throws the state's text.
    const std::pair<const char*, std::function<void()>> kPendingOnly[] = {
        {"RenamePendingPerformance", [&] { recorder->RenamePendingPerformance("x"); }},
        {"StartPreviewPendingPerformance", [&] { recorder->StartPreviewPendingPerformance(); }},
        {"StopPreviewPendingPerformance", [&] { recorder->StopPreviewPendingPerformance(); }},
        {"IsPlayingPreviewPendingPerformance", [&] { recorder->IsPlayingPreviewPendingPerformance(); }},
        {"GetTimePendingPerformanceFormat", [&] { recorder->GetTimePendingPerformanceFormat(); }},
        {"SavePendingPerformance", [&] { recorder->SavePendingPerformance(nullptr); }},
        {"DeletePendingPerformance", [&] { recorder->DeletePendingPerformance(); }},
        {"GetPendingPerformance", [&] { recorder->GetPendingPerformance(); }},
    };
    for (const auto& [name, call] : kPendingOnly)
        expectThrow(call, std::string("Bad State : The ") + name + only + "Pending, found : Idle");
    expectThrow([&] { recorder->GetSavingProgress(); },
                "Bad State : The GetSavingProgress" + only + "Saving, found : Idle");

    Take();
    expectThrow(
        [&] { recorder->StartRecord(); },
        "Bad State : The StartRecord cannot be call when state is Pending or Saving, found : Pending");
    // The unit holds its completion, so the recorder stays in Saving for the checks below.
    ASSERT_TRUE(recorder->SavePendingPerformance([](bool) {}));
    expectThrow([&] { recorder->StopRecord(); },
                "Bad State : The StopRecord cannot be call when state is Idle or Saving, found : Saving");
    expectThrow([&] { recorder->DeletePendingPerformance(); },
                "Bad State : The DeletePendingPerformance" + only + "Pending, found : Saving");
}

TEST_F(RecorderTest, SavingStoresThePerformanceAndTheCompletionComesLater) {
    for (bool inside : {false, true}) {
        SCOPED_TRACE(inside ? "unit completes inside the call" : "unit completes later");
        unit.completeInsideCall = inside;
        Take();
        // Taken now, because GetPendingPerformance throws once the take has been saved.
        const std::string id = recorder->GetPendingPerformance().GetId();
        ASSERT_TRUE(recorder->RenamePendingPerformance("My beat"));
        // The refused name leaves the accepted one in place, as the stored "My beat" shows.
        EXPECT_FALSE(recorder->RenamePendingPerformance("bad!"));
        std::vector<bool> completions;
        ASSERT_TRUE(recorder->SavePendingPerformance([&](bool ok) { completions.push_back(ok); }));
        EXPECT_EQ(recorder->GetState(), State::Saving);
        // Holds for both rounds: even when the unit has finished inside the call, the caller gets
        // its answer first and its completion afterwards.
        EXPECT_TRUE(completions.empty());
        EXPECT_TRUE(File::DirectoryExists(PerformanceUtils::RecordsFolder()));
        if (!inside) unit.Complete(RecorderResult::Success);
        // Delivers the result kept back when the unit completed inside the call.
        Frame();
        EXPECT_EQ(completions, std::vector<bool>{true});
        EXPECT_EQ(recorder->GetState(), State::Idle);
        PerformancePtr saved = repository->GetPerformanceById(id);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->GetDisplayName(), "My beat");
        // Gives the take of the next round another id.
        engine::WallClock::Advance(std::chrono::seconds(1));
    }
}

TEST_F(RecorderTest, FailedSavesKeepTheTakePending) {
    Take();
    const std::string id = recorder->GetPendingPerformance().GetId();
    std::vector<bool> completions;
    auto save = [&] { return recorder->SavePendingPerformance([&](bool ok) { completions.push_back(ok); }); };

    unit.encodeResult = RecorderResult::IOFileException;  // refused at once
    // Refused at once means the answer is false and the completion is never called: the list below
    // starts with the result of the second try.
    EXPECT_FALSE(save());
    EXPECT_EQ(recorder->GetState(), State::Pending);
    EXPECT_TRUE(log.ContainsError("An error has occured when call savePendingPerformance : IOFileException"));

    unit.encodeResult = RecorderResult::Success;  // fails while encoding
    ASSERT_TRUE(save());
    unit.Complete(RecorderResult::MediaServiceException);
    EXPECT_EQ(completions, std::vector<bool>{false});
    EXPECT_EQ(recorder->GetState(), State::Pending);

    // Encoded, but the index cannot be written: nothing is listed, and the take stays pending
    // with its file, which the next Save stores without encoding it again (the unit has dropped
    // its recording by then).
    const std::string audioFile = PerformanceUtils::BuildEncodedFilePath(DeviceTarget::Android, id);
    // A folder at the index's path makes writing the index file fail, while the audio and the
    // record can still be written.
    File::CreateDirectory(FilePerformanceStorage::IndexPath());
    ASSERT_TRUE(save());
    unit.Complete(RecorderResult::Success);
    EXPECT_EQ(completions, (std::vector<bool>{false, false}));
    EXPECT_EQ(recorder->GetState(), State::Pending);
    EXPECT_FALSE(repository->GetPerformanceById(id));
    EXPECT_TRUE(File::Exists(audioFile));
    // The unit has nothing left to encode, so a further save that asked it would be answered with
    // a bad state.
    ASSERT_EQ(unit.state, RecorderState::Idle);
    ASSERT_TRUE(save());  // still failing: stays pending again
    EXPECT_EQ(recorder->GetState(), State::Saving);
    // Without an encoding there is no completion from the unit to wait for, so the result comes
    // with the next frame.
    Frame();
    EXPECT_EQ(completions, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(recorder->GetState(), State::Pending);

    File::DeleteDirectory(FilePerformanceStorage::IndexPath());
    // Cleared so that the count at the end covers the last save alone.
    journal.clear();
    ASSERT_TRUE(save());
    Frame();
    EXPECT_EQ(completions, (std::vector<bool>{false, false, false, true}));
    EXPECT_TRUE(repository->GetPerformanceById(id));
    // The take was stored from the file encoded earlier; the unit was not asked again.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "unit:encode " + id + ".aac"), 0);
}

TEST_F(RecorderTest, DeletingATakeEncodedButNotStoredRemovesItsFile) {
    Take();
    const std::string id = recorder->GetPendingPerformance().GetId();
    const std::string audioFile = PerformanceUtils::BuildEncodedFilePath(DeviceTarget::Android, id);
    // Blocks the index, so the encoding succeeds but the storing fails and leaves an audio file
    // without a listed take.
    File::CreateDirectory(FilePerformanceStorage::IndexPath());
    ASSERT_TRUE(recorder->SavePendingPerformance([](bool) {}));
    unit.Complete(RecorderResult::Success);
    ASSERT_EQ(recorder->GetState(), State::Pending);
    ASSERT_TRUE(File::Exists(audioFile));
    // The unit is already Idle here and has no recording to drop, so the recorder has to delete
    // the file itself.
    recorder->DeletePendingPerformance();
    EXPECT_EQ(recorder->GetState(), State::Idle);
    EXPECT_FALSE(File::Exists(audioFile));
    // The next take records and saves as usual.
    File::DeleteDirectory(FilePerformanceStorage::IndexPath());
    engine::WallClock::Advance(std::chrono::seconds(1));
    Take();
    ASSERT_TRUE(recorder->SavePendingPerformance([](bool) {}));
    unit.Complete(RecorderResult::Success);
    EXPECT_EQ(recorder->GetState(), State::Idle);
    // Only the second take is listed; the deleted one left no entry.
    EXPECT_EQ(repository->GetPerformances().size(), 1u);
}

TEST_F(RecorderTest, ATakeWhoseIdIsNoPlainNameIsRefusedAtOnce) {
    samples.Add("../up");
    // The id starts with the pack's id, so this one contains a path separator and cannot serve as
    // a file name.
    samples.current = "../up";
    Take();
    // The refusal is the return value; a completion called as well would fail the test.
    EXPECT_FALSE(recorder->SavePendingPerformance([](bool) { ADD_FAILURE(); }));
    EXPECT_EQ(recorder->GetState(), State::Pending);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "unit:encode ../up_1700000000000.aac"), 0);
}

TEST_F(RecorderTest, CaptureKeysStepsByHundredthsAndGroupRules) {
    ASSERT_TRUE(recorder->StartRecord());
    Frames(6, 0.2);  // a frame's time step is capped: 1.234 s in several
    Frame(0.034);
    samples.PlaySample(*kick);
    samples.PlaySample(*bass);  // same frame, other group: one step in press order
    // The two presses fall on either side of a hundredth: 1.234 rounds to 1.23 and 1.238 to 1.24,
    // so they form two steps.
    Frame(0.004);               // 1.238 s
    samples.PlaySample(*kick);
    samples.PlaySample(*snare);
    samples.PlaySample(*snare);  // a repeated sample that does not cut its group is kept twice
    samples.PlaySample(*bass);
    samples.PlaySample(*cut);  // cuts every earlier sample of its group at its key
    samples.current = "Other";
    unit.duration = 2.9f;
    ASSERT_TRUE(recorder->StopRecord());
    // At 1.24 the kick and both snares are removed by the cut, which is in their group, while the
    // bass of another group stays. The kick at 1.23 has another key and is untouched.
    EXPECT_EQ(StepText(), (std::vector<std::string>{"1.23: kick bass", "1.24: bass cut"}));
    // The pack is read when the recording stops, not when it starts.
    EXPECT_EQ(recorder->GetPendingPerformance().GetSamplePackId(), "Other");
    EXPECT_EQ(recorder->GetPendingPerformance().GetDuration(), 2);
    EXPECT_EQ(SamplerPlayerInterceptorImpl::KeyOf(0.125f), 0.12f);  // halves to even
    // 0.125 is 12.5 hundredths and goes down to the even 12; 0.135 is 13.5 and goes up to the even
    // 14.
    EXPECT_EQ(SamplerPlayerInterceptorImpl::KeyOf(0.135f), 0.14f);
    recorder->DeletePendingPerformance();
    Take(0.9f);
    // Durations are cut and not rounded, so a take of 0.9 s counts as 0 and is still accepted.
    EXPECT_EQ(recorder->GetPendingPerformance().GetDuration(), 0);
}

TEST_F(RecorderTest, UnitErrorsAreToldOnlyWhileRecording) {
    int told = 0;
    recorder->UnexpectedErrorDuringRecording.Subscribe([&] { ++told; });
    // Raised straight on the unit while the recorder is Idle throughout: what decides is the state
    // carried by the event. This one is logged but not passed on.
    unit.OnRecorderError.Raise(RecorderState::Encoding, RecorderResult::IOFileException);
    EXPECT_EQ(told, 0);
    EXPECT_TRUE(log.ContainsError(
        "An error has occured in PerformanceRecorder : state -> Encoding error : IOFileException"));
    unit.OnRecorderError.Raise(RecorderState::Recording, RecorderResult::UnexpectedFailureDuringRecord);
    EXPECT_EQ(told, 1);
}

TEST_F(RecorderTest, PreviewReplaysTheTakeAndIsRelayed) {
    ASSERT_TRUE(recorder->StartRecord());
    Frame(0.5);
    samples.PlaySample(*kick);
    unit.duration = 3;
    ASSERT_TRUE(recorder->StopRecord());
    std::vector<bool> relayed;
    recorder->OnPendingPerformancePlayerPlayingStateChanged.Subscribe([&](bool p) { relayed.push_back(p); });
    // Leaves out the recording's own lines, among them the "play:kick" of the original press.
    journal.clear();
    recorder->StartPreviewPendingPerformance();
    EXPECT_TRUE(recorder->IsPlayingPreviewPendingPerformance());
    Frames(40);
    // The replay that ran to its end leaves no "samples:stop_all", unlike one that is stopped.
    EXPECT_EQ(journal, (Journal{"record_play devevuz_1700000000000 pop_up", "play:kick"}));
    EXPECT_EQ(relayed, (std::vector<bool>{true, false}));
    recorder->StartPreviewPendingPerformance();
    ASSERT_TRUE(recorder->SavePendingPerformance([](bool) {}));  // the save stops the replay first
    EXPECT_FALSE(pendingPlayer->IsPlaying());
    // The last false comes from the save, through the same relay as a replay ending by itself.
    EXPECT_EQ(relayed, (std::vector<bool>{true, false, true, false}));
}

}  // namespace
}  // namespace StompwellScripts::Performances
