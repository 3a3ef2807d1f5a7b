#pragma once
// The pack preview: a short piece of a pack's music that the catalogue and the pack screens let
// the user hear before choosing the pack. At most one preview plays at a time, on player 0, for
// the pack's preview duration; the preview file is downloaded first when needed.
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Liveness.h"
#include "foundation/base/AsyncJobExecutor.h"
#include "pad/content/CatalogFormats.h"
#include "pad/content/SamplePackContentManager.h"
#include "pad/scene/PlayerManager.h"
#include "services/events/EventManager.h"
#include "shell/screens/ToastManager.h"

namespace StompwellScripts::Audio::Preview {

using Content::Data::SamplePack;
using SamplePackRef = std::shared_ptr<const SamplePack>;

enum class PreviewStatus { Stopped = 0, Loading = 1, Playing = 2 };

class IPreviewManager {
public:
    virtual ~IPreviewManager() = default;

    // Every status change, with the pack it concerns. Leaving one pack's preview for another's
    // first raises Stopped for the old pack.
    engine::Event<const SamplePack&, PreviewStatus> PreviewStatusChanged;

    // `source` names the screen that asked, for analytics. Starting the pack object already
    // previewed does nothing.
    virtual void StartPreview(SamplePackRef samplePack, const std::string& source) = 0;
    virtual void StopPreview() = 0;
    // Stopped unless this pack (by id) is previewed; then Loading while its preview file
    // downloads, else Playing (also while the music still loads into the player).
    virtual PreviewStatus GetPreviewStatus(const SamplePack& samplePack) const = 0;
};

class PreviewManager final : public engine::Behaviour, public IPreviewManager {
public:
    // What the manager works with; every pointer must outlive the component.
    struct Collaborators {
        AdditionalContent::ISamplePackContentManager* samplePackContentManager = nullptr;
        Toasts::ToastManager* toastManager = nullptr;
        Orvix::Kit::BaseKit::Async::AsyncJobExecutor* asyncJobExecutor = nullptr;
        Event::EventManager* eventManager = nullptr;
        Player::PlayerManager* playerManager = nullptr;
    };
    using CollaboratorsProvider = std::function<Collaborators()>;
    using Readiness = std::function<bool()>;

    static constexpr const char* DownloadFailedToastPrefix = "Failed to download preview for sample pack ";
    static constexpr const char* DownloadFailedToastSuffix = ". Please try again";

    // When the component starts it waits, checking once per frame, until `ready` holds (by
    // default: the pad scene is initialised), then asks `provide` for its collaborators once.
    // Until then a start is refused with an error in the log.
    explicit PreviewManager(CollaboratorsProvider provide, Readiness ready = DefaultReadiness());
    explicit PreviewManager(Collaborators collaborators, Readiness ready = DefaultReadiness());

    void StartPreview(SamplePackRef samplePack, const std::string& source) override;
    void StopPreview() override;
    PreviewStatus GetPreviewStatus(const SamplePack& samplePack) const override;

    // The collaborators have been taken.
    bool IsReady() const { return _ready; }
    // The last status set.
    PreviewStatus LastStatus() const { return _previewStatus; }

    static std::string DownloadFailedToast(const std::string& title) {
        return DownloadFailedToastPrefix + title + DownloadFailedToastSuffix;
    }
    static Readiness DefaultReadiness();

protected:
    void Start() override;
    void OnApplicationFocus(bool hasFocus) override;

private:
    struct PreviewRun;

    engine::Routine WaitForScene();
    void DownloadPreview(const SamplePackRef& samplePack, const std::string& source);
    void OnPreviewDownloaded(const SamplePackRef& samplePack, const std::string& source, bool success);
    engine::Routine PlayPreview(SamplePackRef samplePack, std::string source,
                                std::shared_ptr<PreviewRun> run);
    void SetPreviewStatus(PreviewStatus status);
    // Forgets the previewed pack, then reports it Stopped (a handler may start another preview).
    void EndPreview();
    void FailPreview(const SamplePack& samplePack);

    CollaboratorsProvider _provide;
    Readiness _readiness;
    bool _ready = false;

    AdditionalContent::ISamplePackContentManager* _samplePackContentManager = nullptr;
    Toasts::ToastManager* _toastManager = nullptr;
    Orvix::Kit::BaseKit::Async::AsyncJobExecutor* _asyncJobExecutor = nullptr;
    Event::EventManager* _eventManager = nullptr;
    Player::PlayerManager* _playerManager = nullptr;

    std::set<std::string> _downloadingSamplePackIds;
    SamplePackRef _previewedSamplePack;
    PreviewStatus _previewStatus = PreviewStatus::Stopped;
    std::shared_ptr<Orvix::Kit::BaseKit::Async::AsyncJob> _previewAsyncJob;
    std::shared_ptr<PreviewRun> _previewRun;  // the state of _previewAsyncJob's routine
    // Callbacks and the job's routine may outlive the component; they check this first.
    engine::Liveness _liveness;
};

}  // namespace StompwellScripts::Audio::Preview
