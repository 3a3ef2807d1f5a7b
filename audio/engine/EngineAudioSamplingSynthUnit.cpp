/*
 * Plays notes of one instrument, reading a note's clip when it is first needed and keeping it
 * until another instrument is loaded. NoteOn and NoteOff both ask the pool for a source by track
 * and note, then compare or set the clip that ClipOf returns. The pool remembers which note each
 * source last held, so a note off finds the source its note on used. An instrument must be set by
 * a load before notes reach the pool.
 */
#include "audio/engine/EngineAudioSamplingSynthUnit.h"

#include <cstdio>

#include "engine/core/Exception.h"
#include "engine/core/Log.h"

namespace Orvix::Audio::Internal::EngineAudio {

namespace {
const engine::Logger kLog("EngineAudioSynth");
}

EngineAudioSamplingSynthAudioSourcePool::EngineAudioSamplingSynthAudioSourcePool(engine::Behaviour& host,
                                                                                 int nbTracks,
                                                                                 int maxSimultaneousNotes)
    : _host(host), _nbTracks(nbTracks), _maxSimultaneousNotes(maxSimultaneousNotes) {
    Prepare();
}

void EngineAudioSamplingSynthAudioSourcePool::AddTrack(int trackIndex) {
    // Appends to whatever the track already holds, so it must be called only for an index without
    // sources.
    auto& pairs = _tracks[trackIndex];
    for (int i = 0; i < _maxSimultaneousNotes; ++i)
        pairs.push_back({-1, std::make_unique<TrackedSource>(_host)});
}

void EngineAudioSamplingSynthAudioSourcePool::Prepare() {
    // Does nothing while tracks exist, which is why Reset clears them first.
    if (!_tracks.empty()) return;
    for (int t = 0; t < _nbTracks; ++t) AddTrack(t);
}

TrackedSource& EngineAudioSamplingSynthAudioSourcePool::GetAudioSource(int trackIndex, int noteNumber) {
    auto& pairs = _tracks.at(trackIndex);
    // A match is returned even while it plays, so repeating a note restarts its source and takes
    // no second one.
    for (auto& pair : pairs)
        if (pair.NoteNumber == noteNumber) return *pair.AudioSource;
    for (auto& pair : pairs)
        if (!pair.AudioSource->IsPlaying()) {
            // The number stays after the note ends, until another note takes the source.
            pair.NoteNumber = noteNumber;
            return *pair.AudioSource;
        }
    throw engine::Exception(
        "EngineAudioSamplingSynthAudioSourcePool: no more audio source available. Please increase "
        "`maxSimultaneousNotes` at init.");
}

void EngineAudioSamplingSynthAudioSourcePool::StopAllAudioSources() {
    for (auto& [track, pairs] : _tracks)
        for (auto& pair : pairs)
            if (pair.AudioSource->IsPlaying()) pair.AudioSource->Stop();
}

void EngineAudioSamplingSynthAudioSourcePool::SetNumberTracks(int nbTracks) {
    // At most one of the two loops runs: going from 2 to 3 adds track 2, going from 3 to 1 erases
    // tracks 2 and 1. Remaining tracks keep their sources and notes.
    for (int t = _nbTracks; t < nbTracks; ++t) AddTrack(t);
    for (int t = _nbTracks - 1; t >= nbTracks; --t) _tracks.erase(t);
    _nbTracks = nbTracks;
}

void EngineAudioSamplingSynthAudioSourcePool::Reset() {
    _tracks.clear();
    Prepare();
}

EngineAudioSamplingSynthUnit::EngineAudioSamplingSynthUnit(engine::Behaviour& host, int preferredNbTracks,
                                                           int maxSimultaneousNotes)
    : _host(host), _pool(host, preferredNbTracks, maxSimultaneousNotes) {}

EngineAudioSamplingSynthUnit::~EngineAudioSamplingSynthUnit() {
    _loading.Stop();
}

std::string EngineAudioSamplingSynthUnit::NoteFileName(int noteNumber) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", noteNumber);
    return std::string(digits) + "_127";
}

void EngineAudioSamplingSynthUnit::LoadExternal(const std::string& diskDirectoryPath,
                                                LoadingCompletion completion) {
    Load(diskDirectoryPath, false, std::move(completion));
}

void EngineAudioSamplingSynthUnit::LoadInternal(const std::string& resourceDirectoryPath,
                                                LoadingCompletion completion) {
    Load(resourceDirectoryPath, true, std::move(completion));
}

void EngineAudioSamplingSynthUnit::Load(const std::string& path, bool internal,
                                        LoadingCompletion completion) {
    // Notes already sounding go on, and the clips stay cached.
    if (_hasInstrument && path == _instrumentPath) {
        if (completion) completion(LoadingResult::Ok());
        return;
    }
    _pool.StopAllAudioSources();
    _clips.clear();
    _pool.Reset();
    _instrumentPath = path;
    // Set before the delay ends, so notes can play while the completion is still waiting.
    _hasInstrument = true;
    _internal = internal;
    // A later load replaces the one still waiting.
    _loading.Stop();
    _loading = _host.StartRoutine(FakeLoading(std::move(completion)));
}

std::shared_ptr<engine::audio::AudioClip> EngineAudioSamplingSynthUnit::ClipOf(int noteNumber) {
    if (const auto it = _clips.find(noteNumber); it != _clips.end()) return it->second;
    const std::string file = _instrumentPath + "/" + NoteFileName(noteNumber);
    auto clip = _internal ? LoadResourceClip(file) : ReadDiskClip(file + ".mp3", file + ".mp3");
    if (!clip) kLog.Warning("no clip for note " + std::to_string(noteNumber) + " at " + file);
    // A null clip is cached too, so a missing file is looked up and warned about once per
    // instrument.
    _clips[noteNumber] = clip;
    return clip;
}

void EngineAudioSamplingSynthUnit::NoteOn(int trackIndex, int noteNumber, int velocity) {
    if (!_hasInstrument) {
        kLog.Warning("note " + std::to_string(noteNumber) + " ignored: no instrument is loaded");
        return;
    }
    TrackedSource& source = _pool.GetAudioSource(trackIndex, noteNumber);
    // A null clip is set as well, so a note without a file still takes a source.
    source.SetClip(ClipOf(noteNumber));
    // Velocity 127 gives full volume, 64 about 0.5.
    source.volume = static_cast<float>(velocity) / 127.0f;
    source.Play();
}

void EngineAudioSamplingSynthUnit::NoteOff(int trackIndex, int noteNumber) {
    if (!_hasInstrument) return;
    // For a note no source remembers, this takes an idle source and renumbers it, but leaves the
    // clip in place. The comparison below then meets the clip of the earlier note.
    TrackedSource& source = _pool.GetAudioSource(trackIndex, noteNumber);
    const auto clip = ClipOf(noteNumber);
    if (source.Clip() == clip) {
        source.Stop();
        return;
    }
    throw engine::Exception("Can't turn off note " + std::to_string(noteNumber) + " for track " +
                            std::to_string(trackIndex) +
                            ". Current note: " + (source.Clip() ? source.Clip()->name() : std::string()));
}

void EngineAudioSamplingSynthUnit::StopAllNotes(bool /*clearAudio*/) {
    _pool.StopAllAudioSources();
}

}  // namespace Orvix::Audio::Internal::EngineAudio
