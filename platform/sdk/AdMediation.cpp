/*
 * Plays an ad mediation SDK inside the process: calls are recorded, and their answers come later
 * through callbacks, as the current AdScript decides. A full-screen ad must be loaded before it is
 * shown, and one is up at a time; a banner is visible once it is both loaded and shown. State is
 * kept under stateMutex_, and application callbacks are copied out under the lock and called after
 * its release, so they may call back in. Drawing is posted to the main thread and happens only
 * while an overlay is attached.
 */
#include "platform/sdk/AdMediation.h"

#include <cstdlib>

#include "engine/core/MainThreadQueue.h"
#include "platform/android/DeviceFacts.h"
#include "platform/sdk/AdOverlay.h"

namespace platform::sdk {

namespace {

// MAX's load states of a waterfall entry.
constexpr int kLoadStateLoaded = 1;
constexpr int kLoadStateFailed = 2;

// The networks the test mediation serves from, as its waterfalls and its debugger list them.
const MediatedNetwork kBackfill{"Orvix Backfill", "com.orvix.ads.BackfillAdapter", "2.3.0", "2.3"};
const MediatedNetwork kTestNetwork{"Orvix Test Network", "com.orvix.ads.TestNetworkAdapter", "1.4.2", "1.4"};

// Completes the recorded call names, so the text has to match the public methods: a rewarded load
// of "u1" is recorded as "LoadRewardedAd u1".
const char* KindName(AdKind kind) {
    switch (kind) {
        case AdKind::Banner:
            return "Banner";
        case AdKind::Interstitial:
            return "Interstitial";
        case AdKind::Rewarded:
            return "RewardedAd";
    }
    return "?";
}

}  // namespace

// The switch has no default, which lets a compiler point out an enumerator added later. A value
// outside the enum ends at the last return.
const char* ToString(AdErrorCode code) {
    switch (code) {
        case AdErrorCode::Unspecified:
            return "Unspecified";
        case AdErrorCode::NoFill:
            return "NoFill";
        case AdErrorCode::AdLoadFailed:
            return "AdLoadFailed";
        case AdErrorCode::NetworkError:
            return "NetworkError";
        case AdErrorCode::NetworkTimeout:
            return "NetworkTimeout";
        case AdErrorCode::FullscreenAdNotReady:
            return "FullscreenAdNotReady";
    }
    return "Unspecified";
}

const char* ToString(AdViewPosition position) {
    switch (position) {
        case AdViewPosition::TopCenter:
            return "TopCenter";
        case AdViewPosition::TopLeft:
            return "TopLeft";
        case AdViewPosition::TopRight:
            return "TopRight";
        case AdViewPosition::Centered:
            return "Centered";
        case AdViewPosition::CenterLeft:
            return "CenterLeft";
        case AdViewPosition::CenterRight:
            return "CenterRight";
        case AdViewPosition::BottomLeft:
            return "BottomLeft";
        case AdViewPosition::BottomCenter:
            return "BottomCenter";
        case AdViewPosition::BottomRight:
            return "BottomRight";
    }
    return "?";
}

// The environment variable wins when it holds one of the three known words; with other text the
// locale decides. A country of "FR" gives Applies, "US" gives DoesNotApply, and an empty one gives
// Unknown.
ConsentDialogState RegionConsentState() {
    if (const char* forced = std::getenv("ORVIX_TEST_ADS_CONSENT")) {
        const std::string value = forced;
        if (value == "applies") return ConsentDialogState::Applies;
        if (value == "does_not_apply") return ConsentDialogState::DoesNotApply;
        if (value == "unknown") return ConsentDialogState::Unknown;
    }
    // The EU states, then Iceland, Liechtenstein, Norway, the United Kingdom and Switzerland. The
    // match is exact, so the country has to come as an upper-case two-letter code.
    static const std::set<std::string> regions = {
        "AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI", "FR", "DE", "GR", "HU", "IE", "IT", "LV",
        "LT", "LU", "MT", "NL", "PL", "PT", "RO", "SK", "SI", "ES", "SE", "IS", "LI", "NO", "GB", "CH"};
    const std::string country = platform::android::DeviceFacts::LocaleCountry();
    if (country.empty()) return ConsentDialogState::Unknown;
    return regions.contains(country) ? ConsentDialogState::Applies : ConsentDialogState::DoesNotApply;
}

AdMediation& AdMediation::Shared() {
    // Built on the first call; the language makes that safe when several threads arrive together.
    static AdMediation instance;
    return instance;
}

AdMediation::AdMediation() : SdkStandIn("AdMediation") {}
AdMediation::~AdMediation() {
    // Posted work captures this object, so the thread has to stop while the members still exist.
    // The base class destructor would run too late for that.
    StopThread();
}

// Judges the key passed in here and leaves hasKey_ alone, unlike InitializeSdk, which depends on
// an earlier SetSdkKey. An empty key makes the answer a failure.
void AdMediation::Initialize(const std::string& sdkKey, std::function<void(bool success)> completion) {
    Record("Initialize");
    Answer([this, completion = std::move(completion), keyless = sdkKey.empty()](bool failed) {
        const bool success = !failed && !keyless;
        {
            // The lock ends before the completion runs, so the completion can ask IsInitialized,
            // which takes it again.
            std::lock_guard lock(stateMutex_);
            initialized_ = success;
        }
        if (completion) completion(success);
    });
}

void AdMediation::SetSdkKey(const std::string& sdkKey) {
    // The key's text is neither recorded nor kept, just whether there was one.
    Record("SetSdkKey");
    std::lock_guard lock(stateMutex_);
    hasKey_ = !sdkKey.empty();
}

void AdMediation::SetUserId(const std::string& userId) {
    Record("SetUserId " + userId);
}

void AdMediation::SetSdkInitializedHandler(std::function<void(const SdkConfiguration&)> handler) {
    std::lock_guard lock(stateMutex_);
    sdkInitialized_ = std::move(handler);
}

void AdMediation::InitializeSdk() {
    Record("InitializeSdk");
    // Key, handler and script are read when the answer runs, so a handler set shortly after
    // InitializeSdk is still found. The handler is called after a failure too; IsInitialized tells
    // the two outcomes apart.
    Answer([this](bool failed) {
        std::function<void(const SdkConfiguration&)> handler;
        SdkConfiguration configuration;
        {
            std::lock_guard lock(stateMutex_);
            initialized_ = !failed && hasKey_;
            handler = sdkInitialized_;
            // The script's consent takes precedence, but value_or evaluates its argument either
            // way, so the region is looked up in both cases.
            configuration.consentDialogState = script_.consent.value_or(RegionConsentState());
        }
        if (handler) handler(configuration);
    });
}

bool AdMediation::IsInitialized() const {
    std::lock_guard lock(stateMutex_);
    return initialized_;
}

void AdMediation::ShowMediationDebugger() {
    Record("ShowMediationDebugger");
    // A snapshot taken at the time of the call: changes made before the main thread draws the
    // debugger do not show in it.
    MediationFacts facts;
    {
        std::lock_guard lock(stateMutex_);
        facts = {initialized_, hasKey_, consent_, {kBackfill, kTestNetwork}};
    }
    OnMain([facts](AdOverlay& overlay) { overlay.debugger().Show(facts); });
}

// Null until the overlay exists and its debugger is up. The overlay owns the result, and overlay_
// is read without the lock, so this belongs on the main thread.
MediationDebugger* AdMediation::debugger() const {
    return overlay_ && overlay_->debugger().IsShowing() ? &overlay_->debugger() : nullptr;
}

void AdMediation::SetHasUserConsent(bool consent) {
    Record(std::string("SetHasUserConsent ") + (consent ? "true" : "false"));
    std::lock_guard lock(stateMutex_);
    consent_ = consent;
}

// Empty means that consent was never set since the start or the last Reset, which is different
// from a refusal.
std::optional<bool> AdMediation::HasUserConsent() const {
    std::lock_guard lock(stateMutex_);
    return consent_;
}

// Replaces the whole set. Deliveries look the callbacks up when they run, so the new set also
// receives answers to loads already under way.
void AdMediation::SetBannerCallbacks(BannerCallbacks callbacks) {
    std::lock_guard lock(stateMutex_);
    bannerCallbacks_ = std::move(callbacks);
}

void AdMediation::SetInterstitialCallbacks(FullscreenCallbacks callbacks) {
    std::lock_guard lock(stateMutex_);
    interstitialCallbacks_ = std::move(callbacks);
}

void AdMediation::SetRewardedCallbacks(FullscreenCallbacks callbacks) {
    std::lock_guard lock(stateMutex_);
    rewardedCallbacks_ = std::move(callbacks);
}

// Load and Show work from a copy taken at the call, so a new script leaves pending loads as they
// were. Close reads the script afresh, so the order of reward and hiding can still change while an
// ad is up.
void AdMediation::Script(AdScript script) {
    std::lock_guard lock(stateMutex_);
    script_ = std::move(script);
}

AdScript AdMediation::CurrentScript() const {
    std::lock_guard lock(stateMutex_);
    return script_;
}

AdInfo AdMediation::InfoFor(AdKind kind, const std::string& adUnitId, const AdScript& script) const {
    // The fraction of a millisecond is cut off.
    const auto latency = static_cast<long long>(script.loadDelaySeconds * 1000.0);
    Waterfall waterfall;
    waterfall.latencyMillis = latency;
    // A network that had nothing, then the test network that served.
    waterfall.networkResponses.push_back(
        {kLoadStateFailed,
         kBackfill,
         {{"app_id", "backfill-app-7"}, {"placement_id", "backfill-" + adUnitId}},
         latency / 3,
         NetworkError{204, "No fill"}});
    waterfall.networkResponses.push_back({kLoadStateLoaded,
                                          kTestNetwork,
                                          {{"app_id", "test-network-app-1"}, {"zone_id", "zone-" + adUnitId}},
                                          latency - latency / 3,
                                          std::nullopt});
    AdInfo info;
    info.adUnitId = adUnitId;
    info.networkName = kTestNetwork.name;
    // Fixed amounts for each kind, so the revenue reported for an ad can be predicted.
    info.revenue = kind == AdKind::Rewarded ? 0.0215 : kind == AdKind::Interstitial ? 0.0123 : 0.0011;
    info.revenuePrecision = "exact";
    info.waterfall = std::move(waterfall);
    return info;
}

// Anything but Rewarded gets the interstitial set, so banners must be dealt with before calling
// this, as Load does.
FullscreenCallbacks AdMediation::FullscreenFor(AdKind kind) const {
    std::lock_guard lock(stateMutex_);
    return kind == AdKind::Rewarded ? rewardedCallbacks_ : interstitialCallbacks_;
}

// With answerTwice the same delivery runs twice back to back in one posted task, so a delivery
// must stand being repeated. The closing of a rewarded ad then reports reward, hidden, reward,
// hidden when the reward comes first.
void AdMediation::Deliver(double delaySeconds, std::function<void()> delivery) {
    const bool twice = CurrentScript().answerTwice;
    if (twice) {
        auto shared = std::make_shared<std::function<void()>>(std::move(delivery));
        PostOnThread(delaySeconds, [shared] {
            (*shared)();
            (*shared)();
        });
        return;
    }
    PostOnThread(delaySeconds, std::move(delivery));
}

void AdMediation::Load(AdKind kind, const std::string& adUnitId) {
    Record(std::string("Load") + KindName(kind) + " " + adUnitId);
    const AdScript script = CurrentScript();
    // Decided at the call, not at the delivery. With "u1" in noFill, loading "u1" ends in
    // loadFailed while "u2" still loads.
    const bool fills = !script.failEveryLoad && !script.noFill.contains(adUnitId);
    AdInfo info = InfoFor(kind, adUnitId, script);
    Deliver(script.loadDelaySeconds, [this, kind, adUnitId, fills, info] {
        if (kind == AdKind::Banner) {
            BannerCallbacks callbacks;
            {
                std::lock_guard lock(stateMutex_);
                auto it = banners_.find(adUnitId);
                if (it == banners_.end()) return;  // destroyed meanwhile
                // A failed reload clears the flag as well, so a banner that was visible goes away.
                it->second.loaded = fills;
                callbacks = bannerCallbacks_;
            }
            // Must stay outside the locked block, since it takes stateMutex_ itself.
            UpdateBannerOverlay();
            if (fills && callbacks.loaded) callbacks.loaded(adUnitId, info);
            if (!fills && callbacks.loadFailed)
                callbacks.loadFailed(adUnitId, {AdErrorCode::NoFill, "No fill", info.waterfall});
            return;
        }
        if (fills) {
            {
                std::lock_guard lock(stateMutex_);
                // Marked as loaded before the callback, so the application may show the ad from
                // inside it.
                loaded_.insert({kind, adUnitId});
            }
            if (auto cb = FullscreenFor(kind).loaded) cb(adUnitId, info);
        } else if (auto cb = FullscreenFor(kind).loadFailed) {
            cb(adUnitId, {AdErrorCode::NoFill, "No fill", info.waterfall});
        }
    });
}

void AdMediation::Show(AdKind kind, const std::string& adUnitId) {
    Record(std::string("Show") + KindName(kind) + " " + adUnitId);
    const AdScript script = CurrentScript();
    AdInfo info = InfoFor(kind, adUnitId, script);
    std::shared_ptr<FullscreenAd> ad;
    bool ready = false;
    {
        std::lock_guard lock(stateMutex_);
        // The erase stands last on purpose: it uses up the loaded ad, and short-circuiting skips
        // it when the script fails the display or another ad is up. The loaded ad then stays
        // available for a later Show.
        ready = !script.failDisplay && !showing_ && loaded_.erase({kind, adUnitId}) > 0;
        if (ready) {
            ad = std::make_shared<FullscreenAd>(FullscreenAd{adUnitId, kind, info, false});
            showing_ = ad;
        }
    }
    if (!ready) {
        Deliver(0.0, [this, kind, adUnitId, info] {
            if (auto cb = FullscreenFor(kind).displayFailed)
                cb(adUnitId, {AdErrorCode::FullscreenAdNotReady, "The ad could not be shown", info.waterfall},
                   info);
        });
        return;
    }
    Deliver(0.0, [this, kind, adUnitId, info] {
        const FullscreenCallbacks callbacks = FullscreenFor(kind);
        if (callbacks.displayed) callbacks.displayed(adUnitId, info);
        if (callbacks.revenuePaid) callbacks.revenuePaid(adUnitId, info);
    });
    const bool rewarded = kind == AdKind::Rewarded;
    OnMain([this, ad, rewarded](AdOverlay& overlay) {
        std::weak_ptr<FullscreenAd> weak = ad;
        // The overlay holds the ad weakly, so a button pressed after the ad has ended finds
        // nothing to close.
        overlay.ShowFullscreen(ad->adUnitId, rewarded, [this, weak](bool claim) {
            if (auto shown = weak.lock()) Close(shown, claim);
        });
    });
    if (script.autoCloseSeconds) {
        std::weak_ptr<FullscreenAd> weak = ad;
        // An automatic close claims the reward only when the script sets rewardBeforeClose;
        // otherwise the ad is hidden without one. The value is fixed here, at the time of showing.
        PostOnThread(*script.autoCloseSeconds, [this, weak, claim = script.rewardBeforeClose] {
            if (auto shown = weak.lock()) Close(shown, claim);
        });
    }
}

// The overlay's button, the timer and CloseAd all end up here and may race. The first to take the
// lock closes the ad, and the others return at the check, so the closing is delivered for one of
// them.
void AdMediation::Close(const std::shared_ptr<FullscreenAd>& ad, bool claimReward) {
    {
        std::lock_guard lock(stateMutex_);
        if (ad->closed || showing_ != ad) return;
        ad->closed = true;
        showing_.reset();
    }
    // Queued before the hidden callback is posted: an ad shown from that callback is drawn after
    // this hide and is not taken down by it.
    OnMain([](AdOverlay& overlay) { overlay.HideFullscreen(); });
    const bool rewarded = ad->kind == AdKind::Rewarded;
    const bool rewardFirst = CurrentScript().rewardBeforeClose;
    Deliver(0.0, [this, ad, rewarded, claimReward, rewardFirst] {
        const FullscreenCallbacks callbacks = FullscreenFor(ad->kind);
        const auto reward = [&] {
            if (rewarded && claimReward && callbacks.receivedReward)
                callbacks.receivedReward(ad->adUnitId, {"coins", 1}, ad->info);
        };
        // The reward goes out on one side of hidden or the other, and only for a rewarded ad whose
        // reward was claimed.
        if (rewardFirst) reward();
        if (callbacks.hidden) callbacks.hidden(ad->adUnitId, ad->info);
        if (!rewardFirst) reward();
    });
}

void AdMediation::CloseAd(bool claimReward) {
    std::shared_ptr<FullscreenAd> ad;
    {
        std::lock_guard lock(stateMutex_);
        // Copied out because Close takes the lock itself. If the ad ends in between, Close notices
        // and returns.
        ad = showing_;
    }
    if (ad) Close(ad, claimReward);
}

bool AdMediation::IsFullscreenAdShowing() const {
    std::lock_guard lock(stateMutex_);
    return showing_ != nullptr;
}

// Both flags must be set on the same banner: one loaded but hidden beside one shown but not loaded
// gives false.
bool AdMediation::IsBannerVisible() const {
    std::lock_guard lock(stateMutex_);
    for (const auto& [id, banner] : banners_)
        if (banner.loaded && banner.shown) return true;
    return false;
}

void AdMediation::CreateBanner(const std::string& adUnitId, AdViewPosition position) {
    Record("CreateBanner " + adUnitId + " " + ToString(position));
    {
        std::lock_guard lock(stateMutex_);
        // The entry has to exist before the load answers, or the delivery takes the banner for
        // destroyed. Creating a unit again clears its loaded and shown flags.
        banners_[adUnitId] = {};
    }
    Load(AdKind::Banner, adUnitId);
}

void AdMediation::SetBannerExtraParameter(const std::string& adUnitId, const std::string& key,
                                          const std::string& value) {
    // Goes into the record and changes nothing in the banner, as with the background colour below.
    Record("SetBannerExtraParameter " + adUnitId + " " + key + " " + value);
}

void AdMediation::SetBannerBackgroundColor(const std::string& adUnitId, AdColor color) {
    Record("SetBannerBackgroundColor " + adUnitId + " " + std::to_string(color.r) + " " +
           std::to_string(color.g) + " " + std::to_string(color.b) + " " + std::to_string(color.a));
}

void AdMediation::ShowBanner(const std::string& adUnitId) {
    Record("ShowBanner " + adUnitId);
    {
        std::lock_guard lock(stateMutex_);
        // May come before the load has finished: the flag waits, and the delivery then makes the
        // banner visible. An unknown unit is recorded but not created.
        if (auto it = banners_.find(adUnitId); it != banners_.end()) it->second.shown = true;
    }
    UpdateBannerOverlay();
}

void AdMediation::HideBanner(const std::string& adUnitId) {
    Record("HideBanner " + adUnitId);
    {
        std::lock_guard lock(stateMutex_);
        // The loaded flag stays, so showing the banner again needs no new load.
        if (auto it = banners_.find(adUnitId); it != banners_.end()) it->second.shown = false;
    }
    UpdateBannerOverlay();
}

void AdMediation::DestroyBanner(const std::string& adUnitId) {
    Record("DestroyBanner " + adUnitId);
    {
        std::lock_guard lock(stateMutex_);
        // A load still under way finds no entry when it answers and calls nobody back.
        banners_.erase(adUnitId);
    }
    UpdateBannerOverlay();
}

void AdMediation::LoadInterstitial(const std::string& adUnitId) {
    Load(AdKind::Interstitial, adUnitId);
}
void AdMediation::ShowInterstitial(const std::string& adUnitId) {
    Show(AdKind::Interstitial, adUnitId);
}
void AdMediation::LoadRewardedAd(const std::string& adUnitId) {
    Load(AdKind::Rewarded, adUnitId);
}
void AdMediation::ShowRewardedAd(const std::string& adUnitId) {
    Show(AdKind::Rewarded, adUnitId);
}

// The overlay has one banner switch for all units, so the state is worked out over the whole map.
// Call it without stateMutex_, which both steps take.
void AdMediation::UpdateBannerOverlay() {
    const bool visible = IsBannerVisible();
    OnMain([visible](AdOverlay& overlay) { overlay.SetBannerVisible(visible); });
}

// Without an attached queue the work is dropped, not kept for later. The queue is checked again
// when the work runs, because DetachOverlay may have come in between. That second lock is released
// before the work starts, as the overlay's buttons lead to Close, which needs it.
void AdMediation::OnMain(std::function<void(AdOverlay&)> work) {
    std::lock_guard lock(stateMutex_);
    if (!mainThread_) return;
    mainThread_->Post([this, work = std::move(work)] {
        // The overlay is touched on the main thread only, and only while attached.
        {
            std::lock_guard inner(stateMutex_);
            if (!mainThread_) return;
        }
        // Created by the first work that gets this far, and so on the main thread.
        if (!overlay_) overlay_ = std::make_unique<AdOverlay>();
        work(*overlay_);
    });
}

// The queue is borrowed, so DetachOverlay has to be called before it is destroyed.
void AdMediation::AttachOverlay(engine::MainThreadQueue& mainThread) {
    std::lock_guard lock(stateMutex_);
    mainThread_ = &mainThread;
}

void AdMediation::DetachOverlay() {
    std::lock_guard lock(stateMutex_);
    // Work already queued sees the null pointer and returns without touching the overlay. The
    // overlay object itself stays and serves again after another attach.
    mainThread_ = nullptr;
}

// Clears the script, the callbacks and the ad state but keeps the attached queue and the overlay.
// Deliveries still pending find empty callbacks, and a late automatic close no longer matches
// showing_.
void AdMediation::Reset() {
    SdkStandIn::Reset();
    std::lock_guard lock(stateMutex_);
    initialized_ = false;
    hasKey_ = false;
    consent_.reset();
    script_ = {};
    sdkInitialized_ = nullptr;
    bannerCallbacks_ = {};
    interstitialCallbacks_ = {};
    rewardedCallbacks_ = {};
    banners_.clear();
    loaded_.clear();
    showing_.reset();
}

}  // namespace platform::sdk
