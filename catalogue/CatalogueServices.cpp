#include "catalogue/CatalogueServices.h"

#include "catalogue/CoverCache.h"
#include "engine/core/Log.h"
#include "engine/render/UiRenderer.h"
#include "shell/config/ApplicationConstants.h"
#include "shell/i18n/LocalizationManager.h"

namespace StompwellScripts::Catalogue {

CrossPromotion CrossPromotion::FromConfig() {
    using namespace Orvix::Kit::BaseKit;
    const AppConfig& config = ApplicationPackage::ApplicationConstants::Config();
    // A key that the production, worldwide configuration lacks becomes an empty string.
    auto value = [&](std::string_view key) {
        return config.Find(ConfigEnvironment::Production, ConfigDistribution::WorldWide, key).value_or("");
    };
    return {value("crosspromo_store_link"), value("crosspromo_image_phone_id"),
            value("crosspromo_image_tablet_id")};
}

Sprite MakeBannerPlaceholder() {
    // Static, so the gradient is made on the first call only.
    static Sprite sprite =
        engine::render::MakeUiSprite(engine::render::SpriteFactory::Gradient(128, 64, {0.3f, 0.22f, 0.6f, 1},
                                                                             {0.1f, 0.08f, 0.2f, 1}, false),
                                     "banner");
    return sprite;
}

std::string BannerId(const Content::Data::SamplePack& pack) {
    // Must precede the phone fallback, which dereferences Images when no screen device exists.
    if (!pack.Images) return "";
    if (const auto* device = Screen::ScreenDevice::Get()) return pack.GetBannerId(*device);
    return pack.Images->BannerPhoneId;
}

}  // namespace StompwellScripts::Catalogue
