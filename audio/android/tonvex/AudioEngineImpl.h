/*
 * Declares thin owners of the SDK's Java configuration objects and the engine wrapper built from
 * them. A caller creates the configurations it wants, passes their addresses to the engine, and
 * then takes shared pointers to the resulting units. The configurations are read during
 * construction and their addresses are not kept, so they may be locals of the caller.
 */
#pragma once
// The SDK's configuration objects and its engine, which builds exactly the units whose
// configurations it is given.
#include <memory>

#include "audio/android/tonvex/MultiPlayerUnitImpl.h"
#include "audio/android/tonvex/NativeAudioRecorderUnitImpl.h"
#include "audio/android/tonvex/SamplerUnitImpl.h"
#include "audio/android/tonvex/SamplingSynthUnitImpl.h"
#include "platform/android/JavaBridge.h"

namespace Orvix::Audio::Internal::Android::Tonvex {

class AudioEngineConfig {
public:
    AudioEngineConfig(int nbChannels, int sharedMode, bool enableRecorder);
    bool IsRecorderEnabled() const;
    // Returns a reference into this object, valid only as long as the configuration lives.
    const platform::android::JavaObject& GetAndroidJavaObject() const { return _this; }

private:
    platform::android::JavaObject _this;
};

class MultiPlayerConfig {
public:
    explicit MultiPlayerConfig(int numberPlayers);
    const platform::android::JavaObject& GetAndroidJavaObject() const { return _this; }

private:
    platform::android::JavaObject _this;
};

class SamplerConfig {
public:
    SamplerConfig(int nbSamplePlayer, int nbChannelsInput);
    const platform::android::JavaObject& GetAndroidJavaObject() const { return _this; }

private:
    platform::android::JavaObject _this;
};

class SamplingSynthConfig {
public:
    SamplingSynthConfig(int numberTracks, int maxNumberSimultaneousNotes);
    const platform::android::JavaObject& GetAndroidJavaObject() const { return _this; }

private:
    platform::android::JavaObject _this;
};

class AudioEngineImpl {
public:
    // Absent configurations are passed to the SDK as null. Bridge errors propagate.
    AudioEngineImpl(const platform::android::JavaObject& context, const AudioEngineConfig* audioEngineConfig,
                    const SamplerConfig* samplerConfig, const SamplingSynthConfig* samplingSynthConfig,
                    const MultiPlayerConfig* multiPlayerConfig);
    // A copy would be a second wrapper around the same Java engine and units, and either one could
    // destroy it under the other.
    AudioEngineImpl(const AudioEngineImpl&) = delete;
    AudioEngineImpl& operator=(const AudioEngineImpl&) = delete;

    // Null for a unit the engine was built without. The adapters share them.
    const std::shared_ptr<MultiPlayerUnitImpl>& GetMultiPlayerUnit() const { return _multiPlayerUnit; }
    const std::shared_ptr<SamplerUnitImpl>& GetSamplerUnit() const { return _samplerUnit; }
    const std::shared_ptr<SamplingSynthUnitImpl>& GetSamplingSynthUnit() const { return _samplingSynthUnit; }
    const std::shared_ptr<NativeAudioRecorderUnitImpl>& GetAudioRecorderUnit() const { return _recorderUnit; }
    // Must be called explicitly: the class declares no destructor that would send destroy to the
    // SDK.
    void Destroy();
    const platform::android::JavaObject& GetAndroidJavaObject() const { return _this; }

private:
    // Declared first so that it is initialized before the units, which are fetched from it, and
    // released after this object's references to them.
    platform::android::JavaObject _this;
    // Shared, so an adapter holding a copy keeps the wrapper alive after this engine object is
    // gone.
    std::shared_ptr<MultiPlayerUnitImpl> _multiPlayerUnit;
    std::shared_ptr<SamplerUnitImpl> _samplerUnit;
    std::shared_ptr<SamplingSynthUnitImpl> _samplingSynthUnit;
    std::shared_ptr<NativeAudioRecorderUnitImpl> _recorderUnit;
};

}  // namespace Orvix::Audio::Internal::Android::Tonvex
