#pragma once
// Records the mixed output and encodes a take to AAC in ADTS.
//
// Idle --Start--> Recording --Stop--> Pending --Encode--> Encoding --done--> Idle
//                                     Pending --Delete--> Idle      Encoding --failed--> Pending
// A call in the wrong state answers the BadStatus result of the current state. Every state change
// is posted as RecorderStateChanged. When encoding ends the finished (or error) event is delivered
// while the state still reads Encoding, and only then does the state move on.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "platform/audio/Encoder.h"
#include "platform/audio/EventNotifier.h"
#include "platform/audio/Mixer.h"

namespace platform::audio {

enum class RecorderState : std::uint8_t { Idle, Recording, Pending, Encoding };

enum class RecorderResult : std::uint8_t {
    Success,
    BadStatusIdle,
    BadStatusRecording,
    BadStatusPending,
    BadStatusEncoding,
    EncoderFailedCreateOutputFile,
    EncoderFailedReadInputFile,
    EncoderMediaCodecError,
    EncoderUnknownError,
};

const char* ToString(RecorderState state);
const char* ToString(RecorderResult result);
RecorderResult ToRecorderResult(EncodeError error);

class Recorder {
public:
    // Takes live in `workFolder` as raw PCM until they are encoded or deleted.
    Recorder(Mixer& mixer, EventNotifier& notifier, std::string workFolder, EncodeSettings settings = {});
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    RecorderResult StartRecord();
    RecorderResult StopRecord();
    RecorderResult EncodePendingRecord(const std::string& outPath);
    RecorderResult DeletePendingRecord();

    RecorderState State() const { return state_.load(std::memory_order_acquire); }  // any thread
    float RecordingTimeInSeconds() const;
    float EncodingProgress() const { return progress_.load(std::memory_order_relaxed); }
    // The raw take, while one is pending (for tests and diagnostics).
    std::string PendingTakePath() const;
    std::uint64_t PendingFrames() const { return takeFrames_.load(std::memory_order_acquire); }

private:
    RecorderResult BadStatus(RecorderState state) const;
    void SetState(RecorderState state);
    void WriteTake();
    void StopWriter();
    void Encode(std::string outPath);
    void JoinEncoder();

    Mixer& mixer_;
    EventNotifier& notifier_;
    std::string folder_;
    EncodeSettings settings_;

    mutable std::mutex mutex_;  // guards transitions; never taken on the audio thread
    std::atomic<RecorderState> state_{RecorderState::Idle};
    std::string takePath_;
    std::uint64_t takeNumber_ = 0;
    std::atomic<bool> writerStop_{false};
    std::atomic<bool> writerFailed_{false};
    std::thread writer_;
    std::thread encoder_;
    std::atomic<bool> cancel_{false};
    std::atomic<float> progress_{0.0f};
    std::atomic<std::uint64_t> takeFrames_{0};
};

}  // namespace platform::audio
