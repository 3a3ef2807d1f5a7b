#pragma once
// What every pack list runs when the user chooses a pack: the pack's data and samples are
// brought up to date on disk, then the caller hears the outcome with the pack. Making the pack
// current is the caller's affair.
#include <functional>
#include <memory>

#include "pad/content/SamplePackContentManager.h"
#include "pad/sample_manager/ISampleManager.h"
#include "services/events/EventEnums.h"
#include "shell/screens/ScreenManager.h"
#include "shell/settings/HapticsManager.h"

namespace StompwellScripts::Sample {

using UnlockSamplePackProcessCallback =
    std::function<void(bool success, const Content::Data::SamplePack& samplePack)>;

class IUnlockSamplePackFlowHelper {
public:
    virtual ~IUnlockSamplePackFlowHelper() = default;
    virtual void HelpMeUnlockASamplePack(const Content::Data::SamplePack& samplePack,
                                         Common::ScreenNavigationEnum popupNavigation,
                                         UnlockSamplePackProcessCallback callback,
                                         Event::EventEnums::PadScreenArrivedFromDetail fromDetail) = 0;
    virtual bool IsDownloadingSamplePack() const = 0;
};

class UnlockSamplePackFlowHelper final : public IUnlockSamplePackFlowHelper {
public:
    // All four must outlive the helper.
    UnlockSamplePackFlowHelper(ISampleManager* sampleManager, Screen::ScreenManager* screenManager,
                               Haptics::HapticsManager* hapticsManager,
                               AdditionalContent::ISamplePackContentManager* samplePackContentManager);

    void HelpMeUnlockASamplePack(const Content::Data::SamplePack& samplePack,
                                 Common::ScreenNavigationEnum popupNavigation,
                                 UnlockSamplePackProcessCallback callback,
                                 Event::EventEnums::PadScreenArrivedFromDetail fromDetail) override;
    bool IsDownloadingSamplePack() const override { return _samplePackContentManager->IsDownloading(); }

private:
    ISampleManager* _sampleManager;
    Screen::ScreenManager* _screenManager;
    Haptics::HapticsManager* _hapticsManager;
    AdditionalContent::ISamplePackContentManager* _samplePackContentManager;
    Common::ScreenNavigationEnum _popupNavigation{};
};

}  // namespace StompwellScripts::Sample
