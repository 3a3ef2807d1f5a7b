/*
 * Plays samples by id on the SDK's sampler, whose native index for an id is its position in
 * _loadedSampleIds. Load starts a routine that extracts the files, hands them to the SDK, early if
 * it can, and then publishes the ids; starts that come too soon wait in _heldStarts. Callbacks
 * take the opposite path: SDK threads push encoded integers into the shared Messages, and the
 * dispatcher drains them each frame and raises the events with ids. Everything but that queue is
 * used without a lock and belongs to the main thread.
 */
#include "audio/android/AndroidSampler.h"

#include <algorithm>

#include "audio/android/SyncContext.h"
#include "audio/android/tonvex/ExtractorImpl.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace Orvix::Audio::Internal::Android {

using Dispatcher = AndroidSampler::MainThreadDispatcher;

// Kind and index share one integer: a start of sample 3 is queued as 20000003 and its stop as
// 30000003. Indices must stay below 10000000, or a start would be read as a stop.
void Dispatcher::SamplerUnitOnSampleStarted(Messages& messages, int sampleIndex) {
    std::lock_guard lock(messages.mutex);
    messages.values.push_back(sampleIndex + MessageTypeSampleStarted);
}

void Dispatcher::SamplerUnitOnSampleStopped(Messages& messages, int sampleIndex) {
    std::lock_guard lock(messages.mutex);
    messages.values.push_back(sampleIndex + MessageTypeSampleStopped);
}

void Dispatcher::Drain(Messages& messages) {
    // The two buffers trade places each frame, so both keep their capacity and the SDK threads'
    // enqueue stops allocating once the queue has seen its busiest frame.
    std::vector<int>& batch = messages.draining;
    // Last frame's values are cleared before the swap, otherwise they would return to the queue
    // and be delivered again.
    batch.clear();
    {
        std::lock_guard lock(messages.mutex);
        if (messages.values.empty()) return;
        // Only the swap happens under the lock, so subscribers run without blocking the SDK
        // threads and may call back into the sampler.
        batch.swap(messages.values);
    }
    for (int value : batch) {
        // A subscriber may have destroyed the sampler: the sampler's destructor clears it.
        AndroidSampler* sampler = messages.sampler;
        if (!sampler) return;
        // The catch sits inside the loop so that a subscriber that throws costs only its own
        // message, not the rest of the batch.
        try {
            // The larger base is tested first, since a stop value is also above the start base:
            // 30000003 gives stop 3.
            if (value >= MessageTypeSampleStopped)
                sampler->OnNativeSampleStopped(value - MessageTypeSampleStopped);
            else if (value >= MessageTypeSampleStarted)
                sampler->OnNativeSampleStarted(value - MessageTypeSampleStarted);
        } catch (...) {
            engine::Log::Exception(std::current_exception(), "AndroidSampler");
        }
    }
}

AndroidSampler::AndroidSampler(engine::Behaviour& host, std::shared_ptr<Tonvex::SamplerUnitImpl> samplerUnit)
    : _host(&host),
      _samplerUnit(std::move(samplerUnit)),
      _messages(std::make_shared<Dispatcher::Messages>()) {
    engine::GameObject* object =
        engine::GameObject::Create("AndroidSamplerMainThreadDispatcher", &host.gameObject());
    object->AddComponent<Dispatcher>(_messages)->SetAndroidSampler(this);
    _dispatcherObject = object;

    // The handlers capture the shared queue and not this, so one still running on an SDK thread
    // during destruction writes into memory that is alive.
    auto messages = _messages;
    _startedId = _samplerUnit->SampleStarted.Subscribe(
        [messages](int index) { Dispatcher::SamplerUnitOnSampleStarted(*messages, index); });
    _stoppedId = _samplerUnit->SampleStopped.Subscribe(
        [messages](int index) { Dispatcher::SamplerUnitOnSampleStopped(*messages, index); });
}

AndroidSampler::~AndroidSampler() {
    _samplerUnit->SampleStarted.Unsubscribe(_startedId);
    _samplerUnit->SampleStopped.Unsubscribe(_stoppedId);
    // Tells Drain to drop what is still queued, even when this destructor runs inside one of its
    // deliveries.
    _messages->sampler = nullptr;
    _loadRoutine.Stop();
    DestroyIfAlive(_dispatcherObject);
}

void AndroidSampler::Load(const SamplerConfiguration& configuration, LoadingCompletion completion) {
    _loadRoutine.Stop();
    engine::Behaviour* host = _host.Get();
    if (!host || host->IsDestroyed() || !host->gameObject().activeInHierarchy()) {
        engine::Log::Error("AndroidSampler : the host is gone or inactive, the load cannot run");
        _loadedSampleIds.clear();
        if (completion) completion(LoadingResult::InstrumentLoadingFailure("No active host"));
        return;
    }
    _loadRoutine = host->StartRoutine(LoadRoutine(configuration, std::move(completion)));
}

// The parameters are taken by value because the routine outlives the call to Load and would
// otherwise resume with dangling references.
engine::Routine AndroidSampler::LoadRoutine(SamplerConfiguration configuration,
                                            LoadingCompletion completion) {
    engine::Log::Breadcrumb("AndroidSampler : Loading started");
    _loadedSampleIds.clear();
    _heldStarts.clear();
    _loadingSampleIds.clear();

    std::vector<std::string> assetPaths;
    std::vector<std::string> diskPaths;
    std::vector<std::string> newIds;
    std::optional<Tonvex::SamplePathHolder> holder;
    std::optional<Tonvex::ExtractorJob> job;
    std::string failure;
    try {
        holder.emplace();
        // Ids and paths are appended in step, internal samples first, as the position of an id
        // becomes its native index. With one internal sample "a" and one external "b", "a" is 0
        // and "b" is 1.
        for (const auto& [id, resourcePath] : configuration.GetInternalSamples()) {
            std::string assetPath = resourcePath + ".opus";
            assetPaths.push_back(assetPath);
            newIds.push_back(id);
            holder->AddResourcePath(assetPath);
        }
        for (const auto& [id, diskPath] : configuration.GetExternalSamples()) {
            diskPaths.push_back(diskPath);
            newIds.push_back(id);
            holder->AddDiskPath(diskPath);
        }
        _loadingSampleIds = newIds;
        Tonvex::ExtractorImpl extractor;
        Tonvex::ExtractorRequest request = extractor.CreateRequestForSamplerFiles(assetPaths, diskPaths);
        extractor.RemoveUnusedFiles(request);
        job.emplace(extractor.Extract(request));
    } catch (const std::exception& e) {
        // A failure here leaves job empty, so status below keeps its initial Error and the common
        // failure branch reports it.
        failure = e.what();
    }

    // While its files decode the SDK already takes the load, each file as it is ready, so a
    // start of a sample whose file is still decoding sounds once that file is, not the whole load.
    const bool early = job && failure.empty() && LoadWhileDecoding(*job, *holder);
    // From here Start finds the ids and goes straight to the SDK, so starts are held only when the
    // early load did not happen.
    if (early) _loadedSampleIds = newIds;

    Tonvex::ExtractorStatus status = Tonvex::ExtractorStatus::Error;
    if (job) co_await Tonvex::AwaitExtractorJob(*job, status, "AndroidSampler");
    _loadingSampleIds.clear();
    std::vector<std::string> held;
    // Taken out before the status is tested, so a failed load also discards the starts that waited
    // for it.
    held.swap(_heldStarts);

    if (status != Tonvex::ExtractorStatus::Success) {
        // Withdraws the ids an early load had published, as their files never became complete.
        _loadedSampleIds.clear();
        if (!failure.empty()) engine::Log::Error("AndroidSampler : " + failure);
        engine::Log::Error("Extraction failed");
        if (completion) completion(LoadingResult::InstrumentLoadingFailure("Extraction failed"));
        co_return;
    }

    // The extraction was already over when the early load was tried, or that load threw. The files
    // are ready now, so this attempt reports its failure.
    if (!early) {
        try {
            _samplerUnit->Load(*holder);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("AndroidSampler : load failed: ") + e.what());
            if (completion) completion(LoadingResult::InstrumentLoadingFailure(e.what()));
            co_return;
        }
        _loadedSampleIds.insert(_loadedSampleIds.end(), newIds.begin(), newIds.end());
    }
    engine::Log::Breadcrumb("AndroidSampler : Loading finished");
    // The ids are published by now, so each Start finds its index and plays instead of being held
    // again.
    for (const std::string& id : held) Start(id);
    if (completion) completion(LoadingResult::Ok());
}

bool AndroidSampler::LoadWhileDecoding(const Tonvex::ExtractorJob& job,
                                       const Tonvex::SamplePathHolder& holder) {
    try {
        if (job.GetStatus() != Tonvex::ExtractorStatus::InProgress) return false;
        _samplerUnit->Load(holder);
        return true;
    } catch (const std::exception&) {
        return false;  // loaded once the extraction has ended, where a failure is reported
    }
}

// The first match wins, so an id listed twice resolves to its lower index. -1 means not loaded.
int AndroidSampler::IndexOf(const std::string& sampleId) const {
    for (std::size_t i = 0; i < _loadedSampleIds.size(); ++i)
        if (_loadedSampleIds[i] == sampleId) return static_cast<int>(i);
    return -1;
}

void AndroidSampler::Start(const std::string& sampleId) {
    if (int index = IndexOf(sampleId); index >= 0) {
        _samplerUnit->PlaySample(index);
        return;
    }
    // An id that is neither loaded nor part of the running load is ignored without a message.
    const bool coming =
        std::find(_loadingSampleIds.begin(), _loadingSampleIds.end(), sampleId) != _loadingSampleIds.end();
    if (coming && std::find(_heldStarts.begin(), _heldStarts.end(), sampleId) == _heldStarts.end())
        _heldStarts.push_back(sampleId);
}

void AndroidSampler::StartAfter(const std::string& sampleId, float delaySeconds) {
    // A delay of zero or less, or a sample not loaded yet, falls through to Start, which plays or
    // holds it.
    if (int index = IndexOf(sampleId); index >= 0 && delaySeconds > 0.0f) {
        _samplerUnit->PlaySampleAfter(index, delaySeconds);
        return;
    }
    Start(sampleId);
}

void AndroidSampler::Stop(const std::string& sampleId) {
    // Without this, a sample stopped during the load would still sound when the load ends.
    std::erase(_heldStarts, sampleId);
    if (int index = IndexOf(sampleId); index >= 0) _samplerUnit->StopSample(index);
}

float AndroidSampler::GetTotalTime(const std::string& sampleId) {
    int index = IndexOf(sampleId);
    return index >= 0 ? _samplerUnit->GetDuration(index) : 0.0f;
}

void AndroidSampler::StopAll() {
    _heldStarts.clear();
    const int count = static_cast<int>(_loadedSampleIds.size());
    for (int i = 0; i < count; ++i) _samplerUnit->StopSample(i);
}

std::optional<std::string> AndroidSampler::GetSampleId(int sampleIndex) const {
    engine::Log::Breadcrumb("AndroidSampler : GetSampleId()");
    const int count = static_cast<int>(_loadedSampleIds.size());
    // An index can arrive after the list was cleared or shortened by a new load, so it is checked
    // and the event skipped when outside. With 3 samples, 3 is already out of range.
    if (sampleIndex >= 0 && sampleIndex < count)
        return _loadedSampleIds[static_cast<std::size_t>(sampleIndex)];
    engine::Log::Error("Index must be in range [0; " + std::to_string(count) +
                       "[ Found: " + std::to_string(sampleIndex));
    return std::nullopt;
}

void AndroidSampler::OnNativeSampleStarted(int sampleIndex) {
    if (auto id = GetSampleId(sampleIndex)) SampleStarted.Raise(*id);
}

void AndroidSampler::OnNativeSampleStopped(int sampleIndex) {
    if (auto id = GetSampleId(sampleIndex)) SampleStopped.Raise(*id);
}

}  // namespace Orvix::Audio::Internal::Android
