#pragma once
// The real-time mixer: sampler slots, file players and the sampling synth's notes, summed into
// interleaved stereo float at 48 kHz by a pure Render(out, frames).
//
// Threads: one control thread (the app's main thread) sends commands; the audio thread calls
// Render; one event thread pops events. Commands and events cross through SPSC rings, tables and
// tracks through Exchange; a command finds every table and track published before it was sent. Render takes
// no lock, allocates nothing and frees nothing; a block that raised events posts a semaphore for the event
// thread, which otherwise sleeps.
#include <array>
#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <vector>

#include <semaphore.h>

#include "platform/audio/AudioBuffer.h"
#include "platform/audio/Exchange.h"
#include "platform/audio/SpscRing.h"

namespace platform::audio {

struct MixerConfig {
    int samplerSlots = 56;
    int players = 2;
    int synthTracks = 0;     // the synth's highest track count; 0 means no synth
    int synthMaxNotes = 30;  // voices shared by all tracks; the oldest is taken when all sound
    int captureSeconds = 8;  // capture ring for the recorder; 0 means no recording
    int clipVoices = 0;      // voices for the engine's clips (SetClips, PlayClip); 0 means none
    int commandCapacity = 4096;
    int eventCapacity = 8192;
};

enum class MixerEventKind : std::uint8_t {
    SampleStarted,
    SampleStopped,
    PlayerPlayingChanged,  // value 1 playing, 0 not
    PlayerEndOfFile,
};

struct MixerEvent {
    MixerEventKind kind;
    std::int32_t index;
    std::int32_t value;
    std::uint64_t frame;     // mixer frame at which it happened
    std::uint64_t sequence;  // shared with events posted from other threads, to merge them in order
};

// Slot buffers in load order; slots past the end are empty. A slot marked coming has no buffer
// yet: its sound is being decoded, and a later table of the same load brings it.
struct SampleTable {
    std::vector<AudioBufferPtr> samples;
    std::vector<bool> coming;
    std::uint64_t load = 0;
};

inline constexpr int kMidiNotes = 128;
// One buffer per MIDI note; a note without a buffer is silent.
struct NoteTable {
    std::array<AudioBufferPtr, kMidiNotes> notes;
};

class Mixer {
public:
    // Commands scheduled "now" apply at the start of the next rendered block.
    static constexpr std::uint64_t kNow = 0;

    explicit Mixer(MixerConfig config = {});
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    const MixerConfig& Config() const { return config_; }

    // --- audio thread ---
    void Render(float* out, int frames);

    // --- any thread but the audio thread, one at a time ---
    // Replaces every sample: a new load. When the audio thread takes the new table, a playing
    // slot whose buffer is the same object plays on; the others stop (each signals stopped). A
    // command sent after this call finds the new table. `coming` marks the slots whose sounds are
    // still being decoded: a play of one waits for its sound.
    void SetSamples(std::vector<AudioBufferPtr> samples, std::vector<bool> coming = {});
    // The same load with more of its sounds: a play that waits for a slot now filled starts as
    // the table is taken; one whose slot is no longer coming (its decode failed) is dropped.
    void CompleteSamples(std::vector<AudioBufferPtr> samples, std::vector<bool> coming);
    AudioBufferPtr Sample(int slot) const;
    int SampleCount() const;
    // True once a render has taken the table last set.
    bool SamplesAdopted() const { return samples_.Adopted(); }

    // --- control thread ---
    // `atFrame` is a mixer frame (see FrameClock) for sample-exact timing; kNow or a frame already
    // past applies at the start of the next block. Out-of-range slots are ignored. A stop also
    // drops a play that waits for the slot's sound; a new load drops them all.
    bool PlaySample(int slot, std::uint64_t atFrame = kNow);
    bool StopSample(int slot, std::uint64_t atFrame = kNow);

    bool PlayPlayer(int player, std::uint64_t atFrame = kNow);
    bool PausePlayer(int player, std::uint64_t atFrame = kNow);
    bool SeekPlayer(int player, double seconds, std::uint64_t atFrame = kNow);
    bool SetPlayerVolume(int player, float volume);
    bool SetPlayerSpeed(int player, float speed);
    bool SetPlayerRepeat(int player, bool repeat);
    float PlayerVolume(int player) const;
    float PlayerSpeed(int player) const;
    bool PlayerRepeat(int player) const;

    // Engine clips: a table of their own, played on a pool of voices tagged by the source that
    // asked, so one clip can overlap itself. A new table stops only the voices whose entry
    // changed. Clips sound in the output after the recording tap and the onset watch: they are
    // the app's own sounds, not the performance.
    void SetClips(std::vector<AudioBufferPtr> clips);
    // Takes a free voice, else the one that started first. Emits no events.
    bool PlayClip(int clip, float gain, int owner);
    bool StopClips(int owner);
    // Sets the gain of every voice the owner is playing, as for a volume fade.
    bool SetClipsGain(int owner, float gain);

    bool NoteOn(int track, int note, int velocity, std::uint64_t atFrame = kNow);
    bool NoteOff(int track, int note, std::uint64_t atFrame = kNow);
    bool SetPedal(int track, bool down);
    bool SetTrackCount(int tracks);
    bool StopAllNotes(int track);

    // --- any thread but the audio thread ---
    // A new track stops the player and moves it to 0; null leaves it with nothing to play.
    void SetPlayerTrack(int player, AudioBufferPtr track);
    AudioBufferPtr PlayerTrack(int player) const;
    void SetInstrument(std::shared_ptr<const NoteTable> notes);
    // Frees tables and tracks the audio thread no longer uses.
    void CollectGarbage();

    // State the audio thread reports after each block.
    double PlayerPosition(int player) const;  // seconds
    bool PlayerPlaying(int player) const;
    std::uint64_t FrameClock() const { return publishedClock_.load(std::memory_order_acquire); }
    int SoundingSlots() const { return soundingSlots_.load(std::memory_order_relaxed); }
    int SoundingNotes() const { return soundingNotes_.load(std::memory_order_relaxed); }
    int SoundingClips() const { return soundingClips_.load(std::memory_order_relaxed); }
    std::uint64_t DroppedCommands() const { return droppedCommands_.load(std::memory_order_relaxed); }
    std::uint64_t DroppedEvents() const { return droppedEvents_.load(std::memory_order_relaxed); }

    // --- the event thread ---
    bool PopEvent(MixerEvent& event) { return events_.Pop(event); }
    // Sleeps until a block rendered since the last wait raised events or WakeEventThread was
    // called (at once when either happened meanwhile).
    void WaitForEvents();
    // Any thread: ends the event thread's current or next WaitForEvents.
    void WakeEventThread();
    // The event thread, on a pass it makes without waiting: takes the wakes already posted.
    void TakeEventWakes();
    // Sequence numbers for events raised elsewhere, so all can be merged in the order they happened.
    std::uint64_t NextSequence() { return sequence_.fetch_add(1, std::memory_order_acq_rel); }

    // --- recording tap ---
    // While enabled, each rendered block is appended to the capture ring (frames that do not fit
    // are dropped and counted). The reader waits with WaitCaptureQuiet() after disabling.
    bool CanCapture() const { return capture_ != nullptr; }
    // The first time on, it waits until the ring's pages are mapped (a worker maps them from the
    // constructor on), so the audio thread never takes a page fault on them.
    void SetCapture(bool on);
    // After SetCapture(false): returns once no block that saw capture on is still being rendered.
    void WaitCaptureQuiet() const;
    std::size_t ReadCapture(float* interleaved, std::size_t maxFrames);
    std::uint64_t CapturedFrames() const { return capturedFrames_.load(std::memory_order_acquire); }
    std::uint64_t DroppedCaptureFrames() const { return droppedCapture_.load(std::memory_order_relaxed); }
    void ResetCaptureCounters();

    // --- onset watch, for latency measurements ---
    // Arms the watch (any thread but the audio thread): the first block rendered after this that
    // holds a sample other than zero records when that sample is due, as the block's start on
    // std::chrono::steady_clock plus the sample's frame within the block. Re-arming forgets an
    // earlier onset. The audio thread pays one atomic load a block while the watch is idle.
    void ArmOnsetWatch();
    // The armed watch's onset in steady_clock nanoseconds, once seen.
    bool OnsetSeen(std::int64_t& steadyNanoseconds) const;

private:
    enum class Op : std::uint8_t {
        PlaySample,
        StopSample,
        PlayerPlay,
        PlayerPause,
        PlayerSeek,
        PlayerVolume,
        PlayerSpeed,
        PlayerRepeat,
        NoteOn,
        NoteOff,
        Pedal,
        TrackCount,
        StopAllNotes,
        PlayClip,
        StopClips,
        ClipsGain,
    };
    struct Command {
        Op op;
        std::int32_t a;
        std::int32_t b;
        std::int32_t c;
        double value;
        std::uint64_t frame;
    };
    struct SlotVoice {
        const AudioBuffer* buffer = nullptr;
        std::size_t position = 0;
        bool playing = false;
        bool waiting = false;  // pressed before its sound was decoded
    };
    struct PlayerVoice {
        const AudioBuffer* track = nullptr;
        double position = 0.0;  // frames
        float volume = 1.0f;
        double speed = 1.0;
        bool repeat = false;
        bool playing = false;
        Exchange<AudioBuffer> exchange;
    };
    struct ClipVoice {
        const AudioBuffer* buffer = nullptr;
        std::size_t position = 0;
        float gain = 0.0f;
        std::uint64_t startedAt = 0;
        std::int32_t clip = -1;
        std::int32_t owner = 0;
        bool playing = false;
    };
    struct NoteVoice {
        const AudioBuffer* buffer = nullptr;
        std::size_t position = 0;
        float gain = 0.0f;
        std::uint64_t startedAt = 0;
        std::int16_t track = -1;
        std::int16_t note = -1;
        bool sounding = false;
        bool sustained = false;  // released while the pedal is down
    };

    bool Send(const Command& command);
    void AdoptPublished();
    void AdoptSamples();
    void Apply(const Command& command);
    void MixSegment(float* out, int frames);
    void MixClips(float* out, int frames);
    void AdoptClips();
    void Emit(MixerEventKind kind, int index, int value, std::uint64_t frame);
    void StartCaptureRing();
    void StopNoteVoice(NoteVoice& voice);
    void StopSlot(int slot, std::uint64_t frame);
    void StartSlot(int slot, const AudioBuffer* buffer);
    void PublishSamples(std::vector<AudioBufferPtr> samples, std::vector<bool> coming, std::uint64_t load);

    MixerConfig config_;
    SpscRing<Command> commands_;
    SpscRing<MixerEvent> events_;
    std::unique_ptr<SpscRing<float>> capture_;
    // The capture ring's pages are mapped on a worker; the first SetCapture(true) waits for it.
    std::future<void> captureTouched_;

    // Audio thread state.
    std::vector<Command> pending_;  // commands waiting for their frame; capacity fixed up front
    std::vector<SlotVoice> slots_;
    std::unique_ptr<PlayerVoice[]> players_;
    std::vector<NoteVoice> notes_;
    std::vector<ClipVoice> clipVoices_;
    std::vector<std::uint8_t> pedals_;
    int trackCount_ = 0;
    std::uint64_t clock_ = 0;  // frame at the start of the segment being mixed
    Exchange<SampleTable> samples_;
    std::uint64_t adoptedLoad_ = 0;  // audio thread
    std::uint64_t loads_ = 0;        // publishers, one at a time
    Exchange<NoteTable> instrument_;
    Exchange<SampleTable> clips_;

    // Reported by the audio thread.
    std::unique_ptr<std::atomic<double>[]> positions_;
    std::unique_ptr<std::atomic<bool>[]> playing_;
    std::atomic<std::uint64_t> publishedClock_{0};
    std::atomic<int> soundingSlots_{0};
    std::atomic<int> soundingNotes_{0};
    std::atomic<int> soundingClips_{0};
    std::atomic<std::uint64_t> sequence_{1};
    std::atomic<std::uint64_t> droppedCommands_{0};
    std::atomic<std::uint64_t> droppedEvents_{0};

    std::atomic<bool> captureOn_{false};
    std::atomic<std::uint64_t> renderCount_{0};  // odd while a block is being rendered
    std::atomic<std::uint64_t> capturedFrames_{0};
    std::atomic<std::uint64_t> droppedCapture_{0};

    // The watch's state in the low two bits and the number of arms above them, in one word: a
    // block that began under an earlier arm cannot mark the current one as seen.
    enum OnsetState : std::uint64_t { kOnsetIdle = 0, kOnsetArmed = 1, kOnsetSeen = 2 };
    static constexpr std::uint64_t kOnsetStateMask = 3;
    std::atomic<std::uint64_t> onsetState_{kOnsetIdle};
    std::atomic<std::int64_t> onsetNanos_{0};

    // Posted (async-signal-safe, no lock) by a block that raised events; waited on by the event
    // thread. Kept near one: the event thread drains every event at each wake.
    sem_t eventsRaised_{};
    bool raisedInBlock_ = false;  // audio thread

    // Control thread view.
    std::vector<float> volumes_;
    std::vector<float> speeds_;
    std::vector<std::uint8_t> repeats_;
};

}  // namespace platform::audio
