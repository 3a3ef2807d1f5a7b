/*
 * Drives a Java recorder object and translates its enumeration objects into C++ enums by constant
 * name. Results of direct calls pass through NameOf and FromName, and so do the states and errors
 * that reach the listener. An unknown name throws to the caller of a direct call, but is caught
 * and logged inside Dispatch when it comes with a callback. Listener::Attach must run before
 * callbacks can reach the unit's events.
 */
#include "audio/android/tonvex/NativeAudioRecorderUnitImpl.h"

#include <array>

#include "audio/android/tonvex/AudioTonvexAndroidConst.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "foundation/base/Precondition.h"

namespace Orvix::Audio::Internal::Android::Tonvex {

namespace jb = platform::android;
using Orvix::Kit::BaseKit::Utils::Precondition;

namespace {

// Positions must equal the values of NativeAudioRecorderResultCode, because FromName casts the
// index: "BAD_STATUS_PENDING" at index 3 becomes BadStatusPending. Insert or reorder only together
// with the enum.
constexpr std::array<const char*, 9> kResultNames = {
    "SUCCESS",
    "BAD_STATUS_IDLE",
    "BAD_STATUS_RECORDING",
    "BAD_STATUS_PENDING",
    "BAD_STATUS_ENCODING",
    "ENCODER_FAILED_CREATE_OUTPUT_FILE",
    "ENCODER_FAILED_READ_INPUT_FILE",
    "ENCODER_MEDIA_CODEC_ERROR",
    "ENCODER_UNKNOWN_ERROR",
};
// The same pairing holds with NativeRecorderState: "Pending" at index 2 is Pending = 2.
constexpr std::array<const char*, 4> kStateNames = {"Idle", "Recording", "Pending", "Encoding"};

// The null check comes first so that an empty reference fails here and not inside the Java call.
std::string NameOf(const jb::JavaObject& enumObject) {
    Precondition::CheckNotNull(enumObject.Ref());
    return enumObject.Call<std::string>("name");
}

}  // namespace

// The match is exact, including case: "SUCCESS" gives Success, while "Success" runs through the
// loop and throws.
NativeAudioRecorderResultCode NativeAudioRecorderResultCodeWrapper::FromName(const std::string& name) {
    for (std::size_t i = 0; i < kResultNames.size(); ++i)
        if (name == kResultNames[i]) return static_cast<NativeAudioRecorderResultCode>(i);
    throw engine::Exception("Undefined " + name);
}

NativeAudioRecorderResultCode NativeAudioRecorderResultCodeWrapper::From(const jb::JavaObject& result) {
    return FromName(NameOf(result));
}

NativeRecorderState NativeRecorderStateWrapper::FromName(const std::string& name) {
    for (std::size_t i = 0; i < kStateNames.size(); ++i)
        if (name == kStateNames[i]) return static_cast<NativeRecorderState>(i);
    throw engine::Exception("Undefined " + name);
}

NativeRecorderState NativeRecorderStateWrapper::From(const jb::JavaObject& state) {
    return FromName(NameOf(state));
}

// The member is checked, not the parameter, which has been moved from by then.
NativeAudioRecorderUnitImpl::NativeAudioRecorderUnitImpl(jb::JavaObject unit) : _this(std::move(unit)) {
    Precondition::CheckNotNull(_this.Ref());
}

NativeAudioRecorderUnitImpl::~NativeAudioRecorderUnitImpl() {
    if (_listener) _listener->Detach();
}

NativeAudioRecorderResultCode NativeAudioRecorderUnitImpl::StartRecord() {
    return NativeAudioRecorderResultCodeWrapper::From(_this.Call<jb::JavaObject>("startRecord"));
}

NativeAudioRecorderResultCode NativeAudioRecorderUnitImpl::StopRecord() {
    return NativeAudioRecorderResultCodeWrapper::From(_this.Call<jb::JavaObject>("stopRecord"));
}

void NativeAudioRecorderUnitImpl::DeletePendingRecord() {
    _this.Call("deletePendingRecord");
}

// The returned code only answers the request; the output path arrives separately with the
// onRecorderEncodingFinished callback.
NativeAudioRecorderResultCode NativeAudioRecorderUnitImpl::EncodePendingRecord(
    const std::string& outputFilePath) {
    return NativeAudioRecorderResultCodeWrapper::From(
        _this.Call<jb::JavaObject>("encodePendingRecord", outputFilePath));
}

NativeRecorderState NativeAudioRecorderUnitImpl::GetRecorderState() {
    return NativeRecorderStateWrapper::From(_this.Call<jb::JavaObject>("getRecorderState"));
}

float NativeAudioRecorderUnitImpl::GetRecordingTimeInSeconds() {
    return _this.Call<float>("getRecordingTimeInSeconds");
}

float NativeAudioRecorderUnitImpl::GetEncodingProgress() {
    return _this.Call<float>("getEncodingProgress");
}

// A replaced listener is detached so that its late callbacks no longer reach this unit. Setting
// the same listener again must not detach it, because Attach has just given it the unit and Detach
// would clear that.
void NativeAudioRecorderUnitImpl::SetListener(const std::shared_ptr<Listener>& listener) {
    if (_listener && _listener != listener) _listener->Detach();
    _listener = listener;
    _this.Call("setListener", listener);
}

NativeAudioRecorderUnitImpl::Listener::Listener()
    : ListenerProxy(AudioTonvexAndroidConst::RecorderListenerInterface) {}

// The unit is set before the listener is handed over, so a callback that comes at once already
// finds it. Both objects must be owned by a shared_ptr, or shared_from_this throws
// std::bad_weak_ptr.
void NativeAudioRecorderUnitImpl::Listener::Attach(NativeAudioRecorderUnitImpl& unit) {
    SetUnit(unit.shared_from_this());
    unit.SetListener(std::static_pointer_cast<Listener>(shared_from_this()));
}

void NativeAudioRecorderUnitImpl::Listener::Dispatch(NativeAudioRecorderUnitImpl& unit,
                                                     const std::string& methodName,
                                                     const std::vector<jb::Value>& args) {
    // A name the binding does not know is an SDK mismatch: it is logged here rather than
    // thrown into the SDK's notifier thread.
    try {
        // Stays empty when the first argument is absent or not an object; for a state or error
        // callback the null check in NameOf then throws into the catch below.
        jb::JavaObject object;
        if (!args.empty())
            if (const jb::ObjectRef* o = args[0].TryGetObject()) object = jb::JavaObject(*o);
        if (methodName == "onRecorderStateChanged") {
            unit.OnRecorderStateChanged.Raise(NativeRecorderStateWrapper::From(object));
        } else if (methodName == "onRecorderEncodingFinished") {
            // A missing path or one that is not a string is raised as an empty string, so handlers
            // still learn that encoding ended.
            const auto* path = args.empty() ? nullptr : args[0].TryGet<std::string>();
            unit.OnRecorderEncodingFinished.Raise(path ? *path : std::string());
        } else if (methodName == "onRecorderError") {
            unit.OnRecorderError.Raise(NativeAudioRecorderResultCodeWrapper::From(object));
        }
    } catch (...) {
        // The try block also spans the Raise calls, so an exception that leaves a handler through
        // Raise ends here as well.
        engine::Log::Exception(std::current_exception(), "AudioRecorderUnit listener");
    }
}

}  // namespace Orvix::Audio::Internal::Android::Tonvex
