#pragma once
// The two players of performances: saved ones from their audio files on player 1 of the audio
// engine, and a take not yet saved replayed from its captured pad hits through the sample
// service at their recorded times.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/api/TonvexAudioEngine.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "foundation/base/DeviceManager.h"
#include "pad/sample_manager/ISampleManager.h"
#include "performances/core/Performance.h"
#include "performances/core/PerformanceUtils.h"
#include "services/events/EventManager.h"

namespace StompwellScripts::Performances {

class PerformancePlayer {
public:
    virtual ~PerformancePlayer() = default;
    engine::Event<bool> PlayingStateChanged;

    virtual void Load(const PerformancePtr& performance) = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
    virtual PerformancePtr GetLoadedPerformance() const = 0;
    virtual float GetCurrentTime() const = 0;
    virtual void Seek(float time) = 0;
};

// Over an engine player (player 1). A play asked for while the file loads shows as playing at
// once and starts when the load ends; a failed load drops it and tells listeners false.
class PerformancePlayerImplTonvex final : public PerformancePlayer {
public:
    // All three must outlive the player.
    PerformancePlayerImplTonvex(Orvix::Audio::Player* player, const DeviceManager* deviceManager,
                                Event::EventManager* eventManager);
    ~PerformancePlayerImplTonvex() override;

    void Load(const PerformancePtr& performance) override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    bool IsPlaying() const override;
    PerformancePtr GetLoadedPerformance() const override { return _loadedPerformance; }
    float GetCurrentTime() const override;
    void Seek(float time) override;

private:
    void ClearRequestedPlay();

    Orvix::Audio::Player* _player;
    const DeviceManager* _deviceManager;
    Event::EventManager* _eventManager;
    PerformancePtr _loadedPerformance;
    bool _pendingPlay = false;
    // Tells a load's completion whether it is still the latest load of a living player.
    std::shared_ptr<std::uint64_t> _loadGeneration = std::make_shared<std::uint64_t>(0);
    engine::Subscription _playingId;
    engine::Subscription _endId;
};

class PendingPerformancePlayer {
public:
    virtual ~PendingPerformancePlayer() = default;
    engine::Event<bool> OnPlayingStateChanged;

    virtual void LoadPerformance(const std::string& samplePackId,
                                 const std::vector<SamplesTimeStep>& steps) = 0;
    virtual bool IsPlaying() const = 0;
    virtual void StartPerformance() = 0;
    virtual void StopPerformance() = 0;
};

// A component of the pad scene: the replay is a routine it runs, resumed once per frame.
class PendingPerformancePlayerBehaviour final : public engine::Behaviour, public PendingPerformancePlayer {
public:
    // The sample service, set by the pad scene's root; it must outlive the component.
    void SetSampleManager(Sample::ISampleManager* sampleManager) { _sampleManager = sampleManager; }

    void LoadPerformance(const std::string& samplePackId, const std::vector<SamplesTimeStep>& steps) override;
    bool IsPlaying() const override { return _replay.IsRunning(); }
    void StartPerformance() override;
    void StopPerformance() override;

private:
    engine::Routine Replay(std::vector<SamplesTimeStep> steps);

    Sample::ISampleManager* _sampleManager = nullptr;
    engine::RoutineHandle _replay;
    std::optional<std::vector<SamplesTimeStep>> _loadedSteps;
};

}  // namespace StompwellScripts::Performances
