/*
 * Takes a pack preview from the request through download, music load and timed playback to its
 * end, raising a status event along the way. A start marks the pack as the previewed one and asks
 * for its file; the download's callback launches a job whose routine loads the music, plays it and
 * ends the preview. Stopping clears the same fields from outside, and both the callback and the
 * routine check them before going on, so late answers fall away. Stopping does not cancel a
 * download, whose id is tracked apart from the current preview.
 */
#include "pad/preview/PreviewManager.h"

#include <exception>
#include <utility>

#include "engine/core/Log.h"
#include "foundation/base/Precondition.h"
#include "pad/scene/PadSceneServices.h"

namespace StompwellScripts::Audio::Preview {

using Orvix::Kit::BaseKit::Async::AsyncJob;
using Orvix::Kit::BaseKit::Utils::Precondition;

namespace {
const engine::Logger kLog("PreviewManager");
}

// What the preview routine shares with the music-loaded continuation and with the manager. The
// continuation may come after the routine was cancelled; it then only sets these flags.
struct PreviewManager::PreviewRun {
    // True once the player has answered, whether well or badly; musicLoadSucceeded means nothing
    // before that.
    bool musicLoaded = false;
    bool musicLoadSucceeded = false;
};

PreviewManager::PreviewManager(CollaboratorsProvider provide, Readiness ready)
    : _provide(std::move(provide)), _readiness(std::move(ready)) {
    Precondition::CheckNotNull(_provide, "The preview needs a provider of its collaborators");
}

PreviewManager::PreviewManager(Collaborators collaborators, Readiness ready)
    : PreviewManager(CollaboratorsProvider([collaborators] { return collaborators; }), std::move(ready)) {}

PreviewManager::Readiness PreviewManager::DefaultReadiness() {
    return [] { return PadScene::SceneInitialized(); };
}

void PreviewManager::Start() {
    StartRoutine(WaitForScene());
}

engine::Routine PreviewManager::WaitForScene() {
    while (_readiness && !_readiness()) co_await engine::WaitForNextFrame{};
    // Kept in a local until all five pointers have been checked: a null one ends the routine with
    // the fields still null and _ready false.
    const Collaborators c = _provide();
    Precondition::CheckNotNull(c.samplePackContentManager, "The preview needs the pack content manager");
    Precondition::CheckNotNull(c.toastManager, "The preview needs the toast manager");
    Precondition::CheckNotNull(c.asyncJobExecutor, "The preview needs the job executor");
    Precondition::CheckNotNull(c.eventManager, "The preview needs the event manager");
    Precondition::CheckNotNull(c.playerManager, "The preview needs the player manager");
    _samplePackContentManager = c.samplePackContentManager;
    _toastManager = c.toastManager;
    _asyncJobExecutor = c.asyncJobExecutor;
    _eventManager = c.eventManager;
    _playerManager = c.playerManager;
    _ready = true;
}

void PreviewManager::SetPreviewStatus(PreviewStatus status) {
    _previewStatus = status;
    if (!_previewedSamplePack) return;
    // Held through the raise: a handler may start another preview.
    const SamplePackRef pack = _previewedSamplePack;
    PreviewStatusChanged.Raise(*pack, status);
}

// The preview's fields are cleared before the raise, so a preview started by a handler is not
// wiped by the rest of this method.
void PreviewManager::EndPreview() {
    const SamplePackRef pack = std::exchange(_previewedSamplePack, nullptr);
    _previewAsyncJob.reset();
    _previewRun.reset();
    _previewStatus = PreviewStatus::Stopped;
    if (pack) PreviewStatusChanged.Raise(*pack, PreviewStatus::Stopped);
}

void PreviewManager::FailPreview(const SamplePack& samplePack) {
    // Copied first: the argument may be an object that only _previewedSamplePack keeps alive, and
    // EndPreview lets go of it.
    const std::string title = samplePack.Title;
    EndPreview();
    _toastManager->ShowToast(DownloadFailedToast(title));
}

void PreviewManager::StartPreview(SamplePackRef samplePack, const std::string& source) {
    Precondition::CheckNotNull(samplePack);
    if (!_ready) {
        kLog.Error("the preview of " + samplePack->Id + " was asked before the pad scene was ready; ignored");
        return;
    }
    // Compares objects, not ids: another object of the same pack goes on, stops the old preview
    // and starts anew.
    if (samplePack == _previewedSamplePack) return;
    StopPreview();
    _previewedSamplePack = samplePack;
    if (_downloadingSamplePackIds.contains(samplePack->Id)) {
        // The running download starts the preview when it ends.
        SetPreviewStatus(PreviewStatus::Loading);
        return;
    }
    DownloadPreview(samplePack, source);
}

void PreviewManager::DownloadPreview(const SamplePackRef& samplePack, const std::string& source) {
    // Entered before the status is raised, so a handler calling GetPreviewStatus already gets
    // Loading rather than Playing.
    _downloadingSamplePackIds.insert(samplePack->Id);
    SetPreviewStatus(PreviewStatus::Loading);
    engine::LivenessObserver liveness = _liveness.Observe();
    _samplePackContentManager->DownloadPreviewIfNeeded(*samplePack,
                                                       [this, liveness, samplePack, source](bool success) {
                                                           if (!liveness.alive()) return;
                                                           OnPreviewDownloaded(samplePack, source, success);
                                                       });
}

void PreviewManager::OnPreviewDownloaded(const SamplePackRef& samplePack, const std::string& source,
                                         bool success) {
    // Erased whatever the outcome and whichever pack is previewed now, or a later start would wait
    // for a download that has already ended.
    _downloadingSamplePackIds.erase(samplePack->Id);
    // Matched by id, so a pack that was stopped and started again during its download, even as
    // another object, is picked up here.
    if (!_previewedSamplePack || _previewedSamplePack->Id != samplePack->Id) return;
    if (!success) {
        FailPreview(*_previewedSamplePack);
        return;
    }
    auto run = std::make_shared<PreviewRun>();
    auto job = std::make_shared<AsyncJob>(PlayPreview(samplePack, source, run), [](bool) {});
    // Both fields are set before Execute, because the routine's first step raises Loading and a
    // handler may then call StopPreview, which needs the job to cancel it.
    _previewAsyncJob = job;
    _previewRun = run;
    _asyncJobExecutor->Execute(job);
}

// The pack, source and run are taken by value so that the coroutine owns them across its waits,
// after the caller's references are gone.
engine::Routine PreviewManager::PlayPreview(SamplePackRef samplePack, std::string source,
                                            std::shared_ptr<PreviewRun> run) {
    const engine::LivenessObserver liveness = _liveness.Observe();
    // Still this manager's current preview: not stopped, replaced or ended meanwhile, possibly
    // by a status handler from inside this routine's own step (the job is cancelled then).
    auto current = [this, &liveness, &run] { return liveness.alive() && _previewRun == run; };

    auto loaded = [run](bool succeeded) {
        run->musicLoaded = true;
        run->musicLoadSucceeded = succeeded;
    };
    _playerManager->LoadMusicWithResult(*samplePack, loaded);
    SetPreviewStatus(PreviewStatus::Loading);
    auto musicLoaded = [run] { return run->musicLoaded; };
    co_await engine::WaitUntil(musicLoaded);
    if (!current()) co_return;
    if (!run->musicLoadSucceeded) {
        FailPreview(*samplePack);
        co_return;
    }

    _playerManager->PlayMusic();
    SetPreviewStatus(PreviewStatus::Playing);
    // A handler of Playing may have stopped the preview; then no played event is sent and the
    // timed wait is not begun.
    if (!current()) co_return;
    _eventManager->SendPreviewPlayed(samplePack.get(), source);
    co_await engine::WaitForSeconds(samplePack->PreviewDuration);
    if (!current()) co_return;

    // Comes before EndPreview raises Stopped, so this call cannot fall on a preview that a handler
    // starts.
    _playerManager->StopMusic();
    EndPreview();
}

void PreviewManager::StopPreview() {
    // During the download there is no job yet, so the player is left alone and only the status
    // changes.
    if (_previewAsyncJob) {
        const auto job = std::exchange(_previewAsyncJob, nullptr);
        // Cleared before the cancel, so current() fails in the routine even if cancelling throws.
        _previewRun.reset();
        try {
            _asyncJobExecutor->Cancel(job);
        } catch (const std::exception& e) {
            kLog.Warning(std::string("cancelling the preview job failed: ") + e.what());
        } catch (...) {
            kLog.Warning("cancelling the preview job failed");
        }
        _playerManager->StopMusic();
    }
    if (_previewedSamplePack) EndPreview();
}

PreviewStatus PreviewManager::GetPreviewStatus(const SamplePack& samplePack) const {
    if (!_previewedSamplePack || _previewedSamplePack->Id != samplePack.Id) return PreviewStatus::Stopped;
    return _downloadingSamplePackIds.contains(samplePack.Id) ? PreviewStatus::Loading
                                                             : PreviewStatus::Playing;
}

void PreviewManager::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus && _previewedSamplePack) StopPreview();
}

}  // namespace StompwellScripts::Audio::Preview
