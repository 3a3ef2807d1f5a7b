/*
 * Refuses a request while a download is running; otherwise hands the pack to the content manager
 * and relays its result, with the pack, to the caller's callback.
 */
#include "pad/scene/UnlockSamplePackFlowHelper.h"

#include "engine/core/Log.h"
#include "foundation/base/Precondition.h"

namespace StompwellScripts::Sample {

using Orvix::Kit::BaseKit::Utils::Precondition;

UnlockSamplePackFlowHelper::UnlockSamplePackFlowHelper(
    ISampleManager* sampleManager, Screen::ScreenManager* screenManager,
    Haptics::HapticsManager* hapticsManager,
    AdditionalContent::ISamplePackContentManager* samplePackContentManager)
    : _sampleManager(sampleManager),
      _screenManager(screenManager),
      _hapticsManager(hapticsManager),
      _samplePackContentManager(samplePackContentManager) {
    Precondition::CheckNotNull(_sampleManager);
    Precondition::CheckNotNull(_screenManager);
    Precondition::CheckNotNull(_hapticsManager);
    Precondition::CheckNotNull(_samplePackContentManager);
}

void UnlockSamplePackFlowHelper::HelpMeUnlockASamplePack(const Content::Data::SamplePack& samplePack,
                                                         Common::ScreenNavigationEnum popupNavigation,
                                                         UnlockSamplePackProcessCallback callback,
                                                         Event::EventEnums::PadScreenArrivedFromDetail) {
    // Refused up front: an empty std::function would otherwise throw only when the download ends,
    // far from the caller that passed it.
    Precondition::CheckNotNull(callback);
    if (_samplePackContentManager->IsDownloading()) {
        engine::Log::Error(
            "You are trying to download a sample pack when another one is downloading, this should not "
            "happen.");
        // The callback is not run for a refused request, so a caller waiting on it must ask
        // IsDownloadingSamplePack first.
        return;
    }
    _popupNavigation = popupNavigation;
    // The caller's reference may be gone when the download ends, so the lambda owns a copy.
    // Sharing it lets copies of the std::function use one pack.
    auto pack = std::make_shared<const Content::Data::SamplePack>(samplePack);
    _samplePackContentManager->DownloadSamplePackIfNeeded(
        *pack, [pack, callback = std::move(callback)](bool success) { callback(success, *pack); });
}

}  // namespace StompwellScripts::Sample
