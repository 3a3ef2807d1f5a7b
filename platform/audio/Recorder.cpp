/*
 * Moves captured audio from the mixer's ring to a raw float file on a writer thread, then turns
 * that file into the encoded output on a second thread. The public calls check the state and
 * change it under one mutex, and each worker is joined before its successor starts. The writer
 * runs without that mutex, so it can be joined while the mutex is held; the encoder takes it
 * briefly at its start and end. Progress, frame counts and the state are atomics, so they can be
 * polled without waiting for a transition.
 */
#include "platform/audio/Recorder.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"

namespace platform::audio {

namespace {
namespace fs = std::filesystem;
const engine::Logger kLog("AudioRecorder");
}  // namespace

// The switch has no default, so a compiler can warn about an enumerator left out; the return after
// it covers a value outside the enumeration.
const char* ToString(RecorderState state) {
    switch (state) {
        case RecorderState::Idle:
            return "Idle";
        case RecorderState::Recording:
            return "Recording";
        case RecorderState::Pending:
            return "Pending";
        case RecorderState::Encoding:
            return "Encoding";
    }
    return "Idle";
}

const char* ToString(RecorderResult result) {
    switch (result) {
        case RecorderResult::Success:
            return "SUCCESS";
        case RecorderResult::BadStatusIdle:
            return "BAD_STATUS_IDLE";
        case RecorderResult::BadStatusRecording:
            return "BAD_STATUS_RECORDING";
        case RecorderResult::BadStatusPending:
            return "BAD_STATUS_PENDING";
        case RecorderResult::BadStatusEncoding:
            return "BAD_STATUS_ENCODING";
        case RecorderResult::EncoderFailedCreateOutputFile:
            return "ENCODER_FAILED_CREATE_OUTPUT_FILE";
        case RecorderResult::EncoderFailedReadInputFile:
            return "ENCODER_FAILED_READ_INPUT_FILE";
        case RecorderResult::EncoderMediaCodecError:
            return "ENCODER_MEDIA_CODEC_ERROR";
        case RecorderResult::EncoderUnknownError:
            return "ENCODER_UNKNOWN_ERROR";
    }
    return "ENCODER_UNKNOWN_ERROR";
}

RecorderResult ToRecorderResult(EncodeError error) {
    switch (error) {
        case EncodeError::None:
            return RecorderResult::Success;
        case EncodeError::CreateOutputFile:
            return RecorderResult::EncoderFailedCreateOutputFile;
        case EncodeError::ReadInputFile:
            return RecorderResult::EncoderFailedReadInputFile;
        case EncodeError::Codec:
            return RecorderResult::EncoderMediaCodecError;
        case EncodeError::Unknown:
            return RecorderResult::EncoderUnknownError;
    }
    return RecorderResult::EncoderUnknownError;
}

Recorder::Recorder(Mixer& mixer, EventNotifier& notifier, std::string workFolder, EncodeSettings settings)
    : mixer_(mixer), notifier_(notifier), folder_(std::move(workFolder)), settings_(std::move(settings)) {
    // Takes left by a run that ended without deleting them are unreachable: nothing can encode them.
    std::error_code ec;
    // A missing folder sets ec, and the loop body never runs. A successful increment clears ec, so
    // one file that cannot be removed does not end the scan.
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with("take-") && name.ends_with(".pcm")) fs::remove(it->path(), ec);
    }
}

// The cancel flag goes up first so a running encode can end early. The lock is released before the
// encoder is joined, because Encode takes the same mutex to finish and the join would otherwise
// never return. Once both threads are gone, a take still on disk is removed.
Recorder::~Recorder() {
    cancel_.store(true);
    {
        std::lock_guard lock(mutex_);
        if (state_.load() == RecorderState::Recording) StopWriter();
    }
    JoinEncoder();
    std::error_code ec;
    if (!takePath_.empty()) fs::remove(takePath_, ec);
}

RecorderResult Recorder::BadStatus(RecorderState state) const {
    switch (state) {
        case RecorderState::Idle:
            return RecorderResult::BadStatusIdle;
        case RecorderState::Recording:
            return RecorderResult::BadStatusRecording;
        case RecorderState::Pending:
            return RecorderResult::BadStatusPending;
        case RecorderState::Encoding:
            return RecorderResult::BadStatusEncoding;
    }
    return RecorderResult::EncoderUnknownError;
}

// The state is stored before the event is posted, so a listener that reads State() does not find
// the old one.
void Recorder::SetState(RecorderState state) {
    state_.store(state, std::memory_order_release);
    notifier_.Post(AudioEvent{AudioEvent::Kind::RecorderStateChanged, 0, static_cast<int>(state), {}, 0});
}

float Recorder::RecordingTimeInSeconds() const {
    const auto state = State();
    // The live count comes from the mixer until the writer has been joined and has stored its
    // total, so the time does not fall to zero between Recording and Pending. At 48 kHz, 96000
    // frames give 2.0 seconds.
    const std::uint64_t frames =
        state == RecorderState::Recording ? mixer_.CapturedFrames() : takeFrames_.load();
    return static_cast<float>(static_cast<double>(frames) / kSampleRate);
}

std::string Recorder::PendingTakePath() const {
    // The lock keeps the state and the path consistent with each other, since transitions change
    // both.
    std::lock_guard lock(mutex_);
    return State() == RecorderState::Pending ? takePath_ : std::string();
}

RecorderResult Recorder::StartRecord() {
    std::lock_guard lock(mutex_);
    const auto state = State();
    if (state != RecorderState::Idle) return BadStatus(state);
    if (!mixer_.CanCapture()) {
        kLog.Error("Recording is not enabled on this mixer");
        return RecorderResult::EncoderUnknownError;
    }
    JoinEncoder();  // a finished encode's thread may still be winding down
    std::error_code ec;
    fs::create_directories(folder_, ec);
    takePath_ = (fs::path(folder_) / ("take-" + std::to_string(++takeNumber_) + ".pcm")).string();
    // Opening the file here lets a failure be returned to the caller while the state is still
    // Idle; the writer thread opens it again for itself.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> probe(std::fopen(takePath_.c_str(), "wb"), std::fclose);
    if (!probe) {
        kLog.Error("Cannot create the recording file \"" + takePath_ + "\"");
        takePath_.clear();
        return RecorderResult::EncoderFailedCreateOutputFile;
    }
    probe.reset();
    // Drop whatever an earlier take left in the ring before capture starts again.
    std::vector<float> discard(4096 * kChannels);
    // The ring allows one consumer, so this must finish before the writer thread starts reading.
    while (mixer_.ReadCapture(discard.data(), 4096) > 0) {
    }
    mixer_.ResetCaptureCounters();
    takeFrames_.store(0);
    writerStop_.store(false);
    writerFailed_.store(false);
    progress_.store(0.0f);
    writer_ = std::thread([this] { WriteTake(); });
    // Capture starts last, once the counters are zero and the writer is there to empty the ring.
    mixer_.SetCapture(true);
    SetState(RecorderState::Recording);
    return RecorderResult::Success;
}

void Recorder::WriteTake() {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(takePath_.c_str(), "wb"), std::fclose);
    if (!out) writerFailed_.store(true);
    std::vector<float> chunk(8192 * kChannels);
    std::uint64_t written = 0;
    // Reading and counting go on even when the file could not be opened or a write fell short, so
    // the ring keeps emptying; the failure is only flagged. The item size passed to fwrite is one
    // stereo frame, which makes its result comparable with the frame count.
    auto drain = [&] {
        for (;;) {
            const std::size_t frames = mixer_.ReadCapture(chunk.data(), 8192);
            if (frames == 0) return;
            if (out && std::fwrite(chunk.data(), sizeof(float) * kChannels, frames, out.get()) != frames)
                writerFailed_.store(true);
            written += frames;
        }
    };
    // Each pass empties the ring and then sleeps 5 ms, during which about 240 frames arrive at 48
    // kHz.
    while (!writerStop_.load(std::memory_order_acquire)) {
        drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A block that saw capture on may still be adding frames when the stop flag is seen. Waiting
    // for it and draining once more keeps the end of the take.
    mixer_.WaitCaptureQuiet();
    drain();
    if (out && std::fflush(out.get()) != 0) writerFailed_.store(true);
    takeFrames_.store(written, std::memory_order_release);
}

// Capture must be off before the stop flag is set, because the writer's wait for a quiet mixer
// relies on it. After the join, takeFrames_ and writerFailed_ are final for this take.
void Recorder::StopWriter() {
    mixer_.SetCapture(false);
    writerStop_.store(true, std::memory_order_release);
    if (writer_.joinable()) writer_.join();
    if (mixer_.DroppedCaptureFrames() > 0)
        kLog.Warning("The recording lost " + std::to_string(mixer_.DroppedCaptureFrames()) +
                     " frames the disk could not take in time");
}

RecorderResult Recorder::StopRecord() {
    std::lock_guard lock(mutex_);
    const auto state = State();
    if (state != RecorderState::Recording) return BadStatus(state);
    StopWriter();
    SetState(RecorderState::Pending);
    return RecorderResult::Success;
}

RecorderResult Recorder::DeletePendingRecord() {
    std::lock_guard lock(mutex_);
    const auto state = State();
    if (state != RecorderState::Pending) return BadStatus(state);
    std::error_code ec;
    fs::remove(takePath_, ec);
    takePath_.clear();
    takeFrames_.store(0);
    SetState(RecorderState::Idle);
    return RecorderResult::Success;
}

RecorderResult Recorder::EncodePendingRecord(const std::string& outPath) {
    std::lock_guard lock(mutex_);
    const auto state = State();
    if (state != RecorderState::Pending) return BadStatus(state);
    // Assigning to a std::thread that is still joinable terminates the process, so the thread of
    // an earlier failed encode is joined first.
    JoinEncoder();
    progress_.store(0.0f);
    // Set before the thread exists, so the Encoding event is posted ahead of anything the encoder
    // posts.
    SetState(RecorderState::Encoding);
    encoder_ = std::thread([this, outPath] { Encode(outPath); });
    return RecorderResult::Success;
}

// Runs on the encoder thread. While the state is Encoding the other calls refuse to act, so the
// take's path and file stay put between the two locked sections.
void Recorder::Encode(std::string outPath) {
    std::string take;
    {
        std::lock_guard lock(mutex_);
        take = takePath_;
    }
    EncodeOutcome outcome;
    // A take with a failed write never reaches the encoder. Only StartRecord clears the flag, so
    // another attempt on the same take ends the same way.
    if (writerFailed_.load()) {
        outcome.error = EncodeError::ReadInputFile;
        outcome.message = "the recording could not be written to \"" + take + "\"";
    } else {
        outcome = EncodePcmFile(
            take, outPath, settings_, [this](double f) { progress_.store(static_cast<float>(f)); }, &cancel_);
    }
    if (outcome.Ok()) {
        // Posted without the mutex, so a listener that calls StartRecord from its handler gets
        // BadStatusEncoding instead of blocking on a lock this thread holds.
        notifier_.PostAndWait(AudioEvent{AudioEvent::Kind::RecorderEncodingFinished, 0, 0, outPath, 0});
        std::lock_guard lock(mutex_);
        std::error_code ec;
        fs::remove(takePath_, ec);
        takePath_.clear();
        takeFrames_.store(0);
        SetState(RecorderState::Idle);
        return;
    }
    const RecorderResult result = ToRecorderResult(outcome.error);
    kLog.Error(std::string("Encoding to \"") + outPath + "\" failed: " + outcome.message + " (" +
               ToString(result) + ")");
    // Heard while the state still reads Encoding; the take stays for a retry or a delete.
    notifier_.PostAndWait(AudioEvent{AudioEvent::Kind::RecorderError, 0, static_cast<int>(result), {}, 0});
    std::lock_guard lock(mutex_);
    SetState(RecorderState::Pending);
}

// Callers may hold the mutex here: they have seen a state other than Encoding, which Encode sets
// as its last step under that mutex, so it needs the lock no more. The id check keeps the encoder
// thread from joining itself.
void Recorder::JoinEncoder() {
    if (encoder_.joinable() && encoder_.get_id() != std::this_thread::get_id()) encoder_.join();
}

}  // namespace platform::audio
