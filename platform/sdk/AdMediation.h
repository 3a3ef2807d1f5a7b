#pragma once
// The ad-mediation SDK stand-in: a test-ads network. Loads answer after a set delay from the
// SDK's own thread, filled or not per ad unit id; shown adverts report their impression and a
// paid event with a revenue. With an overlay attached, the banner is drawn as a strip at the
// bottom of the app's window and full-screen adverts over the whole window with a close button;
// without one (tests), a shown advert stays up until CloseAd or its scripted auto-close.
//
// Every callback comes from the SDK's thread, as the real SDK's may. The SDK key is checked for
// presence only and never recorded nor logged.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/sdk/SdkStandIn.h"

namespace engine {
class MainThreadQueue;
}

namespace platform::sdk {

struct MediatedNetwork {
    std::string name;
    std::string adapterClassName;
    std::string adapterVersion;
    std::string sdkVersion;
};

struct NetworkError {
    int code = 0;
    std::string message;
};

struct NetworkResponse {
    int adLoadState = 0;
    MediatedNetwork mediatedNetwork;
    // The network's own settings, as the network gave them (ids, keys).
    std::vector<std::pair<std::string, std::string>> credentials;
    long long latencyMillis = 0;
    std::optional<NetworkError> error;
};

struct Waterfall {
    long long latencyMillis = 0;
    std::vector<NetworkResponse> networkResponses;
};

struct AdInfo {
    std::string adUnitId;
    std::string networkName;
    double revenue = 0.0;
    std::string revenuePrecision;
    std::optional<Waterfall> waterfall;
};

enum class AdErrorCode {
    Unspecified,
    NoFill,
    AdLoadFailed,
    NetworkError,
    NetworkTimeout,
    FullscreenAdNotReady
};
const char* ToString(AdErrorCode code);

struct ErrorInfo {
    AdErrorCode code = AdErrorCode::Unspecified;
    std::string message;
    std::optional<Waterfall> waterfall;
};

struct Reward {
    std::string label;
    int amount = 0;
};

enum class ConsentDialogState { Unknown, Applies, DoesNotApply };
struct SdkConfiguration {
    ConsentDialogState consentDialogState = ConsentDialogState::Unknown;
};

enum class AdViewPosition {
    TopCenter,
    TopLeft,
    TopRight,
    Centered,
    CenterLeft,
    CenterRight,
    BottomLeft,
    BottomCenter,
    BottomRight
};
const char* ToString(AdViewPosition position);

struct AdColor {
    float r = 0, g = 0, b = 0, a = 0;
};

struct BannerCallbacks {
    std::function<void(const std::string& adUnitId, const AdInfo&)> loaded;
    std::function<void(const std::string& adUnitId, const ErrorInfo&)> loadFailed;
};

// Interstitials and rewarded ads share these; only rewarded ads give a reward.
struct FullscreenCallbacks {
    std::function<void(const std::string& adUnitId, const AdInfo&)> loaded;
    std::function<void(const std::string& adUnitId, const ErrorInfo&)> loadFailed;
    std::function<void(const std::string& adUnitId, const ErrorInfo&, const AdInfo&)> displayFailed;
    std::function<void(const std::string& adUnitId, const AdInfo&)> hidden;
    std::function<void(const std::string& adUnitId, const AdInfo&)> displayed;
    std::function<void(const std::string& adUnitId, const AdInfo&)> revenuePaid;
    std::function<void(const std::string& adUnitId, const Reward&, const AdInfo&)> receivedReward;
};

// How the test network behaves; init success, failure or silence come from Configure.
struct AdScript {
    double loadDelaySeconds = 0.5;
    // Ad unit ids that never fill.
    std::set<std::string> noFill;
    bool failEveryLoad = false;
    bool failDisplay = false;
    // Full-screen adverts close by themselves this long after being shown, when set.
    std::optional<double> autoCloseSeconds;
    // For rewarded ads closed by themselves or through CloseAd: the reward comes before the close.
    bool rewardBeforeClose = true;
    // Every ad callback is delivered twice (a faulty SDK).
    bool answerTwice = false;
    // Unset: as the real SDK, by region: ORVIX_TEST_ADS_CONSENT ("applies", "does_not_apply",
    // "unknown") when set, else the locale's country (the EU, the EEA, the UK and Switzerland
    // apply; no country is unknown).
    std::optional<ConsentDialogState> consent;
};

// The consent state of the region, as the SDK answers it when the script sets none.
ConsentDialogState RegionConsentState();

enum class AdKind { Banner, Interstitial, Rewarded };

class AdOverlay;
class MediationDebugger;

class AdMediation final : public SdkStandIn {
public:
    static AdMediation& Shared();
    AdMediation();
    ~AdMediation() override;

    // The older one-call start: key, then initialisation, reporting success or failure.
    void Initialize(const std::string& sdkKey, std::function<void(bool success)> completion);

    void SetSdkKey(const std::string& sdkKey);
    void SetUserId(const std::string& userId);
    void SetSdkInitializedHandler(std::function<void(const SdkConfiguration&)> handler);
    // Answers through the SDK-initialised handler, honouring Configure (failure: initialised false).
    void InitializeSdk();
    bool IsInitialized() const;
    // With an overlay attached, shows the SDK's debugger over the app (MediationDebugger).
    void ShowMediationDebugger();
    // Not kept across runs, as the kit must tell it again.
    void SetHasUserConsent(bool consent);
    std::optional<bool> HasUserConsent() const;

    void SetBannerCallbacks(BannerCallbacks callbacks);
    void SetInterstitialCallbacks(FullscreenCallbacks callbacks);
    void SetRewardedCallbacks(FullscreenCallbacks callbacks);

    void CreateBanner(const std::string& adUnitId, AdViewPosition position);
    void SetBannerExtraParameter(const std::string& adUnitId, const std::string& key,
                                 const std::string& value);
    void SetBannerBackgroundColor(const std::string& adUnitId, AdColor color);
    void ShowBanner(const std::string& adUnitId);
    void HideBanner(const std::string& adUnitId);
    void DestroyBanner(const std::string& adUnitId);

    void LoadInterstitial(const std::string& adUnitId);
    void ShowInterstitial(const std::string& adUnitId);
    void LoadRewardedAd(const std::string& adUnitId);
    void ShowRewardedAd(const std::string& adUnitId);

    // The user closes the full-screen advert on screen, claiming its reward or not (rewarded).
    void CloseAd(bool claimReward);
    bool IsFullscreenAdShowing() const;
    // The banner is loaded and shown.
    bool IsBannerVisible() const;

    void Script(AdScript script);
    AdScript CurrentScript() const;

    // Draws the adverts in the app's window; the queue is drained on the main thread and must
    // stay alive until DetachOverlay.
    void AttachOverlay(engine::MainThreadQueue& mainThread);
    void DetachOverlay();
    // The debugger shown now, for tests; main thread only, nullptr when none.
    MediationDebugger* debugger() const;

    void Reset() override;

private:
    struct FullscreenAd {
        std::string adUnitId;
        AdKind kind = AdKind::Interstitial;
        AdInfo info;
        bool closed = false;
    };
    void Load(AdKind kind, const std::string& adUnitId);
    void Show(AdKind kind, const std::string& adUnitId);
    void Close(const std::shared_ptr<FullscreenAd>& ad, bool claimReward);
    // Runs the delivery once, or twice for a faulty SDK, on the SDK's thread.
    void Deliver(double delaySeconds, std::function<void()> delivery);
    AdInfo InfoFor(AdKind kind, const std::string& adUnitId, const AdScript& script) const;
    FullscreenCallbacks FullscreenFor(AdKind kind) const;
    void UpdateBannerOverlay();
    void OnMain(std::function<void(AdOverlay&)> work);

    mutable std::mutex stateMutex_;
    bool initialized_ = false;
    bool hasKey_ = false;
    std::optional<bool> consent_;
    AdScript script_;
    std::function<void(const SdkConfiguration&)> sdkInitialized_;
    BannerCallbacks bannerCallbacks_;
    FullscreenCallbacks interstitialCallbacks_;
    FullscreenCallbacks rewardedCallbacks_;
    struct BannerState {
        bool loaded = false;
        bool shown = false;
    };
    std::map<std::string, BannerState> banners_;
    // Loaded full-screen ads by kind and ad unit id.
    std::set<std::pair<AdKind, std::string>> loaded_;
    std::shared_ptr<FullscreenAd> showing_;
    engine::MainThreadQueue* mainThread_ = nullptr;
    // Main thread only.
    std::unique_ptr<AdOverlay> overlay_;
};

}  // namespace platform::sdk
