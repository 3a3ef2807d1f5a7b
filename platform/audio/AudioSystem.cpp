/*
 * Builds the mixer and the parts around it, feeds them decoded audio and takes them down again in
 * a fixed order. Music is decoded on a thread per player and handed to the mixer when done, while
 * samples and instruments go through the extraction cache on the calling thread. A janitor thread
 * frees what the mixer has dropped. The loaders have no lock around their threads, so calls to
 * LoadMusic for one player must not overlap.
 */
#include "platform/audio/AudioSystem.h"

#include <chrono>
#include <condition_variable>
#include <stdexcept>

#include "engine/core/Log.h"
#include "platform/audio/Decoder.h"

namespace platform::audio {

namespace {
const engine::Logger kLog("AudioPlayer");
}

AudioSystem::AudioSystem(AudioSystemConfig config, EventNotifier::Handler handler)
    : config_(std::move(config)) {
    // This must come before the mixer is built, because the mixer gets its settings from this
    // config.
    if (!config_.enableRecorder) config_.mixer.captureSeconds = 0;
    if (config_.enableRecorder && config_.workFolder.empty())
        throw std::invalid_argument("AudioSystem: the recorder needs a work folder");
    mixer_ = std::make_unique<Mixer>(config_.mixer);
    notifier_ = std::make_unique<EventNotifier>(mixer_.get(), std::move(handler));
    extraction_ = std::make_unique<ExtractionCache>(config_.extractionWorkers);
    if (config_.enableRecorder)
        recorder_ = std::make_unique<Recorder>(*mixer_, *notifier_, config_.workFolder);
    // The array is sized once from the mixer's own player count and never grows, so a loader
    // thread can keep a reference to its entry.
    loaders_ = std::make_unique<Loader[]>(static_cast<std::size_t>(mixer_->Config().players));
    // The output may call into the mixer as soon as it is opened, so the mixer has to exist by
    // now.
    output_ = OpenOutput(config_.output, *mixer_);
    // Tables and tracks the audio thread has let go of are freed here, off the audio thread.
    janitor_ = std::thread([this] {
        while (!stopping_.load()) {
            mixer_->CollectGarbage();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
}

// Threads that use the mixer or the notifier end first, then the objects go, users before what
// they use. Joining the janitor can take about one 50 ms sleep.
AudioSystem::~AudioSystem() {
    stopping_.store(true);
    janitor_.join();
    for (int i = 0; i < mixer_->Config().players; ++i) {
        Loader& l = loaders_[static_cast<std::size_t>(i)];
        if (l.cancel) l.cancel->store(true);
        if (l.thread.joinable()) l.thread.join();
    }
    recorder_.reset();
    output_.reset();  // the audio thread ends before anything it reads
    extraction_.reset();
    notifier_.reset();
    mixer_.reset();
}

void AudioSystem::LoadMusic(int player, const std::string& path) {
    if (player < 0 || player >= mixer_->Config().players) return;
    Loader& l = loaders_[static_cast<std::size_t>(player)];
    // The caller waits here until the old decode sees its flag or finishes. After the join no
    // other thread writes to this entry.
    if (l.cancel) l.cancel->store(true);
    if (l.thread.joinable()) l.thread.join();
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    l.cancel = cancel;
    const int generation = ++l.generation;
    l.loading.store(true);
    notifier_->Post(AudioEvent{AudioEvent::Kind::PlayerLoadingChanged, player, 1, {}, 0});
    l.thread = std::thread([this, player, path, cancel, generation, &l] {
        DecodeResult result = DecodeFile(path, cancel.get());
        // A superseded load leaves `loading` at true, which the newer load wants anyway.
        if (cancel->load() || generation != l.generation.load()) return;
        if (result.Ok()) {
            l.duration.store(result.buffer->Seconds());
            mixer_->SetPlayerTrack(player, result.buffer);
        } else {
            kLog.Error(result.error);
            l.duration.store(-1.0);
            mixer_->SetPlayerTrack(player, nullptr);
        }
        // Cleared before the event is posted, so a handler that asks MusicLoading does not see
        // this load as still running.
        l.loading.store(false);
        notifier_->Post(AudioEvent{AudioEvent::Kind::PlayerLoadingChanged, player, 0, {}, 0});
    });
}

double AudioSystem::MusicDuration(int player) const {
    if (player < 0 || player >= mixer_->Config().players) return -1.0;
    return loaders_[static_cast<std::size_t>(player)].duration.load();
}

bool AudioSystem::MusicLoading(int player) const {
    return player >= 0 && player < mixer_->Config().players &&
           loaders_[static_cast<std::size_t>(player)].loading.load();
}

bool AudioSystem::LoadSamples(const std::vector<std::string>& paths) {
    std::vector<AudioBufferPtr> samples;
    bool all = true;
    for (const std::string& path : paths) {
        DecodeResult result = extraction_->Load(path);
        if (!result.Ok()) {
            engine::Log::Error("[AudioSampler] " + result.error);
            all = false;
        }
        // A failed file still pushes its null buffer: if the second of three paths fails, the
        // third keeps slot 2.
        samples.push_back(std::move(result.buffer));
    }
    mixer_->SetSamples(std::move(samples));
    return all;
}

bool AudioSystem::LoadInstrument(const std::vector<std::pair<int, std::string>>& notes) {
    auto table = std::make_shared<NoteTable>();
    bool all = true;
    for (const auto& [note, path] : notes) {
        if (note < 0 || note >= kMidiNotes) {
            engine::Log::Error("[AudioSynth] Note " + std::to_string(note) + " is outside 0 to 127: " + path);
            all = false;
            continue;
        }
        DecodeResult result = extraction_->Load(path);
        if (!result.Ok()) {
            engine::Log::Error("[AudioSynth] " + result.error);
            all = false;
        }
        // When a note is listed twice the later entry wins, even if it failed to decode and so
        // silences the note.
        table->notes[static_cast<std::size_t>(note)] = std::move(result.buffer);
    }
    mixer_->SetInstrument(std::move(table));
    return all;
}

void AudioSystem::RenderOffline(float* out, int frames) {
    if (output_)
        throw std::logic_error(
            "AudioSystem: a device is rendering; offline rendering is for OutputKind::Offline");
    mixer_->Render(out, frames);
}

}  // namespace platform::audio
