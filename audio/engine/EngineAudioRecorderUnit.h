#pragma once
// A recorder that only measures recording time and simulates encoding: no sound is captured
// and no file is written. It never reports an error.
#include <functional>
#include <memory>
#include <string>

#include "audio/api/TonvexAudioEngine.h"
#include "engine/core/Liveness.h"
#include "foundation/base/AsyncJobExecutor.h"

namespace Orvix::Audio::Internal::EngineAudio {

// Where the encoding job runs; asked at each encode, since the executor is wired after the
// engine is made.
using JobExecutorSource = std::function<Kit::BaseKit::Async::AsyncJobExecutor*()>;

class EngineAudioRecorderUnit final : public RecorderUnit {
public:
    static constexpr float _fakePendingRecord = 5.0f;

    explicit EngineAudioRecorderUnit(JobExecutorSource jobs) : _jobs(std::move(jobs)) {}
    ~EngineAudioRecorderUnit() override;

    // Accepted in every state.
    RecorderResult StartRecord() override;
    RecorderResult StopRecord() override;
    float GetRecordDuration() const override;
    void RemovePendingRecord() override;
    // Goes back to Idle and calls the completion with Success once the fake encoding time has
    // passed; without an executor that is logged and done at once.
    RecorderResult EncodePendingRecord(const std::string& outputFilePath,
                                       std::function<void(RecorderResult)> completion) override;
    float GetEncodeProgress() const override;
    RecorderState GetState() const override { return _state; }

private:
    struct Times {
        float recordStart = 0.0f;
        float recordStop = 0.0f;
        float encodeStart = 0.0f;
    };
    void SetState(RecorderState state);

    JobExecutorSource _jobs;
    RecorderState _state = RecorderState::Idle;
    std::shared_ptr<Times> _times = std::make_shared<Times>();
    std::shared_ptr<Kit::BaseKit::Async::AsyncJob> _encoding;
    // Held while the unit lives: a job that ends after the unit reaches no one.
    engine::Liveness _liveness;
};

}  // namespace Orvix::Audio::Internal::EngineAudio
