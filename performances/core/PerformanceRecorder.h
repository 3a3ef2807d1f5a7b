#pragma once
// Turns what the user plays into a performance: the recorder unit records the mixed output while
// the pad-hit capture logs every pad sample played, keyed by its time since the take started.
// A stopped take is pending until it is deleted or saved; saving encodes the audio and, once the
// encoding succeeded, stores the performance.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/services/NativeAudioManager.h"
#include "engine/core/Event.h"
#include "engine/core/Liveness.h"
#include "pad/sample_manager/ISampleManager.h"
#include "performances/core/PerformancePlayer.h"
#include "performances/core/PerformanceRepository.h"
#include "services/events/AmplitudeSender.h"
#include "services/events/EventManager.h"
#include "shell/settings/HapticsManager.h"

namespace StompwellScripts::Performances {

enum class PerformanceRecorderState { Idle = 0, Recording = 1, Pending = 2, Saving = 3 };
std::string_view ToString(PerformanceRecorderState state);

class SamplerPlayerInterceptor {
public:
    virtual ~SamplerPlayerInterceptor() = default;
    virtual void StartIntercept() = 0;
    virtual void StopIntercept() = 0;
    virtual std::vector<SamplesTimeStep> GetInterceptSteps() const = 0;
    virtual void Clean() = 0;
    virtual bool IsRunning() const = 0;
};

class SamplerPlayerInterceptorImpl final : public SamplerPlayerInterceptor {
public:
    // The sample service must outlive the capture.
    explicit SamplerPlayerInterceptorImpl(Sample::ISampleManager* sampleManager);
    ~SamplerPlayerInterceptorImpl() override;

    void StartIntercept() override;
    void StopIntercept() override;
    std::vector<SamplesTimeStep> GetInterceptSteps() const override;
    void Clean() override;
    bool IsRunning() const override { return _running; }

    // The key of a time since the start: hundredths, halves to even, in single precision.
    static float KeyOf(float secondsSinceStart);

private:
    void SaveSample(PadSample* sample);

    Sample::ISampleManager* _sampleManager;
    bool _running = false;
    bool _captured = false;
    std::string _samplePackIdLoaded;
    std::map<float, std::vector<PadSample*>> _samplesByStepIntercepted;
    float _startTimeIntercept = 0;
    engine::Subscription _subscription;
};

class PerformanceRecorder {
public:
    using Completion = std::function<void(bool success)>;
    virtual ~PerformanceRecorder() = default;
    engine::Event<bool> OnPendingPerformancePlayerPlayingStateChanged;
    engine::Event<PerformanceRecorderState> OnStateChanged;
    engine::Event<> UnexpectedErrorDuringRecording;

    virtual bool StartRecord() = 0;
    virtual bool StopRecord() = 0;
    virtual std::string GetTimeRecordFormat() const = 0;
    virtual bool RenamePendingPerformance(const std::string& newName) = 0;
    virtual void StartPreviewPendingPerformance() = 0;
    virtual void StopPreviewPendingPerformance() = 0;
    virtual bool IsPlayingPreviewPendingPerformance() const = 0;
    virtual std::string GetTimePendingPerformanceFormat() const = 0;
    // The completion comes in a later call, never inside this one: true once the performance
    // is stored, false when the encoding or the storing failed (the take stays pending).
    virtual bool SavePendingPerformance(Completion completion) = 0;
    virtual void DeletePendingPerformance() = 0;
    virtual float GetSavingProgress() const = 0;
    virtual PerformanceRecorderState GetState() const = 0;
    virtual const PendingPerformance& GetPendingPerformance() const = 0;
};

class PerformanceRecorderImpl final : public PerformanceRecorder {
public:
    struct Collaborators {
        const DeviceManager* deviceManager = nullptr;
        Sample::ISampleManager* sampleManager = nullptr;
        PendingPerformancePlayer* pendingPerformancePlayer = nullptr;
        SamplerPlayerInterceptor* samplerPlayerInterceptor = nullptr;
        Audio::NativeAudioManager* nativeAudioManager = nullptr;
        PerformanceRepository* performanceRepository = nullptr;
        Event::EventManager* eventManager = nullptr;
        Analytics::AmplitudeSender* amplitudeSender = nullptr;
        Haptics::HapticsManager* hapticsManager = nullptr;
    };
    // Every service must be given and outlive the recorder.
    explicit PerformanceRecorderImpl(Collaborators services);
    ~PerformanceRecorderImpl() override;

    bool StartRecord() override;
    bool StopRecord() override;
    std::string GetTimeRecordFormat() const override;
    bool RenamePendingPerformance(const std::string& newName) override;
    void StartPreviewPendingPerformance() override;
    void StopPreviewPendingPerformance() override;
    bool IsPlayingPreviewPendingPerformance() const override;
    std::string GetTimePendingPerformanceFormat() const override;
    bool SavePendingPerformance(Completion completion) override;
    void DeletePendingPerformance() override;
    float GetSavingProgress() const override;
    PerformanceRecorderState GetState() const override { return _state; }
    const PendingPerformance& GetPendingPerformance() const override;

private:
    void SetState(PerformanceRecorderState state);
    // Throws the operation's "Bad State" text unless the state is the allowed one.
    void Require(PerformanceRecorderState allowed, const char* operation) const;
    const PendingPerformance& Take() const;
    PendingPerformance& Take();
    void OnEncoded(Orvix::Audio::RecorderResult result, Completion completion);
    void LightImpact();

    Collaborators _s;
    Orvix::Audio::RecorderUnit* _recorderUnit;
    PerformanceRecorderState _state = PerformanceRecorderState::Idle;
    std::unique_ptr<PendingPerformance> _pendingPerformance;
    // The take's audio file is written: the recorder unit holds no recording of it any more.
    bool _encoded = false;
    engine::Liveness _liveness;
    engine::Subscription _playerSubscription;
    engine::Subscription _errorSubscription;
};

}  // namespace StompwellScripts::Performances
