#include "platform/tonvex/Tonvex.h"

#include <atomic>
#include <mutex>

#include "platform/tonvex/AudioEngineObject.h"
#include "platform/tonvex/Extraction.h"
#include "platform/tonvex/TonvexNames.h"

namespace platform::tonvex {

namespace jb = platform::android;

namespace {
TonvexSettings DefaultSettings() {
    TonvexSettings settings;
    const audio::OutputConfig output =
        audio::OutputConfigFromEnvironment({settings.output, settings.bufferFrames});
    settings.output = output.kind;
    settings.bufferFrames = output.bufferFrames;
    return settings;
}

struct SdkState {
    std::mutex mutex;
    TonvexSettings settings = DefaultSettings();
    std::shared_ptr<audio::ExtractionCache> samplerCache;
    std::shared_ptr<audio::ExtractionCache> synthCache;
    std::atomic<std::uint64_t> destroyed{0};
};

SdkState& State() {
    static SdkState state;
    return state;
}

std::shared_ptr<audio::ExtractionCache> Cache(std::shared_ptr<audio::ExtractionCache> SdkState::*which) {
    SdkState& s = State();
    std::lock_guard lock(s.mutex);
    auto& cache = s.*which;
    if (!cache) cache = std::make_shared<audio::ExtractionCache>(s.settings.extractionWorkers);
    return cache;
}
}  // namespace

void Tonvex::SetSettings(const TonvexSettings& settings) {
    std::lock_guard lock(State().mutex);
    State().settings = settings;
}

TonvexSettings Tonvex::Settings() {
    std::lock_guard lock(State().mutex);
    return State().settings;
}

std::shared_ptr<audio::ExtractionCache> Tonvex::SamplerCache() {
    return Cache(&SdkState::samplerCache);
}
std::shared_ptr<audio::ExtractionCache> Tonvex::SynthCache() {
    return Cache(&SdkState::synthCache);
}

void Tonvex::ResetCaches() {
    // Freed outside the lock: a cache's destructor waits for its running jobs.
    std::shared_ptr<audio::ExtractionCache> sampler;
    std::shared_ptr<audio::ExtractionCache> synth;
    {
        std::lock_guard lock(State().mutex);
        sampler = std::move(State().samplerCache);
        synth = std::move(State().synthCache);
    }
}

std::uint64_t Tonvex::DestroyCount() {
    return State().destroyed.load();
}
void Tonvex::CountDestroy() {
    State().destroyed.fetch_add(1);
}

void Tonvex::Register() {
    jb::RegisterEnum(names::kRecorderResult, names::kRecorderResultNames);
    jb::RegisterEnum(names::kRecorderState, names::kRecorderStateNames);

    jb::ClassBuilder<AudioEngineConfigObject>(names::kAudioEngineConfig)
        .Constructor<std::int32_t, std::int32_t, bool>()
        .Method<&AudioEngineConfigObject::isEnableRecorder>("isEnableRecorder")
        .Method<&AudioEngineConfigObject::getNbChannels>("getNbChannels")
        .Method<&AudioEngineConfigObject::getSharedMode>("getSharedMode")
        .Register();
    jb::ClassBuilder<MultiPlayerConfigObject>(names::kMultiPlayerConfig)
        .Constructor<std::int32_t>()
        .Method<&MultiPlayerConfigObject::getNumberPlayers>("getNumberPlayers")
        .Register();
    jb::ClassBuilder<SamplerConfigObject>(names::kSamplerConfig)
        .Constructor<std::int32_t, std::int32_t>()
        .Method<&SamplerConfigObject::getNbSamplePlayer>("getNbSamplePlayer")
        .Method<&SamplerConfigObject::getNbChannelsInput>("getNbChannelsInput")
        .Register();
    jb::ClassBuilder<SamplingSynthConfigObject>(names::kSamplingSynthConfig)
        .Constructor<std::int32_t, std::int32_t>()
        .Method<&SamplingSynthConfigObject::getNumberTracks>("getNumberTracks")
        .Method<&SamplingSynthConfigObject::getMaxNumberSimultaneousNotes>("getMaxNumberSimultaneousNotes")
        .Register();

    jb::ClassBuilder<AudioEngineObject>(names::kAudioEngine)
        .Constructor<std::shared_ptr<jb::ObjectBase>, std::shared_ptr<AudioEngineConfigObject>,
                     std::shared_ptr<SamplerConfigObject>, std::shared_ptr<SamplingSynthConfigObject>,
                     std::shared_ptr<MultiPlayerConfigObject>>(
            {names::kContext, names::kAudioEngineConfig, names::kSamplerConfig, names::kSamplingSynthConfig,
             names::kMultiPlayerConfig})
        .Method<&AudioEngineObject::getMultiPlayerUnit>("getMultiPlayerUnit")
        .Method<&AudioEngineObject::getSamplerUnit>("getSamplerUnit")
        .Method<&AudioEngineObject::getSamplingSynthUnit>("getSamplingSynthUnit")
        .Method<&AudioEngineObject::getAudioRecorderUnit>("getAudioRecorderUnit")
        .Method<&AudioEngineObject::destroy>("destroy")
        .Register();

    jb::ClassBuilder<MultiPlayerUnitObject>(names::kMultiPlayerUnit)
        .Method<&MultiPlayerUnitObject::loadMusic>("loadMusic")
        .Method<&MultiPlayerUnitObject::playMusic>("playMusic")
        .Method<&MultiPlayerUnitObject::pauseMusic>("pauseMusic")
        .Method<&MultiPlayerUnitObject::seek>("seek")
        .Method<&MultiPlayerUnitObject::setVolume>("setVolume")
        .Method<&MultiPlayerUnitObject::getVolume>("getVolume")
        .Method<&MultiPlayerUnitObject::setSpeed>("setSpeed")
        .Method<&MultiPlayerUnitObject::getSpeed>("getSpeed")
        .Method<&MultiPlayerUnitObject::getDuration>("getDuration")
        .Method<&MultiPlayerUnitObject::getPosition>("getPosition")
        .Method<&MultiPlayerUnitObject::isPlaying>("isPlaying")
        .Method<&MultiPlayerUnitObject::setRepeat>("setRepeat")
        .Method<&MultiPlayerUnitObject::isRepeat>("isRepeat")
        .Method<&MultiPlayerUnitObject::setListener>("setListener", {names::kMultiPlayerListener})
        .Register();

    jb::ClassBuilder<SamplePathHolderObject>(names::kSamplePathHolder)
        .Constructor<>()
        .Method<&SamplePathHolderObject::addAssetPath>("addAssetPath")
        .Method<&SamplePathHolderObject::addDiskPath>("addDiskPath")
        .Register();
    jb::ClassBuilder<SamplerUnitObject>(names::kSamplerUnit)
        .Method<&SamplerUnitObject::load>("load", {names::kSamplePathHolder})
        .Method<&SamplerUnitObject::playSample>("playSample")
        .Method<&SamplerUnitObject::stopSample>("stopSample")
        .Method<&SamplerUnitObject::getDuration>("getDuration")
        .Method<&SamplerUnitObject::setListener>("setListener", {names::kSamplerListener})
        .Register();

    jb::ClassBuilder<InstrumentObject>(names::kInstrument)
        .Method<&InstrumentObject::getNoteFilePaths>("getNoteFilePaths")
        .Method<&InstrumentObject::isInternalInstrument>("isInternalInstrument")
        .Register();
    jb::ClassBuilder<SamplingSynthUnitObject>(names::kSamplingSynthUnit)
        .Method<&SamplingSynthUnitObject::createInternalInstrument>("createInternalInstrument")
        .Method<&SamplingSynthUnitObject::createExternalInstrument>("createExternalInstrument")
        .Method<&SamplingSynthUnitObject::load>("load", {names::kInstrument})
        .Method<&SamplingSynthUnitObject::playNote>("playNote")
        .Method<&SamplingSynthUnitObject::stopNote>("stopNote")
        .Method<&SamplingSynthUnitObject::setPedalStatus>("setPedalStatus")
        .Method<&SamplingSynthUnitObject::setNumberOfTracks>("setNumberOfTracks")
        .Method<&SamplingSynthUnitObject::stopAllNotes>("stopAllNotes")
        .Register();

    jb::ClassBuilder<AudioRecorderUnitObject>(names::kAudioRecorderUnit)
        .Method<&AudioRecorderUnitObject::startRecord>("startRecord")
        .Method<&AudioRecorderUnitObject::stopRecord>("stopRecord")
        .Method<&AudioRecorderUnitObject::encodePendingRecord>("encodePendingRecord")
        .Method<&AudioRecorderUnitObject::deletePendingRecord>("deletePendingRecord")
        .Method<&AudioRecorderUnitObject::getRecorderState>("getRecorderState")
        .Method<&AudioRecorderUnitObject::getRecordingTimeInSeconds>("getRecordingTimeInSeconds")
        .Method<&AudioRecorderUnitObject::getEncodingProgress>("getEncodingProgress")
        .Method<&AudioRecorderUnitObject::setListener>("setListener", {names::kRecorderListener})
        .Register();

    RegisterExtractionClasses();
}

}  // namespace platform::tonvex
