/*
 * Mixes sampler slots, synth notes, players and short clips into one interleaved float block,
 * steered from other threads. Control methods check their arguments and queue a Command; sample
 * tables, tracks and instruments are published through exchanges instead. Render, on the audio
 * thread, takes the queued commands, adopts what was published, then alternates Apply and
 * MixSegment so that a command can take effect in mid-block. Results go back through atomics and
 * an event queue, with a semaphore to wake WaitForEvents. Voices hold raw buffer pointers, so an
 * adoption has to settle them before it acknowledges the new data.
 */
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <system_error>
#include <thread>

namespace platform::audio {

namespace {
constexpr int kMaxNoteVelocity = 127;
}

// Negative counts become 0 before anything is sized by them. A synth with tracks gets at least one
// note voice, because NoteOn falls back on notes_.front() when no voice is free.
Mixer::Mixer(MixerConfig config)
    : config_(config),
      commands_(static_cast<std::size_t>(std::max(16, config.commandCapacity))),
      events_(static_cast<std::size_t>(std::max(16, config.eventCapacity))) {
    config_.samplerSlots = std::max(0, config_.samplerSlots);
    config_.players = std::max(0, config_.players);
    config_.synthTracks = std::max(0, config_.synthTracks);
    config_.synthMaxNotes = config_.synthTracks > 0 ? std::max(1, config_.synthMaxNotes) : 0;
    config_.clipVoices = std::max(0, config_.clipVoices);
    if (config_.captureSeconds > 0) StartCaptureRing();
    // Reserved once: Render fills pending_ only up to this capacity, so its push_back doesn't
    // allocate on the audio thread.
    pending_.reserve(commands_.Capacity());
    slots_.resize(static_cast<std::size_t>(config_.samplerSlots));
    players_ = std::make_unique<PlayerVoice[]>(static_cast<std::size_t>(config_.players));
    notes_.resize(static_cast<std::size_t>(config_.synthMaxNotes));
    clipVoices_.resize(static_cast<std::size_t>(config_.clipVoices));
    pedals_.assign(static_cast<std::size_t>(config_.synthTracks), 0);
    trackCount_ = config_.synthTracks;
    positions_ = std::make_unique<std::atomic<double>[]>(static_cast<std::size_t>(config_.players));
    playing_ = std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(config_.players));
    volumes_.assign(static_cast<std::size_t>(config_.players), 1.0f);
    speeds_.assign(static_cast<std::size_t>(config_.players), 1.0f);
    repeats_.assign(static_cast<std::size_t>(config_.players), 0);
    sem_init(&eventsRaised_, 0, 0);
}

// The ring is a few megabytes: mapping its pages takes milliseconds that the scene building the
// mixer does not wait for.
void Mixer::StartCaptureRing() {
    // Sized in floats, not frames: seconds times rate times channels.
    capture_ = std::make_unique<SpscRing<float>>(
        static_cast<std::size_t>(config_.captureSeconds) * kSampleRate * kChannels,
        SpscRing<float>::Unwritten{});
    try {
        // The task holds a bare pointer to the ring, so the ring has to outlive it. SetCapture
        // waits on the future before it lets Render write.
        captureTouched_ = std::async(std::launch::async, [ring = capture_.get()] { ring->TouchSlots(); });
    } catch (const std::system_error&) {
        capture_->TouchSlots();  // no thread to be had: here, then
    }
}

Mixer::~Mixer() {
    sem_destroy(&eventsRaised_);
}

// Blocks until Render has raised something. A signal that interrupts sem_wait is not a wake, hence
// the retry on EINTR. One wake can stand for many events, so the caller has to empty the event
// queue after each return.
void Mixer::WaitForEvents() {
    while (sem_wait(&eventsRaised_) != 0 && errno == EINTR) {
    }
    // Wakes that came while the events were being delivered are taken with this one.
    TakeEventWakes();
}

void Mixer::TakeEventWakes() {
    while (sem_trywait(&eventsRaised_) == 0) {
    }
}

// Posts only if no wake is outstanding, which keeps the count from growing while nobody waits. If
// the count can't be read it posts anyway, since a spare wake costs less than a missed one.
void Mixer::WakeEventThread() {
    int value = 0;
    if (sem_getvalue(&eventsRaised_, &value) != 0 || value <= 0) sem_post(&eventsRaised_);
}

// ---------------------------------------------------------------------------------------------
// Control side

bool Mixer::Send(const Command& command) {
    if (commands_.Push(command)) return true;
    // A full queue loses the command: Send neither waits nor retries.
    droppedCommands_.fetch_add(1, std::memory_order_relaxed);
    return false;
}

// Starts a new load. The higher number makes AdoptSamples forget slots still waiting on the
// previous one; coming marks slots whose buffer is to follow through CompleteSamples.
void Mixer::SetSamples(std::vector<AudioBufferPtr> samples, std::vector<bool> coming) {
    PublishSamples(std::move(samples), std::move(coming), ++loads_);
}

// Keeps the load number, so a slot asked to play before its buffer was there starts when this
// table brings it. The table is replaced whole: buffers delivered earlier must be passed again, or
// their voices stop.
void Mixer::CompleteSamples(std::vector<AudioBufferPtr> samples, std::vector<bool> coming) {
    PublishSamples(std::move(samples), std::move(coming), loads_);
}

void Mixer::PublishSamples(std::vector<AudioBufferPtr> samples, std::vector<bool> coming,
                           std::uint64_t load) {
    auto table = std::make_shared<SampleTable>();
    table->samples = std::move(samples);
    table->coming = std::move(coming);
    // Padded or cut to the sample count, so an index valid for samples is valid for coming too.
    table->coming.resize(table->samples.size(), false);
    table->load = load;
    samples_.Publish(std::move(table));
}

// Reads the latest published table, which Render may not have adopted yet.
AudioBufferPtr Mixer::Sample(int slot) const {
    auto table = samples_.Latest();
    if (!table || slot < 0 || slot >= static_cast<int>(table->samples.size()) || slot >= config_.samplerSlots)
        return nullptr;
    return table->samples[static_cast<std::size_t>(slot)];
}

int Mixer::SampleCount() const {
    auto table = samples_.Latest();
    return table ? std::min(static_cast<int>(table->samples.size()), config_.samplerSlots) : 0;
}

// Only the slot range is checked here. Whether the slot has a buffer is decided in Apply, so true
// means queued, not playing.
bool Mixer::PlaySample(int slot, std::uint64_t atFrame) {
    if (slot < 0 || slot >= config_.samplerSlots) return false;
    return Send({Op::PlaySample, slot, 0, 0, 0.0, atFrame});
}

bool Mixer::StopSample(int slot, std::uint64_t atFrame) {
    if (slot < 0 || slot >= config_.samplerSlots) return false;
    return Send({Op::StopSample, slot, 0, 0, 0.0, atFrame});
}

bool Mixer::PlayPlayer(int player, std::uint64_t atFrame) {
    if (player < 0 || player >= config_.players) return false;
    return Send({Op::PlayerPlay, player, 0, 0, 0.0, atFrame});
}

bool Mixer::PausePlayer(int player, std::uint64_t atFrame) {
    if (player < 0 || player >= config_.players) return false;
    return Send({Op::PlayerPause, player, 0, 0, 0.0, atFrame});
}

// Negative times become 0 here; the upper end is clamped in Apply, where the track's length is
// known.
bool Mixer::SeekPlayer(int player, double seconds, std::uint64_t atFrame) {
    if (player < 0 || player >= config_.players || !std::isfinite(seconds)) return false;
    return Send({Op::PlayerSeek, player, 0, 0, std::max(0.0, seconds), atFrame});
}

// The copy in volumes_ lets PlayerVolume answer without the audio thread. It is a plain vector, so
// setter and getter belong on one thread. There is no upper limit: a volume above 1 amplifies, up
// to the clamp in Render.
bool Mixer::SetPlayerVolume(int player, float volume) {
    if (player < 0 || player >= config_.players || !std::isfinite(volume)) return false;
    volume = std::max(0.0f, volume);
    volumes_[static_cast<std::size_t>(player)] = volume;
    return Send({Op::PlayerVolume, player, 0, 0, volume, kNow});
}

bool Mixer::SetPlayerSpeed(int player, float speed) {
    // A stopped or backwards resampler makes no sense for a player; keep it in a sane range.
    if (player < 0 || player >= config_.players || !std::isfinite(speed) || speed <= 0.0f) return false;
    // A speed of 0.01 becomes 0.05 and 20 becomes 8, while 0 or less was refused above.
    speed = std::clamp(speed, 0.05f, 8.0f);
    speeds_[static_cast<std::size_t>(player)] = speed;
    return Send({Op::PlayerSpeed, player, 0, 0, speed, kNow});
}

bool Mixer::SetPlayerRepeat(int player, bool repeat) {
    if (player < 0 || player >= config_.players) return false;
    repeats_[static_cast<std::size_t>(player)] = repeat ? 1 : 0;
    return Send({Op::PlayerRepeat, player, repeat ? 1 : 0, 0, 0.0, kNow});
}

float Mixer::PlayerVolume(int player) const {
    return player >= 0 && player < config_.players ? volumes_[static_cast<std::size_t>(player)] : 0.0f;
}
float Mixer::PlayerSpeed(int player) const {
    return player >= 0 && player < config_.players ? speeds_[static_cast<std::size_t>(player)] : 0.0f;
}
bool Mixer::PlayerRepeat(int player) const {
    return player >= 0 && player < config_.players && repeats_[static_cast<std::size_t>(player)] != 0;
}

// Only samples is filled in, as AdoptClips reads neither load nor coming: a missing clip is not
// waited for.
void Mixer::SetClips(std::vector<AudioBufferPtr> clips) {
    auto table = std::make_shared<SampleTable>();
    table->samples = std::move(clips);
    clips_.Publish(std::move(table));
}

// The owner lets StopClips and SetClipsGain reach a group of voices together. A clip index beyond
// the table passes here and is ignored in Apply, which knows the adopted table.
bool Mixer::PlayClip(int clip, float gain, int owner) {
    if (config_.clipVoices == 0 || clip < 0 || !std::isfinite(gain)) return false;
    return Send({Op::PlayClip, clip, owner, 0, std::clamp(gain, 0.0f, 1.0f), kNow});
}

bool Mixer::StopClips(int owner) {
    if (config_.clipVoices == 0) return false;
    return Send({Op::StopClips, owner, 0, 0, 0.0, kNow});
}

bool Mixer::SetClipsGain(int owner, float gain) {
    if (config_.clipVoices == 0 || !std::isfinite(gain)) return false;
    return Send({Op::ClipsGain, owner, 0, 0, std::clamp(gain, 0.0f, 1.0f), kNow});
}

bool Mixer::NoteOn(int track, int note, int velocity, std::uint64_t atFrame) {
    if (track < 0 || track >= config_.synthTracks || note < 0 || note >= kMidiNotes) return false;
    velocity = std::clamp(velocity, 0, kMaxNoteVelocity);
    return Send({Op::NoteOn, track, note, velocity, 0.0, atFrame});
}

bool Mixer::NoteOff(int track, int note, std::uint64_t atFrame) {
    if (track < 0 || track >= config_.synthTracks || note < 0 || note >= kMidiNotes) return false;
    return Send({Op::NoteOff, track, note, 0, 0.0, atFrame});
}

bool Mixer::SetPedal(int track, bool down) {
    if (track < 0 || track >= config_.synthTracks) return false;
    return Send({Op::Pedal, track, down ? 1 : 0, 0, 0.0, kNow});
}

bool Mixer::SetTrackCount(int tracks) {
    if (config_.synthTracks == 0) return false;
    return Send({Op::TrackCount, std::clamp(tracks, 0, config_.synthTracks), 0, 0, 0.0, kNow});
}

bool Mixer::StopAllNotes(int track) {
    if (track < 0 || track >= config_.synthTracks) return false;
    return Send({Op::StopAllNotes, track, 0, 0, 0.0, kNow});
}

// When Render adopts the track, the player stops and goes back to 0, so a play command has to be
// sent after this call to hear it. With a null track, play has no effect.
void Mixer::SetPlayerTrack(int player, AudioBufferPtr track) {
    if (player < 0 || player >= config_.players) return;
    players_[static_cast<std::size_t>(player)].exchange.Publish(std::move(track));
}

AudioBufferPtr Mixer::PlayerTrack(int player) const {
    if (player < 0 || player >= config_.players) return nullptr;
    return players_[static_cast<std::size_t>(player)].exchange.Latest();
}

void Mixer::SetInstrument(std::shared_ptr<const NoteTable> notes) {
    instrument_.Publish(std::move(notes));
}

// Render doesn't call this, so the control side has to.
void Mixer::CollectGarbage() {
    samples_.Collect();
    instrument_.Collect();
    clips_.Collect();
    for (int i = 0; i < config_.players; ++i) players_[static_cast<std::size_t>(i)].exchange.Collect();
}

// Seconds into the track at the end of the last rendered block; a seek shows only after the next
// one.
double Mixer::PlayerPosition(int player) const {
    if (player < 0 || player >= config_.players) return 0.0;
    return positions_[static_cast<std::size_t>(player)].load(std::memory_order_acquire);
}

bool Mixer::PlayerPlaying(int player) const {
    return player >= 0 && player < config_.players &&
           playing_[static_cast<std::size_t>(player)].load(std::memory_order_acquire);
}

// The wait comes before the flag is set, so Render can't push while TouchSlots is still going over
// the same slots. get() empties the future, so later calls skip the wait.
void Mixer::SetCapture(bool on) {
    if (on && captureTouched_.valid()) captureTouched_.get();
    captureOn_.store(on, std::memory_order_seq_cst);
}

void Mixer::WaitCaptureQuiet() const {
    // Render reads the capture flag right after making the count odd; once the count is seen even
    // (or has moved on) after the flag went off, no block that saw it on is still writing.
    const std::uint64_t seen = renderCount_.load(std::memory_order_seq_cst);
    // An even count means no block is in progress. Call this after SetCapture(false): with the
    // flag still on, the next block may write again.
    if ((seen & 1U) == 0) return;
    while (renderCount_.load(std::memory_order_seq_cst) == seen)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// Works in whole frames: with two channels and 7 floats available, 3 frames are read. It doesn't
// wait for more.
std::size_t Mixer::ReadCapture(float* interleaved, std::size_t maxFrames) {
    if (!capture_) return 0;
    const std::size_t frames = std::min(maxFrames, capture_->Available() / kChannels);
    return capture_->PopMany(interleaved, frames * kChannels) / kChannels;
}

void Mixer::ResetCaptureCounters() {
    capturedFrames_.store(0, std::memory_order_release);
    droppedCapture_.store(0, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------------------------
// Audio side

void Mixer::Emit(MixerEventKind kind, int index, int value, std::uint64_t frame) {
    // The number is taken before the push, so an event lost to a full queue leaves a gap in the
    // sequence.
    const MixerEvent event{kind, index, value, frame, sequence_.fetch_add(1, std::memory_order_acq_rel)};
    if (!events_.Push(event)) droppedEvents_.fetch_add(1, std::memory_order_relaxed);
    raisedInBlock_ = true;
}

// Does nothing for a silent slot, so a stop is reported once. frame lies ahead of clock_ when a
// buffer ends inside the segment being mixed.
void Mixer::StopSlot(int slot, std::uint64_t frame) {
    SlotVoice& voice = slots_[static_cast<std::size_t>(slot)];
    if (!voice.playing) return;
    voice.playing = false;
    voice.buffer = nullptr;
    Emit(MixerEventKind::SampleStopped, slot, 0, frame);
}

// buffer must hold at least one frame, as both callers check. Clearing waiting keeps a later table
// from starting the slot a second time.
void Mixer::StartSlot(int slot, const AudioBuffer* buffer) {
    StopSlot(slot, clock_);  // one voice per slot: a restart is a stop, then a start
    SlotVoice& voice = slots_[static_cast<std::size_t>(slot)];
    voice.buffer = buffer;
    voice.position = 0;
    voice.playing = true;
    voice.waiting = false;
    Emit(MixerEventKind::SampleStarted, slot, 0, clock_);
}

// Notes raise no events, unlike slots. track and note go to -1, which no accepted command can
// match.
void Mixer::StopNoteVoice(NoteVoice& voice) {
    voice.sounding = false;
    voice.sustained = false;
    voice.buffer = nullptr;
    voice.track = -1;
    voice.note = -1;
}

// Runs before clock_ moves, so events raised here carry the block's first frame.
void Mixer::AdoptPublished() {
    AdoptSamples();
    AdoptClips();
    // A new instrument cuts off sounding notes: their pointers lead into the old table and must be
    // gone before Acknowledge.
    if (instrument_.Adopt()) {
        for (NoteVoice& v : notes_) StopNoteVoice(v);
        instrument_.Acknowledge();
    }
    // A new track leaves the player stopped at 0, with volume, speed and repeat kept.
    for (int i = 0; i < config_.players; ++i) {
        PlayerVoice& p = players_[static_cast<std::size_t>(i)];
        if (!p.exchange.Adopt()) continue;
        if (p.playing) Emit(MixerEventKind::PlayerPlayingChanged, i, 0, clock_);
        p.playing = false;
        p.position = 0.0;
        p.track = p.exchange.Current();
        p.exchange.Acknowledge();
    }
}

// Buffers are immutable, so a slot whose buffer is the same object plays on unchanged.
void Mixer::AdoptSamples() {
    if (!samples_.Adopt()) return;
    const SampleTable* table = samples_.Current();
    // An equal number means this table continues the load already adopted. Say slot 3 waits under
    // load 5: a load 5 table with its buffer starts it, one still marking it as coming leaves it
    // waiting, and a load 6 table drops the request.
    const bool sameLoad = table->load == adoptedLoad_;
    adoptedLoad_ = table->load;
    const int size = static_cast<int>(table->samples.size());
    for (int i = 0; i < config_.samplerSlots; ++i) {
        SlotVoice& v = slots_[static_cast<std::size_t>(i)];
        const AudioBuffer* buffer = i < size ? table->samples[static_cast<std::size_t>(i)].get() : nullptr;
        if (v.playing && buffer != v.buffer) StopSlot(i, clock_);
        if (!v.waiting) continue;
        if (sameLoad && buffer != nullptr && buffer->Frames() > 0)
            StartSlot(i, buffer);
        else if (!sameLoad || i >= size || !table->coming[static_cast<std::size_t>(i)])
            v.waiting = false;
    }
    // By now each playing slot has a buffer that the new table holds too, so none depends on the
    // old one.
    samples_.Acknowledge();
}

void Mixer::AdoptClips() {
    if (!clips_.Adopt()) return;
    const SampleTable* table = clips_.Current();
    // A voice plays on only if its index still has the same buffer; a clip moved to another index
    // is cut off.
    for (ClipVoice& v : clipVoices_) {
        if (!v.playing) continue;
        const bool kept = table != nullptr && v.clip < static_cast<int>(table->samples.size()) &&
                          table->samples[static_cast<std::size_t>(v.clip)].get() == v.buffer;
        if (!kept) v = ClipVoice{};
    }
    clips_.Acknowledge();
}

// Runs at clock_ on the audio thread. The senders checked indices against config_, but table sizes
// are checked here because another table may have been adopted since.
void Mixer::Apply(const Command& c) {
    switch (c.op) {
        case Op::PlaySample: {
            const SampleTable* table = samples_.Current();
            if (table == nullptr || c.a >= static_cast<int>(table->samples.size())) return;
            const auto slot = static_cast<std::size_t>(c.a);
            const AudioBuffer* buffer = table->samples[slot].get();
            // If the buffer is still coming, the request becomes a mark that AdoptSamples
            // resolves; otherwise it is dropped without an event.
            if (buffer != nullptr && buffer->Frames() > 0)
                StartSlot(c.a, buffer);
            else if (table->coming[slot])
                slots_[slot].waiting = true;
            return;
        }
        case Op::StopSample:
            // Also withdraws a play still waiting, or the sample would start after it had been
            // stopped.
            slots_[static_cast<std::size_t>(c.a)].waiting = false;
            StopSlot(c.a, clock_);
            return;
        case Op::PlayerPlay: {
            PlayerVoice& p = players_[static_cast<std::size_t>(c.a)];
            // A second play changes nothing and raises no event. After a pause, play resumes at
            // the kept position.
            if (p.playing || p.track == nullptr || p.track->Frames() == 0) return;
            p.playing = true;
            Emit(MixerEventKind::PlayerPlayingChanged, c.a, 1, clock_);
            return;
        }
        case Op::PlayerPause: {
            PlayerVoice& p = players_[static_cast<std::size_t>(c.a)];
            if (!p.playing) return;
            p.playing = false;
            Emit(MixerEventKind::PlayerPlayingChanged, c.a, 0, clock_);
            return;
        }
        case Op::PlayerSeek: {
            PlayerVoice& p = players_[static_cast<std::size_t>(c.a)];
            if (p.track == nullptr) return;
            const double last = static_cast<double>(p.track->Frames());
            // A seek past the end parks at Frames(), one past the last frame; MixSegment then
            // wraps or ends the player before reading.
            p.position = std::min(c.value * kSampleRate, last);
            return;
        }
        case Op::PlayerVolume:
            players_[static_cast<std::size_t>(c.a)].volume = static_cast<float>(c.value);
            return;
        case Op::PlayerSpeed:
            players_[static_cast<std::size_t>(c.a)].speed = c.value;
            return;
        case Op::PlayerRepeat:
            players_[static_cast<std::size_t>(c.a)].repeat = c.b != 0;
            return;
        case Op::NoteOn: {
            // The sender checked against synthTracks, but the current track count may be lower.
            if (c.a >= trackCount_) return;
            const NoteTable* table = instrument_.Current();
            const AudioBuffer* buffer =
                table != nullptr ? table->notes[static_cast<std::size_t>(c.b)].get() : nullptr;
            if (buffer == nullptr || buffer->Frames() == 0) return;
            // The same note on the same track is restarted; else a free voice, else the oldest.
            NoteVoice* chosen = nullptr;
            for (NoteVoice& v : notes_)
                if (v.sounding && v.track == c.a && v.note == c.b) chosen = &v;
            if (chosen == nullptr)
                for (NoteVoice& v : notes_)
                    if (!v.sounding) {
                        chosen = &v;
                        break;
                    }
            if (chosen == nullptr) {
                // Strict comparison: of notes started at the same frame, the first in notes_ is
                // taken.
                chosen = &notes_.front();
                for (NoteVoice& v : notes_)
                    if (v.startedAt < chosen->startedAt) chosen = &v;
            }
            chosen->buffer = buffer;
            chosen->position = 0;
            // Linear in velocity: 127 gives 1.0 and 64 about 0.50.
            chosen->gain = static_cast<float>(c.c) / kMaxNoteVelocity;
            chosen->startedAt = clock_;
            chosen->track = static_cast<std::int16_t>(c.a);
            chosen->note = static_cast<std::int16_t>(c.b);
            chosen->sounding = true;
            chosen->sustained = false;
            return;
        }
        case Op::NoteOff:
            for (NoteVoice& v : notes_) {
                if (!v.sounding || v.track != c.a || v.note != c.b) continue;
                // With the pedal down a release is only noted, and the note rings on until the
                // pedal goes up, unless it ends sooner.
                if (pedals_[static_cast<std::size_t>(c.a)] != 0)
                    v.sustained = true;
                else
                    StopNoteVoice(v);
            }
            return;
        case Op::Pedal:
            pedals_[static_cast<std::size_t>(c.a)] = static_cast<std::uint8_t>(c.b);
            // Lifting the pedal stops just the notes already released; those without a NoteOff
            // keep sounding.
            if (c.b == 0)
                for (NoteVoice& v : notes_)
                    if (v.sounding && v.sustained && v.track == c.a) StopNoteVoice(v);
            return;
        case Op::TrackCount:
            // A count of 2 leaves tracks 0 and 1 and silences the rest.
            trackCount_ = c.a;
            for (NoteVoice& v : notes_)
                if (v.sounding && v.track >= trackCount_) StopNoteVoice(v);
            return;
        case Op::StopAllNotes:
            for (NoteVoice& v : notes_)
                if (v.sounding && v.track == c.a) StopNoteVoice(v);
            return;
        case Op::PlayClip: {
            const SampleTable* table = clips_.Current();
            if (table == nullptr || c.a >= static_cast<int>(table->samples.size())) return;
            const AudioBuffer* buffer = table->samples[static_cast<std::size_t>(c.a)].get();
            if (buffer == nullptr || buffer->Frames() == 0) return;
            // Takes the first free voice, else the oldest. Nothing looks for the same clip, so it
            // can overlap itself. front() is valid because PlayClip refuses when there are no clip
            // voices.
            ClipVoice* chosen = &clipVoices_.front();
            for (ClipVoice& v : clipVoices_) {
                if (!v.playing) {
                    chosen = &v;
                    break;
                }
                if (v.startedAt < chosen->startedAt) chosen = &v;
            }
            *chosen = ClipVoice{buffer, 0, static_cast<float>(c.value), clock_, c.a, c.b, true};
            return;
        }
        case Op::StopClips:
            for (ClipVoice& v : clipVoices_)
                if (v.playing && v.owner == c.a) v = ClipVoice{};
            return;
        case Op::ClipsGain:
            for (ClipVoice& v : clipVoices_)
                if (v.playing && v.owner == c.a) v.gain = static_cast<float>(c.value);
            return;
    }
}

// Adds to what is in out, so Render zeroes the block first, and sums may pass 1.0 until Render
// clamps them. clock_ is still the segment's first frame here, which is why ends inside it are
// reported as clock_ plus an offset.
void Mixer::MixSegment(float* out, int frames) {
    const auto n = static_cast<std::size_t>(frames);
    for (int s = 0; s < config_.samplerSlots; ++s) {
        SlotVoice& v = slots_[static_cast<std::size_t>(s)];
        if (!v.playing) continue;
        const std::size_t total = v.buffer->Frames();
        // The unsigned subtraction relies on position staying below total while the slot plays.
        // With 1000 frames, position 900 and n of 256, m is 100 and the stop is reported at clock_
        // + 100.
        const std::size_t m = std::min(n, total - v.position);
        const float* src = v.buffer->samples.data() + v.position * kChannels;
        for (std::size_t i = 0; i < m * kChannels; ++i) out[i] += src[i];
        v.position += m;
        if (v.position >= total) StopSlot(s, clock_ + m);
    }

    for (NoteVoice& v : notes_) {
        if (!v.sounding) continue;
        const std::size_t total = v.buffer->Frames();
        const std::size_t m = std::min(n, total - v.position);
        const float* src = v.buffer->samples.data() + v.position * kChannels;
        const float gain = v.gain;
        for (std::size_t i = 0; i < m * kChannels; ++i) out[i] += src[i] * gain;
        v.position += m;
        if (v.position >= total) StopNoteVoice(v);
    }

    for (int p = 0; p < config_.players; ++p) {
        PlayerVoice& v = players_[static_cast<std::size_t>(p)];
        if (!v.playing) continue;
        const float* src = v.track->samples.data();
        const std::size_t total = v.track->Frames();
        const double end = static_cast<double>(total);
        for (std::size_t i = 0; i < n; ++i) {
            // Tested before a frame is read, so a track that ends exactly with the segment reports
            // its end in the next one.
            if (v.position >= end) {
                if (v.repeat) {
                    // Keeps the overshoot: in a track of 100 frames, position 103 goes on at 3, so
                    // looping doesn't shift the timing.
                    v.position = std::fmod(v.position, end);
                } else {
                    v.playing = false;
                    v.position = 0.0;
                    // The stop is reported before the end of file, both at the first frame without
                    // sound from this player.
                    Emit(MixerEventKind::PlayerPlayingChanged, p, 0, clock_ + i);
                    Emit(MixerEventKind::PlayerEndOfFile, p, 0, clock_ + i);
                    break;
                }
            }
            // Linear interpolation: position 10.25 gives three quarters of frame 10 and one
            // quarter of frame 11.
            const auto at = static_cast<std::size_t>(v.position);
            const float frac = static_cast<float>(v.position - static_cast<double>(at));
            // When repeating, the last frame blends into frame 0 so the loop joins up; otherwise
            // it blends with itself, which avoids reading past the buffer.
            const std::size_t next = at + 1 < total ? at + 1 : (v.repeat ? 0 : at);
            for (int ch = 0; ch < kChannels; ++ch) {
                const float a = src[at * kChannels + static_cast<std::size_t>(ch)];
                const float b = src[next * kChannels + static_cast<std::size_t>(ch)];
                out[i * kChannels + static_cast<std::size_t>(ch)] += (a + (b - a) * frac) * v.volume;
            }
            v.position += v.speed;
        }
    }
}

// Covers the whole block rather than a segment, since clip commands carry no frame of their own.
void Mixer::MixClips(float* out, int frames) {
    const auto n = static_cast<std::size_t>(frames);
    for (ClipVoice& v : clipVoices_) {
        if (!v.playing) continue;
        const std::size_t m = std::min(n, v.buffer->Frames() - v.position);
        const float* src = v.buffer->samples.data() + v.position * kChannels;
        for (std::size_t i = 0; i < m * kChannels; ++i) out[i] += src[i] * v.gain;
        v.position += m;
        if (v.position >= v.buffer->Frames()) v = ClipVoice{};
    }
}

// Adding 4 changes the part of the word outside the state bits on each arming. A block that began
// under an earlier arming then fails its exchange in Render and can't mark the new watch as seen.
void Mixer::ArmOnsetWatch() {
    std::uint64_t word = onsetState_.load(std::memory_order_relaxed);
    while (!onsetState_.compare_exchange_weak(word, ((word & ~kOnsetStateMask) + 4) | kOnsetArmed,
                                              std::memory_order_release, std::memory_order_relaxed)) {
    }
}

// Render stores the time before it releases the seen state, so the acquire load here makes the
// relaxed load of the time sufficient. On false, steadyNanoseconds is left alone.
bool Mixer::OnsetSeen(std::int64_t& steadyNanoseconds) const {
    if ((onsetState_.load(std::memory_order_acquire) & kOnsetStateMask) != kOnsetSeen) return false;
    steadyNanoseconds = onsetNanos_.load(std::memory_order_relaxed);
    return true;
}

// For the audio thread only. The first increment makes renderCount_ odd and the last makes it even
// again; WaitCaptureQuiet depends on that, so a new early return needs its own second increment.
void Mixer::Render(float* out, int frames) {
    renderCount_.fetch_add(1, std::memory_order_seq_cst);
    const bool capturing = capture_ != nullptr && captureOn_.load(std::memory_order_seq_cst);
    const std::uint64_t watchWord = onsetState_.load(std::memory_order_acquire);
    const bool watching = (watchWord & kOnsetStateMask) == kOnsetArmed;
    // The clock is read before mixing, so the time spent mixing doesn't enter the onset.
    const std::int64_t blockDue = watching ? std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                 std::chrono::steady_clock::now().time_since_epoch())
                                                 .count()
                                           : 0;
    const std::uint64_t blockStart = clock_;
    if (frames <= 0) {
        renderCount_.fetch_add(1, std::memory_order_seq_cst);
        return;
    }
    std::fill_n(out, static_cast<std::size_t>(frames) * kChannels, 0.0f);
    // Commands are taken before the tables: whatever was published before a command was sent is
    // then adopted before that command applies, so a sender never waits for the adoption.
    Command command{};
    while (pending_.size() < pending_.capacity() && commands_.Pop(command)) pending_.push_back(command);
    AdoptPublished();

    const std::uint64_t blockEnd = blockStart + static_cast<std::uint64_t>(frames);
    // With clock_ at 1000 and 256 frames, a command for 1100 splits the block: 100 frames are
    // mixed, the command is applied, then 156 more follow. One for 1256 is kept for the next
    // block. The loop advances on each pass, because only frames past clock_ can lower next.
    while (clock_ < blockEnd) {
        // Apply every command due by now in arrival order, then mix up to the next one's frame.
        std::uint64_t next = blockEnd;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            const Command& c = pending_[i];
            if (c.frame <= clock_) {
                Apply(c);
            } else {
                next = std::min(next, c.frame);
                // Packs later commands to the front in arrival order; kept doesn't pass i, so no
                // unread entry is overwritten.
                pending_[kept++] = c;
            }
        }
        pending_.resize(kept);
        const auto offset = static_cast<std::size_t>(clock_ - blockStart);
        MixSegment(out + offset * kChannels, static_cast<int>(next - clock_));
        clock_ = next;
    }

    const std::size_t values = static_cast<std::size_t>(frames) * kChannels;
    // The capture below gets samples within range this way. Clips are added later and need a
    // second clamp.
    for (std::size_t i = 0; i < values; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);

    if (watching) {
        const std::size_t first = static_cast<std::size_t>(
            std::find_if(out, out + values, [](float v) { return v != 0.0f; }) - out);
        if (first < values) {
            // From value index to frame: with two channels, value 15 lies in frame 7.
            const auto frame = static_cast<std::int64_t>(first / kChannels);
            onsetNanos_.store(blockDue + frame * 1'000'000'000 / kSampleRate, std::memory_order_relaxed);
            std::uint64_t armed = watchWord;
            // Succeeds only if the word is still the one read at the start of the block. If
            // ArmOnsetWatch ran meanwhile, the new watch stays armed.
            onsetState_.compare_exchange_strong(armed, (watchWord & ~kOnsetStateMask) | kOnsetSeen,
                                                std::memory_order_release, std::memory_order_relaxed);
        }
    }

    if (capturing) {
        // Rounded down to whole frames, so the channels in the ring stay in step. With 256 frames
        // and room for 200, the first 200 are written and 56 count as dropped.
        const std::size_t fits =
            std::min(static_cast<std::size_t>(frames), capture_->FreeSpace() / kChannels);
        const std::size_t written = capture_->PushMany(out, fits * kChannels) / kChannels;
        capturedFrames_.fetch_add(written, std::memory_order_acq_rel);
        if (written < static_cast<std::size_t>(frames))
            droppedCapture_.fetch_add(static_cast<std::size_t>(frames) - written, std::memory_order_relaxed);
    }

    if (!clipVoices_.empty()) {
        // Comes after the onset watch and the capture, so neither includes clips.
        MixClips(out, frames);
        for (std::size_t i = 0; i < values; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }

    int sounding = 0;
    for (const ClipVoice& v : clipVoices_) sounding += v.playing ? 1 : 0;
    soundingClips_.store(sounding, std::memory_order_relaxed);
    sounding = 0;
    for (const SlotVoice& v : slots_) sounding += v.playing ? 1 : 0;
    soundingSlots_.store(sounding, std::memory_order_relaxed);
    sounding = 0;
    for (const NoteVoice& v : notes_) sounding += v.sounding ? 1 : 0;
    soundingNotes_.store(sounding, std::memory_order_relaxed);
    for (int p = 0; p < config_.players; ++p) {
        const PlayerVoice& v = players_[static_cast<std::size_t>(p)];
        positions_[static_cast<std::size_t>(p)].store(v.position / kSampleRate, std::memory_order_release);
        playing_[static_cast<std::size_t>(p)].store(v.playing, std::memory_order_release);
    }
    publishedClock_.store(clock_, std::memory_order_release);
    // Woken after the positions and playing flags are stored, so the event thread doesn't find
    // values older than the events. A block sends at most one wake, however many events it raised.
    if (raisedInBlock_) {
        raisedInBlock_ = false;
        WakeEventThread();
    }
    renderCount_.fetch_add(1, std::memory_order_seq_cst);
}

}  // namespace platform::audio
