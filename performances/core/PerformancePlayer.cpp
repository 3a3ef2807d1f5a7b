/*
 * Drives playback for both kinds of performance and reports it through one bool event per player.
 * For a saved performance, Load hands the file to the engine player and its completion sets the
 * loaded performance, and a Play that came too early is held in a flag until then. For an unsaved
 * take, LoadPerformance stores the steps, StartPerformance must follow it, and the Replay routine
 * waits from step to step and fires the samples.
 */
#include "performances/core/PerformancePlayer.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "foundation/base/Precondition.h"

namespace StompwellScripts::Performances {

using Orvix::Kit::BaseKit::Utils::Precondition;

namespace {
// Half of the hundredth of a second to which capture rounds its keys. A hit at 1.236 s is keyed
// 1.24; less 0.005 that is 1.235, so the frame at 1.236 already qualifies.
constexpr double kKeyRounding = 0.005;
}  // namespace

PerformancePlayerImplTonvex::PerformancePlayerImplTonvex(Orvix::Audio::Player* player,
                                                         const DeviceManager* deviceManager,
                                                         Event::EventManager* eventManager)
    : _player(player), _deviceManager(deviceManager), _eventManager(eventManager) {
    Precondition::CheckNotNull(_player);
    Precondition::CheckNotNull(_deviceManager);
    Precondition::CheckNotNull(_eventManager);
    _playingId = _player->PlayingStateChanged.Scoped(
        [this](Orvix::Audio::Player&, bool playing) { PlayingStateChanged.Raise(playing); });
    _endId = _player->EndOfFileReached.Scoped([this](Orvix::Audio::Player&) {
        PlayingStateChanged.Raise(false);
        if (_deviceManager->GetRuntimeType() == RuntimeType::Android) {
            _player->Stop();
            _player->Seek(0);
        }
    });
}

PerformancePlayerImplTonvex::~PerformancePlayerImplTonvex() {
    // A load still under way then finds a changed count, or no count at all once the members are
    // gone, and returns before it touches this object.
    ++*_loadGeneration;
    _playingId.Reset();
    _endId.Reset();
}

void PerformancePlayerImplTonvex::Load(const PerformancePtr& performance) {
    Precondition::CheckNotNull(performance);
    // Cleared before the load begins, so that a Play during it is held back instead of starting
    // the previous file. A play already held is kept and goes to the new performance.
    _loadedPerformance = nullptr;
    const std::uint64_t generation = ++*_loadGeneration;
    std::weak_ptr<std::uint64_t> alive = _loadGeneration;
    _player->LoadExternal(performance->GetAudioFilePath(), [this, alive, generation, performance](
                                                               const Orvix::Audio::LoadingResult& result) {
        auto current = alive.lock();
        // With loads A (1) and B (2) under way, A's completion finds 2 and is dropped; only B may
        // set the loaded performance.
        if (!current || *current != generation) return;
        if (!result.IsSuccess()) {
            engine::Log::Error("[PerformancePlayer] could not load " + performance->GetAudioFilePath());
            ClearRequestedPlay();
            return;
        }
        _loadedPerformance = performance;
        if (_pendingPlay) {
            // Play does not clear the flag once something is loaded; left set, IsPlaying would
            // still say true after the audio had ended.
            _pendingPlay = false;
            Play();
        }
    });
}

void PerformancePlayerImplTonvex::Play() {
    if (_loadedPerformance) {
        _eventManager->SendRecordPlayPreview(_loadedPerformance->GetId(), "catalog_my_record");
        _player->Play();
        return;
    }
    // A repeated request raises nothing more. The preview event is sent only when the audio is
    // really started, not here.
    if (_pendingPlay) return;
    _pendingPlay = true;
    PlayingStateChanged.Raise(true);
}

// Listeners were told true when the play was asked for: they hear that it will not come.
void PerformancePlayerImplTonvex::ClearRequestedPlay() {
    if (!_pendingPlay) return;
    _pendingPlay = false;
    PlayingStateChanged.Raise(false);
}

void PerformancePlayerImplTonvex::Pause() {
    ClearRequestedPlay();
    _player->Pause();
}

void PerformancePlayerImplTonvex::Stop() {
    ClearRequestedPlay();
    _player->Stop();
}

bool PerformancePlayerImplTonvex::IsPlaying() const {
    return _pendingPlay || _player->IsPlaying();
}

float PerformancePlayerImplTonvex::GetCurrentTime() const {
    return _player->GetCurrentTime();
}

void PerformancePlayerImplTonvex::Seek(float time) {
    _player->Seek(time);
}

void PendingPerformancePlayerBehaviour::LoadPerformance(const std::string& samplePackId,
                                                        const std::vector<SamplesTimeStep>& steps) {
    StopPerformance();
    if (_sampleManager != nullptr && samplePackId != _sampleManager->GetCurrentSamplePackId()) {
        // The sample service has no pack-load report for this origin; the pack becomes current all the same.
        if (!_sampleManager->SetCurrentSamplePackId(
                samplePackId, Common::ScreenNavigationEnum::PendingPerformanceScreen, true,
                Event::EventEnums::PadScreenArrivedFromDetail::Unspecified))
            engine::Log::Error("[PendingPerformancePlayer] the take's pack " + samplePackId +
                               " could not be made current");
    }
    _loadedSteps = steps;
}

void PendingPerformancePlayerBehaviour::StartPerformance() {
    if (!_loadedSteps) throw engine::Exception("Performance not Loaded : Call LoadPerformance before.");
    // Starting during a replay begins again from the first step.
    StopPerformance();
    _replay = StartRoutine(Replay(*_loadedSteps));
}

void PendingPerformancePlayerBehaviour::StopPerformance() {
    if (!_replay.IsRunning()) return;
    _replay.Stop();
    // The handle is emptied before the event, so a listener that asks IsPlaying gets false.
    _replay = {};
    OnPlayingStateChanged.Raise(false);
    if (_sampleManager != nullptr) _sampleManager->StopAllSamples();
}

// The steps are taken by value: the routine is suspended between frames, and a reference could be
// left dangling by a later LoadPerformance.
engine::Routine PendingPerformancePlayerBehaviour::Replay(std::vector<SamplesTimeStep> steps) {
    const double start = engine::Time::timeAsDouble();
    OnPlayingStateChanged.Raise(true);
    double elapsed = 0;
    for (const SamplesTimeStep& step : steps) {
        // Measured from the start, so late frames do not add up; every step waits a frame at least.
        // A key may lie up to half a hundredth after its press (the capture rounds): the frame of
        // the press itself is the one at or after the key less that.
        const double wait = step.GetTime() - kKeyRounding - elapsed;
        // For keys 0.50 and 0.51, if the first is played at 0.512, the second gives 0.51 - 0.005 -
        // 0.512 = -0.007 and is played on the next frame.
        if (wait > 0)
            co_await engine::WaitForSeconds(wait);
        else
            co_await engine::WaitForNextFrame();
        for (PadSample* sample : step.GetSamples())
            if (_sampleManager != nullptr && sample != nullptr) _sampleManager->PlaySample(*sample);
        elapsed = engine::Time::timeAsDouble() - start;
    }
    _replay = {};
    OnPlayingStateChanged.Raise(false);
}

}  // namespace StompwellScripts::Performances
