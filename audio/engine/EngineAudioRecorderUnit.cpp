#include "audio/engine/EngineAudioRecorderUnit.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

namespace Orvix::Audio::Internal::EngineAudio {

namespace {
const engine::Logger kLog("EngineAudioRecorder");

float Now() {
    return engine::Time::time();
}

engine::Routine FakeEncoding(std::shared_ptr<float> encodeStart, float seconds) {
    *encodeStart = Now();
    co_await engine::WaitForSeconds(seconds);
}
}  // namespace

// Nothing is asked of the executor here: at teardown it, and the scene root that hands it out,
// may be gone already. A job still running reports to no one once the unit's token is gone.
EngineAudioRecorderUnit::~EngineAudioRecorderUnit() = default;

void EngineAudioRecorderUnit::SetState(RecorderState state) {
    if (state == _state) return;
    _state = state;
    OnRecorderStateChanged.Raise(state);
}

RecorderResult EngineAudioRecorderUnit::StartRecord() {
    _times->recordStart = Now();
    SetState(RecorderState::Recording);
    return RecorderResult::Success;
}

RecorderResult EngineAudioRecorderUnit::StopRecord() {
    _times->recordStop = Now();
    SetState(RecorderState::Pending);
    return RecorderResult::Success;
}

float EngineAudioRecorderUnit::GetRecordDuration() const {
    return (_state == RecorderState::Recording ? Now() : _times->recordStop) - _times->recordStart;
}

void EngineAudioRecorderUnit::RemovePendingRecord() {
    *_times = Times{};
    SetState(RecorderState::Idle);
}

RecorderResult EngineAudioRecorderUnit::EncodePendingRecord(const std::string& /*outputFilePath*/,
                                                            std::function<void(RecorderResult)> completion) {
    auto* jobs = _jobs ? _jobs() : nullptr;
    if (jobs == nullptr) {
        kLog.Error("no job executor to run the encoding on; the take is reported encoded at once");
        _times->encodeStart = Now() - _fakePendingRecord;
        SetState(RecorderState::Idle);
        if (completion) completion(RecorderResult::Success);
        return RecorderResult::Success;
    }
    // The routine writes the start time into a cell it shares with this unit's times.
    auto encodeStart = std::shared_ptr<float>(_times, &_times->encodeStart);
    // A cancelled job (the executor going away) still leaves the take encoded.
    _encoding = std::make_shared<Kit::BaseKit::Async::AsyncJob>(
        FakeEncoding(encodeStart, _fakePendingRecord),
        [this, liveness = _liveness.Observe(), completion = std::move(completion)](bool) {
            if (!liveness.alive()) return;
            _encoding.reset();
            SetState(RecorderState::Idle);
            if (completion) completion(RecorderResult::Success);
        });
    jobs->Execute(_encoding);
    return RecorderResult::Success;
}

float EngineAudioRecorderUnit::GetEncodeProgress() const {
    return std::min((Now() - _times->encodeStart) / _fakePendingRecord, 1.0f);
}

}  // namespace Orvix::Audio::Internal::EngineAudio
