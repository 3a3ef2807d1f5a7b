#pragma once
// What the catalogue's screens work with, installed by the pad scene's composition root once its
// services are built. Components wait for Ready() and then take Get(); tests install their own
// set with Override.
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/SceneServices.h"
#include "foundation/ui/DistantTexture.h"
#include "lessons/engine/LessonManager.h"
#include "pad/content/CatalogFormats.h"
#include "pad/content/PackStores.h"
#include "pad/content/SamplePackManager.h"
#include "pad/preview/PreviewManager.h"
#include "pad/sample_manager/ISampleManager.h"
#include "pad/sample_manager/RecentlyUsedSamplePackManager.h"
#include "pad/scene/UnlockSamplePackFlowHelper.h"
#include "services/ads/AdsManager.h"
#include "services/events/AmplitudeSender.h"
#include "services/events/EventManager.h"
#include "shell/rating/Statistics.h"
#include "shell/screens/GlobalInputManager.h"
#include "shell/screens/ScreenManager.h"
#include "shell/screens/ToastManager.h"
#include "shell/settings/HapticsManager.h"

namespace StompwellScripts::Catalogue {

using Sprite = Orvix::Kit::UIKit::DistantTexture::Sprite;
using SamplePackPtr = std::shared_ptr<const Content::Data::SamplePack>;

// The trophies' seen state that the Progression tab's badge follows: the pad scene's trophy
// manager, or a stand-in that reports every change as seen.
class TrophyBadgeSource {
public:
    virtual ~TrophyBadgeSource() = default;
    virtual bool HasUserSeenChange() const = 0;
    engine::Event<> OnUserSeenChange;
};

class NothingUnseenTrophies final : public TrophyBadgeSource {
public:
    bool HasUserSeenChange() const override { return true; }
};

// The player of saved performances, as the catalogue stops it; none plays until it lands.
class PerformancePlayer {
public:
    virtual ~PerformancePlayer() = default;
    virtual void Stop() = 0;
};

class SilentPerformancePlayer final : public PerformancePlayer {
public:
    void Stop() override {}
};

// Where the cross-promotion banner sends the user, and its two pictures.
struct CrossPromotion {
    std::string storeLink;
    std::string imagePhoneId;
    std::string imageTabletId;
    // From the app's configuration ("crosspromo_store_link", "crosspromo_image_phone_id",
    // "crosspromo_image_tablet_id"); empty values where it has none.
    static CrossPromotion FromConfig();
};

struct CatalogueServices : engine::SceneServices<CatalogueServices> {
    Sample::ISampleManager* sampleManager = nullptr;
    Audio::Preview::IPreviewManager* previewManager = nullptr;
    Screen::ScreenManager* screenManager = nullptr;
    Genre::ICategoryManager* categoryManager = nullptr;
    Lessons::LessonManager* lessonManager = nullptr;
    // The packs' lessons (the suggestion starts a pack's first one).
    ISamplePackManager* samplePackManager = nullptr;
    ::Rating::Statistics* statistics = nullptr;
    Ads::IInterstitialManager* interstitialManager = nullptr;
    Ads::IBannerManager* bannerManager = nullptr;
    Toasts::ToastManager* toastManager = nullptr;
    Sample::IUnlockSamplePackFlowHelper* unlockHelper = nullptr;
    Event::EventManager* eventManager = nullptr;
    Analytics::AmplitudeSender* amplitudeSender = nullptr;
    // Null in tests: no haptic is asked for.
    Haptics::HapticsManager* hapticsManager = nullptr;
    Orvix::Kit::UIKit::DistantTexture::IDistantTextureDisplayer* textureDisplayer = nullptr;
    GlobalInput::GlobalInputManager* globalInputManager = nullptr;
    PerformancePlayer* performancePlayer = nullptr;
    TrophyBadgeSource* trophies = nullptr;
    // The scene's recently used packs, which the Records tab lists; null in tests.
    RecentlyUsed::RecentlyUsedSamplePackManager* recentlyUsed = nullptr;
    Sprite coverPlaceholder;
    Sprite bannerPlaceholder;
    CrossPromotion crossPromotion;
};

// The picture shown while a banner loads.
Sprite MakeBannerPlaceholder();

// The pack's banner for this screen (tablet on 4:3); "" for a pack without images.
std::string BannerId(const Content::Data::SamplePack& pack);

}  // namespace StompwellScripts::Catalogue
