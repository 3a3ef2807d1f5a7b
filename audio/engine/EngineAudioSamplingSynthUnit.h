#pragma once
// The note-per-file synth: an instrument is a folder holding one file per note ("060_127"), a
// note plays its file's clip on a source of its track, the velocity as volume. Each track has
// a fixed pool of sources, which bounds the notes sounding at once on it.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/engine/EngineAudioClips.h"

namespace Orvix::Audio::Internal::EngineAudio {

class EngineAudioSamplingSynthAudioSourcePool {
public:
    struct AudioSourceNoteNumberPair {
        int NoteNumber = -1;  // -1 while the source never held a note
        std::unique_ptr<TrackedSource> AudioSource;
    };

    EngineAudioSamplingSynthAudioSourcePool(engine::Behaviour& host, int nbTracks, int maxSimultaneousNotes);

    // The source that last held the note, else an idle one taken for it. Throws engine::Exception
    // when every source of the track plays, std::out_of_range for a track it does not have.
    TrackedSource& GetAudioSource(int trackIndex, int noteNumber);
    void StopAllAudioSources();
    void SetNumberTracks(int nbTracks);
    // New sources for every track.
    void Reset();

    int TrackCount() const { return _nbTracks; }

private:
    void Prepare();
    void AddTrack(int trackIndex);

    engine::Behaviour& _host;
    int _nbTracks;
    int _maxSimultaneousNotes;
    std::map<int, std::vector<AudioSourceNoteNumberPair>> _tracks;
};

class EngineAudioSamplingSynthUnit final : public SamplingSynthUnit {
public:
    EngineAudioSamplingSynthUnit(engine::Behaviour& host, int preferredNbTracks, int maxSimultaneousNotes);
    ~EngineAudioSamplingSynthUnit() override;

    // Loading the current instrument again calls back at once; another one stops every note,
    // forgets the clips and reports success after the fixed delay. Note files are read at their
    // first use.
    void LoadExternal(const std::string& diskDirectoryPath, LoadingCompletion completion) override;
    void LoadInternal(const std::string& resourceDirectoryPath, LoadingCompletion completion) override;
    // Before any instrument is loaded, notes are ignored with a warning.
    void NoteOn(int trackIndex, int noteNumber, int velocity) override;
    // Throws engine::Exception when the note's source holds another note's clip.
    void NoteOff(int trackIndex, int noteNumber) override;
    void PedalOn(int) override {}
    void PedalOff(int) override {}
    void StopAllNotes(bool clearAudio) override;
    void SetNumberTracks(int nbTracks) override { _pool.SetNumberTracks(nbTracks); }

    // "060_127" for note 60.
    static std::string NoteFileName(int noteNumber);

private:
    void Load(const std::string& path, bool internal, LoadingCompletion completion);
    // The cached clip of the note, else its file read now; null when it has none.
    std::shared_ptr<engine::audio::AudioClip> ClipOf(int noteNumber);

    engine::Behaviour& _host;
    std::map<int, std::shared_ptr<engine::audio::AudioClip>> _clips;
    EngineAudioSamplingSynthAudioSourcePool _pool;
    std::string _instrumentPath;
    bool _hasInstrument = false;
    bool _internal = false;
    engine::RoutineHandle _loading;
};

}  // namespace Orvix::Audio::Internal::EngineAudio
