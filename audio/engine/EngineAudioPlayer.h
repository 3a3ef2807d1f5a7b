#pragma once
// File players on the engine's sources, and the multi-player holding them.
#include <memory>
#include <string>
#include <vector>

#include "audio/engine/EngineAudioClips.h"

namespace Orvix::Audio::Internal::EngineAudio {

class EngineAudioPlayer final : public Player {
public:
    EngineAudioPlayer(engine::Behaviour& host, std::string name);
    ~EngineAudioPlayer() override;

    // A file that cannot be read leaves the player without a clip; loading still reports
    // success after the fixed delay.
    void LoadExternal(const std::string& diskPath, LoadingCompletion completion) override;
    void LoadInternal(const std::string& resourcePath, LoadingCompletion completion) override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    bool IsPlaying() const override { return _source.IsPlaying(); }
    float GetTotalTime() const override { return _source.Length(); }
    float GetCurrentTime() const override { return _source.Time(); }
    void Seek(float time) override { _source.SetTime(time); }
    void SetVolume(float newVolume) override { _source.volume = newVolume; }
    float GetVolume() const override { return _source.volume; }
    void SetSpeed(float newSpeed) override;
    float GetSpeed() const override { return _source.pitch; }
    void SetRepeat(bool enable) override { _source.loop = enable; }
    bool IsRepeat() const override { return _source.loop; }

    const std::string& Name() const { return _name; }

private:
    engine::Routine WatchEndOfFile();
    void StartWatcher();
    void StartLoading(LoadingCompletion completion);

    engine::Behaviour& _host;
    TrackedSource _source;
    std::string _name;
    engine::RoutineHandle _endOfFileWatcher;
    engine::RoutineHandle _loading;
};

class EngineAudioMultiPlayer final : public MultiPlayerUnit {
public:
    EngineAudioMultiPlayer(engine::Behaviour& host, int nbPlayers);
    // Throws engine::Exception outside 0 to count - 1.
    Player& GetPlayer(int index) override;

private:
    std::vector<std::unique_ptr<EngineAudioPlayer>> _players;
};

}  // namespace Orvix::Audio::Internal::EngineAudio
