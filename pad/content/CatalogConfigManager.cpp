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

CatalogConfigManager::CatalogConfigManager(AdditionalContent::ISamplePackContentManager* samplePackContentManager)
    : _samplePackContentManager(samplePackContentManager) {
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
    const bool hasDefault = std::any_of(config->SamplePacks.begin(), config->SamplePacks.end(),
                                        [](const auto& p) { return p.Id == DefaultPackId; });
    auto hasCategory = [&](const char* id) {
        return std::any_of(config->Categories.begin(), config->Categories.end(), [&](const auto& c) { return c.Id == id; });
    };
    if (!hasDefault || !hasCategory("catalog_category_new") || !hasCategory("catalog_category_popular")) {
        if (why) *why = "it lacks the default pack or a required category";
        return std::nullopt;
    }
    return config;
}

void CatalogConfigManager::InstallEmbeddedPacks(const SamplePackLocalContentSo& localContent) {
    for (const auto& pack : localContent.SamplePackContentData) {
        if (_samplePackContentManager->IsSamplePackUpToDate(pack)) continue;
        // The packaged files are read in place: they are files of the asset folder already.
        if (!_samplePackContentManager->StoreData(pack.SamplePackId, pack.DataPath) ||
            !_samplePackContentManager->StoreSamplesZip(pack.SamplePackId, pack.AudioOpusZipPath)) {
            kLog.Error("could not install the embedded pack " + pack.SamplePackId);
            continue;
        }
        // Record what is on disk now, keeping a preview already fetched.
        auto* manager = dynamic_cast<AdditionalContent::SamplePackContentManager*>(_samplePackContentManager);
        if (manager) {
            auto previous = manager->ReadIds(pack.SamplePackId);
            manager->WriteIds(pack.SamplePackId,
                              {pack.DataId, previous ? previous->PreviewId : "", pack.AudioOpusZipId});
        }
    }
}

CatalogConfigRaw CatalogConfigManager::MostSuitableFallback(const SamplePackLocalContentSo& localContent) const {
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
    _loadedConfig = std::move(config);
    callback(*_loadedConfig);
}

void CatalogConfigManager::LoadConfig(Orvix::Kit::BaseKit::Async::AsyncJobExecutor* asyncJobExecutor,
                                      Orvix::Kit::RemoteConfigKit::RemoteConfigResolver* remoteConfigResolver,
                                      Orvix::Kit::OrvixFiles::IOrvixFilesManager* filesManager,
                                      const SamplePackLocalContentSo& localContent, ConfigCallback configCallback,
                                      const DynamicScreens::DynamicScreenHelper* dynamicScreenHelper) {
    InstallEmbeddedPacks(localContent);
    auto local = std::make_shared<const SamplePackLocalContentSo>(localContent);
    auto callback = std::make_shared<ConfigCallback>(std::move(configCallback));

    auto waitReady = [](const DynamicScreens::DynamicScreenHelper* helper) -> engine::Routine {
        const double deadline = engine::Time::realtimeSinceStartupAsDouble() + ReadyDeadlineSeconds;
        auto readyOrLate = [helper, deadline] {
            return helper->IsReady() || engine::Time::realtimeSinceStartupAsDouble() >= deadline;
        };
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
        if (configId == local->CatalogConfigId) {
            auto embedded = CatalogConfigRaw::Parse(local->CatalogConfig);
            Finish(embedded.value_or(CatalogConfigRaw{}), *callback);
            return;
        }
        filesManager->RequestFilePath(
            configId,
            [this, filesManager, local, callback, configId](const Orvix::Kit::OrvixFiles::OrvixFileData& file) {
                std::string why = "it cannot be read";
                auto text = File::ReadAllText(file.filePath);
                auto config = text ? ParseUsable(*text, &why) : std::nullopt;
                if (!config) {
                    engine::Log::Error("Could not download remote config (ID : " + configId + ") : " + why);
                    filesManager->RemoveFileLocally(configId);  // a bad file is not handed back next time
                    Finish(MostSuitableFallback(*local), *callback);
                    return;
                }
                config->Version = engine::Application::version();
                Finish(std::move(*config), *callback);
                File::WriteAtomic(StoragePath(), _loadedConfig->ToJson());
            },
            [this, local, callback, configId](const Orvix::Kit::BaseKit::Network::RequestError& error) {
                engine::Log::Error("Could not download remote config (ID : " + configId + ") :" + error.detail);
                Finish(MostSuitableFallback(*local), *callback);
            });
    };

    asyncJobExecutor->Execute(std::make_shared<AsyncJob>(
        waitReady(dynamicScreenHelper),
        [this, asyncJobExecutor, remoteConfigResolver, dynamicScreenHelper, local, callback, afterResolve](bool) {
            if (!dynamicScreenHelper->IsReady()) {
                kLog.Error("the server-driven screens did not get ready in time");
                Finish(MostSuitableFallback(*local), *callback);
                return;
            }
            const std::string key = dynamicScreenHelper->CustomViewExists(NoFamousContent) ? CATALOG_CONFIG_ABTEST_KEY
                                                                                           : CATALOG_CONFIG_KEY;
            _catalogConfigAbtestValue = key;
            asyncJobExecutor->Execute(std::make_shared<AsyncJob>(remoteConfigResolver->ResolveConfig(key, "", nullptr),
                                                                 [afterResolve, key](bool) { afterResolve(key); }));
        }));
}

}  // namespace StompwellScripts::Content
