/*
 * Declares an abstract recorder with three events, its implementation over a Java object, and the
 * two name readers the implementation uses. Users hold the abstract type, call it directly and
 * subscribe to its events, which the nested Listener raises from callbacks. The implementation
 * must live in a shared_ptr, since Attach takes a weak reference through shared_from_this. Start,
 * stop and encode report refusals as result codes, while a name missing from the tables is an
 * exception.
 */
#pragma once
// The SDK's recorder of the engine's output: results and states come back as Java enumeration
// objects, read by their names.
#include <memory>
#include <string>

#include "audio/android/tonvex/ListenerProxy.h"
#include "audio/android/tonvex/SdkEvent.h"
#include "platform/android/JavaBridge.h"

namespace Orvix::Audio::Internal::Android::Tonvex {

// Each value is the index of its SDK name in kResultNames, so the numbers must stay gapless from 0
// and in step with that table.
enum class NativeAudioRecorderResultCode {
    Success = 0,
    BadStatusIdle = 1,
    BadStatusRecording = 2,
    BadStatusPending = 3,
    BadStatusEncoding = 4,
    EncoderFailedCreateOutputFile = 5,
    EncoderFailedReadInputFile = 6,
    EncoderMediaCodecError = 7,
    EncoderUnknownError = 8,
};

// Values index kStateNames in the same way: "Encoding" at index 3 is read as Encoding.
enum class NativeRecorderState { Idle = 0, Recording = 1, Pending = 2, Encoding = 3 };

// Reads a returned result object; a name outside the SDK's table throws "Undefined " + name.
struct NativeAudioRecorderResultCodeWrapper {
    static NativeAudioRecorderResultCode FromName(const std::string& name);
    // Takes the Java enumeration object itself; a null one throws before any name is read.
    static NativeAudioRecorderResultCode From(const platform::android::JavaObject& result);
};

// Follows the same rules as the result reader: exact names, and an exception for an unknown name
// or a null object.
struct NativeRecorderStateWrapper {
    static NativeRecorderState FromName(const std::string& name);
    static NativeRecorderState From(const platform::android::JavaObject& state);
};

class NativeAudioRecorderUnit {
public:
    virtual ~NativeAudioRecorderUnit() = default;

    // Raised on the SDK's threads.
    SdkEvent<NativeRecorderState> OnRecorderStateChanged;
    // Carries the path given by the callback, or an empty string if it gave none.
    SdkEvent<std::string> OnRecorderEncodingFinished;
    // Reports failures that come by callback, apart from the codes returned by the methods below.
    SdkEvent<NativeAudioRecorderResultCode> OnRecorderError;

    virtual NativeAudioRecorderResultCode StartRecord() = 0;
    virtual NativeAudioRecorderResultCode StopRecord() = 0;
    virtual void DeletePendingRecord() = 0;
    virtual NativeAudioRecorderResultCode EncodePendingRecord(const std::string& outputFilePath) = 0;
    // Callable from any thread.
    virtual NativeRecorderState GetRecorderState() = 0;
    virtual float GetRecordingTimeInSeconds() = 0;
    virtual float GetEncodingProgress() = 0;
};

class NativeAudioRecorderUnitImpl final : public NativeAudioRecorderUnit,
                                          public std::enable_shared_from_this<NativeAudioRecorderUnitImpl> {
public:
    class Listener;

    // Throws "Object is null" for a null unit.
    explicit NativeAudioRecorderUnitImpl(platform::android::JavaObject unit);
    // Detaches the listener, which may outlive the unit because the Java side can still hold it.
    ~NativeAudioRecorderUnitImpl() override;
    // A copy would share the Java object and the listener, yet the listener reports to one unit
    // only.
    NativeAudioRecorderUnitImpl(const NativeAudioRecorderUnitImpl&) = delete;
    NativeAudioRecorderUnitImpl& operator=(const NativeAudioRecorderUnitImpl&) = delete;

    NativeAudioRecorderResultCode StartRecord() override;
    NativeAudioRecorderResultCode StopRecord() override;
    void DeletePendingRecord() override;
    NativeAudioRecorderResultCode EncodePendingRecord(const std::string& outputFilePath) override;
    NativeRecorderState GetRecorderState() override;
    float GetRecordingTimeInSeconds() override;
    float GetEncodingProgress() override;
    // Stores and registers the listener but does not bind it to this unit; call Listener::Attach,
    // which does both.
    void SetListener(const std::shared_ptr<Listener>& listener);

private:
    platform::android::JavaObject _this;
    // Null until a listener is attached. Held strongly here, while the listener refers back
    // weakly, so neither keeps the other alive in a circle.
    std::shared_ptr<Listener> _listener;
};

class NativeAudioRecorderUnitImpl::Listener final : public ListenerProxy<NativeAudioRecorderUnitImpl> {
public:
    Listener();
    void Attach(NativeAudioRecorderUnitImpl& unit);

private:
    // Lets no exception out; failures are logged.
    void Dispatch(NativeAudioRecorderUnitImpl& unit, const std::string& methodName,
                  const std::vector<platform::android::Value>& args) override;
};

}  // namespace Orvix::Audio::Internal::Android::Tonvex
