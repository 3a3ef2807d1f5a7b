/*
 * Carries the configuration from the app into the ads kit. An AdsKitSetting joins one shared
 * MaxSetting with the list of placements, and the constructors of both pass their required parts
 * through Precondition. The publisher setting is held as const, so it has to be complete before it
 * is handed over.
 */
#pragma once
// The ads kit's settings records, enumerations and callback types.
#include <functional>
#include <string>
#include <vector>

#include "foundation/base/Precondition.h"

namespace OrvixKits {

enum class AdPlacementType { Interstitial = 0, RewardedVideo = 1, Banner = 2 };
enum class BannerPosition {
    Top = 0,
    Bottom = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Center = 6
};
enum class AdType { INTERSTITIAL = 0, REWARD = 1 };
enum class LogLevel { NONE = 0, INFO = 1, LOG = 2 };
// MaxConsent stores these numbers and accepts -2 to 1 when reading them back, so renumbering would
// change the meaning of statuses already saved. The negative values stand for no answer, 0 and 1
// for the user's own.
enum class GdprStatus { NOTCONCERNED = -2, UNDEFINED = -1, REVOKED = 0, GRANTED = 1 };

// The wire name: "interstitial" or "reward".
std::string ToWireName(AdType type);
const char* ToString(GdprStatus status);

// The kit's analytics events: (event type, JSON value).
using EventObserver = std::function<void(const std::string& eventType, const std::string& eventValue)>;
using KitInitialized = std::function<void(bool isInitialized)>;

class APublisherSetting {
public:
    virtual ~APublisherSetting() = default;
    // Selects the development tracking server.
    bool isDevMode = false;
    LogLevel logLevel = LogLevel::NONE;
    std::string InstallationID;
    std::string AppId;

protected:
    APublisherSetting(LogLevel level, std::string installationId, std::string appId)
        : logLevel(level), InstallationID(std::move(installationId)), AppId(std::move(appId)) {}
};

// The SDK key and the two base URLs are not constructor arguments; they stay empty until assigned.
class MaxSetting final : public APublisherSetting {
public:
    // Empty texts count as absent.
    MaxSetting(LogLevel level, std::string installationId, std::string appId)
        : APublisherSetting(level, std::move(installationId), std::move(appId)) {
        // The check works on pointers, so an empty text is passed as null and "this" merely serves
        // as a pointer that is not null. It tests the members because the parameters have been
        // moved from.
        Orvix::Kit::BaseKit::Utils::Precondition::CheckNotNull(
            "MaxSetting", InstallationID.empty() ? nullptr : this, AppId.empty() ? nullptr : this);
    }
    // Configuration values; never logged.
    std::string sdkKey;
    // Both end in "/".
    std::string productionTrackingBaseUrl;
    std::string developmentTrackingBaseUrl;
};

struct AdPlacementSetting {
    std::string PlacementName;
    std::string AndroidPlacementId;
    std::string IosPlacementId;
    AdPlacementType PlacementType = AdPlacementType::Interstitial;
};

struct BannerColor {
    float r = 0, g = 0, b = 0, a = 0;
};

struct BannerSetting {
    OrvixKits::BannerPosition Position = OrvixKits::BannerPosition::Bottom;
    BannerColor BannerBgColor;
};

class AdsKitSetting {
public:
    AdsKitSetting(std::shared_ptr<const MaxSetting> publisherSetting,
                  std::vector<AdPlacementSetting> placements)
        : PublisherSetting(std::move(publisherSetting)), adPlacementSetting(std::move(placements)) {
        // Tests the member, not the parameter: the move in the initialiser list has already
        // emptied the latter.
        Orvix::Kit::BaseKit::Utils::Precondition::CheckNotNull(PublisherSetting);
    }
    std::shared_ptr<const MaxSetting> PublisherSetting;
    std::vector<AdPlacementSetting> adPlacementSetting;
};

}  // namespace OrvixKits
