/*
 * Passes recording and encoding requests straight to the SDK's recorder on the caller's thread and
 * translates its results and states into the engine's. Notifications travel the other way: each
 * SDK event enters a Notify method, which queues a lambda, and the lambda raises the engine's
 * event on the main thread. A single encoding completion links both directions:
 * EncodePendingRecord stores it, and the finish or an error met while encoding takes it out and
 * calls it.
 */
#include "audio/android/AndroidRecorder.h"

#include "audio/android/AndroidRecorderResultUtils.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "foundation/base/Precondition.h"

namespace Orvix::Audio::Internal::Android {

using Orvix::Kit::BaseKit::Utils::Precondition;
using Utils = AndroidRecorderResultUtils;

AndroidRecorder::AndroidRecorder(engine::Behaviour& host,
                                 std::shared_ptr<Tonvex::NativeAudioRecorderUnit> nativeAudioRecorderUnit)
    : _nativeAudioRecorderUnit(std::move(nativeAudioRecorderUnit)) {
    Precondition::CheckNotNull(_nativeAudioRecorderUnit);
    // The queue has to exist before the subscriptions below, because their handlers use it as soon
    // as the SDK raises an event.
    _syncContext = SyncContext::Create("AndroidRecorder$SyncContext", host.gameObject(), _syncObject);
    _stateId = _nativeAudioRecorderUnit->OnRecorderStateChanged.Subscribe(
        [this](Tonvex::NativeRecorderState state) { NotifyOnRecorderStateChanged(state); });
    _finishedId = _nativeAudioRecorderUnit->OnRecorderEncodingFinished.Subscribe(
        [this](const std::string&) { NotifyOnRecorderEncodingFinished(); });
    _errorId = _nativeAudioRecorderUnit->OnRecorderError.Subscribe(
        [this](Tonvex::NativeAudioRecorderResultCode code) { NotifyOnRecorderError(code); });
}

AndroidRecorder::~AndroidRecorder() {
    // The handlers capture this, so they are removed first, before the queue they post to is
    // closed and its object destroyed.
    _nativeAudioRecorderUnit->OnRecorderStateChanged.Unsubscribe(_stateId);
    _nativeAudioRecorderUnit->OnRecorderEncodingFinished.Unsubscribe(_finishedId);
    _nativeAudioRecorderUnit->OnRecorderError.Unsubscribe(_errorId);
    _syncContext->Close();
    DestroyIfAlive(_syncObject);
}

RecorderResult AndroidRecorder::StartRecord() {
    return Utils::GetRecorderResultFromNative(_nativeAudioRecorderUnit->StartRecord());
}

RecorderResult AndroidRecorder::StopRecord() {
    return Utils::GetRecorderResultFromNative(_nativeAudioRecorderUnit->StopRecord());
}

float AndroidRecorder::GetRecordDuration() const {
    return _nativeAudioRecorderUnit->GetRecordingTimeInSeconds();
}

void AndroidRecorder::RemovePendingRecord() {
    _nativeAudioRecorderUnit->DeletePendingRecord();
}

RecorderResult AndroidRecorder::EncodePendingRecord(const std::string& outputFilePath,
                                                    std::function<void(RecorderResult)> completion) {
    // Kept before the SDK is asked, so that a finish reported at once on this thread finds it.
    std::function<void(RecorderResult)> previous = std::move(_encodingCompletion);
    _encodingCompletion = std::move(completion);
    RecorderResult result = RecorderResult::NotWrappedException;
    try {
        result =
            Utils::GetRecorderResultFromNative(_nativeAudioRecorderUnit->EncodePendingRecord(outputFilePath));
    } catch (...) {
        _encodingCompletion = std::move(previous);
        throw;
    }
    // Example: encoding A runs and a call for B returns BadStateIsEncoding; A's completion goes
    // back, so A's finish still reaches A's caller.
    if (result != RecorderResult::Success) _encodingCompletion = std::move(previous);
    return result;
}

float AndroidRecorder::GetEncodeProgress() const {
    return _nativeAudioRecorderUnit->GetEncodingProgress();
}

RecorderState AndroidRecorder::GetState() const {
    return Utils::ConvertNativeRecorderState(_nativeAudioRecorderUnit->GetRecorderState());
}

void AndroidRecorder::NotifyOnRecorderStateChanged(Tonvex::NativeRecorderState state) {
    auto queue = _syncContext;
    queue->RunOnMainThread(
        [this, state] { OnRecorderStateChanged.Raise(Utils::ConvertNativeRecorderState(state)); });
}

void AndroidRecorder::NotifyOnRecorderEncodingFinished() {
    // The completion is tested on the main thread, where it is written.
    auto queue = _syncContext;
    queue->RunOnMainThread([this] {
        if (!_encodingCompletion) return;
        auto completion = std::move(_encodingCompletion);
        // A moved-from std::function has an unspecified value, so it is emptied explicitly. This
        // comes before the call, so a completion that starts the next encoding can store its own
        // without it being wiped afterwards.
        _encodingCompletion = nullptr;
        completion(RecorderResult::Success);
    });
}

void AndroidRecorder::NotifyOnRecorderError(Tonvex::NativeAudioRecorderResultCode code) {
    RecorderState state;
    try {
        // The state is read here, when the error arrives, because the SDK may have moved on by the
        // time the main thread runs the lambda. GetState throws for a state it does not know; the
        // error is then logged and no event is raised.
        state = GetState();
    } catch (...) {
        engine::Log::Exception(std::current_exception(), "AndroidRecorder : state at error");
        return;
    }
    auto queue = _syncContext;
    queue->RunOnMainThread([this, state, code] {
        const RecorderResult result = Utils::GetRecorderResultFromNative(code);
        // Only an error met while encoding ends the encoding. One met while recording leaves the
        // completion alone and is reported by the event below, which is raised in both cases.
        if (state == RecorderState::Encoding && _encodingCompletion) {
            auto completion = std::move(_encodingCompletion);
            _encodingCompletion = nullptr;
            completion(result);
        }
        OnRecorderError.Raise(state, result);
    });
}

}  // namespace Orvix::Audio::Internal::Android
