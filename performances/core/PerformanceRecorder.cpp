/*
 * Takes a recording from start to saved performance through the states Idle, Recording, Pending
 * and Saving. While the recorder unit records the audio, the interceptor notes the pad hits;
 * StopRecord joins both into the pending take, which exists only in Pending and Saving. The take
 * can then be previewed, renamed, deleted or saved. Saving encodes the audio to a file and then
 * stores the take in the repository; success leads to Idle, failure back to Pending so it can be
 * tried again. Operations check the state first and throw when called in a wrong one.
 */
#include "performances/core/PerformanceRecorder.h"

#include <cfenv>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/io/File.h"
#include "foundation/base/Precondition.h"

namespace StompwellScripts::Performances {

using Orvix::Audio::RecorderResult;
using Orvix::Audio::RecorderState;
using Orvix::Kit::BaseKit::Utils::Precondition;
using State = PerformanceRecorderState;

namespace {

// The result's value is the index into the table, so the names must stay in the order of the enum.
// A value beyond the table is given as its number; a negative one becomes a huge index and ends
// there too.
std::string ResultName(RecorderResult result) {
    static const char* const kNames[] = {"Success",
                                         "BadStateIsIdle",
                                         "BadStateIsRecording",
                                         "BadStateIsPending",
                                         "BadStateIsEncoding",
                                         "IOFileException",
                                         "MediaServiceException",
                                         "NotWrappedException",
                                         "RecordStartWithInitNotFinished",
                                         "UnexpectedFailureDuringRecord",
                                         "StopEngineCallDuringRecord"};
    const auto index = static_cast<std::size_t>(result);
    return index < std::size(kNames) ? kNames[index] : std::to_string(static_cast<int>(result));
}

std::string UnitStateName(RecorderState state) {
    static const char* const kNames[] = {"Idle", "Recording", "Pending", "Encoding"};
    const auto index = static_cast<std::size_t>(state);
    return index < std::size(kNames) ? kNames[index] : std::to_string(static_cast<int>(state));
}

void LogBoth(const std::string& message) {
    engine::Log::Breadcrumb(message);
    engine::Log::Error("[PerformanceRecorder] " + message);
}

}  // namespace

std::string_view ToString(PerformanceRecorderState state) {
    switch (state) {
        case State::Idle:
            return "Idle";
        case State::Recording:
            return "Recording";
        case State::Pending:
            return "Pending";
        case State::Saving:
            return "Saving";
    }
    // Reached only by a value outside the enum. The switch has no default, which lets a compiler
    // warn when a state is added without a name.
    return "Unknown";
}

// ---- capture ---------------------------------------------------------------------------------

SamplerPlayerInterceptorImpl::SamplerPlayerInterceptorImpl(Sample::ISampleManager* sampleManager)
    : _sampleManager(sampleManager) {
    Precondition::CheckNotNull(_sampleManager);
}

SamplerPlayerInterceptorImpl::~SamplerPlayerInterceptorImpl() {
    _subscription.Reset();
}

// Rounds to hundredths of a second, so hits very close together share a key: 1.236 gives 123.6,
// then 124, then 1.24. Under the default rounding mode an exact half goes to the even neighbour,
// so 0.125 gives 12.5, then 12, then 0.12.
float SamplerPlayerInterceptorImpl::KeyOf(float secondsSinceStart) {
    return static_cast<float>(std::nearbyint(secondsSinceStart * 100.0f) / 100.0f);
}

void SamplerPlayerInterceptorImpl::StartIntercept() {
    // A second start during a capture is ignored, so the running one keeps its hits and its start
    // time.
    if (_running) return;
    _samplePackIdLoaded = _sampleManager->GetCurrentSamplePackId();
    _samplesByStepIntercepted.clear();
    _startTimeIntercept = engine::Time::time();
    _running = true;
    // Set from the start, so that a take without a single hit yields an empty list of steps, while
    // no take at all makes GetInterceptSteps throw.
    _captured = true;
    _subscription =
        _sampleManager->PadSamplePlayingEvent.Scoped([this](PadSample* sample) { SaveSample(sample); });
}

void SamplerPlayerInterceptorImpl::SaveSample(PadSample* sample) {
    if (sample == nullptr) return;
    const float key = KeyOf(engine::Time::time() - _startTimeIntercept);
    std::vector<PadSample*>& step = _samplesByStepIntercepted[key];
    // Replay fires all samples of a step in the same frame, so one that was cut off must not
    // remain beside the one that cut it. If A and B share a group, both fall on key 1.24 and B
    // stops its group, the step keeps only B. Without that flag on B, both stay in the order they
    // were heard.
    if (sample->ShouldStopOtherSampleWithinSameGroup)
        std::erase_if(step, [sample](const PadSample* other) { return other->Group == sample->Group; });
    step.push_back(sample);
}

// Ends the listening but keeps the captured hits, which stay readable until Clean or the next
// start.
void SamplerPlayerInterceptorImpl::StopIntercept() {
    if (!_running) return;
    _subscription.Reset();
    _running = false;
}

std::vector<SamplesTimeStep> SamplerPlayerInterceptorImpl::GetInterceptSteps() const {
    if (_running) throw engine::Exception("Cannot be get intercept steps when it's running.");
    if (!_captured) throw engine::Exception("No record has been done.");
    // The steps are copies of the sample lists, so the result outlasts a Clean; the samples
    // themselves are still only pointed to.
    std::vector<SamplesTimeStep> steps;
    steps.reserve(_samplesByStepIntercepted.size());
    for (const auto& [key, samples] : _samplesByStepIntercepted) steps.emplace_back(key, samples);
    return steps;
}

void SamplerPlayerInterceptorImpl::Clean() {
    if (_running) throw engine::Exception("Cannot be clean intercept information when it's running.");
    _samplePackIdLoaded.clear();
    _samplesByStepIntercepted.clear();
    // From here GetInterceptSteps throws until a new capture is started.
    _captured = false;
}

// ---- recorder --------------------------------------------------------------------------------

PerformanceRecorderImpl::PerformanceRecorderImpl(Collaborators services) : _s(services) {
    Precondition::CheckNotNull("PerformanceRecorderImpl", _s.deviceManager, _s.sampleManager,
                               _s.pendingPerformancePlayer, _s.samplerPlayerInterceptor,
                               _s.nativeAudioManager, _s.performanceRepository, _s.eventManager,
                               _s.amplitudeSender, _s.hapticsManager);
    // Points into the audio manager, which must therefore outlive this recorder.
    _recorderUnit = &_s.nativeAudioManager->GetRecorderUnit();
    // Passes the preview's playing state on, so listeners need to know only the recorder.
    _playerSubscription = _s.pendingPerformancePlayer->OnPlayingStateChanged.Scoped(
        [this](bool playing) { OnPendingPerformancePlayerPlayingStateChanged.Raise(playing); });
    _errorSubscription =
        _recorderUnit->OnRecorderError.Scoped([this](RecorderState recorderState, RecorderResult error) {
            LogBoth("An error has occured in PerformanceRecorder : state -> " + UnitStateName(recorderState) +
                    " error : " + ResultName(error));
            // Errors in other states are only logged. The event does not change this recorder's
            // state: it stays Recording until StopRecord is called.
            if (recorderState == RecorderState::Recording) UnexpectedErrorDuringRecording.Raise();
        });
}

PerformanceRecorderImpl::~PerformanceRecorderImpl() {
    _playerSubscription.Reset();
    _errorSubscription.Reset();
}

void PerformanceRecorderImpl::SetState(State state) {
    if (state == _state) return;
    // Stored before the event is raised, so listeners can already call what the new state allows.
    // Setting the same state again raises nothing.
    _state = state;
    OnStateChanged.Raise(state);
}

void PerformanceRecorderImpl::Require(State allowed, const char* operation) const {
    if (_state != allowed)
        throw engine::Exception(std::string("Bad State : The ") + operation +
                                " can be call only when state is " + std::string(ToString(allowed)) +
                                ", found : " + std::string(ToString(_state)));
}

const PendingPerformance& PerformanceRecorderImpl::Take() const {
    if (!_pendingPerformance) throw engine::Exception("The pending performance isn't exist");
    return *_pendingPerformance;
}

PendingPerformance& PerformanceRecorderImpl::Take() {
    if (!_pendingPerformance) throw engine::Exception("The pending performance isn't exist");
    return *_pendingPerformance;
}

void PerformanceRecorderImpl::LightImpact() {
    _s.hapticsManager->Haptic(Haptics::HapticType::LightImpact);
}

// Returns false when already recording or when the unit refuses, and throws in Pending or Saving,
// where a take still has to be dealt with. The start events go out before the unit is asked, so a
// refused start sends both a start and a failure.
bool PerformanceRecorderImpl::StartRecord() {
    if (_state == State::Recording) return false;
    if (_state != State::Idle)
        throw engine::Exception(
            "Bad State : The StartRecord cannot be call when state is Pending or Saving, found : " +
            std::string(ToString(_state)));
    LightImpact();
    _s.eventManager->SendRecordStart();
    _s.amplitudeSender->SendRecordStarted(_s.sampleManager->GetCurrentSamplePackId());
    // The unit is started before the capture: if it refuses, the state is still Idle and there is
    // no capture to undo.
    const RecorderResult result = _recorderUnit->StartRecord();
    if (result != RecorderResult::Success) {
        _s.eventManager->SendRecordFailed();
        LogBoth("An error has occured during startRecord : " + ResultName(result));
        return false;
    }
    _s.samplerPlayerInterceptor->StartIntercept();
    SetState(State::Recording);
    return true;
}

// Turns the running recording into the pending take. Returns false if one is already pending or if
// the unit fails to stop, and throws in Idle or Saving.
bool PerformanceRecorderImpl::StopRecord() {
    if (_state == State::Pending) return false;
    if (_state != State::Recording)
        throw engine::Exception(
            "Bad State : The StopRecord cannot be call when state is Idle or Saving, found : " +
            std::string(ToString(_state)));
    LightImpact();
    _s.eventManager->SendRecordStop();
    const RecorderResult result = _recorderUnit->StopRecord();
    SamplerPlayerInterceptor& capture = *_s.samplerPlayerInterceptor;
    if (result != RecorderResult::Success) {
        LogBoth("An error has occured when call stopRecord : " + ResultName(result));
        // Without a usable recording the hits are worthless. The capture must be stopped first,
        // because Clean throws while it is running.
        capture.StopIntercept();
        capture.Clean();
        SetState(State::Idle);
        return false;
    }
    // The order matters: GetInterceptSteps throws during a capture, and Clean empties what it
    // reads. The take is built between the two.
    capture.StopIntercept();
    const std::string packId = _s.sampleManager->GetCurrentSamplePackId();
    _pendingPerformance = std::make_unique<PendingPerformance>(
        PerformanceUtils::BuildPerformanceId(packId), packId,
        PerformanceUtils::BuildPerformanceDefaultName(packId),
        static_cast<std::int32_t>(_recorderUnit->GetRecordDuration()), capture.GetInterceptSteps());
    capture.Clean();
    // Comes last, so that a listener told of Pending can already fetch the finished take.
    SetState(State::Pending);
    return true;
}

std::string PerformanceRecorderImpl::GetTimeRecordFormat() const {
    Require(State::Recording, "GetTimeRecordFormat");
    return PerformanceUtils::GetTimeFormat(static_cast<std::int32_t>(_recorderUnit->GetRecordDuration()));
}

bool PerformanceRecorderImpl::RenamePendingPerformance(const std::string& newName) {
    Require(State::Pending, "RenamePendingPerformance");
    PendingPerformance& take = Take();
    // A refused name returns false and leaves the current one. Renaming never touches the id, from
    // which the file path is built, so it is possible even after the audio was encoded.
    if (!PerformanceUtils::IsValidDisplayName(newName)) return false;
    take.SetDisplayName(newName);
    return true;
}

void PerformanceRecorderImpl::StartPreviewPendingPerformance() {
    Require(State::Pending, "StartPreviewPendingPerformance");
    const PendingPerformance& take = Take();
    _s.eventManager->SendRecordPlayPreview(take.GetId(), "pop_up");
    // Loading may also switch the current sample pack back to the one the take was recorded with.
    _s.pendingPerformancePlayer->LoadPerformance(take.GetSamplePackId(), take.GetSteps());
    _s.pendingPerformancePlayer->StartPerformance();
}

void PerformanceRecorderImpl::StopPreviewPendingPerformance() {
    // Saving and deleting call this as well, and must do so before they leave Pending, or this
    // check would throw.
    Require(State::Pending, "StopPreviewPendingPerformance");
    _s.pendingPerformancePlayer->StopPerformance();
}

bool PerformanceRecorderImpl::IsPlayingPreviewPendingPerformance() const {
    Require(State::Pending, "IsPlayingPreviewPendingPerformance");
    return _s.pendingPerformancePlayer->IsPlaying();
}

std::string PerformanceRecorderImpl::GetTimePendingPerformanceFormat() const {
    Require(State::Pending, "GetTimePendingPerformanceFormat");
    return PerformanceUtils::GetTimeFormat(Take().GetDuration());
}

// Returning true means the save is under way and the completion will later get the outcome,
// provided this object still lives. Returning false means it did not begin: the state is still
// Pending, so the call can be repeated.
bool PerformanceRecorderImpl::SavePendingPerformance(Completion completion) {
    Require(State::Pending, "SavePendingPerformance");
    const PendingPerformance& take = Take();
    StopPreviewPendingPerformance();
    // The id becomes part of a file path, so it is checked before any path is built from it.
    if (!IsValidPerformanceId(take.GetId())) {
        LogBoth("An error has occured when call savePendingPerformance : the id " + take.GetId() +
                " is not a plain name");
        return false;
    }
    const std::string path =
        PerformanceUtils::BuildEncodedFilePath(_s.deviceManager->GetDeviceTarget(), take.GetId());
    const std::string folder = PerformanceUtils::RecordsFolder();
    if (!engine::io::File::DirectoryExists(folder) && !engine::io::File::CreateDirectory(folder)) {
        LogBoth("An error has occured when call savePendingPerformance : the folder " + folder +
                " cannot be created");
        return false;
    }
    // The recorder unit dropped its recording once it was encoded: a take whose storing failed
    // is stored again from its file.
    if (_encoded && engine::io::File::Exists(path)) {
        // Hands a ready Success to OnEncoded through the main thread's queue, so a repeated store
        // reports just like a fresh encoding, after this call has returned. If the file has
        // vanished, the code below asks for an encoding instead.
        SetState(State::Saving);
        engine::LivenessObserver liveness = _liveness.Observe();
        engine::Engine::Current().mainThread().Post([this, liveness, completion] {
            if (liveness.alive()) OnEncoded(RecorderResult::Success, completion);
        });
        return true;
    }
    // A completion arriving inside the call is held back to the next drain: the caller sees
    // Saving first, always.
    auto inside = std::make_shared<bool>(true);
    engine::LivenessObserver liveness = _liveness.Observe();
    const RecorderResult result = _recorderUnit->EncodePendingRecord(
        path, [this, liveness, inside, completion](RecorderResult encoded) {
            // Saving is set only after the encode call returns. A completion handled inside it
            // would find Pending, be dropped by the check in OnEncoded, and leave the recorder in
            // Saving with nothing to end it. The flag is shared because the callback can outlive
            // this function.
            if (*inside) {
                engine::Engine::Current().mainThread().Post([this, liveness, encoded, completion] {
                    if (liveness.alive()) OnEncoded(encoded, completion);
                });
                return;
            }
            if (liveness.alive()) OnEncoded(encoded, completion);
        });
    *inside = false;
    if (result != RecorderResult::Success) {
        LogBoth("An error has occured when call savePendingPerformance : " + ResultName(result));
        return false;
    }
    SetState(State::Saving);
    return true;
}

void PerformanceRecorderImpl::OnEncoded(RecorderResult result, Completion completion) {
    // Ignores a completion that no longer belongs to a save, such as one that arrives although the
    // encode call itself reported failure.
    if (_state != State::Saving || !_pendingPerformance) return;
    bool stored = false;
    if (result == RecorderResult::Success) {
        // Remembered before the store is tried. If the store fails, the take returns to Pending
        // with this flag set, and the next save goes straight to storing the existing file.
        _encoded = true;
        stored = _s.performanceRepository->SavePerformance(*_pendingPerformance) != nullptr;
        if (!stored)
            LogBoth("The performance " + _pendingPerformance->GetId() +
                    " was encoded but could not be stored: the take stays pending");
    } else {
        LogBoth("An error has occured when encoding the performance : " + ResultName(result));
    }
    if (stored) {
        // The take and its flag are cleared before Idle is announced, so a listener may start the
        // next recording at once.
        _pendingPerformance.reset();
        _encoded = false;
        SetState(State::Idle);
    } else {
        SetState(State::Pending);
    }
    // Called after the state has settled, so the completion may itself save again or start a new
    // recording. It may also be empty.
    if (completion) completion(stored);
}

void PerformanceRecorderImpl::DeletePendingPerformance() {
    Require(State::Pending, "DeletePendingPerformance");
    // Called only for its check: it throws if there is no take, before anything is stopped or
    // deleted.
    Take();
    StopPreviewPendingPerformance();
    if (_encoded) {
        // Its recording is gone from the unit: the encoded file is all that is left of it.
        engine::io::File::Delete(PerformanceUtils::BuildEncodedFilePath(_s.deviceManager->GetDeviceTarget(),
                                                                        _pendingPerformance->GetId()));
        // Left set, the flag would carry over to the next take, and deleting that one would look
        // for a file instead of removing its recording from the unit.
        _encoded = false;
    } else {
        _recorderUnit->RemovePendingRecord();
    }
    _pendingPerformance.reset();
    SetState(State::Idle);
}

float PerformanceRecorderImpl::GetSavingProgress() const {
    Require(State::Saving, "GetSavingProgress");
    return _recorderUnit->GetEncodeProgress();
}

// The reference is valid only until the take is saved or deleted; callers must not keep it beyond
// that.
const PendingPerformance& PerformanceRecorderImpl::GetPendingPerformance() const {
    Require(State::Pending, "GetPendingPerformance");
    return Take();
}

}  // namespace StompwellScripts::Performances
