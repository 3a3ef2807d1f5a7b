/*
 * Implements the interfaces that the performance classes depend on, so a test can choose the
 * answers and read back what was called. Journalling classes hold a reference to a journal owned
 * by the test, which must be declared before them and outlive them. The recorder unit and the
 * engine player keep the completion they are handed until the test runs it through Complete or
 * FinishLoad, so a test can act between a request and its answer. Public fields set answers and
 * can be changed between calls. The device and the audio front write nothing to the journal.
 */
#pragma once
// Recording stand-ins for what the performance services work with. Calls land in one journal,
// so the order across services shows ("record_start", "unit:encode ...", "play:kick").
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "audio/services/NativeAudioManager.h"
#include "engine/core/Exception.h"
#include "engine/io/File.h"
#include "pad/sample_manager/ISampleManager.h"
#include "pad/sample_manager/testing/SilentSampleManager.h"
#include "pad/sample_manager/tests/SampleFakes.h"
#include "performances/core/PerformancePlayer.h"
#include "performances/core/PerformanceRecorder.h"
#include "services/events/testing/SilentAmplitudeSender.h"
#include "services/events/testing/SilentEventManager.h"

namespace StompwellScripts::Performances::testing {

using Journal = std::vector<std::string>;
using Orvix::Audio::RecorderResult;
using Orvix::Audio::RecorderState;

// The fields are read at each call, so a test can change them after the object under test has been
// built. IsEditor and GetRuntimeType both follow runtime, while target is independent and stays
// Android unless set too.
class FakeDevice final : public DeviceManager {
public:
    RuntimeType runtime = RuntimeType::Android;
    DeviceTarget target = DeviceTarget::Android;
    std::string GetDeviceType() const override { return "test"; }
    std::string GetDeviceCountryCode() const override { return "US"; }
    std::string GetLangCode() const override { return "en"; }
    std::string GetDeviceCountryName() const override { return "United States"; }
    bool IsEditor() const override { return runtime == RuntimeType::Editor; }
    Orvix::Kit::BaseKit::ScreenRatio GetScreenRatio() const override { return {}; }
    bool IsDevelopmentBuild() const override { return false; }
    RuntimeType GetRuntimeType() const override { return runtime; }
    DeviceTarget GetDeviceTarget() const override { return target; }
    std::string GetDeviceVersion() const override { return "1"; }
    Orvix::Kit::BaseKit::ScreenQuality ReadScreenQuality() const override { return {}; }
};

// Derives the texts from the id, so a failure names the pack it came from: "Devevuz" gives
// "Devevuz-cover-small" and "Devevuz-data". The three scales of a cover size share one name.
inline std::shared_ptr<Content::Data::SamplePack> MakePack(const std::string& id) {
    auto images = std::make_shared<Content::Data::SamplePackImages>();
    images->Small1x = images->Small2x = images->Small3x = id + "-cover-small";
    images->Medium1x = images->Medium2x = images->Medium3x = id + "-cover-medium";
    return std::make_shared<Content::Data::SamplePack>(
        id, id, "Artist", Content::Data::SamplePackDifficulty::Easy, id + "-preview", 10.0f, 3, true, images,
        id + "-data", id + "-samples");
}

// Plays by journal line and raises the pad-playing event as the real front does.
class FakeSampleManager final : public Sample::testing::PackShelfSampleManager {
public:
    // Names a current pack without putting one on the shelf. The test must Add("Devevuz") itself
    // before anything looks that pack up.
    explicit FakeSampleManager(Journal& journal) : _journal(journal) { current = "Devevuz"; }

    // Adding an id again replaces its pack with a new object; the current pack stays as it was.
    void Add(const std::string& id) { packs[id] = MakePack(id); }
    void PlaySample(const Sample::ISample& sample) override {
        // The line is written before the event is raised, so whatever a subscriber adds to the
        // journal comes after "play:".
        _journal.push_back("play:" + sample.FileName());
        // A sample that is not a PadSample is journalled but raises nothing. The cast drops const
        // because the event hands its subscribers a non-const pointer.
        if (auto* pad = dynamic_cast<const Sample::PadSample*>(&sample))
            PadSamplePlayingEvent.Raise(const_cast<Sample::PadSample*>(pad));
    }
    void StopAllSamples() override { _journal.push_back("samples:stop_all"); }
    // Accepts an id that is not on the shelf as well. The journal line tells a switch made through
    // this call from one a test makes by assigning current directly, which leaves no line.
    bool SetCurrentSamplePackId(const std::string& id, Common::ScreenNavigationEnum origin, bool,
                                Event::EventEnums::PadScreenArrivedFromDetail) override {
        _journal.push_back("samples:current " + id + " " + Common::ToString(origin));
        current = id;
        return true;
    }

private:
    Journal& _journal;
};

// A recorder unit whose answers and completions the test chooses, with the real recorder's
// states: each call is accepted only in its state and answers BadStateIs<state> otherwise, and a
// successful encoding drops the recording (Idle), so it can never be encoded twice. An encoding
// writes the file when it completes with success; the completion is held until Complete().
class FakeRecorderUnit final : public Orvix::Audio::RecorderUnit {
public:
    explicit FakeRecorderUnit(Journal& journal) : _journal(journal) {}
    // These three answers apply once the state check has passed; in the wrong state the BadStateIs
    // answer wins over them.
    RecorderResult startResult = RecorderResult::Success;
    RecorderResult stopResult = RecorderResult::Success;
    RecorderResult encodeResult = RecorderResult::Success;
    bool completeInsideCall = false;  // a badly behaved unit: completes inside EncodePendingRecord
    // Reported in any state and unrelated to the engine's clock. The fraction shows how the
    // recorder cuts to whole seconds: 37.5 reads as "00:37".
    float duration = 37.5f;
    float progress = 0;
    RecorderState state = RecorderState::Idle;
    std::string encodePath;
    // Set from an accepted encoding until Complete. Calling Complete without one would end by
    // calling an empty std::function, which throws std::bad_function_call.
    std::function<void(RecorderResult)> completion;

    RecorderResult StartRecord() override {
        _journal.push_back("unit:start");
        if (state != RecorderState::Idle) return BadState();
        // A refused start leaves the unit Idle, so the next attempt is accepted without any reset.
        if (startResult == RecorderResult::Success) state = RecorderState::Recording;
        return startResult;
    }
    RecorderResult StopRecord() override {
        _journal.push_back("unit:stop");
        if (state != RecorderState::Recording) return BadState();
        // A refused stop leaves nothing to encode.
        state = stopResult == RecorderResult::Success ? RecorderState::Pending : RecorderState::Idle;
        return stopResult;
    }
    float GetRecordDuration() const override { return duration; }
    void RemovePendingRecord() override {
        _journal.push_back("unit:remove");
        // The call is journalled in any state but takes effect on a pending recording alone; an
        // encoding under way keeps its state and its completion.
        if (state == RecorderState::Pending) state = RecorderState::Idle;
    }
    RecorderResult EncodePendingRecord(const std::string& path,
                                       std::function<void(RecorderResult)> done) override {
        // Journals the bare file name, so expected lines do not depend on the folder a run uses.
        _journal.push_back("unit:encode " + engine::io::File::FileName(path));
        if (state != RecorderState::Pending) return BadState();
        // A refusal keeps the recording Pending for another try, and the completion handed in is
        // dropped without being called.
        if (encodeResult != RecorderResult::Success) return encodeResult;
        encodePath = path;
        completion = std::move(done);
        state = RecorderState::Encoding;
        // The path, completion and state must be set by now because Complete uses the first two
        // and overwrites the third. The caller's completion then runs before this call has
        // answered Success.
        if (completeInsideCall) Complete(RecorderResult::Success);
        return RecorderResult::Success;
    }
    void Complete(RecorderResult result) {
        if (result == RecorderResult::Success) {
            // Written before the completion is called, so the callback already finds the file at
            // encodePath. A failed encoding writes none.
            engine::io::File::WriteAtomic(encodePath, std::string("\xFF\xF1 aac"));
            state = RecorderState::Idle;
        } else {
            state = RecorderState::Pending;
        }
        // The completion is moved out and the field cleared before the call, because the callback
        // may start another encoding. Clearing afterwards would wipe the completion of that new
        // one.
        auto done = std::move(completion);
        completion = nullptr;
        done(result);
    }
    float GetEncodeProgress() const override { return progress; }
    RecorderState GetState() const override { return state; }

private:
    RecorderResult BadState() const {
        // Relies on the BadStateIs results being consecutive and in the order of RecorderState,
        // with Idle at zero. Reordering either enum, or inserting a value in just one of them,
        // makes this answer the wrong state.
        return static_cast<RecorderResult>(static_cast<int>(RecorderResult::BadStateIsIdle) +
                                           static_cast<int>(state));
    }

    Journal& _journal;
};

// An engine player whose loads complete when the test says.
class FakePlayer final : public Orvix::Audio::Player {
public:
    explicit FakePlayer(Journal& journal) : _journal(journal) {}
    // Holds one load at a time: a second LoadExternal before FinishLoad replaces the first
    // completion, which is then never called.
    Orvix::Audio::LoadingCompletion pendingLoad;
    std::string loadedPath;
    bool playing = false;
    float time = 0;

    void LoadExternal(const std::string& path, Orvix::Audio::LoadingCompletion completion) override {
        // Stopping first puts "player:stop" before "player:load" in the journal, and a player that
        // was playing raises false before the new load begins.
        Stop();
        _journal.push_back("player:load " + engine::io::File::FileName(path));
        loadedPath = path;
        pendingLoad = std::move(completion);
    }
    // Needs a load in progress. The slot is emptied before the completion runs, so the callback
    // can ask for another load and keep it.
    void FinishLoad(bool success) {
        auto done = std::move(pendingLoad);
        pendingLoad = nullptr;
        done(success ? Orvix::Audio::LoadingResult::Ok()
                     : Orvix::Audio::LoadingResult::AudioFormatNotSupported("not audio"));
    }
    void LoadInternal(const std::string&, Orvix::Audio::LoadingCompletion) override {}
    void Play() override {
        _journal.push_back("player:play");
        // The event marks a change, not a call: a second Play adds a journal line but raises
        // nothing. Pause and Stop follow the same rule.
        if (!playing) {
            playing = true;
            PlayingStateChanged.Raise(*this, true);
        }
    }
    void Pause() override {
        _journal.push_back("player:pause");
        if (playing) {
            playing = false;
            PlayingStateChanged.Raise(*this, false);
        }
    }
    void Stop() override {
        _journal.push_back("player:stop");
        // Stop goes back to the start, even when nothing was playing, whereas Pause keeps the
        // position.
        time = 0;
        if (playing) {
            playing = false;
            PlayingStateChanged.Raise(*this, false);
        }
    }
    // Raises the end of the file but no PlayingStateChanged, and leaves time where the test put
    // it. A later false or a rewind to 0 therefore comes from the code under test.
    void End() {
        playing = false;
        EndOfFileReached.Raise(*this);
    }
    bool IsPlaying() const override { return playing; }
    float GetTotalTime() const override { return 0; }
    float GetCurrentTime() const override { return time; }
    void Seek(float t) override {
        // The journal shows whole seconds, so a seek to 29.9 reads "player:seek 29" while time
        // keeps the fraction.
        _journal.push_back("player:seek " + std::to_string(static_cast<int>(t)));
        time = t;
    }
    void SetVolume(float) override {}
    float GetVolume() const override { return 1; }
    void SetSpeed(float) override {}
    float GetSpeed() const override { return 1; }
    void SetRepeat(bool) override {}
    bool IsRepeat() const override { return false; }

private:
    Journal& _journal;
};

// Its one working part is the recorder unit, held by reference, so the unit must outlive it.
// Samples played here leave no trace; those to be checked go through FakeSampleManager.
class FakeAudio final : public Audio::NativeAudioManager {
public:
    explicit FakeAudio(Orvix::Audio::RecorderUnit& unit) : _unit(unit) {}
    void LoadSamplesPack(const std::vector<Audio::SamplePtr>&, bool) override {}
    void PlaySample(const Sample::ISample&) override {}
    void PlaySampleAfter(const Sample::ISample&, float) override {}
    void StopSample(const Sample::ISample&) override {}
    void LoadMusic(const Content::Data::SamplePack&, std::function<void()>) override {}
    void PlayMusic() override {}
    void PauseMusic() override {}
    void StopMusic() override {}
    void SetAudioRendering(bool) override {}
    void ResetAudioRendering() override {}
    void Destroy() override {}
    Orvix::Audio::RecorderUnit& GetRecorderUnit() override { return _unit; }
    // Throws because there is no unit to return a reference to, so a test that strays into the
    // engine's players fails at that point.
    Orvix::Audio::MultiPlayerUnit& GetMultiPlayerUnit() override { throw std::logic_error("no players"); }

private:
    Orvix::Audio::RecorderUnit& _unit;
};

// Lines carry the arguments in call order, separated by spaces, with durations cut to whole
// seconds: 37.5 is written as 37.
class RecordEvents final : public Event::testing::SilentEventManager {
public:
    explicit RecordEvents(Journal& journal) : _journal(journal) {}

    void SendRecordStart() override { _journal.push_back("record_start"); }
    void SendRecordStop() override { _journal.push_back("record_stop"); }
    void SendRecordFailed() override { _journal.push_back("record_failed"); }
    void SendRecordPlayPreview(const std::string& id, const std::string& source) override {
        _journal.push_back("record_play " + id + " " + source);
    }
    void SendRecordDismissPopup(const std::string& action, const std::string& id, float duration) override {
        _journal.push_back("record_dismiss " + action + " " + id + " " +
                           std::to_string(static_cast<int>(duration)));
    }
    void SendRecordShared(const std::string& source, const std::string& id) override {
        _journal.push_back("record_shared " + source + " " + id);
    }
    void SendRecordRenamed(const std::string& id) override { _journal.push_back("record_renamed " + id); }
    void SendRecordFirstRecord() override { _journal.push_back("record_first"); }

private:
    Journal& _journal;
};

// The "ampl:" prefix keeps these lines apart from those of RecordEvents when both write to one
// journal: a share can leave both "record_shared" and "ampl:record_shared". Calls not overridden
// here add no line.
class RecordAmplitude final : public Analytics::testing::SilentAmplitudeSender {
public:
    explicit RecordAmplitude(Journal& journal) : _journal(journal) {}

    void SendRecordStarted(const std::string& packId) override {
        _journal.push_back("ampl:record_started " + packId);
    }
    void SendSaveRecordDisplayed(float duration) override {
        _journal.push_back("ampl:save_displayed " + std::to_string(static_cast<int>(duration)));
    }
    void SendRecordSaved(const std::string& packId) override {
        _journal.push_back("ampl:record_saved " + packId);
    }
    void SendRecordCancelled() override { _journal.push_back("ampl:record_cancelled"); }
    void SendRecordShared(Common::ScreenNavigationEnum from, const std::string& packId) override {
        _journal.push_back("ampl:record_shared " + Common::ToString(from) + " " + packId);
    }

private:
    Journal& _journal;
};

}  // namespace StompwellScripts::Performances::testing
