#pragma once
// The one face of sound production the rest of the app sees: an engine of four units. Every
// event reaches its subscribers on the main thread; times are in seconds.
#include <functional>
#include <string>

#include "audio/api/LoadingResult.h"
#include "audio/api/SamplerConfiguration.h"
#include "engine/core/Event.h"

namespace Orvix::Audio {

using LoadingCompletion = std::function<void(const LoadingResult&)>;

class Player {
public:
    virtual ~Player() = default;
    engine::Event<Player&, bool> PlayingStateChanged;
    engine::Event<Player&> EndOfFileReached;

    // Stops the player and loads a file; the completion is called once, when loading ended.
    virtual void LoadExternal(const std::string& diskPath, LoadingCompletion completion) = 0;
    virtual void LoadInternal(const std::string& resourcePath, LoadingCompletion completion) = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    // Stops and goes back to the start.
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
    virtual float GetTotalTime() const = 0;
    virtual float GetCurrentTime() const = 0;
    virtual void Seek(float time) = 0;
    virtual void SetVolume(float newVolume) = 0;
    virtual float GetVolume() const = 0;
    virtual void SetSpeed(float newSpeed) = 0;
    virtual float GetSpeed() const = 0;
    virtual void SetRepeat(bool enable) = 0;
    virtual bool IsRepeat() const = 0;
};

class MultiPlayerUnit {
public:
    virtual ~MultiPlayerUnit() = default;
    virtual Player& GetPlayer(int index) = 0;
};

class SamplerUnit {
public:
    virtual ~SamplerUnit() = default;
    engine::Event<const std::string&> SampleStarted;
    engine::Event<const std::string&> SampleStopped;

    // Replaces the loaded samples; the completion is called when they can be played.
    virtual void Load(const SamplerConfiguration& configuration, LoadingCompletion completion) = 0;
    virtual void Start(const std::string& sampleId) = 0;
    // Starts the sample `delaySeconds` after the engine's next block, for a start that is due
    // between two frames; zero or less is Start.
    virtual void StartAfter(const std::string& sampleId, float delaySeconds) = 0;
    virtual void Stop(const std::string& sampleId) = 0;
    virtual float GetTotalTime(const std::string& sampleId) = 0;
    virtual void StopAll() = 0;
};

class SamplingSynthUnit {
public:
    virtual ~SamplingSynthUnit() = default;
    virtual void LoadExternal(const std::string& diskDirectoryPath, LoadingCompletion completion) = 0;
    virtual void LoadInternal(const std::string& resourceDirectoryPath, LoadingCompletion completion) = 0;
    virtual void NoteOn(int trackIndex, int noteNumber, int velocity) = 0;
    virtual void NoteOff(int trackIndex, int noteNumber) = 0;
    virtual void PedalOn(int trackIndex) = 0;
    virtual void PedalOff(int trackIndex) = 0;
    virtual void StopAllNotes(bool clearAudio) = 0;
    virtual void SetNumberTracks(int nbTracks) = 0;
};

class RecorderUnit {
public:
    virtual ~RecorderUnit() = default;
    engine::Event<RecorderState> OnRecorderStateChanged;
    // A failure reported after the fact, with the state in which it happened.
    engine::Event<RecorderState, RecorderResult> OnRecorderError;

    virtual RecorderResult StartRecord() = 0;
    virtual RecorderResult StopRecord() = 0;
    virtual float GetRecordDuration() const = 0;
    virtual void RemovePendingRecord() = 0;
    // The result tells whether encoding started; the completion how it ended.
    virtual RecorderResult EncodePendingRecord(const std::string& outputFilePath,
                                               std::function<void(RecorderResult)> completion) = 0;
    virtual float GetEncodeProgress() const = 0;
    virtual RecorderState GetState() const = 0;
};

class TonvexAudioEngine {
public:
    virtual ~TonvexAudioEngine() = default;
    virtual MultiPlayerUnit& GetMultiPlayerUnit() = 0;
    virtual SamplerUnit& GetSamplerUnit() = 0;
    virtual SamplingSynthUnit& GetSamplingSynthUnit() = 0;
    virtual RecorderUnit& GetRecorderUnit() = 0;
    virtual void SetAudioRendering(bool enable) = 0;
    // Releases the engine and what stands behind it; the engine is not used afterwards.
    virtual void Destroy() = 0;
};

}  // namespace Orvix::Audio
