/*
 * Translates between sample objects and the file names by which one audio engine's sampler knows
 * them: calls go out by FileName, and the sampler's started and stopped ids come back through
 * _loadedSamples to be raised as events with the sample. Loads of samples and of preview music
 * finish in callbacks, so each kind keeps its own generation counter and a callback from a
 * replaced call does not act on the newer one's state. The preview goes from the content manager's
 * download to player 0.
 */
#include "audio/services/NativeAudioManager.h"

#include "audio/android/AudioEngineFactory.h"
#include "audio/android/tonvex/ExtractorImpl.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "pad/content/SamplePackContentManager.h"
#include "pad/samples/NativeSamplesList.h"
#include "pad/samples/PadSample.h"

namespace StompwellScripts::Audio {

namespace {
const engine::Logger kLog("NativeAudioManager");

// Culture-independent: only ASCII letters change.
std::string LowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}
}  // namespace

// Delegates to the constructor below, so the sampler's events are wired in one place whichever way
// the engine was made.
NativeAudioManagerImpl::NativeAudioManagerImpl(
    Orvix::Audio::AudioEngineFactory& audioEngineFactory, LoadingScreenControl* loadingScreen,
    AdditionalContent::ISamplePackContentManager& samplePackContentManager)
    : NativeAudioManagerImpl(audioEngineFactory.CreateForApp(2, 56, -1, true), loadingScreen,
                             samplePackContentManager) {}

NativeAudioManagerImpl::NativeAudioManagerImpl(
    std::unique_ptr<Orvix::Audio::TonvexAudioEngine> engine, LoadingScreenControl* loadingScreen,
    AdditionalContent::ISamplePackContentManager& samplePackContentManager)
    : _loadingScreen(loadingScreen), _samplePackContentManager(samplePackContentManager) {
    _tonvexAudioEngine = std::move(engine);
    auto& sampler = _tonvexAudioEngine->GetSamplerUnit();
    // The handlers capture this, so the subscriptions are kept as members and end with the
    // manager.
    _stoppedId = sampler.SampleStopped.Scoped([this](const std::string& id) { OnSampleStopped(id); });
    _startedId = sampler.SampleStarted.Scoped([this](const std::string& id) { OnSampleStarted(id); });
}

NativeAudioManagerImpl::~NativeAudioManagerImpl() {
    // Dropped before any member is destroyed, so that the engine's own teardown cannot call back
    // into this object.
    _stoppedId.Reset();
    _startedId.Reset();
}

std::string NativeAudioManagerImpl::InternalPathOf(const Sample::ISample& sample) {
    return SamplesResourcesPath + LowerAscii(sample.FullPath());
}

void NativeAudioManagerImpl::PrepareSamplesPack(const std::vector<SamplePtr>& padSamples) {
    // The same files, named the same way, as the sampler's load will ask for.
    std::vector<std::string> assets;
    // InternalPathOf adds no extension, so it is added here: a FullPath of Kit/Snare becomes
    // SamplesOrvix/kit/snare.opus.
    for (const auto& [_, sample] : NativeSamplesList::GetAllApplicationSamples())
        assets.push_back(InternalPathOf(*sample) + ".opus");
    std::vector<std::string> disk;
    // A null pad is skipped here, while LoadSamplesPack refuses a whole list for one.
    for (const auto& sample : padSamples)
        if (sample) disk.push_back(sample->FullPath());
    // Two requests, which the SDK decodes in turn: the pads, which a press plays, before the
    // built-in sounds.
    using Orvix::Audio::Internal::Android::Tonvex::StartExtractingSamplerFiles;
    StartExtractingSamplerFiles({}, disk);
    StartExtractingSamplerFiles(assets, {});
}

void NativeAudioManagerImpl::LoadSamplesPack(const std::vector<SamplePtr>& samples,
                                             bool shouldImpactLoadingScreen) {
    // Comes before the list is checked, so rendering is switched on even when the list is then
    // refused.
    SetAudioRendering(true);

    // Built before anything changes, so that a list the sampler cannot take leaves the current
    // load as it is.
    Orvix::Audio::SamplerConfiguration configuration;
    try {
        for (const auto& sample : samples) {
            // Caught just below, so a null sample is refused in the same way as a list the
            // configuration rejects.
            if (!sample) throw engine::Exception("a sample of the list is null");
            // The runtime type picks the source: a PadSample is a file on disk given by its full
            // path, anything else an asset bundled with the app.
            if (dynamic_cast<const Sample::PadSample*>(sample.get()))
                configuration.AddExternal(sample->FileName(), sample->FullPath());
            else
                configuration.AddInternal(sample->FileName(), InternalPathOf(*sample));
        }
    } catch (const std::exception& e) {
        kLog.Error(std::string("sample list refused, the loaded samples stay: ") + e.what());
        // Leaves before the generation moves on, so an earlier load still under way remains the
        // current one and its completion still counts.
        return;
    }

    // The samples are known from the start: the sampler plays each as soon as its file is
    // decoded, and its start and stop must reach the sample manager then.
    _loadedSamples.clear();
    // Keyed by FileName, the same id given to the configuration, because that is what the
    // sampler's events carry.
    for (const auto& sample : samples) _loadedSamples.emplace(sample->FileName(), sample);
    // With a first load numbered 1 and a second numbered 2, the first one's completion finds 1
    // against 2 and returns. The screen the first load showed then stays up until the second
    // completes, even if the second did not ask for it.
    const std::uint64_t generation = ++_loadGeneration;
    if (shouldImpactLoadingScreen && _loadingScreen) {
        _loadingScreen->Show();
        _loadingScreenShown = true;
    }

    // A sampler may refuse the list outright (a file it cannot read): that ends the load as a
    // failure, so the loading screen does not stay up.
    auto completion = [this, generation](const Orvix::Audio::LoadingResult& result) {
        // A load that a later one replaced fills nothing.
        if (generation != _loadGeneration) return;
        // With the map empty, a late start or stop from the sampler finds no sample and raises
        // nothing.
        if (!result.IsSuccess()) _loadedSamples.clear();
        if (_loadingScreenShown && _loadingScreen) {
            _loadingScreenShown = false;
            _loadingScreen->Hide();
        }
        if (!result.IsSuccess()) {
            kLog.Error("the samples could not be loaded: " + result.GetDescription());
            // Raised last, once the map is cleared and the screen hidden, so a handler may start a
            // new load from a settled state.
            SamplesLoadFailedEvent.Raise();
        }
    };
    try {
        _tonvexAudioEngine->GetSamplerUnit().Load(configuration, completion);
    } catch (const std::exception& e) {
        // Runs before LoadSamplesPack returns, so SamplesLoadFailedEvent can reach its subscribers
        // inside the caller's own call.
        completion(Orvix::Audio::LoadingResult::InstrumentLoadingFailure(e.what()));
    }
}

void NativeAudioManagerImpl::PlaySample(const Sample::ISample& sample) {
    _tonvexAudioEngine->GetSamplerUnit().Start(sample.FileName());
}

void NativeAudioManagerImpl::PlaySampleAfter(const Sample::ISample& sample, float delaySeconds) {
    _tonvexAudioEngine->GetSamplerUnit().StartAfter(sample.FileName(), delaySeconds);
}

void NativeAudioManagerImpl::StopSample(const Sample::ISample& sample) {
    _tonvexAudioEngine->GetSamplerUnit().Stop(sample.FileName());
}

void NativeAudioManagerImpl::OnSampleStarted(const std::string& sampleId) {
    kLog.Debug("sample started " + sampleId);
    // An id outside the current load is ignored, such as one from a list that has since been
    // replaced.
    if (auto it = _loadedSamples.find(sampleId); it != _loadedSamples.end())
        SampleStartedEvent.Raise(it->second);
}

void NativeAudioManagerImpl::OnSampleStopped(const std::string& sampleId) {
    if (auto it = _loadedSamples.find(sampleId); it != _loadedSamples.end())
        SampleStoppedEvent.Raise(it->second);
}

void NativeAudioManagerImpl::LoadMusic(const Content::Data::SamplePack& samplePack,
                                       std::function<void()> continuation) {
    // Drops the result, so the continuation runs after a failed load as well; an empty
    // continuation is allowed.
    LoadMusicWithResult(samplePack, [continuation = std::move(continuation)](bool) {
        if (continuation) continuation();
    });
}

void NativeAudioManagerImpl::LoadMusicWithResult(const Content::Data::SamplePack& samplePack,
                                                 std::function<void(bool loaded)> continuation) {
    SetAudioRendering(true);
    // Separate from _loadGeneration, so loading pads does not cancel a preview under way, nor the
    // reverse.
    const std::uint64_t generation = ++_musicGeneration;
    engine::LivenessObserver liveness = _liveness.Observe();
    // Copied because the callbacks may run after the caller's pack is gone.
    const std::string packId = samplePack.Id;
    _samplePackContentManager.DownloadPreviewIfNeeded(
        samplePack, [this, liveness, generation, packId, continuation = std::move(continuation)](bool) {
            // Liveness is tested first, since reading _musicGeneration already needs a living
            // manager. The download's own result is ignored: a failed download still goes on to
            // the player, whose load result decides what the continuation hears.
            if (!liveness.alive() || generation != _musicGeneration) return;
            _tonvexAudioEngine->GetMultiPlayerUnit().GetPlayer(0).LoadExternal(
                _samplePackContentManager.GetPreviewPath(packId),
                [this, generation, packId, continuation](const Orvix::Audio::LoadingResult& result) {
                    if (!result.IsSuccess())
                        kLog.Error("the preview of " + packId +
                                   " could not be loaded: " + result.GetDescription());
                    // Checked again because a newer call may arrive while the player loads. The
                    // error above is logged even for a replaced call, but its continuation is not
                    // run.
                    if (generation != _musicGeneration) return;
                    if (continuation) continuation(result.IsSuccess());
                });
        });
}

void NativeAudioManagerImpl::PlayMusic() {
    _tonvexAudioEngine->GetMultiPlayerUnit().GetPlayer(0).Play();
}

void NativeAudioManagerImpl::PauseMusic() {
    _tonvexAudioEngine->GetMultiPlayerUnit().GetPlayer(0).Pause();
}

void NativeAudioManagerImpl::StopMusic() {
    _tonvexAudioEngine->GetMultiPlayerUnit().GetPlayer(0).Stop();
}

void NativeAudioManagerImpl::SetAudioRendering(bool enable) {
    _tonvexAudioEngine->SetAudioRendering(enable);
}

void NativeAudioManagerImpl::ResetAudioRendering() {
    // Ends with rendering on, whatever the state was before.
    _tonvexAudioEngine->SetAudioRendering(false);
    _tonvexAudioEngine->SetAudioRendering(true);
}

void NativeAudioManagerImpl::Destroy() {
    _tonvexAudioEngine->Destroy();
}

// The unit belongs to the engine this manager owns, so the reference must not be kept longer than
// the manager.
Orvix::Audio::RecorderUnit& NativeAudioManagerImpl::GetRecorderUnit() {
    return _tonvexAudioEngine->GetRecorderUnit();
}

Orvix::Audio::MultiPlayerUnit& NativeAudioManagerImpl::GetMultiPlayerUnit() {
    return _tonvexAudioEngine->GetMultiPlayerUnit();
}

}  // namespace StompwellScripts::Audio
