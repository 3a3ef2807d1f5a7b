/*
 * Gives the app a Java-style audio engine over one audio::AudioSystem, split into music players, a
 * sampler, a sampling synth and a recorder. The engine's constructor checks the configuration,
 * starts a shared EngineCore and creates the units that were asked for, which hold the same core.
 * Calls go down through EngineCore::With, which runs them on the live system or answers a
 * fallback. Events come back up through EngineCore::Deliver to the listener of the unit concerned.
 * Once Stop has taken the system away, units the app still holds stay callable but reach nothing.
 */
#include "platform/tonvex/AudioEngineObject.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/Paths.h"
#include "platform/audio/MediaPath.h"
#include "platform/audio/MixerAnnouncement.h"
#include "platform/tonvex/ContextFolders.h"
#include "platform/tonvex/Tonvex.h"
#include "platform/tonvex/surface/TonvexNames.h"

namespace platform::tonvex {

namespace {
namespace fs = std::filesystem;
const engine::Logger kLog("Tonvex");

// Bounds of what one engine builds; beyond them a configuration is a caller's mistake.
constexpr int kMaxPlayers = 16;
constexpr int kMaxSamplerSlots = 1024;
constexpr int kMaxTracks = 64;
constexpr int kMaxNotes = 256;

int CheckCount(const char* what, int value, int max) {
    // Both ends are allowed: with a maximum of 16, the values 0 and 16 pass, while -1 and 17
    // throw.
    if (value < 0 || value > max)
        throw jb::JavaException(std::string("IllegalArgumentException: ") + what + " must be in [0; " +
                                std::to_string(max) + "], found " + std::to_string(value));
    return value;
}

std::shared_ptr<jb::EnumObject> ResultConstant(audio::RecorderResult result) {
    // The Java constant is asked for by the text that audio::ToString gives, so the two sets of
    // names have to agree.
    return jb::EnumConstant(names::kRecorderResult, audio::ToString(result));
}
std::shared_ptr<jb::EnumObject> StateConstant(audio::RecorderState state) {
    return jb::EnumConstant(names::kRecorderState, audio::ToString(state));
}

// A sample or note file as the extraction cache knows it.
audio::ResolvedPath ResolveFile(bool asset, const std::string& path, const std::string& assetsRoot) {
    if (asset) return audio::ResolveMediaPath("asset:///" + path, assetsRoot);
    if (path.empty()) return {{}, "empty file path"};
    return {path, {}};
}

audio::AudioBufferPtr LoadDecoded(audio::ExtractionCache& cache, const std::string& path) {
    // A cached buffer is reused; otherwise the file is decoded on the calling thread. A failure is
    // logged and not thrown, so one bad file does not end a caller's loop.
    if (auto found = cache.Find(path)) return found;
    audio::DecodeResult result = cache.Load(path);
    if (!result.Ok()) kLog.Error(result.error);
    return result.buffer;
}
}  // namespace

// --- EngineCore ----------------------------------------------------------------------------

void EngineCore::Start(audio::AudioSystemConfig config) {
    // The system is built and announced before system_ is set, and mutex_ is held just for the
    // final move. Until then With calls answer their fallback instead of waiting for the start.
    auto system = std::make_unique<audio::AudioSystem>(std::move(config),
                                                       [this](const audio::AudioEvent& e) { Deliver(e); });
    // Other players of the process follow this mixer: one mixer, one output.
    audio::MixerAnnouncement::Announce(system->GetMixer());
    std::unique_lock lock(mutex_);
    system_ = std::move(system);
}

bool EngineCore::Stop() {
    std::unique_ptr<audio::AudioSystem> system;
    {
        // The exclusive lock waits for With calls in progress, which hold the shared side, so none
        // of them still uses the system when it is taken. For the same reason Stop must not be
        // called from inside a With callback.
        std::unique_lock lock(mutex_);
        // Leaves system_ null, which turns later With calls into fallbacks. A second Stop finds
        // null here, tears nothing down and answers false.
        system = std::move(system_);
    }
    // Withdrawn while the mixer still exists, because the call needs a reference to it.
    if (system) audio::MixerAnnouncement::Withdraw(system->GetMixer());
    // Torn down outside the lock: the notifier thread may still be delivering, and a listener
    // reading the recorder's state must find the engine gone rather than wait for it.
    const bool alive = system != nullptr;
    if (alive && system->Notifier().OnNotifierThread()) {
        // Released from inside a listener: the notifier cannot wait for its own thread to end,
        // so the teardown finishes on a thread of its own.
        std::thread([doomed = std::move(system)]() mutable { doomed.reset(); }).detach();
        // The pointer was moved into the thread, so the answer cannot be read from it any more;
        // this branch is entered just when the system was alive.
        return true;
    }
    // On this path the teardown runs on the calling thread and is over when Stop returns. That is
    // why alive was noted beforehand: the pointer is null from here on.
    system.reset();
    return alive;
}

// Ends a system that nobody stopped, for instance when the engine's constructor throws after
// Start. After an earlier Stop it does nothing.
EngineCore::~EngineCore() {
    Stop();
}

void EngineCore::SetSamplerListener(jb::ObjectRef l) {
    // Listeners have a mutex of their own, so replacing one does not wait for audio calls under
    // mutex_, and it still works once the engine is stopped.
    std::lock_guard lock(listenerMutex_);
    samplerListener_ = std::move(l);
}
void EngineCore::SetPlayerListener(jb::ObjectRef l) {
    std::lock_guard lock(listenerMutex_);
    playerListener_ = std::move(l);
}
void EngineCore::SetRecorderListener(jb::ObjectRef l) {
    std::lock_guard lock(listenerMutex_);
    recorderListener_ = std::move(l);
}

void EngineCore::SetSampleStartWatch(std::function<void(int index, std::uint64_t frame)> watch) {
    std::lock_guard lock(listenerMutex_);
    startWatch_ = std::move(watch);
}

void EngineCore::Deliver(const audio::AudioEvent& e) {
    using Kind = audio::AudioEvent::Kind;
    // The listener is picked under listenerMutex_ and called after its release, so a listener may
    // itself replace listeners without blocking on that mutex. An event already picked up can
    // therefore still reach a listener that has just been replaced.
    jb::ObjectRef listener;
    {
        std::lock_guard lock(listenerMutex_);
        // The watch runs with listenerMutex_ held. It must be short and must not call the listener
        // setters or SetSampleStartWatch, since the mutex is not recursive and the thread would
        // wait for itself.
        if (e.kind == Kind::SampleStarted && startWatch_) startWatch_(e.index, e.frame);
        switch (e.kind) {
            case Kind::SampleStarted:
            case Kind::SampleStopped:
                listener = samplerListener_;
                break;
            case Kind::PlayerLoadingChanged:
            case Kind::PlayerPlayingChanged:
            case Kind::PlayerEndOfFile:
                listener = playerListener_;
                break;
            case Kind::RecorderStateChanged:
            case Kind::RecorderEncodingFinished:
            case Kind::RecorderError:
                listener = recorderListener_;
                break;
        }
    }
    // An event without a listener is dropped, not kept for one set later. The watch above has
    // already seen a sample start by then.
    if (!listener) return;
    // The notifier logs what a listener throws and goes on with the next event.
    switch (e.kind) {
        case Kind::SampleStarted:
            jb::InvokeListener(listener, "onSampleStarted", {e.index});
            break;
        case Kind::SampleStopped:
            jb::InvokeListener(listener, "onSampleStopped", {e.index});
            break;
        case Kind::PlayerLoadingChanged:
            jb::InvokeListener(listener, "onLoadingStateChanged", {e.index, e.value != 0});
            break;
        case Kind::PlayerPlayingChanged:
            jb::InvokeListener(listener, "onPlayingStateChanged", {e.index, e.value != 0});
            break;
        case Kind::PlayerEndOfFile:
            jb::InvokeListener(listener, "onEndOfFileReached", {e.index});
            break;
        case Kind::RecorderStateChanged:
            // The meaning of e.value depends on the kind: a RecorderState here, a RecorderResult
            // for RecorderError, and a zero or non-zero flag for the player events.
            jb::InvokeListener(listener, "onRecorderStateChanged",
                               {StateConstant(static_cast<audio::RecorderState>(e.value))});
            break;
        case Kind::RecorderEncodingFinished:
            jb::InvokeListener(listener, "onRecorderEncodingFinished", {e.text});
            break;
        case Kind::RecorderError:
            jb::InvokeListener(listener, "onRecorderError",
                               {ResultConstant(static_cast<audio::RecorderResult>(e.value))});
            break;
    }
}

// --- MultiPlayerUnit -------------------------------------------------------------------------

void MultiPlayerUnitObject::loadMusic(std::int32_t player, std::string uri) {
    // Player numbers run from 0 to players - 1. Any other number is ignored without an exception;
    // the getters below answer for it just as they do for a stopped engine.
    if (!Valid(player)) return;
    const audio::ResolvedPath resolved = audio::ResolveMediaPath(uri, core_->assetsRoot);
    if (!resolved.Ok())
        kLog.Error("Cannot load music for player " + std::to_string(player) + ": " + resolved.error);
    // An address that does not resolve still goes through the loader, which then fails the
    // load like any unreadable file: loading false, and a negative duration.
    core_->With(
        [&](audio::AudioSystem& s) { s.LoadMusic(player, resolved.Ok() ? resolved.path : std::string()); });
}

void MultiPlayerUnitObject::playMusic(std::int32_t player) {
    if (Valid(player)) core_->With([&](audio::AudioSystem& s) { s.GetMixer().PlayPlayer(player); });
}
void MultiPlayerUnitObject::pauseMusic(std::int32_t player) {
    if (Valid(player)) core_->With([&](audio::AudioSystem& s) { s.GetMixer().PausePlayer(player); });
}
void MultiPlayerUnitObject::seek(std::int32_t player, float seconds) {
    if (Valid(player))
        core_->With([&](audio::AudioSystem& s) {
            // Negative times are clamped to the start, so -2.5 seeks to 0.0. NaN also ends as 0.0,
            // because std::max keeps its first argument when the comparison is false.
            s.GetMixer().SeekPlayer(player, std::max(0.0, static_cast<double>(seconds)));
        });
}
void MultiPlayerUnitObject::setVolume(std::int32_t player, float volume) {
    if (Valid(player))
        core_->With([&](audio::AudioSystem& s) { s.GetMixer().SetPlayerVolume(player, volume); });
}
float MultiPlayerUnitObject::getVolume(std::int32_t player) {
    if (!Valid(player)) return 0.0f;
    return core_->With([&](audio::AudioSystem& s) { return s.GetMixer().PlayerVolume(player); }, 0.0f);
}
void MultiPlayerUnitObject::setSpeed(std::int32_t player, float speed) {
    if (Valid(player))
        core_->With([&](audio::AudioSystem& s) { s.GetMixer().SetPlayerSpeed(player, speed); });
}
float MultiPlayerUnitObject::getSpeed(std::int32_t player) {
    if (!Valid(player)) return 0.0f;
    return core_->With([&](audio::AudioSystem& s) { return s.GetMixer().PlayerSpeed(player); }, 0.0f);
}
double MultiPlayerUnitObject::getDuration(std::int32_t player) {
    // The negative answer keeps an unknown player or a stopped engine apart from a music of length
    // zero, and matches what a failed load gives.
    if (!Valid(player)) return -1.0;
    return core_->With([&](audio::AudioSystem& s) { return s.MusicDuration(player); }, -1.0);
}
double MultiPlayerUnitObject::getPosition(std::int32_t player) {
    if (!Valid(player)) return 0.0;
    return core_->With([&](audio::AudioSystem& s) { return s.GetMixer().PlayerPosition(player); }, 0.0);
}
bool MultiPlayerUnitObject::isPlaying(std::int32_t player) {
    if (!Valid(player)) return false;
    return core_->With([&](audio::AudioSystem& s) { return s.GetMixer().PlayerPlaying(player); }, false);
}
void MultiPlayerUnitObject::setRepeat(std::int32_t player, bool repeat) {
    if (Valid(player))
        core_->With([&](audio::AudioSystem& s) { s.GetMixer().SetPlayerRepeat(player, repeat); });
}
bool MultiPlayerUnitObject::isRepeat(std::int32_t player) {
    if (!Valid(player)) return false;
    return core_->With([&](audio::AudioSystem& s) { return s.GetMixer().PlayerRepeat(player); }, false);
}

// --- SamplerUnit -----------------------------------------------------------------------------

void SamplerUnitObject::load(std::shared_ptr<SamplePathHolderObject> holder) {
    if (!holder) throw jb::JavaException("NullPointerException: SamplerUnit.load(null)");
    const auto& entries = holder->Entries();
    // Too many samples are reported but do not fail the load: 10 entries for 8 slots log 2 as not
    // loaded, and the first 8 go on.
    if (static_cast<int>(entries.size()) > core_->samplerSlots)
        kLog.Error("The sampler has " + std::to_string(core_->samplerSlots) + " slots; " +
                   std::to_string(entries.size() - static_cast<std::size_t>(core_->samplerSlots)) +
                   " samples past them are not loaded");
    auto cache = Tonvex::SamplerCache();
    std::vector<std::string> paths;
    for (const auto& entry : entries) {
        if (static_cast<int>(paths.size()) >= core_->samplerSlots) break;
        const audio::ResolvedPath resolved = ResolveFile(entry.asset, entry.path, core_->assetsRoot);
        if (!resolved.Ok()) kLog.Error("Sample " + std::to_string(paths.size()) + ": " + resolved.error);
        // An unresolved file still takes its place as an empty path, because the position in this
        // list is the sample's number. If entry 1 fails, entry 2 must remain number 2.
        paths.push_back(resolved.Ok() ? resolved.path : std::string());
    }
    // Under the lock from the first look at the cache to the publish, so that no arrival of this
    // load reaches the mixer before the load itself.
    Arrivals& a = *arrivals_;
    // WhenDecoded must not run its callback on this thread before it returns, since Arrive locks
    // this same mutex. A callback on a decoder thread simply waits until the load is published.
    std::lock_guard lock(a.mutex);
    // The new number makes arrivals of earlier loads stale: a file requested by load 3 is dropped
    // by Arrive once this counter stands at 4.
    const std::uint64_t load = ++a.load;
    a.samples.assign(paths.size(), nullptr);
    a.coming.assign(paths.size(), false);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // The slot keeps a null sample and is not marked as coming, so nothing is awaited for it.
        if (paths[i].empty()) continue;
        if ((a.samples[i] = cache->Find(paths[i]))) continue;
        // The callback shares ownership of the arrivals, so they outlive the unit if needed, but
        // holds the core weakly, so a decode still running does not keep the engine alive.
        auto arrive = [arrivals = arrivals_, core = std::weak_ptr(core_), load,
                       i](const audio::DecodeResult& r) {
            Arrive(*arrivals, core.lock(), load, i, r.buffer);
        };
        // True means that the callback will deliver the buffer later, so the slot stays null and
        // is marked as coming.
        a.coming[i] = cache->WhenDecoded(paths[i], arrive);
        // Decodes on the calling thread with the mutex held. LoadDecoded asks the cache once more
        // first, which picks up a file whose decoding ended after the Find above.
        if (!a.coming[i]) a.samples[i] = LoadDecoded(*cache, paths[i]);
    }
    // Both lists go in together, so the mixer can tell a null sample that is still coming from one
    // that stays silent. Arrivals keeps them too, because Arrive updates them in place.
    core_->With([&](audio::AudioSystem& s) { s.GetMixer().SetSamples(a.samples, a.coming); });
}

void SamplerUnitObject::Arrive(Arrivals& a, const CorePtr& core, std::uint64_t load, std::size_t index,
                               audio::AudioBufferPtr buffer) {
    std::lock_guard lock(a.mutex);
    // The load number is checked before the index is used: a newer load may have fewer samples,
    // and an old index could lie past the end. A null core means that the engine has been
    // released.
    if (a.load != load || !core) return;
    a.samples[index] = std::move(buffer);  // null when its decode failed: the cache logs why
    a.coming[index] = false;
    // The full lists are sent again for one arrival. Keeping the mutex through the call stops two
    // decoder threads from publishing out of order, where an older state would replace a newer
    // one.
    core->With([&](audio::AudioSystem& s) { s.GetMixer().CompleteSamples(a.samples, a.coming); });
}

void SamplerUnitObject::playSample(std::int32_t index) {
    core_->With([index](audio::AudioSystem& s) { s.GetMixer().PlaySample(index); });
}
void SamplerUnitObject::playSampleAfter(std::int32_t index, float seconds) {
    core_->With([index, seconds](audio::AudioSystem& s) {
        audio::Mixer& mixer = s.GetMixer();
        // Rounds to the nearest frame; at a rate of 48000, for example, 0.25 seconds would be
        // 12000 frames. The clamp has to come before the cast, because converting a negative
        // double to an unsigned integer is undefined.
        const auto frames = static_cast<std::uint64_t>(
            std::max(0.0, std::round(static_cast<double>(seconds) * audio::kSampleRate)));
        // A delay that rounds to zero frames plays at once through kNow. A longer one becomes an
        // absolute frame, counted from the mixer's clock as read here.
        mixer.PlaySample(index, frames == 0 ? audio::Mixer::kNow : mixer.FrameClock() + frames);
    });
}
void SamplerUnitObject::stopSample(std::int32_t index) {
    core_->With([index](audio::AudioSystem& s) { s.GetMixer().StopSample(index); });
}
float SamplerUnitObject::getDuration(std::int32_t index) {
    return core_->With(
        [index](audio::AudioSystem& s) {
            // A number without a decoded sample has no buffer to measure and answers 0, the same
            // as after destroy().
            auto sample = s.GetMixer().Sample(index);
            return sample ? static_cast<float>(sample->Seconds()) : 0.0f;
        },
        0.0f);
}

// --- SamplingSynthUnit -----------------------------------------------------------------------

InstrumentObject::InstrumentObject(bool internal, std::string configPath, const std::string& assetsRoot)
    : internal_(internal), configPath_(std::move(configPath)) {
    // The resolved path serves only to open the configuration. A failure does not leave the
    // constructor: it is kept in error_, and the object exists without notes.
    const audio::ResolvedPath resolved = ResolveFile(internal_, configPath_, assetsRoot);
    try {
        if (!resolved.Ok()) throw std::runtime_error(resolved.error);
        std::ifstream in(resolved.path);
        if (!in) throw std::runtime_error("cannot open \"" + resolved.path + "\"");
        // Broken JSON, a missing key and a value of the wrong type all throw exceptions derived
        // from std::exception, so the handler below deals with them like the checks written out
        // here.
        const nlohmann::json config = nlohmann::json::parse(in);
        // Taken from the path as given, not the resolved one, so an internal instrument's notes
        // stay asset-relative: "piano/instrument_config.json" with "060_127.mp3" gives
        // "piano/060_127.mp3". SamplingSynthUnit.load resolves them later.
        const fs::path folder = fs::path(configPath_).parent_path();
        for (const auto& n : config.at("notes")) {
            const int note = n.at("note").get<int>();
            const fs::path file(n.at("file").get<std::string>());
            // SamplingSynthUnit.load uses the note as an index into its table without checking it
            // again, so this range has to hold for what is stored.
            if (note < 0 || note > 127)
                throw std::runtime_error("note " + std::to_string(note) + " is outside 0 to 127");
            // Note files stay inside the instrument's folder.
            if (file.empty() || file.is_absolute() ||
                std::any_of(file.begin(), file.end(), [](const fs::path& p) { return p == ".."; }))
                throw std::runtime_error("note file \"" + file.string() +
                                         "\" is not inside the instrument's folder");
            notes_.emplace_back(note, (folder / file).string());
        }
    } catch (const std::exception& e) {
        error_ = e.what();
        // Drops the notes read before the failure, so an instrument is either complete or empty:
        // an error in the third entry also discards the first two.
        notes_.clear();
        kLog.Error("Instrument \"" + configPath_ + "\" cannot be read: " + error_);
    }
}

std::vector<std::string> InstrumentObject::getNoteFilePaths() const {
    // error_ is what marks an unreadable configuration. One that reads well but lists no notes
    // answers an empty list instead.
    if (!error_.empty()) return {configPath_};
    std::vector<std::string> paths;
    for (const auto& [note, path] : notes_) paths.push_back(path);
    return paths;
}

std::shared_ptr<InstrumentObject> SamplingSynthUnitObject::createInternalInstrument(std::string configPath) {
    // The flag stays with the instrument, so load later resolves its note files as assets too; an
    // external instrument's are taken as disk paths.
    return jb::JavaBridge::Make<InstrumentObject>(names::kInstrument, true, std::move(configPath),
                                                  core_->assetsRoot);
}
std::shared_ptr<InstrumentObject> SamplingSynthUnitObject::createExternalInstrument(std::string configPath) {
    return jb::JavaBridge::Make<InstrumentObject>(names::kInstrument, false, std::move(configPath),
                                                  core_->assetsRoot);
}

void SamplingSynthUnitObject::load(std::shared_ptr<InstrumentObject> instrument) {
    if (!instrument) throw jb::JavaException("NullPointerException: SamplingSynthUnit.load(null)");
    auto cache = Tonvex::SynthCache();
    // A new table is filled outside the engine's lock and then handed over whole, so decoding does
    // not hold up Stop. An unreadable instrument has no notes, and its empty table still replaces
    // the previous one.
    auto table = std::make_shared<audio::NoteTable>();
    for (const auto& [note, path] : instrument->Notes()) {
        const audio::ResolvedPath resolved =
            ResolveFile(instrument->isInternalInstrument(), path, core_->assetsRoot);
        if (!resolved.Ok()) {
            kLog.Error("Note " + std::to_string(note) + ": " + resolved.error);
            continue;
        }
        // When a note is listed twice, the later file that resolves takes the place. A file that
        // does not resolve is skipped above and leaves the entry as it was.
        table->notes[static_cast<std::size_t>(note)] = LoadDecoded(*cache, resolved.path);
    }
    core_->With([&](audio::AudioSystem& s) { s.GetMixer().SetInstrument(std::move(table)); });
}

void SamplingSynthUnitObject::playNote(std::int32_t track, std::int32_t midiNote, std::int32_t velocity) {
    core_->With([=](audio::AudioSystem& s) { s.GetMixer().NoteOn(track, midiNote, velocity); });
}
void SamplingSynthUnitObject::stopNote(std::int32_t track, std::int32_t midiNote) {
    core_->With([=](audio::AudioSystem& s) { s.GetMixer().NoteOff(track, midiNote); });
}
void SamplingSynthUnitObject::setPedalStatus(std::int32_t track, bool down) {
    core_->With([=](audio::AudioSystem& s) { s.GetMixer().SetPedal(track, down); });
}
void SamplingSynthUnitObject::setNumberOfTracks(std::int32_t tracks) {
    core_->With([=](audio::AudioSystem& s) { s.GetMixer().SetTrackCount(tracks); });
}
void SamplingSynthUnitObject::stopAllNotes(std::int32_t track) {
    core_->With([=](audio::AudioSystem& s) { s.GetMixer().StopAllNotes(track); });
}

// --- AudioRecorderUnit -----------------------------------------------------------------------

std::shared_ptr<jb::EnumObject> AudioRecorderUnitObject::startRecord() {
    // The recorder is used without a null check because this unit is created only when the
    // configuration enables the recorder. After destroy(), the start, stop and encode calls answer
    // EncoderUnknownError.
    return ResultConstant(core_->With([](audio::AudioSystem& s) { return s.GetRecorder()->StartRecord(); },
                                      audio::RecorderResult::EncoderUnknownError));
}
std::shared_ptr<jb::EnumObject> AudioRecorderUnitObject::stopRecord() {
    return ResultConstant(core_->With([](audio::AudioSystem& s) { return s.GetRecorder()->StopRecord(); },
                                      audio::RecorderResult::EncoderUnknownError));
}
std::shared_ptr<jb::EnumObject> AudioRecorderUnitObject::encodePendingRecord(std::string outputPath) {
    return ResultConstant(
        core_->With([&](audio::AudioSystem& s) { return s.GetRecorder()->EncodePendingRecord(outputPath); },
                    audio::RecorderResult::EncoderUnknownError));
}
void AudioRecorderUnitObject::deletePendingRecord() {
    core_->With([](audio::AudioSystem& s) { s.GetRecorder()->DeletePendingRecord(); });
}
std::shared_ptr<jb::EnumObject> AudioRecorderUnitObject::getRecorderState() {
    // A stopped engine reports Idle, so a listener or a poll that asks during teardown still gets
    // a valid state.
    return StateConstant(core_->With([](audio::AudioSystem& s) { return s.GetRecorder()->State(); },
                                     audio::RecorderState::Idle));
}
float AudioRecorderUnitObject::getRecordingTimeInSeconds() {
    return core_->With([](audio::AudioSystem& s) { return s.GetRecorder()->RecordingTimeInSeconds(); }, 0.0f);
}
float AudioRecorderUnitObject::getEncodingProgress() {
    return core_->With([](audio::AudioSystem& s) { return s.GetRecorder()->EncodingProgress(); }, 0.0f);
}

// --- AudioEngine -----------------------------------------------------------------------------

AudioEngineObject::AudioEngineObject(std::shared_ptr<jb::ObjectBase> context,
                                     std::shared_ptr<AudioEngineConfigObject> engine,
                                     std::shared_ptr<SamplerConfigObject> sampler,
                                     std::shared_ptr<SamplingSynthConfigObject> synth,
                                     std::shared_ptr<MultiPlayerConfigObject> players)
    : core_(std::make_shared<EngineCore>()) {
    const ContextFolders folders = ContextFolders::Of(context);
    const TonvexSettings settings = Tonvex::Settings();
    const bool recorder = engine && engine->isEnableRecorder();

    // These fields are written before Start and before a unit exists, since the units later read
    // them without a lock.
    core_->assetsRoot = folders.assets;
    // A missing configuration counts as zero players. The count checks all come before Start, so a
    // refused value throws while no audio system is running.
    core_->players = players ? CheckCount("numberPlayers", players->getNumberPlayers(), kMaxPlayers) : 0;
    core_->samplerSlots =
        sampler ? CheckCount("nbSamplePlayer", sampler->getNbSamplePlayer(), kMaxSamplerSlots) : 0;
    core_->synthTracks = synth ? CheckCount("numberTracks", synth->getNumberTracks(), kMaxTracks) : 0;

    audio::AudioSystemConfig config;
    config.mixer.samplerSlots = core_->samplerSlots;
    config.mixer.players = core_->players;
    config.mixer.synthTracks = core_->synthTracks;
    config.mixer.clipVoices = audio::kAnnouncedClipVoices;
    // Zero is accepted but raised to 1, 256 is kept, and 257 throws. Without a synth the mixer's
    // default stays in place.
    if (synth)
        config.mixer.synthMaxNotes = std::max(
            1, CheckCount("maxNumberSimultaneousNotes", synth->getMaxNumberSimultaneousNotes(), kMaxNotes));
    config.output.kind = settings.output;
    config.output.bufferFrames = settings.bufferFrames;
    config.enableRecorder = recorder;
    // Each live engine has a take folder of its own: a recorder clears stale takes from its
    // folder when it starts, and numbers its takes from 1.
    static std::atomic<int> engines{0};
    config.workFolder =
        (fs::path(folders.cache) / "tonvex" / "records" / ("engine-" + std::to_string(++engines))).string();
    config.extractionWorkers = 1;  // the engine decodes through the SDK's caches, not its own
    // If a later step throws, this object's destructor does not run; releasing core_ then stops
    // the system through ~EngineCore.
    core_->Start(std::move(config));
    // The track count is set on the running mixer, so this has to follow Start; before it, With
    // would skip the call.
    if (core_->synthTracks > 0)
        core_->With([&](audio::AudioSystem& s) { s.GetMixer().SetTrackCount(core_->synthTracks); });

    // A unit exists only when its configuration was given, or for the recorder when it is enabled;
    // otherwise its getter answers null.
    if (players) multiPlayer_ = jb::JavaBridge::Make<MultiPlayerUnitObject>(names::kMultiPlayerUnit, core_);
    if (sampler) sampler_ = jb::JavaBridge::Make<SamplerUnitObject>(names::kSamplerUnit, core_);
    if (synth) synth_ = jb::JavaBridge::Make<SamplingSynthUnitObject>(names::kSamplingSynthUnit, core_);
    if (recorder) recorder_ = jb::JavaBridge::Make<AudioRecorderUnitObject>(names::kAudioRecorderUnit, core_);
}

// Stops explicitly because units still held by the app share core_ and would otherwise keep the
// audio system running after the engine is gone.
AudioEngineObject::~AudioEngineObject() {
    core_->Stop();
}

void AudioEngineObject::destroy() {
    // Counts only the call that really ended the system. A repeated destroy() adds nothing, and
    // neither does an engine released without destroy().
    if (core_->Stop()) Tonvex::CountDestroy();
}

std::vector<float> AudioEngineObject::RenderOffline(int frames) {
    return core_->With(
        [frames](audio::AudioSystem& s) {
            // One float per channel and frame, zeroed at first: 512 frames in stereo make 1024
            // values.
            std::vector<float> out(static_cast<std::size_t>(std::max(frames, 0)) * audio::kChannels);
            s.RenderOffline(out.data(), frames);
            return out;
        },
        std::vector<float>());
}

void AudioEngineObject::FlushEvents() {
    core_->With([](audio::AudioSystem& s) { s.Notifier().Flush(); });
}

std::string AudioEngineObject::PendingTakePath() {
    return core_->With(
        [](audio::AudioSystem& s) {
            // The check is needed here because the engine offers this call even when it was built
            // without a recorder.
            return s.GetRecorder() ? s.GetRecorder()->PendingTakePath() : std::string();
        },
        std::string());
}

}  // namespace platform::tonvex
