#pragma once
// The screens kit's service, supply side: at start-up it unpacks the package it has (the last
// one downloaded, else the built-in one); InitDynamicView then asks the screens back end which
// A/B test, variation and patch apply and downloads that patch's package, all within a
// deadline. A downloaded package replaces the cached one only once it has been unpacked, and the
// stored ids always name the cached package: a cached package that is refused, or whose page a
// start never got to show, is set aside and fetched again.
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "foundation/base/DeviceManager.h"
#include "screens_kit/supply/ZipHandler.h"

namespace platform::http {
class WebRequest;
}

namespace Orvix::Kit::DynamicView {

enum class DynamicViewType {
    None,
    Onboarding,
    Store,
    Splash,
    Popup,
    AppGallery,
    SubscriptionOnboarding,
    Custom
};

// A kind's name in the kit's events: "Onboarding", "AppGallery", ...
inline const char* DynamicViewTypeName(DynamicViewType type) {
    static constexpr const char* names[] = {
        "None", "Onboarding", "Store", "Splash", "Popup", "AppGallery", "SubscriptionOnboarding", "Custom"};
    const auto i = static_cast<std::size_t>(type);
    return i < std::size(names) ? names[i] : "None";
}

struct DynamicScreenInternalConfig {
    std::string DefaultZip;  // the built-in package, Base64
    float RequestTimeout = 10;
    int NbOfRequestRetries = 2;
    bool UseAndroidVideos = true;
};

// What the device and the build tell the kit.
struct SupplyDevice {
    std::string baseUrlTemplate;  // ends with "/", "{0}" standing for the project id
    std::string appVersion;
    int sdkInt = 33;
    // "de-DE" and "DE"; nullopt when the platform cannot say.
    std::function<std::optional<std::string>()> locale;
    std::function<std::optional<std::string>()> country;
    std::function<std::string()> advertisingId;
    std::function<BaseKit::ScreenRatio()> screenRatio;

    // The Linux device: process locale, window ratio, configured SDK level and the
    // development or production screens URL of the app's configuration.
    static SupplyDevice FromPlatform(bool developmentBuild);
};

// The built-in package of the app's assets ("screens/default_package.txt", Base64); empty when
// missing.
std::string LoadDefaultZipAsset();
// The screens back end's base URL template and the users API base of the app's configuration.
std::string GetDynamicScreenUrl(bool isDev);
std::string GetUsersApiUrl(bool isDev);

class DynamicViewSceneManager : public engine::Behaviour {
public:
    static constexpr const char* AbtestIdKey = "DynamicView.abtestID";
    static constexpr const char* PatchIdKey = "DynamicView.patchID";
    static constexpr const char* VariationIdKey = "DynamicView.variationID";
    // 1 while a page of the cached package is being built and shown for the first time in a run;
    // a start that finds it still set knows the last one died there.
    static constexpr const char* OnTrialKey = "DynamicView.packageOnTrial";
    static constexpr const char* SdkVersion = "DynamicView-4.00.02";

    DynamicViewSceneManager(DynamicScreenInternalConfig config, SupplyDevice device);
    ~DynamicViewSceneManager() override;

    // The running service, null before one started and after it is destroyed.
    static DynamicViewSceneManager* Instance();

    // Starts the request chain and returns at once; completion runs once, when the chain has
    // ended or its deadline has passed.
    void InitDynamicView(const std::string& gcpId, const std::string& appId, const std::string& appToken,
                         const std::string& installId, std::function<void()> completion);

    const std::string& abtestID() const { return _abtestID; }
    const std::string& patchID() const { return _patchID; }
    const std::string& variationID() const { return _variationID; }
    const std::string& installationID() const { return _installationID; }
    const DynamicScreenInternalConfig& PrivateConfig() const { return _config; }

    std::optional<std::string> OnboardingConfig() const;
    std::optional<std::string> StoreConfig() const;
    std::optional<std::string> SplashConfig() const;
    std::optional<std::string> PopupConfig() const;
    std::optional<std::string> AppGalleryConfig() const;
    std::optional<std::string> SubscriptionOnboardingConfig() const;
    bool CustomViewExists(const std::string& viewName) const;
    // A custom page's text; logs and gives nullopt for an unknown name.
    std::optional<std::string> GetCustomConfig(const std::string& viewName) const;
    std::optional<std::string> GetPageDescription(DynamicViewType type,
                                                  const std::optional<std::string>& customName) const;
    bool PageContainsCustomView(DynamicViewType type, const std::optional<std::string>& customName) const;

    // The headers of the chain's requests, in the order they are sent; the app id goes with the
    // variation and download requests only.
    std::vector<std::pair<std::string, std::string>> RequestHeaders(const std::string& appId,
                                                                    const std::string& appToken,
                                                                    bool withAppId) const;

    // "android_4_3", "android_16_9" or "android_18_9", from the screen ratio.
    std::string DeviceFamily() const;
    // [{"patch_id", "abtest_id", "abtest_variation", "version": "3"}] of the ids in use.
    std::string BuildEventColumn() const;
    static constexpr const char* DynamicScreenColumnName = "dynamic_screens";

    const ZipHandler& zipHandler() const { return *_zipHandler; }

    // Whether the pages in use come from the cached package (the last download).
    bool cachedPackageInUse() const { return _cacheInUse; }
    // Around the building of a page until it has been shown: while one is open the cached
    // package is on trial, so that a start ended by a crash or a freeze there sets it aside.
    void BeginPageTrial();
    void EndPageTrial();
    // The cached package is moved aside and the stored ids forgotten, so the next start uses the
    // built-in package and fetches the patch again; the pages in use stay for this run.
    void SetCachedPackageAside(const std::string& why);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    struct Chain;
    engine::Routine RunChain(std::shared_ptr<Chain> chain, std::function<void()> completion);
    engine::Routine CountedRoutine(std::shared_ptr<Chain> chain);
    engine::Routine DownloadRoutine(std::shared_ptr<Chain> chain);
    engine::Routine VariationRoutine(std::shared_ptr<Chain> chain);
    engine::Routine AbTestRoutine(std::shared_ptr<Chain> chain);
    engine::Routine Send(std::shared_ptr<Chain> chain, platform::http::WebRequest& request);

    std::unique_ptr<platform::http::WebRequest> NewRequest(const Chain& chain, const std::string& path,
                                                           const char* method, bool withAppId) const;
    bool Succeeded(const Chain& chain, const platform::http::WebRequest& request) const;
    bool Unpack(std::span<const std::uint8_t> bytes);
    // The built-in package has no ids: none stay stored or reported for it.
    void ForgetIds();
    void ForgetStoredIds();
    void StoreIds();
    std::string Locale() const;

    DynamicScreenInternalConfig _config;
    SupplyDevice _device;
    std::unique_ptr<ZipHandler> _zipHandler;
    std::string _abtestID, _patchID, _variationID, _installationID;
    // The event column and the ids it was made from.
    struct EventColumn {
        std::string patchID, abtestID, variationID, text;
    };
    mutable EventColumn _eventColumn;
    bool _shouldFetchNewViews = true;
    bool _cacheInUse = false;
    int _openTrials = 0;
    bool _isInstance = false;
};

}  // namespace Orvix::Kit::DynamicView
