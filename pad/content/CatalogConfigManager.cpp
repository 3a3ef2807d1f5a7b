/*
 * Settles on one catalogue at start-up and hands it to the caller's callback. LoadConfig queues a
 * job that installs the embedded packs and waits for the screens helper; its completion picks a
 * key and queues a second job that resolves the key to a file id. That id leads to the embedded
 * catalogue, to a requested file or, on failure, to MostSuitableFallback. These paths end in
 * Finish, which sets _loadedConfig before calling back. A downloaded catalogue is also written to
 * StoragePath, where a later fallback can find it.
 */
#include "pad/content/CatalogConfigManager.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/io/File.h"
#include "engine/io/Paths.h"
#include "foundation/base/AsyncJob.h"
#include "foundation/base/Precondition.h"

namespace StompwellScripts::Content {

using AdditionalContent::SamplePackLocalContentSo;
using Data::Raw::CatalogConfigRaw;
using engine::io::File;
using Orvix::Kit::BaseKit::Async::AsyncJob;

namespace {
const engine::Logger kLog("CatalogConfigManager");
}

CatalogConfigManager::CatalogConfigManager(
    AdditionalContent::ISamplePackContentManager* samplePackContentManager)
    : _samplePackContentManager(samplePackContentManager) {
    // The pointer is kept but not owned, and InstallEmbeddedPacks uses it without another check,
    // so null has to be stopped here.
    Orvix::Kit::BaseKit::Utils::Precondition::CheckNotNull(_samplePackContentManager);
}

std::string CatalogConfigManager::StoragePath() {
    return engine::io::Paths::persistentDataPath() + "/catalog_config/" + CATALOG_CONFIG_FILENAME;
}

std::optional<CatalogConfigRaw> CatalogConfigManager::ParseUsable(const std::string& text, std::string* why) {
    std::string error;
    auto config = CatalogConfigRaw::Parse(text, &error);
    if (!config) {
        if (why) *why = "it does not parse: " + error;
        return std::nullopt;
    }
    // Parse alone accepts an empty JSON object, since missing keys are allowed; the checks from
    // here on are what refuse such a catalogue.
    const bool hasDefault = std::any_of(config->SamplePacks.begin(), config->SamplePacks.end(),
                                        [](const auto& p) { return p.Id == DefaultPackId; });
    auto hasCategory = [&](const char* id) {
        return std::any_of(config->Categories.begin(), config->Categories.end(),
                           [&](const auto& c) { return c.Id == id; });
    };
    if (!hasDefault || !hasCategory("catalog_category_new") || !hasCategory("catalog_category_popular")) {
        if (why) *why = "it lacks the default pack or a required category";
        return std::nullopt;
    }
    return config;
}

// Installs one pack at a time. The shared pointer is taken by value so that the content, and the
// pack reference used across each co_await, stay alive in the coroutine frame.
engine::Routine CatalogConfigManager::InstallEmbeddedPacks(
    std::shared_ptr<const SamplePackLocalContentSo> localContent) {
    for (const auto& pack : localContent->SamplePackContentData) {
        if (_samplePackContentManager->IsSamplePackUpToDate(pack)) continue;
        // The packaged files are read in place: they are files of the asset folder already.
        auto ok = std::make_shared<bool>(false);
        // Made before the co_await: GCC 12 destroys temporaries of a co_await expression twice.
        engine::Routine install = _samplePackContentManager->InstallPack(
            pack.SamplePackId, pack.DataPath, pack.DataId, pack.AudioOpusZipPath, pack.AudioOpusZipId, ok);
        co_await std::move(install);
        // A pack that reports failure is logged and the loop goes on, so it does not hold up the
        // other packs or the catalogue.
        if (!*ok) kLog.Error("could not install the embedded pack " + pack.SamplePackId);
    }
}

// Prefers the stored copy to the embedded one, but only if it passes ParseUsable and carries the
// running app's version: a copy saved by version 2.1 is passed over once the app is 2.2. With
// neither at hand the result is an empty catalogue, so the caller still has something to pass to
// Finish.
CatalogConfigRaw CatalogConfigManager::MostSuitableFallback(
    const SamplePackLocalContentSo& localContent) const {
    std::string why;
    auto embedded = CatalogConfigRaw::Parse(localContent.CatalogConfig, &why);
    if (!embedded) kLog.Error("the embedded catalogue does not parse: " + why);
    if (auto text = File::ReadAllText(StoragePath())) {
        auto stored = ParseUsable(*text, &why);
        if (stored && stored->Version == engine::Application::version()) {
            engine::Log::Error("Using stored config instead.");
            return *stored;
        }
    }
    engine::Log::Error("Using embedded config instead.");
    return embedded.value_or(CatalogConfigRaw{});
}

void CatalogConfigManager::Finish(CatalogConfigRaw config, const ConfigCallback& callback) {
    // Stored first, so LoadedConfig() already holds the catalogue while the callback runs; the
    // callback gets a reference to that member, not a copy.
    _loadedConfig = std::move(config);
    callback(*_loadedConfig);
}

void CatalogConfigManager::LoadConfig(Orvix::Kit::BaseKit::Async::AsyncJobExecutor* asyncJobExecutor,
                                      Orvix::Kit::RemoteConfigKit::RemoteConfigResolver* remoteConfigResolver,
                                      Orvix::Kit::OrvixFiles::IOrvixFilesManager* filesManager,
                                      const SamplePackLocalContentSo& localContent,
                                      ConfigCallback configCallback,
                                      const DynamicScreens::DynamicScreenHelper* dynamicScreenHelper) {
    // The work goes on after LoadConfig returns, so the content is copied and the callback moved
    // into shared ownership for the lambdas below. They hold this object by bare pointer, so it
    // must outlive the sequence too.
    auto local = std::make_shared<const SamplePackLocalContentSo>(localContent);
    auto callback = std::make_shared<ConfigCallback>(std::move(configCallback));

    // The embedded packs are installed first; their unpacking keeps the frames going.
    // Captures nothing: a coroutine lambda's captures would not outlive this call.
    auto waitReady = [](CatalogConfigManager* self, std::shared_ptr<const SamplePackLocalContentSo> packs,
                        const DynamicScreens::DynamicScreenHelper* helper) -> engine::Routine {
        engine::Routine install = self->InstallEmbeddedPacks(std::move(packs));
        co_await std::move(install);
        // Taken after the installs, so their time does not count: if they end at second 12, the
        // wait gives up from second 42.
        const double deadline = engine::Time::realtimeSinceStartupAsDouble() + ReadyDeadlineSeconds;
        auto readyOrLate = [helper, deadline] {
            return helper->IsReady() || engine::Time::realtimeSinceStartupAsDouble() >= deadline;
        };
        // The wait ends the same way for ready and for late, which is why the completion callback
        // asks IsReady again.
        co_await engine::WaitUntil(readyOrLate);
    };

    auto afterResolve = [this, remoteConfigResolver, filesManager, local, callback](const std::string& key) {
        auto resolved = remoteConfigResolver->GetResolvedValue(key);
        const std::string configId = resolved ? resolved->value : "";
        if (configId.empty()) {
            engine::Log::Error("Could not fetch the remote config :");
            Finish(MostSuitableFallback(*local), *callback);
            return;
        }
        // The remote id names the catalogue the app already carries, so no file is requested and
        // the stored copy is left alone.
        if (configId == local->CatalogConfigId) {
            auto embedded = CatalogConfigRaw::Parse(local->CatalogConfig);
            Finish(embedded.value_or(CatalogConfigRaw{}), *callback);
            return;
        }
        filesManager->RequestFilePath(
            configId,
            [this, filesManager, local, callback,
             configId](const Orvix::Kit::OrvixFiles::OrvixFileData& file) {
                // This reason stands when the file gives no text; once there is text, ParseUsable
                // replaces it with its own on refusal.
                std::string why = "it cannot be read";
                auto text = File::ReadAllText(file.filePath);
                auto config = text ? ParseUsable(*text, &why) : std::nullopt;
                if (!config) {
                    engine::Log::Error("Could not download remote config (ID : " + configId + ") : " + why);
                    filesManager->RemoveFileLocally(configId);  // a bad file is not handed back next time
                    Finish(MostSuitableFallback(*local), *callback);
                    return;
                }
                // Replaces the document's own Version before saving, because MostSuitableFallback
                // compares that field with the running app's version.
                config->Version = engine::Application::version();
                Finish(std::move(*config), *callback);
                // By now config has been moved from, so the text to save comes from _loadedConfig.
                File::WriteAtomicIfChanged(StoragePath(), _loadedConfig->ToJson());
            },
            [this, local, callback, configId](const Orvix::Kit::BaseKit::Network::RequestError& error) {
                engine::Log::Error("Could not download remote config (ID : " + configId +
                                   ") :" + error.detail);
                Finish(MostSuitableFallback(*local), *callback);
            });
    };

    asyncJobExecutor->Execute(std::make_shared<AsyncJob>(
        waitReady(this, local, dynamicScreenHelper),
        [this, asyncJobExecutor, remoteConfigResolver, dynamicScreenHelper, local, callback,
         afterResolve](bool) {
            if (!dynamicScreenHelper->IsReady()) {
                kLog.Error("the server-driven screens did not get ready in time");
                Finish(MostSuitableFallback(*local), *callback);
                return;
            }
            const std::string key = dynamicScreenHelper->CustomViewExists(NoFamousContent)
                                        ? CATALOG_CONFIG_ABTEST_KEY
                                        : CATALOG_CONFIG_KEY;
            // Static, so shared by all instances; a sequence that stops at the ready check above
            // leaves it unchanged.
            _catalogConfigAbtestValue = key;
            // The second job is queued from the first one's completion because its key depends on
            // a ready helper. It holds its own copy of afterResolve, which therefore outlives this
            // lambda.
            asyncJobExecutor->Execute(
                std::make_shared<AsyncJob>(remoteConfigResolver->ResolveConfig(key, "", nullptr),
                                           [afterResolve, key](bool) { afterResolve(key); }));
        }));
}

}  // namespace StompwellScripts::Content
