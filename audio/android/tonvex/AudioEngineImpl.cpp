/*
 * Turns plain C++ arguments into the SDK's Java configuration objects, constructs the Java engine
 * from them, and wraps the units it exposes. The configurations given to the constructor decide
 * both what the SDK receives and which unit getters are called afterwards, so a unit left out
 * keeps a null pointer. Sampler and recorder wrappers get their listeners as soon as they exist.
 */
#include "audio/android/tonvex/AudioEngineImpl.h"

#include "audio/android/tonvex/AudioTonvexAndroidConst.h"

namespace Orvix::Audio::Internal::Android::Tonvex {

namespace jb = platform::android;
using Const = AudioTonvexAndroidConst;

AudioEngineConfig::AudioEngineConfig(int nbChannels, int sharedMode, bool enableRecorder)
    : _this(jb::JavaObject::New(Const::AudioEngineConfigClass, nbChannels, sharedMode, enableRecorder)) {}

// Asks the Java object, not a remembered copy of the constructor argument, so the SDK's own answer
// decides whether the recorder is fetched.
bool AudioEngineConfig::IsRecorderEnabled() const {
    return _this.Call<bool>("isEnableRecorder");
}

MultiPlayerConfig::MultiPlayerConfig(int numberPlayers)
    : _this(jb::JavaObject::New(Const::MultiPlayerConfigClass, numberPlayers)) {}

SamplerConfig::SamplerConfig(int nbSamplePlayer, int nbChannelsInput)
    : _this(jb::JavaObject::New(Const::SamplerConfigClass, nbSamplePlayer, nbChannelsInput)) {}

SamplingSynthConfig::SamplingSynthConfig(int numberTracks, int maxNumberSimultaneousNotes)
    : _this(jb::JavaObject::New(Const::SamplingSynthConfigClass, numberTracks, maxNumberSimultaneousNotes)) {}

namespace {
template <class C>
jb::JavaObject JavaOf(const C* config) {
    // An empty JavaObject stands for Java null, which lets the engine's constructor always pass
    // five arguments.
    return config ? config->GetAndroidJavaObject() : jb::JavaObject();
}
}  // namespace

AudioEngineImpl::AudioEngineImpl(const jb::JavaObject& context, const AudioEngineConfig* audioEngineConfig,
                                 const SamplerConfig* samplerConfig,
                                 const SamplingSynthConfig* samplingSynthConfig,
                                 const MultiPlayerConfig* multiPlayerConfig)
    : _this(jb::JavaObject::New(Const::AudioEngineClass, context, JavaOf(audioEngineConfig),
                                JavaOf(samplerConfig), JavaOf(samplingSynthConfig),
                                JavaOf(multiPlayerConfig))) {
    if (multiPlayerConfig)
        _multiPlayerUnit = MultiPlayerUnitImpl::Create(_this.Call<jb::JavaObject>("getMultiPlayerUnit"));
    if (samplerConfig) {
        // The wrapper has to exist before the listener, since Attach takes the unit it will
        // forward to.
        _samplerUnit = std::make_shared<SamplerUnitImpl>(_this.Call<jb::JavaObject>("getSamplerUnit"));
        std::make_shared<SamplerUnitImpl::Listener>()->Attach(*_samplerUnit);
    }
    if (samplingSynthConfig)
        _samplingSynthUnit =
            std::make_shared<SamplingSynthUnitImpl>(_this.Call<jb::JavaObject>("getSamplingSynthUnit"));
    // The recorder needs two conditions, a configuration and its flag, because unlike the other
    // units it has no configuration of its own.
    if (audioEngineConfig && audioEngineConfig->IsRecorderEnabled()) {
        _recorderUnit =
            std::make_shared<NativeAudioRecorderUnitImpl>(_this.Call<jb::JavaObject>("getAudioRecorderUnit"));
        std::make_shared<NativeAudioRecorderUnitImpl::Listener>()->Attach(*_recorderUnit);
    }
}

void AudioEngineImpl::Destroy() {
    // Forwards on every call and remembers nothing, so a caller that wants a single destroy must
    // see to that itself.
    _this.Call("destroy");
}

}  // namespace Orvix::Audio::Internal::Android::Tonvex
