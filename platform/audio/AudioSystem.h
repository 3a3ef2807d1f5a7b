#pragma once
// One audio stack: the mixer, its output device, the event thread, the music loaders, the
// recorder and the extraction cache, wired together. The SDK layer above builds on this; tests
// build it with OutputKind::Offline and render by hand.
//
// How the SDK's units sit on it:
//   engine            one AudioSystem; destroy is its destructor
//   multi-player      LoadMusic / MusicDuration (negative after a failure); the mixer's player
//                     commands and getters; addresses through ResolveMediaPath
//   sampler           LoadSamples (synchronous, slot numbers valid at once); PlaySample /
//                     StopSample; Sample(i)->Seconds() for a duration
//   sampling synth    LoadInstrument; NoteOn / NoteOff / SetPedal / SetTrackCount / StopAllNotes
//   recorder          GetRecorder(); its results and states carry the SDK's names (ToString)
//   extraction        Extraction().Extract / RemoveUnused; the job's status is polled
//   listeners         the handler given here, on the notifier thread, in event order
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/audio/AudioOutput.h"
#include "platform/audio/EventNotifier.h"
#include "platform/audio/ExtractionCache.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/Recorder.h"

namespace platform::audio {

struct AudioSystemConfig {
    MixerConfig mixer;
    OutputConfig output;
    bool enableRecorder = true;
    std::string workFolder;  // the recorder's takes; required when the recorder is on
    int extractionWorkers = 0;
};

class AudioSystem {
public:
    AudioSystem(AudioSystemConfig config, EventNotifier::Handler handler);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    Mixer& GetMixer() { return *mixer_; }
    EventNotifier& Notifier() { return *notifier_; }
    ExtractionCache& Extraction() { return *extraction_; }
    Recorder* GetRecorder() { return recorder_.get(); }  // null when not enabled
    AudioOutput* Output() { return output_.get(); }      // null when offline

    // Loads a file for a player on its loader thread: PlayerLoadingChanged 1, then 0 once done,
    // failure included. A failed load leaves the player empty with a negative duration until the
    // next good load. A newer load for the same player supersedes one still running, which then
    // reports nothing.
    void LoadMusic(int player, const std::string& path);
    double MusicDuration(int player) const;  // seconds; negative after a failed load
    bool MusicLoading(int player) const;

    // Replaces the sampler's samples, in slot order, from the extraction cache (decoding what it
    // lacks). A file that cannot be decoded is logged and leaves its slot silent; the answer says
    // whether every file loaded.
    bool LoadSamples(const std::vector<std::string>& paths);
    // The synth's instrument: one file per MIDI note given; other notes stay silent.
    bool LoadInstrument(const std::vector<std::pair<int, std::string>>& notes);

    // For OutputKind::Offline only: renders one block on the calling thread.
    void RenderOffline(float* out, int frames);

private:
    struct Loader {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> cancel;
        std::atomic<double> duration{0.0};
        std::atomic<int> generation{0};
        std::atomic<bool> loading{false};
    };

    AudioSystemConfig config_;
    std::unique_ptr<Mixer> mixer_;
    std::unique_ptr<EventNotifier> notifier_;
    std::unique_ptr<ExtractionCache> extraction_;
    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<Loader[]> loaders_;
    std::unique_ptr<AudioOutput> output_;
    std::atomic<bool> stopping_{false};
    std::thread janitor_;
};

}  // namespace platform::audio
