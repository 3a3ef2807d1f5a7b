/*
 * Loads, shows and discards adverts for the app's placement names through the mediation SDK.
 * PlacementSetup comes first, as it fills the table that gives a name its ad unit id on the
 * current device. A load then adds a record to placementDictionary_, and SDK events, which
 * identify the ad by its unit id, are matched back to that record once Post has moved them to the
 * main thread. A banner's record lasts until the banner is destroyed; an interstitial or rewarded
 * record serves one showing and goes when the ad closes, fails or pays its reward.
 */
#include "foundation/ads/MaxPlacements.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Exception.h"
#include "foundation/ads/Debugger.h"
#include "foundation/ads/EventExecutor.h"

namespace OrvixKits {

using Orvix::Kit::BaseKit::Devices::DeviceTarget;
using Orvix::Kit::BaseKit::Utils::Precondition;
namespace sdk = platform::sdk;

// ---- APlacement ---------------------------------------------------------------------------

template <class T>
APlacement<T>::APlacement(const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager,
                          MaxWrapper& wrapper, EventObserver observer)
    : deviceManager_(deviceManager), wrapper_(wrapper), observer_(std::move(observer)) {
    Precondition::CheckNotNull(deviceManager);
}

template <class T>
void APlacement<T>::PlacementSetup(const AdsKitSetting& setting, AdPlacementType type) {
    if (!placementMapping_.empty())
        throw engine::Exception("[Ads-kit] Setup method from AdmobRewardedVideo called multiple times");
    for (const AdPlacementSetting& placement : setting.adPlacementSetting) {
        // The type is tested before the insert, so one name may serve both a banner and an
        // interstitial without counting as a duplicate.
        if (placement.PlacementType != type) continue;
        if (!placementMapping_.emplace(placement.PlacementName, placement).second)
            throw engine::ArgumentException("An item with the same key has already been added. Key: " +
                                            placement.PlacementName);
    }
}

template <class T>
std::string APlacement<T>::GetPlacementId(const std::string& name) const {
    auto it = placementMapping_.find(name);
    if (it == placementMapping_.end())
        throw std::out_of_range("The given key '" + name + "' was not present in the dictionary.");
    // A target other than iOS or Android throws even for a known name. ReportEvent catches and
    // logs that; CreateAdPlacement and DisplayBanner let it out to the caller.
    switch (deviceManager_->GetDeviceTarget()) {
        case DeviceTarget::Ios:
            return it->second.IosPlacementId;
        case DeviceTarget::Android:
            return it->second.AndroidPlacementId;
        default:
            break;
    }
    throw engine::ArgumentOutOfRangeException(
        "Unsupported plateform " +
        std::string(Orvix::Kit::BaseKit::Devices::ToString(deviceManager_->GetDeviceTarget())));
}

template <class T>
std::shared_ptr<T> APlacement<T>::Record(const std::string& name) const {
    // Names stay unique in the vector because a record is added only after a lookup has found
    // none. The returned shared_ptr lets a caller go on using a record after Remove.
    for (const auto& [key, record] : placementDictionary_)
        if (key == name) return record;
    return nullptr;
}

template <class T>
std::pair<std::string, std::shared_ptr<T>> APlacement<T>::FindByUnitId(const std::string& adUnitId) const {
    for (const auto& entry : placementDictionary_)
        if (entry.second->PlacementId == adUnitId) return entry;
    return {"", nullptr};
}

template <class T>
void APlacement<T>::Remove(const std::string& name) {
    std::erase_if(placementDictionary_, [&](const auto& entry) { return entry.first == name; });
}

template <class T>
bool APlacement<T>::IsPlacementLoaded(const std::string& name) const {
    auto record = Record(name);
    return record && record->IsLoaded;
}

template <class T>
bool APlacement<T>::IsAdLoaded(const std::string& name) const {
    return Record(name) != nullptr && IsPlacementLoaded(name);
}

template <class T>
AdLoadedState APlacement<T>::GetAdLoadedState(const std::string& name) const {
    // No record means nothing is requested, an unloaded record means a request is in flight, a
    // loaded one can answer at once. OnLoadFailed removes the record, so a fullscreen name then
    // falls back to CreateAD and can be requested again.
    if (!Record(name)) return AdLoadedState::CreateAD;
    return IsAdLoaded(name) ? AdLoadedState::TriggerCallback : AdLoadedState::AddCallback;
}

template <class T>
void APlacement<T>::LoadAd(const std::string& name, Action adLoaded, Action adFailToLoad) {
    Debugger::Log("load an ad");
    // While a request is in flight, new callbacks replace the earlier ones and no second SDK load
    // starts. For a loaded ad adLoaded runs before LoadAd returns, so callers must be ready for a
    // synchronous answer.
    switch (GetAdLoadedState(name)) {
        case AdLoadedState::CreateAD:
            CreateAdPlacement(name, std::move(adLoaded), std::move(adFailToLoad));
            break;
        case AdLoadedState::AddCallback:
            AddCallbackToPlacement(name, std::move(adLoaded), std::move(adFailToLoad));
            break;
        case AdLoadedState::TriggerCallback:
            TriggerAdLoadedAction(adLoaded);
            break;
    }
}

template <class T>
void APlacement<T>::ShowAdFail(const std::string& name, const ClosedAction& adClosed) {
    // The record goes first, so adClosed may request the same placement again and get a fresh one.
    DestroyAd(name);
    if (adClosed) adClosed(false);
}

template <class T>
void APlacement<T>::ReportEvent(const std::string& eventType, const std::string& name, AdType type) const {
    // GetPlacementId throws for an unknown name or an unsupported device, and dump throws on text
    // that is not valid UTF-8. Catching here keeps a reporting failure from stopping the load or
    // show that follows.
    try {
        nlohmann::ordered_json event{{"orvix_placement", name},
                                     {"type", ToWireName(type)},
                                     {"med_id", "max"},
                                     {"med_placement", GetPlacementId(name)}};
        if (observer_) observer_(eventType, event.dump());
    } catch (const std::exception& e) {
        Debugger::LogError(e.what());
    }
}

template <class T>
void APlacement<T>::Post(std::function<void()> work) {
    // The observer is taken when the work is queued and asked when it runs. The work holds a raw
    // this, so without the check it could touch a placement destroyed in between. Placements have
    // to be destroyed on the main thread too, or one could end between the check and the work.
    engine::LivenessObserver liveness = liveness_.Observe();
    EventExecutor::ExecuteInUpdate([liveness, work = std::move(work)] {
        if (liveness.alive()) work();
    });
}

// The template bodies live in this source file, while header code such as Setup calls them from
// other translation units. A new record type needs its own line here, or linking fails.
template class APlacement<BannerAd>;
template class APlacement<FullscreenAd>;

// ---- Banner -------------------------------------------------------------------------------

namespace {

sdk::AdViewPosition ToSdk(BannerPosition position) {
    // Without a default case the compiler can warn about a newly added position. The throw below
    // catches a value cast from outside the enum.
    switch (position) {
        case BannerPosition::Top:
            return sdk::AdViewPosition::TopCenter;
        case BannerPosition::Bottom:
            return sdk::AdViewPosition::BottomCenter;
        case BannerPosition::TopLeft:
            return sdk::AdViewPosition::TopLeft;
        case BannerPosition::TopRight:
            return sdk::AdViewPosition::TopRight;
        case BannerPosition::BottomLeft:
            return sdk::AdViewPosition::BottomLeft;
        case BannerPosition::BottomRight:
            return sdk::AdViewPosition::BottomRight;
        case BannerPosition::Center:
            return sdk::AdViewPosition::Centered;
    }
    throw engine::ArgumentOutOfRangeException("bannerPosition is out of range", "bannerPosition");
}

}  // namespace

MaxBanner::MaxBanner(const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager, MaxWrapper& wrapper)
    : APlacement(deviceManager, wrapper, nullptr) {
    sdk::BannerCallbacks callbacks;
    callbacks.loaded = [this](const std::string& adUnitId, const sdk::AdInfo&) {
        // The id is captured by copy, since the SDK's reference need not last until the main
        // thread gets to the work.
        Post([this, adUnitId] {
            Debugger::Log("Banner has finish to load");
            auto [name, record] = FindByUnitId(adUnitId);
            if (!record) return;
            record->IsLoaded = true;
            if (record->AdLoaded) record->AdLoaded();
        });
    };
    callbacks.loadFailed = [this](const std::string& adUnitId, const sdk::ErrorInfo&) {
        Post([this, adUnitId] {
            Debugger::Log("Banner has failed to load");
            auto [name, record] = FindByUnitId(adUnitId);
            // The record stays after a failure, so a later loaded event still finds it and shows
            // the banner if it is still wanted.
            if (record && record->AdFailToLoad) record->AdFailToLoad();
        });
    };
    wrapper_.Sdk().SetBannerCallbacks(std::move(callbacks));
}

MaxBanner::~MaxBanner() {
    // Replaces the callbacks that hold this, so later SDK events do not reach a destroyed object.
    // Work already queued is stopped by the check in Post.
    wrapper_.Sdk().SetBannerCallbacks({});
}

bool MaxBanner::IsBannerDisplayed(const std::string& name) const {
    auto record = Record(name);
    return record && record->WantToDisplay;
}

void MaxBanner::DisplayBanner(const std::string& name) {
    auto record = Record(name);
    if (!record || !(record->IsLoaded || deviceManager_->IsEditor())) return;
    wrapper_.Sdk().ShowBanner(record->PlacementId);
    record->WantToDisplay = true;
    Debugger::Log(name + " Banner is display");
}

void MaxBanner::DisplayBanner(const std::string& name, BannerSetting setting, Action adLoaded) {
    if (auto record = Record(name)) {
        // The wish is recorded before the load test, so that a banner still loading is shown by
        // its AdLoaded callback. A known name keeps the position and colour it was created with;
        // setting is not read on this path.
        record->WantToDisplay = true;
        if (record->IsLoaded || deviceManager_->IsEditor()) {
            DisplayBanner(name);
            if (adLoaded) adLoaded();
        } else {
            Debugger::Log(name + " Banner is loading");
            AddCallbackToPlacement(name, std::move(adLoaded), nullptr);
        }
        return;
    }
    auto record = std::make_shared<BannerAd>();
    // GetPlacementId and ToSdk can both throw, so they run before the record is stored. A record
    // left by a failed call would send the next DisplayBanner into the branch above, to wait for a
    // load that was never started.
    record->PlacementId = GetPlacementId(name);
    const sdk::AdViewPosition position = ToSdk(setting.Position);
    placementDictionary_.emplace_back(name, record);
    AddCallbackToPlacement(name, std::move(adLoaded), nullptr);
    sdk::AdMediation& mediation = wrapper_.Sdk();
    mediation.CreateBanner(record->PlacementId, position);
    mediation.SetBannerExtraParameter(record->PlacementId, "adaptive_banner", "false");
    const BannerColor& c = setting.BannerBgColor;
    mediation.SetBannerBackgroundColor(record->PlacementId, {c.r, c.g, c.b, c.a});
    mediation.ShowBanner(record->PlacementId);
    record->WantToDisplay = true;
    Debugger::Log("Create Banner " + name);
}

void MaxBanner::HideBanner(const std::string& name) {
    auto record = Record(name);
    if (!record || !record->WantToDisplay) return;
    wrapper_.Sdk().HideBanner(record->PlacementId);
    // Clearing the wish also covers a banner still loading, whose AdLoaded callback then skips
    // ShowBanner. The record stays, so a loaded banner can be displayed again without a new load.
    record->WantToDisplay = false;
    Debugger::Log(name + " Banner is Hide");
}

void MaxBanner::DestroyBanner(const std::string& name) {
    if (IsAdLoaded(name)) DestroyAd(name);
}

void MaxBanner::AddCallbackToPlacement(const std::string& name, Action adLoaded, Action adFailToLoad) {
    auto record = Record(name);
    if (!record) return;
    // The callback is stored in the record itself. Capturing a shared_ptr would make the record
    // own itself and never be freed, hence the weak_ptr, locked on use.
    std::weak_ptr<BannerAd> weak = record;
    record->AdLoaded = [this, name, weak, adLoaded = std::move(adLoaded)] {
        Debugger::Log(name + "Banner has load");
        auto self = weak.lock();
        // The wish is read when the load ends, not when the callback is registered. After
        // DisplayBanner and then HideBanner during loading, WantToDisplay is false: the banner is
        // not shown, but adLoaded still runs.
        if (self && self->WantToDisplay) wrapper_.Sdk().ShowBanner(self->PlacementId);
        if (adLoaded) adLoaded();
    };
    record->AdFailToLoad = std::move(adFailToLoad);
}

void MaxBanner::DestroyAd(const std::string& name) {
    auto record = Record(name);
    if (!record) return;
    wrapper_.Sdk().DestroyBanner(record->PlacementId);
    Remove(name);
    Debugger::Log(name + " has been destroy");
}

// ---- Interstitial and rewarded ---------------------------------------------------------------

MaxFullscreenPlacement::MaxFullscreenPlacement(
    const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager, MaxWrapper& wrapper,
    EventObserver observer, AdType type)
    : APlacement(deviceManager, wrapper, std::move(observer)), type_(type) {
    // The parameter has been moved into the base class by now, so the member is tested.
    Precondition::CheckNotNull(observer_);
    sdk::FullscreenCallbacks callbacks;
    // Everything, the trackings included, is done on the main thread, in the SDK's order.
    callbacks.loaded = [this](const std::string& adUnitId, const sdk::AdInfo& info) {
        Post([this, adUnitId, info] { OnLoaded(adUnitId, info); });
    };
    callbacks.loadFailed = [this](const std::string& adUnitId, const sdk::ErrorInfo& error) {
        Post([this, adUnitId, error] { OnLoadFailed(adUnitId, error); });
    };
    callbacks.displayFailed = [this](const std::string& adUnitId, const sdk::ErrorInfo& error,
                                     const sdk::AdInfo&) {
        Post([this, adUnitId, code = std::string(sdk::ToString(error.code))] {
            Finish(adUnitId, &FullscreenAd::OnAdFailedToDisplay,
                   std::string(Label()) + " ad failed to display with error code: " + code);
        });
    };
    callbacks.hidden = [this](const std::string& adUnitId, const sdk::AdInfo&) {
        Post([this, adUnitId] {
            Finish(adUnitId, &FullscreenAd::OnAdClose, std::string(Label()) + " ad dismissed");
        });
    };
    callbacks.receivedReward = [this](const std::string& adUnitId, const sdk::Reward&, const sdk::AdInfo&) {
        Post([this, adUnitId] {
            Finish(adUnitId, &FullscreenAd::OnAdReceivedReward, std::string(Label()) + " ad received reward");
        });
    };
    // This event and revenuePaid send tracking without looking up the record, so revenue reported
    // after the reward has removed the record is still tracked.
    callbacks.displayed = [this](const std::string&, const sdk::AdInfo& info) {
        Post([this, info] { wrapper_.AdsKitTracking().AdMediationDisplay(info, type_); });
    };
    callbacks.revenuePaid = [this](const std::string&, const sdk::AdInfo& info) {
        Post([this, info] { wrapper_.AdsKitTracking().AdMediationRevenuePaid(info, type_); });
    };
    if (type == AdType::REWARD)
        wrapper_.Sdk().SetRewardedCallbacks(std::move(callbacks));
    else
        wrapper_.Sdk().SetInterstitialCallbacks(std::move(callbacks));
}

MaxFullscreenPlacement::~MaxFullscreenPlacement() {
    // Must pick the same slot as the constructor, or the other format's placement would lose its
    // callbacks.
    if (type_ == AdType::REWARD)
        wrapper_.Sdk().SetRewardedCallbacks({});
    else
        wrapper_.Sdk().SetInterstitialCallbacks({});
}

std::string MaxFullscreenPlacement::GetAdRunningPlacementId(const std::string& name) const {
    auto record = Record(name);
    return record ? record->PlacementId : "";
}

void MaxFullscreenPlacement::OnLoaded(const std::string& adUnitId, const sdk::AdInfo& info) {
    // Tracking goes out before the lookup, so loads for unknown or already loaded ads are reported
    // too.
    wrapper_.AdsKitTracking().AdMediationLoaded(info, type_);
    auto [name, record] = FindByUnitId(adUnitId);
    if (!record) {
        Debugger::Log(std::string(Label()) + " ad loaded for the unknown ad unit " + adUnitId);
        return;
    }
    if (record->IsLoaded) {
        Debugger::LogError(std::string(Label()) + " ad " + name + " reported loaded twice; ignored");
        return;
    }
    // IsLoaded must be true before the handler runs: a handler that calls DisplayRewardedVideo
    // then goes straight to the show, where false would leave it waiting for another loaded event.
    Action loaded = record->OnAdLoaded;
    record->IsLoaded = true;
    Debugger::Log(std::string(Label()) + " ad loaded");
    if (loaded) loaded();
}

void MaxFullscreenPlacement::OnLoadFailed(const std::string& adUnitId, const sdk::ErrorInfo& error) {
    wrapper_.AdsKitTracking().AdMediationFailedToLoaded(error, type_, adUnitId);
    auto [name, record] = FindByUnitId(adUnitId);
    Debugger::Log(std::string(Label()) + " ad failed to load with error code: " + sdk::ToString(error.code));
    if (!record) return;
    // Removed before the handler runs, so a retry from inside it finds no record and starts a new
    // load. In the other order the retry would attach its callbacks to the failed record and lose
    // them with it. The local shared_ptr keeps the handler alive meanwhile.
    Remove(name);
    if (record->OnAdFailedToLoad) record->OnAdFailedToLoad();
}

// The first ending event decides, since it removes the record and a later one that finds none just
// logs. For a rewarded ad, a reward runs OnAdReceivedReward and gives the caller true, and the
// hidden event after it has no handlers to run; a hidden event that comes first gives false. The
// member pointer lets one function serve the three lists.
void MaxFullscreenPlacement::Finish(const std::string& adUnitId, std::vector<Action> FullscreenAd::*handlers,
                                    const std::string& what) {
    auto [name, record] = FindByUnitId(adUnitId);
    Debugger::Log(what);
    if (!record) return;
    Remove(name);
    for (const Action& handler : (*record).*handlers)
        if (handler) handler();
}

void MaxFullscreenPlacement::AddCallbackToPlacement(const std::string& name, Action adLoaded,
                                                    Action adFailToLoad) {
    auto record = Record(name);
    if (!record) return;
    record->OnAdLoaded = std::move(adLoaded);
    record->OnAdFailedToLoad = std::move(adFailToLoad);
}

void MaxFullscreenPlacement::DestroyAd(const std::string& name) {
    // The SDK is not told. If the ad was still loading, its loaded event finds no record unless
    // the name has been requested again.
    Remove(name);
}

void MaxFullscreenPlacement::CreateAdPlacement(const std::string& name, Action adLoaded,
                                               Action adFailToLoad) {
    auto record = std::make_shared<FullscreenAd>();
    // The id lookup may throw and so precedes the insert. Record and callbacks are in place before
    // the load starts, so that the SDK's answer can be matched.
    record->PlacementId = GetPlacementId(name);
    placementDictionary_.emplace_back(name, record);
    AddCallbackToPlacement(name, std::move(adLoaded), std::move(adFailToLoad));
    if (type_ == AdType::REWARD)
        wrapper_.Sdk().LoadRewardedAd(record->PlacementId);
    else
        wrapper_.Sdk().LoadInterstitial(record->PlacementId);
}

void MaxFullscreenPlacement::Preload(const std::string& name, Action adLoaded, Action adFailToLoad) {
    // Reported on each call, even when the ad is loaded or in flight. For a name missing from the
    // settings this logs an error, and LoadAd then throws.
    ReportEvent("admediation_requested_v2", name, type_);
    LoadAd(name, std::move(adLoaded), std::move(adFailToLoad));
}

void MaxFullscreenPlacement::Show(const std::string& name) {
    auto record = Record(name);
    if (!record) return;
    // The flag is not set back to false; it ends with the record. Until then it makes further
    // display requests answer false instead of reaching the SDK again.
    record->IsShowing = true;
    if (type_ == AdType::REWARD)
        wrapper_.Sdk().ShowRewardedAd(record->PlacementId);
    else
        wrapper_.Sdk().ShowInterstitial(record->PlacementId);
}

MaxInterstitial::MaxInterstitial(const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager,
                                 MaxWrapper& wrapper, EventObserver observer)
    : MaxFullscreenPlacement(deviceManager, wrapper, std::move(observer), AdType::INTERSTITIAL) {}

void MaxInterstitial::PreLoadInterstitial(const std::string& name) {
    Preload(name, nullptr, nullptr);
}

void MaxInterstitial::TryToDisplayInterstitial(const std::string& name, ClosedAction adClosed) {
    Precondition::CheckNotNull(adClosed, "The callback adClosed in DisplayInterstitial can't be null");
    ReportEvent("admediation_try_to_display_v2", name, type_);
    auto record = Record(name);
    // A missing record counts as not loaded, so the left side ends the test before record is
    // dereferenced. No load is started from here: the caller hears false at once and has to
    // preload.
    if (!IsInterstitialLoaded(name) || record->IsShowing) {
        if (record && record->IsShowing) Debugger::Log(name + " is already on screen");
        adClosed(false);
        return;
    }
    // Added before Show, so they are in place when the SDK answers. Finish runs one list and drops
    // the record, so adClosed is called once.
    record->OnAdFailedToDisplay.push_back([adClosed] { adClosed(false); });
    record->OnAdClose.push_back([adClosed] { adClosed(true); });
    Show(name);
}

MaxRewardedVideo::MaxRewardedVideo(const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager,
                                   MaxWrapper& wrapper, EventObserver observer)
    : MaxFullscreenPlacement(deviceManager, wrapper, std::move(observer), AdType::REWARD) {}

void MaxRewardedVideo::PreLoadRewardedVideo(const std::string& name, Action adLoaded, Action adFailToLoad) {
    Preload(name, std::move(adLoaded), std::move(adFailToLoad));
}

void MaxRewardedVideo::AddDisplayAdsCallback(const std::string& name, ClosedAction adClosed) {
    auto record = Record(name);
    if (!record) return;
    // A close means false here, though it means true for an interstitial, because only the reward
    // counts as success. adClosed is called later without a test, so it must not be empty.
    record->OnAdFailedToDisplay.push_back([adClosed] { adClosed(false); });
    record->OnAdClose.push_back([adClosed] { adClosed(false); });
    record->OnAdReceivedReward.push_back([adClosed] { adClosed(true); });
}

void MaxRewardedVideo::DisplayRewardedVideo(const std::string& name, ClosedAction adClosed) {
    Precondition::CheckNotNull(adClosed);
    ReportEvent("admediation_try_to_display_v2", name, type_);
    if (IsRewardedVideoLoaded(name)) {
        if (Record(name)->IsShowing) {
            Debugger::Log(name + " is already on screen");
            adClosed(false);
            return;
        }
        AddDisplayAdsCallback(name, adClosed);
        Show(name);
        return;
    }
    // The show is chained to the load: once OnLoaded has marked the ad loaded, the first callback
    // adds the display handlers and shows it, while a failed load gives false. This path reports a
    // requested event after the try-to-display one. If a preload is in flight, these callbacks
    // take the place of its own.
    PreLoadRewardedVideo(
        name,
        [this, name, adClosed] {
            AddDisplayAdsCallback(name, adClosed);
            Show(name);
        },
        [adClosed] { adClosed(false); });
}

}  // namespace OrvixKits
