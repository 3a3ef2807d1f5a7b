#pragma once
// The SDK's sampler: samples known by number, plays and stops through cached method ids.
#include <memory>
#include <string>

#include "audio/android/tonvex/ListenerProxy.h"
#include "audio/android/tonvex/SdkEvent.h"
#include "audio/android/tonvex/UnitObject.h"
#include "platform/android/JavaBridge.h"

namespace Orvix::Audio::Internal::Android::Tonvex {

// An ordered list of sample files; the sampler numbers them from 0 in the order of the adds.
class SamplePathHolder {
public:
    SamplePathHolder();
    void AddResourcePath(const std::string& path);
    void AddDiskPath(const std::string& path);
    const platform::android::JavaObject& GetAndroidJavaObject() const { return _this; }

private:
    platform::android::JavaObject _this;
};

class SamplerUnitImpl : public UnitObject, public std::enable_shared_from_this<SamplerUnitImpl> {
public:
    class Listener;

    // Looks the hot methods up once.
    explicit SamplerUnitImpl(platform::android::JavaObject unit);
    ~SamplerUnitImpl();
    SamplerUnitImpl(const SamplerUnitImpl&) = delete;
    SamplerUnitImpl& operator=(const SamplerUnitImpl&) = delete;

    // Raised on the SDK's threads.
    SdkEvent<int> SampleStarted;
    SdkEvent<int> SampleStopped;

    void Load(const SamplePathHolder& holder);
    // No lookup and no allocation: the pad-press path.
    void PlaySample(int sampleIndex);
    // The same, starting `seconds` after the SDK's next block, to the frame.
    void PlaySampleAfter(int sampleIndex, float seconds);
    void StopSample(int sampleIndex);
    float GetDuration(int sampleIndex);
    void SetListener(const std::shared_ptr<Listener>& listener);

    void TriggerSampleStarted(int sampleIndex) { SampleStarted.Raise(sampleIndex); }
    void TriggerSampleStopped(int sampleIndex) { SampleStopped.Raise(sampleIndex); }

private:
    platform::android::jmethodID _playSample;
    platform::android::jmethodID _playSampleAfter;
    platform::android::jmethodID _stopSample;
    platform::android::jvalue _playArgs[1]{};
    platform::android::jvalue _playAfterArgs[2]{};
    platform::android::jvalue _stopArgs[1]{};
    std::shared_ptr<Listener> _listener;
};

class SamplerUnitImpl::Listener final : public ListenerProxy<SamplerUnitImpl> {
public:
    Listener();
    // Keeps the unit and hands itself to the SDK.
    void Attach(SamplerUnitImpl& unit);

private:
    void Dispatch(SamplerUnitImpl& unit, const std::string& methodName,
                  const std::vector<platform::android::Value>& args) override;
};

}  // namespace Orvix::Audio::Internal::Android::Tonvex
