#pragma once
// The recorder over the SDK's: results and states translated, the completion of the encoding
// in progress kept, and every SDK notification brought to the main thread through SyncContext.
#include <functional>
#include <memory>

#include "audio/android/SyncContext.h"
#include "audio/android/tonvex/NativeAudioRecorderUnitImpl.h"
#include "audio/api/TonvexAudioEngine.h"
#include "engine/core/Component.h"

namespace Orvix::Audio::Internal::Android {

class AndroidRecorder final : public RecorderUnit {
public:
    using SyncContext = Android::SyncContext;

    // Throws "Object is null" without a unit. The hand-off object "AndroidRecorder$SyncContext"
    // goes under the host's object.
    AndroidRecorder(engine::Behaviour& host,
                    std::shared_ptr<Tonvex::NativeAudioRecorderUnit> nativeAudioRecorderUnit);
    ~AndroidRecorder() override;
    AndroidRecorder(const AndroidRecorder&) = delete;
    AndroidRecorder& operator=(const AndroidRecorder&) = delete;

    RecorderResult StartRecord() override;
    RecorderResult StopRecord() override;
    float GetRecordDuration() const override;
    void RemovePendingRecord() override;
    // The completion is kept only when the encoding starts: a refused call learns of the
    // refusal from its result and leaves the completion of the encoding in progress in place.
    RecorderResult EncodePendingRecord(const std::string& outputFilePath,
                                       std::function<void(RecorderResult)> completion) override;
    float GetEncodeProgress() const override;
    RecorderState GetState() const override;

private:
    // SDK threads.
    void NotifyOnRecorderStateChanged(Tonvex::NativeRecorderState state);
    void NotifyOnRecorderEncodingFinished();
    void NotifyOnRecorderError(Tonvex::NativeAudioRecorderResultCode code);

    std::shared_ptr<Tonvex::NativeAudioRecorderUnit> _nativeAudioRecorderUnit;
    std::shared_ptr<SyncContext::Queue> _syncContext;
    engine::WeakRef<engine::GameObject> _syncObject;
    std::function<void(RecorderResult)> _encodingCompletion;  // main thread only
    engine::SubscriptionId _stateId = 0;
    engine::SubscriptionId _finishedId = 0;
    engine::SubscriptionId _errorId = 0;
};

}  // namespace Orvix::Audio::Internal::Android
