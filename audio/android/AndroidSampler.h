#pragma once
// The sampler over the SDK's: sample ids mapped to native indices (an id's position in the
// loaded list), loads prepared by an extraction, and the SDK's started and stopped callbacks
// brought back to the main thread as plain integers.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "audio/android/tonvex/SamplerUnitImpl.h"
#include "audio/api/TonvexAudioEngine.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Orvix::Audio::Internal::Android {

namespace Tonvex {
class ExtractorJob;
}

class AndroidSampler final : public SamplerUnit {
public:
    // Drains the queued callbacks every frame.
    class MainThreadDispatcher final : public engine::Behaviour {
    public:
        static constexpr int MessageTypeSampleStarted = 20'000'000;
        static constexpr int MessageTypeSampleStopped = 30'000'000;

        // What the SDK threads write into and the component drains; it outlives both ends.
        struct Messages {
            std::mutex mutex;
            std::vector<int> values;
            std::vector<int> draining;          // main thread only
            AndroidSampler* sampler = nullptr;  // main thread only
        };

        explicit MainThreadDispatcher(std::shared_ptr<Messages> messages) : _messages(std::move(messages)) {}
        void SetAndroidSampler(AndroidSampler* sampler) { _messages->sampler = sampler; }

        // SDK threads: one enqueue under the lock.
        static void SamplerUnitOnSampleStarted(Messages& messages, int sampleIndex);
        static void SamplerUnitOnSampleStopped(Messages& messages, int sampleIndex);
        // Main thread: takes the values out, then delivers each after the lock is released.
        static void Drain(Messages& messages);

    protected:
        void Update() override {
            const auto keep = _messages;  // a subscriber may destroy this component
            Drain(*keep);
        }

    private:
        std::shared_ptr<Messages> _messages;
    };

    AndroidSampler(engine::Behaviour& host, std::shared_ptr<Tonvex::SamplerUnitImpl> samplerUnit);
    ~AndroidSampler() override;
    AndroidSampler(const AndroidSampler&) = delete;
    AndroidSampler& operator=(const AndroidSampler&) = delete;

    // A load that starts while another waits for its extraction replaces it: the earlier one
    // never loads and never completes.
    void Load(const SamplerConfiguration& configuration, LoadingCompletion completion) override;
    // While the load's files decode, the SDK takes the load at once and fills it in as each file
    // is decoded: a start of a sample whose file is not ready sounds once it is. A start that comes
    // before the SDK has the load is held, once, and played when the load has finished (a press
    // while the sounds decode is not lost); a stop lets go of it.
    void Start(const std::string& sampleId) override;
    // A held start plays when the load has finished, at once.
    void StartAfter(const std::string& sampleId, float delaySeconds) override;
    void Stop(const std::string& sampleId) override;
    float GetTotalTime(const std::string& sampleId) override;
    void StopAll() override;

    // Main thread, from the dispatcher.
    void OnNativeSampleStarted(int sampleIndex);
    void OnNativeSampleStopped(int sampleIndex);

    const std::vector<std::string>& LoadedSampleIds() const { return _loadedSampleIds; }

private:
    engine::Routine LoadRoutine(SamplerConfiguration configuration, LoadingCompletion completion);
    // The SDK's load while the extraction runs; false when it has ended or the load failed.
    bool LoadWhileDecoding(const Tonvex::ExtractorJob& job, const Tonvex::SamplePathHolder& holder);
    int IndexOf(const std::string& sampleId) const;
    std::optional<std::string> GetSampleId(int sampleIndex) const;

    engine::WeakRef<engine::Behaviour> _host;
    std::shared_ptr<Tonvex::SamplerUnitImpl> _samplerUnit;
    std::vector<std::string> _loadedSampleIds;
    std::vector<std::string> _loadingSampleIds;  // what the running load brings
    std::vector<std::string> _heldStarts;        // asked for while it runs, in order
    std::shared_ptr<MainThreadDispatcher::Messages> _messages;
    engine::WeakRef<engine::GameObject> _dispatcherObject;
    engine::RoutineHandle _loadRoutine;
    engine::SubscriptionId _startedId = 0;
    engine::SubscriptionId _stoppedId = 0;
};

}  // namespace Orvix::Audio::Internal::Android
