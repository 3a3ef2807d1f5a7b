/*
 * Plays numbered samples on a Java sampler and reports their starts and stops as events. Fill a
 * SamplePathHolder, pass it to Load, then play by number. Play and stop calls write into argument
 * arrays kept in the unit and use method ids found at construction, while rarer calls go by name.
 * Callbacks reach the events only after Listener::Attach.
 */
#include "audio/android/tonvex/SamplerUnitImpl.h"

#include "audio/android/tonvex/AudioTonvexAndroidConst.h"
#include "engine/core/Exception.h"

namespace Orvix::Audio::Internal::Android::Tonvex {

namespace jb = platform::android;

SamplePathHolder::SamplePathHolder()
    : _this(jb::JavaObject::New(AudioTonvexAndroidConst::SamplePathHolderClass)) {}

void SamplePathHolder::AddResourcePath(const std::string& path) {
    _this.Call("addAssetPath", path);
}

void SamplePathHolder::AddDiskPath(const std::string& path) {
    _this.Call("addDiskPath", path);
}

SamplerUnitImpl::SamplerUnitImpl(jb::JavaObject unit)
    : UnitObject(std::move(unit)),
      _playSample(Method("playSample", "(I)V")),
      _playSampleAfter(Method("playSampleAfter", "(IF)V")),
      _stopSample(Method("stopSample", "(I)V")) {}

SamplerUnitImpl::~SamplerUnitImpl() {
    if (_listener) _listener->Detach();
}

void SamplerUnitImpl::Load(const SamplePathHolder& holder) {
    _this.Call("load", holder.GetAndroidJavaObject());
}

// The array is reused, so two plays on one unit must not overlap. Each hot method has its own
// array, so a stop does not overwrite a play's index.
void SamplerUnitImpl::PlaySample(int sampleIndex) {
    _playArgs[0].i = sampleIndex;
    jb::CallVoidMethod(_raw, _playSample, _playArgs);
}

// PlaySampleAfter(2, 0.5f) puts 2 in slot 0 and 0.5 in slot 1, the order of "(IF)V".
void SamplerUnitImpl::PlaySampleAfter(int sampleIndex, float seconds) {
    _playAfterArgs[0].i = sampleIndex;
    _playAfterArgs[1].f = seconds;
    jb::CallVoidMethod(_raw, _playSampleAfter, _playAfterArgs);
}

void SamplerUnitImpl::StopSample(int sampleIndex) {
    _stopArgs[0].i = sampleIndex;
    jb::CallVoidMethod(_raw, _stopSample, _stopArgs);
}

float SamplerUnitImpl::GetDuration(int sampleIndex) {
    return _this.Call<float>("getDuration", sampleIndex);
}

// Detaching the old listener silences its late callbacks; the same listener is spared, as Attach
// has just bound it.
void SamplerUnitImpl::SetListener(const std::shared_ptr<Listener>& listener) {
    if (_listener && _listener != listener) _listener->Detach();
    _listener = listener;
    _this.Call("setListener", listener);
}

SamplerUnitImpl::Listener::Listener() : ListenerProxy(AudioTonvexAndroidConst::SamplerListenerInterface) {}

// Binding comes before registration so that an immediate callback is not dropped. The unit must
// already be owned by a shared_ptr.
void SamplerUnitImpl::Listener::Attach(SamplerUnitImpl& unit) {
    SetUnit(unit.shared_from_this());
    unit.SetListener(std::static_pointer_cast<Listener>(shared_from_this()));
}

void SamplerUnitImpl::Listener::Dispatch(SamplerUnitImpl& unit, const std::string& methodName,
                                         const std::vector<jb::Value>& args) {
    if (methodName == "onSampleStarted")
        unit.TriggerSampleStarted(IntArg(args, 0));
    else if (methodName == "onSampleStopped")
        unit.TriggerSampleStopped(IntArg(args, 0));
}

}  // namespace Orvix::Audio::Internal::Android::Tonvex
