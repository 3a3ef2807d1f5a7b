/*
 * Keeps the package of remotely supplied screens: it unpacks a cached or built-in one at start,
 * then asks a server for a newer one. Awake must run first, as it makes the unpacker that the rest
 * relies on. InitDynamicView starts a chain of coroutines in which the download step awaits the
 * variation step, which awaits the A/B test step; they share one Chain and a single deadline. The
 * three ids tie the steps together and are stored only with the cached package they name. Pages
 * are read from the unpacked package, and a trial mark lets the next start drop a cached package
 * whose page was open when the run ended.
 */
#include "screens_kit/supply/DynamicViewSceneManager.h"

#include <filesystem>
#include <functional>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/io/Assets.h"
#include "engine/io/File.h"
#include "engine/io/Paths.h"
#include "engine/io/PlayerPrefs.h"
#include "foundation/account/AccountKitUtils.h"
#include "foundation/base/AppConfig.h"
#include "foundation/base/DeviceManagerImpl.h"
#include "foundation/eventkit/AdvertisingIdUtils.h"
#include "platform/android/DeviceFacts.h"
#include "platform/http/NetworkReachability.h"
#include "platform/http/WebRequest.h"
#include "screens_kit/page/PageDescription.h"

namespace Orvix::Kit::DynamicView {

using engine::io::File;
using engine::io::PlayerPrefs;
using platform::http::WebRequest;
using platform::http::WebRequestResult;
using json = nlohmann::ordered_json;

namespace {

const engine::Logger kLog("DynamicView");
// Set by the first Awake and cleared by OnDestroy or the destructor, whichever comes first. It
// does not own the object.
DynamicViewSceneManager* gInstance = nullptr;

std::string CachePath() {
    return engine::io::Paths::persistentDataPath() + "/DynamicView.dat";
}
std::string UnpackFolder() {
    return engine::io::Paths::persistentDataPath() + "/DynamicViewTemp/";
}

// Replaces the first {0} only; an address without the mark comes back unchanged.
std::string ReplaceProjectId(std::string url, const std::string& projectId) {
    if (auto at = url.find("{0}"); at != std::string::npos) url.replace(at, 3, projectId);
    return url;
}

// A member of an answer as text: strings as they are, numbers in decimal; nullopt otherwise.
std::optional<std::string> TextMember(const json& body, const char* key) {
    auto it = body.find(key);
    if (it == body.end()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number()) return it->dump();
    return std::nullopt;
}

std::optional<json> JsonObjectOf(const WebRequest& request) {
    auto text = request.text();
    if (!text) return std::nullopt;
    // With exceptions turned off a parse failure gives a discarded value, which is not an object,
    // so bad JSON and a JSON list both end as nullopt.
    json body = json::parse(*text, nullptr, false);
    if (!body.is_object()) return std::nullopt;
    return body;
}

}  // namespace

// Held by shared_ptr in the coroutines and their wait conditions, so it outlives the waiter when
// the deadline ends the wait while a request is still under way.
struct DynamicViewSceneManager::Chain {
    std::string baseUrl;
    std::string appId;
    std::string appToken;
    std::string installId;
    double startTime = 0;
    double timeout = 10;
    // Number of counted routines still running. RunChain raises it before it starts the routine;
    // otherwise its wait could see 0 and end at once.
    int count = 0;
    // An answer that makes no sense ends the chain where it stands.
    bool broken = false;
    std::function<void()> completion;  // called once, at the chain's end or its deadline

    // The limit itself still counts as in time: with a start of 100 and a timeout of 10, the
    // deadline has passed only once the clock is beyond 110.
    bool DeadlinePassed() const { return timeout < engine::Time::timeAsDouble() - startTime; }
    void Complete() {
        // The callback is taken out before it is called, so a second call, or one made from inside
        // the callback, does nothing.
        if (auto done = std::exchange(completion, nullptr)) done();
    }
};

// Locale, country, advertising id and screen ratio are stored as functions and asked again at each
// use, while the address, version and SDK level are read once here.
SupplyDevice SupplyDevice::FromPlatform(bool developmentBuild) {
    using platform::android::DeviceFacts;
    SupplyDevice device;
    device.baseUrlTemplate = GetDynamicScreenUrl(developmentBuild);
    device.appVersion = engine::Application::version();
    device.sdkInt = DeviceFacts::SdkInt();
    // "C" and "POSIX" carry no language: the kit then takes the system's default, en-US.
    auto localePair = [] {
        std::string language = DeviceFacts::LocaleLanguage(), country = DeviceFacts::LocaleCountry();
        // Language and country are replaced together, so a missing language never leaves "en"
        // joined to some other country.
        if (language.empty()) return std::pair<std::string, std::string>{"en", "US"};
        return std::pair{language, country};
    };
    device.locale = [localePair] {
        const auto [language, country] = localePair();
        return std::optional<std::string>(language + "-" + country);
    };
    device.country = [localePair] { return std::optional<std::string>(localePair().second); };
    device.advertisingId = [] {
        // Static, so the id is requested once per process however many devices are made. Until the
        // answer arrives callers get "none", and a later request may carry the real id.
        static std::string text = "none";
        static bool asked = false;
        if (!asked) {
            asked = true;
            EventKit::AdvertisingIdUtils::GetAsyncAdvertisingId([](const std::string& id) { text = id; });
        }
        return text;
    };
    device.screenRatio = [] { return BaseKit::Devices::DeviceManagerImpl("android", "").GetScreenRatio(); };
    return device;
}

std::string LoadDefaultZipAsset() {
    return engine::io::Assets::ReadText("screens/default_package.txt").value_or("");
}

// Gives an empty text when the configuration has no entry for the chosen environment.
std::string GetDynamicScreenUrl(bool isDev) {
    using namespace BaseKit;
    const auto config = AppConfig::Load();
    return config
        .Find(isDev ? ConfigEnvironment::Development : ConfigEnvironment::Production,
              ConfigDistribution::WorldWide, AppConfigKeys::DynamicScreensUrl)
        .value_or("");
}

std::string GetUsersApiUrl(bool isDev) {
    using namespace BaseKit;
    return AppConfig::Load()
        .Find(isDev ? ConfigEnvironment::Development : ConfigEnvironment::Production,
              ConfigDistribution::WorldWide, AppConfigKeys::UsersApiUrl)
        .value_or("");
}

// Only stores its arguments; files and preferences are not touched until Awake.
DynamicViewSceneManager::DynamicViewSceneManager(DynamicScreenInternalConfig config, SupplyDevice device)
    : _config(std::move(config)), _device(std::move(device)) {}

// Both checks matter: a duplicate that Awake turned away must not clear the pointer to the
// instance in use.
DynamicViewSceneManager::~DynamicViewSceneManager() {
    if (_isInstance && gInstance == this) gInstance = nullptr;
}

DynamicViewSceneManager* DynamicViewSceneManager::Instance() {
    return gInstance;
}

// Picks the package for this run. The cached one is used if its last trial ended properly and it
// unpacks; otherwise the ids are dropped and the built-in package is unpacked.
void DynamicViewSceneManager::Awake() {
    if (gInstance) {
        engine::GameObject::Destroy(this);
        return;
    }
    gInstance = this;
    _isInstance = true;
    engine::Engine::Current().scenes().DontDestroyOnLoad(gameObject());
    // Made only for the instance that stays. The page getters and Unpack use it without a check,
    // so they must not be called before this point.
    _zipHandler = std::make_unique<ZipHandler>(UnpackFolder());

    // Read before the cache is examined, because they describe the cached package; if that is
    // rejected, ForgetIds below clears them again.
    _patchID = PlayerPrefs::GetString(PatchIdKey);
    _abtestID = PlayerPrefs::GetString(AbtestIdKey);
    _variationID = PlayerPrefs::GetString(VariationIdKey);

    if (File::Exists(CachePath())) {
        // A mark still present means that BeginPageTrial ran and the matching EndPageTrial did
        // not. The package is then not even unpacked, so a page that ends the app cannot do so at
        // every start.
        if (PlayerPrefs::GetInt(OnTrialKey, 0) != 0) {
            SetCachedPackageAside("the last start ended while one of its pages was being shown");
        } else if (auto cached = File::ReadAllBytes(CachePath()); cached && Unpack(*cached)) {
            _cacheInUse = true;
            return;
        } else {
            kLog.Error("the cached screen package cannot be used; the built-in one is unpacked");
            SetCachedPackageAside("it cannot be unpacked");
        }
    }
    // Reached only without a usable cached package. If the old ids stayed, the server naming the
    // same A/B test would look like "nothing new" and the package would not be fetched again.
    ForgetIds();
    auto builtIn = AccountKit::AccountKitUtils::DecodeFromBase64(_config.DefaultZip);
    if (!builtIn) {
        kLog.Error("the built-in screen package is not Base64");
        return;
    }
    // The span only views the decoded text, which has to live until Unpack returns. _cacheInUse is
    // not set on this path, so pages of the built-in package are never put on trial.
    Unpack(std::span(reinterpret_cast<const std::uint8_t*>(builtIn->data()), builtIn->size()));
}

void DynamicViewSceneManager::OnDestroy() {
    if (_isInstance && gInstance == this) gInstance = nullptr;
}

void DynamicViewSceneManager::ForgetStoredIds() {
    bool stored = false;
    for (const char* key : {AbtestIdKey, PatchIdKey, VariationIdKey, OnTrialKey}) {
        // Asked before the key is deleted. The preferences are then written out only if at least
        // one key existed, which spares a save on a first start.
        stored = stored || PlayerPrefs::HasKey(key);
        PlayerPrefs::DeleteKey(key);
    }
    if (stored) PlayerPrefs::Save();
}

void DynamicViewSceneManager::ForgetIds() {
    _abtestID.clear();
    _patchID.clear();
    _variationID.clear();
    ForgetStoredIds();
}

void DynamicViewSceneManager::StoreIds() {
    PlayerPrefs::SetString(AbtestIdKey, _abtestID);
    PlayerPrefs::SetString(PatchIdKey, _patchID);
    PlayerPrefs::SetString(VariationIdKey, _variationID);
    // The mark belongs to the package just replaced. Left in place, it would make the next start
    // reject the new one.
    PlayerPrefs::DeleteKey(OnTrialKey);
    PlayerPrefs::Save();
}

void DynamicViewSceneManager::BeginPageTrial() {
    // Counts pages that are open at once; only the step from 0 to 1 writes the mark. Without a
    // cached package in use nothing is counted, since there is nothing to set aside.
    if (!_cacheInUse || _openTrials++ > 0) return;
    PlayerPrefs::SetInt(OnTrialKey, 1);
    // Saved at once: the mark must already be on disk if the process dies while the page is shown.
    PlayerPrefs::Save();
}

void DynamicViewSceneManager::EndPageTrial() {
    // With two pages open the first call goes from 2 to 1 and keeps the mark, and the second
    // reaches 0 and removes it. A call at 0 is ignored, as happens for pages opened before a
    // download reset the count.
    if (_openTrials == 0 || --_openTrials > 0 || !_cacheInUse) return;
    PlayerPrefs::DeleteKey(OnTrialKey);
    PlayerPrefs::Save();
}

void DynamicViewSceneManager::SetCachedPackageAside(const std::string& why) {
    if (!File::Exists(CachePath())) return;
    // One copy is kept for inspection; a later one replaces it.
    std::error_code ec;
    std::filesystem::rename(CachePath(), CachePath() + ".refused", ec);
    // If the file cannot be renamed it is deleted, so that the next start does not pick it up
    // again.
    if (ec) File::Delete(CachePath());
    kLog.Error("the cached screen package is set aside (" + why +
               "); the next start uses the built-in one and fetches the package again");
    // Clears the stored ids only. Those in memory stay, so BuildEventColumn goes on reporting them
    // for the rest of the run unless the caller clears them, as Awake does.
    ForgetStoredIds();
    _cacheInUse = false;
}

// A missing function and an unknown locale both give an empty text, which VariationRoutine turns
// into "en-US".
std::string DynamicViewSceneManager::Locale() const {
    auto locale = _device.locale ? _device.locale() : std::nullopt;
    return locale.value_or("");
}

// Without a ratio function the device counts as 16:9. A ratio outside the known families makes
// AndroidDeviceFamily throw.
std::string DynamicViewSceneManager::DeviceFamily() const {
    return AndroidDeviceFamily(_device.screenRatio ? _device.screenRatio() : BaseKit::ScreenRatio::ratio_16_9)
        .name;
}

// Language, country and device family are passed in at unpacking, so a change in any of them has
// no effect on pages already unpacked.
bool DynamicViewSceneManager::Unpack(std::span<const std::uint8_t> bytes) {
    auto country = _device.country ? _device.country() : std::nullopt;
    return _zipHandler->ExtractDynamicViewZip(bytes, Locale(), country.value_or(""), DeviceFamily());
}

// Returns without waiting for the result. The completion says that the chain ended or ran out of
// time, not that a new package arrived, so callers should read the pages again afterwards.
void DynamicViewSceneManager::InitDynamicView(const std::string& gcpId, const std::string& appId,
                                              const std::string& appToken, const std::string& installId,
                                              std::function<void()> completion) {
    _installationID = installId;
    auto chain = std::make_shared<Chain>();
    chain->baseUrl = ReplaceProjectId(_device.baseUrlTemplate, gcpId);
    chain->appId = appId;
    chain->appToken = appToken;
    chain->installId = installId;
    chain->timeout = _config.RequestTimeout;
    StartRoutine(RunChain(std::move(chain), std::move(completion)));
}

// Waits for the chain to finish or for its deadline, whichever is first. Passing the deadline does
// not cancel the inner routine; it runs on until it notices by itself.
engine::Routine DynamicViewSceneManager::RunChain(std::shared_ptr<Chain> chain,
                                                  std::function<void()> completion) {
    chain->startTime = engine::Time::timeAsDouble();
    ++chain->count;
    // Must be set before the inner routine starts, since that routine may finish, and complete the
    // chain, before StartRoutine returns.
    chain->completion = std::move(completion);
    StartRoutine(CountedRoutine(chain));
    auto ended = [chain] { return chain->count == 0 || chain->DeadlinePassed(); };
    co_await engine::WaitUntil(ended);
    // Does nothing if CountedRoutine has already completed the chain.
    chain->Complete();
}

engine::Routine DynamicViewSceneManager::CountedRoutine(std::shared_ptr<Chain> chain) {
    // However the chain ends, the waiter hears of it at once, in this frame.
    try {
        co_await DownloadRoutine(chain);
    } catch (const std::exception& e) {
        // Swallowed here so that the count below still drops. An exception that escaped would
        // leave it at 1 and hold the waiter until the deadline.
        kLog.Error(std::string("the screens request chain stopped: ") + e.what());
    }
    if (--chain->count == 0) chain->Complete();
}

// The result belongs to the caller and serves a single attempt; each retry builds a new one with
// fresh headers.
std::unique_ptr<WebRequest> DynamicViewSceneManager::NewRequest(const Chain& chain, const std::string& path,
                                                                const char* method, bool withAppId) const {
    auto request = std::make_unique<WebRequest>(chain.baseUrl + path, method);
    for (auto& [name, value] : RequestHeaders(chain.appId, chain.appToken, withAppId))
        request->SetRequestHeader(std::move(name), std::move(value));
    request->AttachResponseBuffer();
    return request;
}

// Returns when the request is done or the deadline has passed, without saying which; callers must
// check Succeeded. The caller owns the request and has to keep it alive while it awaits.
engine::Routine DynamicViewSceneManager::Send(std::shared_ptr<Chain> chain, WebRequest& request) {
    request.Send();
    // Still gives up one frame, so the remaining attempts of a retry loop are spread over frames
    // instead of running through in one.
    if (chain->DeadlinePassed()) {
        co_await engine::WaitForNextFrame{};
        co_return;
    }
    WebRequest* sent = &request;
    auto finished = [sent, chain] { return sent->isDone() || chain->DeadlinePassed(); };
    co_await engine::WaitUntil(finished);
}

std::vector<std::pair<std::string, std::string>> DynamicViewSceneManager::RequestHeaders(
    const std::string& appId, const std::string& appToken, bool withAppId) const {
    std::vector<std::pair<std::string, std::string>> headers{{"content-type", "application/json"}};
    // Left out for the A/B test request; the variation and download requests send it.
    if (withAppId) headers.emplace_back("X-App-Id", appId);
    headers.emplace_back("X-App-Version", _device.appVersion);
    headers.emplace_back("X-App-Key", appToken);
    headers.emplace_back("X-Device-Type", "android");
    headers.emplace_back("X-Os-Version", std::to_string(_device.sdkInt));
    headers.emplace_back("X-Idfa", _device.advertisingId ? _device.advertisingId() : "none");
    headers.emplace_back("X-Device-Name", DeviceFamily());
    headers.emplace_back("X-Sdk-Version", SdkVersion);
    return headers;
}

// Checks the deadline again, so an answer that comes in late counts as failed and cannot change
// the ids or the package after the waiter was told the chain is over.
bool DynamicViewSceneManager::Succeeded(const Chain& chain, const WebRequest& request) const {
    return platform::http::NetworkReachability::IsReachable() && request.isDone() &&
           request.result() == WebRequestResult::Success && !chain.DeadlinePassed();
}

// Finds out which A/B test applies. A failed request is tried again, but a complete answer without
// an id marks the chain broken, and the later steps then stop. If all attempts fail, the id from
// the stored package stays in place.
engine::Routine DynamicViewSceneManager::AbTestRoutine(std::shared_ptr<Chain> chain) {
    for (int attempt = 0; attempt < _config.NbOfRequestRetries; ++attempt) {
        auto request = NewRequest(*chain, "v4/abtest", "GET", false);
        co_await Send(chain, *request);
        if (!Succeeded(*chain, *request)) {
            if (platform::http::NetworkReachability::IsReachable()) kLog.Warning("Vanto ab test failed");
            continue;
        }
        auto body = JsonObjectOf(*request);
        auto id = body ? TextMember(*body, "abtest_id") : std::nullopt;
        if (!id) {
            kLog.Error("the A/B test answer holds no \"abtest_id\"; the package in use stays");
            chain->broken = true;
            co_return;
        }
        // TextMember has made text of the answer, so a stored "17" equals an answer of 17 as well
        // as "17". The same test means the package in use is current, and the two later steps end
        // early.
        if (*id == _abtestID) {
            _shouldFetchNewViews = false;
        } else {
            // The patch of another A/B test is never fetched, nor stored, under this one.
            _patchID.clear();
            _variationID.clear();
        }
        // Changed in memory only. The stored id still names the cached package until StoreIds runs
        // after a successful download.
        _abtestID = *id;
        co_return;
    }
}

engine::Routine DynamicViewSceneManager::VariationRoutine(std::shared_ptr<Chain> chain) {
    co_await AbTestRoutine(chain);
    // An id kept from an earlier run is enough to go on, even if the A/B test request itself
    // failed.
    if (chain->broken || _abtestID.empty() || !_shouldFetchNewViews) co_return;
    json body;
    body["abtest_id"] = _abtestID;
    body["installation_id"] = chain->installId;
    const std::string locale = Locale();
    // The test covers both the empty text and a lone "-", which is what joining an empty language
    // and country would give.
    body["device_language"] = locale.empty() || locale == "-" ? "en-US" : locale;
    for (int attempt = 0; attempt < _config.NbOfRequestRetries; ++attempt) {
        auto request = NewRequest(*chain, "v4/dynamic-screen", "POST", true);
        request->SetRawBody(body.dump());
        co_await Send(chain, *request);
        if (!Succeeded(*chain, *request)) {
            kLog.Warning("Vanto variation failed");
            continue;
        }
        auto answer = JsonObjectOf(*request);
        auto patch = answer ? TextMember(*answer, "patch_id") : std::nullopt;
        auto variation = answer ? TextMember(*answer, "abtest_variation") : std::nullopt;
        if (!patch || !variation) {
            kLog.Error(
                "the variation answer holds no \"patch_id\" and \"abtest_variation\"; the package in use "
                "stays");
            chain->broken = true;
            co_return;
        }
        // Both ids are set together, after both were found, so a patch is never paired with the
        // variation of another answer.
        _patchID = *patch;
        _variationID = *variation;
        co_return;
    }
}

// The outermost step: it awaits the other two first, then fetches the package they selected. A
// failed request or a refused package uses up one attempt; once the package is unpacked there are
// no more retries, even if caching fails.
engine::Routine DynamicViewSceneManager::DownloadRoutine(std::shared_ptr<Chain> chain) {
    co_await VariationRoutine(chain);
    // All three ids are required here because StoreIds later writes them together as the names of
    // the cached package.
    if (chain->broken || _abtestID.empty() || _patchID.empty() || _variationID.empty() ||
        !_shouldFetchNewViews)
        co_return;
    json body;
    body["patch_id"] = _patchID;
    for (int attempt = 0; attempt < _config.NbOfRequestRetries; ++attempt) {
        auto request = NewRequest(*chain, "v4/download", "POST", true);
        request->SetRawBody(body.dump());
        co_await Send(chain, *request);
        if (!Succeeded(*chain, *request)) {
            kLog.Warning("Vanto zip request failed");
            continue;
        }
        kLog.Info("Vanto zip request success");
        auto bytes = request->data();
        // The package replaces the one in use only once it has been read whole.
        if (!bytes || !Unpack(*bytes)) {
            kLog.Warning("Vanto zip request failed: the package is refused");
            continue;
        }
        // The stored ids name the cached package: they change only once it is written.
        _openTrials = 0;
        // On failure the new pages stay in use, but StoreIds is skipped and the stored ids remain
        // as they were. _cacheInUse goes false so that a trial of these pages cannot put the blame
        // on whatever file is on disk.
        if (!File::WriteAtomic(CachePath(), bytes->data(), bytes->size())) {
            kLog.Error("the screen package cannot be cached; it is used for this run only");
            _cacheInUse = false;
            co_return;
        }
        StoreIds();
        _cacheInUse = true;
        co_return;
    }
}

std::optional<std::string> DynamicViewSceneManager::OnboardingConfig() const {
    return _zipHandler->Page(ZipHandler::OnboardingPage);
}
std::optional<std::string> DynamicViewSceneManager::StoreConfig() const {
    return _zipHandler->Page(ZipHandler::StorePage);
}
std::optional<std::string> DynamicViewSceneManager::SplashConfig() const {
    return _zipHandler->Page(ZipHandler::SplashPage);
}
std::optional<std::string> DynamicViewSceneManager::PopupConfig() const {
    return _zipHandler->Page(ZipHandler::PopupPage);
}
std::optional<std::string> DynamicViewSceneManager::AppGalleryConfig() const {
    return _zipHandler->Page(ZipHandler::AppGalleryPage);
}
std::optional<std::string> DynamicViewSceneManager::SubscriptionOnboardingConfig() const {
    return _zipHandler->Page(ZipHandler::SubscriptionOnboardingPage);
}

bool DynamicViewSceneManager::CustomViewExists(const std::string& viewName) const {
    return _zipHandler->CustomViewExists(viewName);
}

std::optional<std::string> DynamicViewSceneManager::GetCustomConfig(const std::string& viewName) const {
    // Checked first so that an unknown name is logged; the caller gets nullopt.
    if (!CustomViewExists(viewName)) {
        kLog.Error("Unknown custom view " + viewName);
        return std::nullopt;
    }
    return _zipHandler->Page(viewName);
}

// The custom name matters only for the Custom type, where its absence is an error. It is ignored
// for the other types, and a value outside the enum gives nullopt.
std::optional<std::string> DynamicViewSceneManager::GetPageDescription(
    DynamicViewType type, const std::optional<std::string>& customName) const {
    switch (type) {
        case DynamicViewType::Onboarding:
            return OnboardingConfig();
        case DynamicViewType::Store:
            return StoreConfig();
        case DynamicViewType::Splash:
            return SplashConfig();
        case DynamicViewType::Popup:
            return PopupConfig();
        case DynamicViewType::AppGallery:
            return AppGalleryConfig();
        case DynamicViewType::SubscriptionOnboarding:
            return SubscriptionOnboardingConfig();
        case DynamicViewType::Custom:
            if (!customName) {
                kLog.Error("Unknown custom view ");
                return std::nullopt;
            }
            return GetCustomConfig(*customName);
        default:
            return std::nullopt;
    }
}

bool DynamicViewSceneManager::PageContainsCustomView(DynamicViewType type,
                                                     const std::optional<std::string>& customName) const {
    auto text = GetPageDescription(type, customName);
    // A plain, case-sensitive search of the text without parsing it. The word counts wherever it
    // stands, also inside a label's text.
    return text && text->find("customView") != std::string::npos;
}

std::string DynamicViewSceneManager::BuildEventColumn() const {
    // Every event carries it: the text is made again only when an id changed.
    EventColumn& c = _eventColumn;
    // An empty text means that none has been made yet, as a serialised list is never empty. After
    // that the text is reused until one of the three ids differs from the copy kept beside it.
    if (c.text.empty() || c.patchID != _patchID || c.abtestID != _abtestID || c.variationID != _variationID) {
        json entry;
        entry["patch_id"] = _patchID;
        entry["abtest_id"] = _abtestID;
        entry["abtest_variation"] = _variationID;
        entry["version"] = "3";
        // The ids are stored with the text made from them in one assignment, in the order the
        // struct declares them. The object is wrapped in a list of one because the column holds a
        // list.
        c = {_patchID, _abtestID, _variationID, json::array({entry}).dump()};
    }
    return c.text;
}

}  // namespace Orvix::Kit::DynamicView
