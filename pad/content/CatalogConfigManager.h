#pragma once
// Decides which catalogue the app runs with: installs the packs that come inside the app, asks
// remote configuration for the catalogue's file id once the server-driven screens are ready,
// fetches it through the files kit and keeps a copy; on any failure it falls back to the stored
// copy of the same app version, else to the embedded catalogue. The callback fires once.
#include <functional>
#include <optional>
#include <string>

#include "foundation/base/AsyncJobExecutor.h"
#include "foundation/files/OrvixFilesManager.h"
#include "foundation/remoteconfig/RemoteConfigResolver.h"
#include "pad/content/CatalogFormats.h"
#include "pad/content/SamplePackContentManager.h"
#include "pad/content/SamplePackLocalContent.h"
#include "screens_kit/bridge/DynamicScreenHelper.h"

namespace StompwellScripts::Content {

class CatalogConfigManager {
public:
    static constexpr const char* CATALOG_CONFIG_KEY = "catalog_file_id";
    static constexpr const char* CATALOG_CONFIG_ABTEST_KEY = "catalog_abtest_id";
    static constexpr const char* CATALOG_CONFIG_FILENAME = "catalogConfig.json";
    static constexpr const char* NoFamousContent = "no_famous_content";
    static constexpr const char* DefaultPackId = "Devevuz";
    // How long the start-up waits for the server-driven screens before it takes the fallback.
    static constexpr double ReadyDeadlineSeconds = 30.0;

    using ConfigCallback = std::function<void(const Data::Raw::CatalogConfigRaw&)>;

    explicit CatalogConfigManager(AdditionalContent::ISamplePackContentManager* samplePackContentManager);

    // The executor, resolver, files kit and helper must outlive the sequence.
    void LoadConfig(Orvix::Kit::BaseKit::Async::AsyncJobExecutor* asyncJobExecutor,
                    Orvix::Kit::RemoteConfigKit::RemoteConfigResolver* remoteConfigResolver,
                    Orvix::Kit::OrvixFiles::IOrvixFilesManager* filesManager,
                    const AdditionalContent::SamplePackLocalContentSo& localContent,
                    ConfigCallback configCallback,
                    const DynamicScreens::DynamicScreenHelper* dynamicScreenHelper);

    const std::optional<Data::Raw::CatalogConfigRaw>& LoadedConfig() const { return _loadedConfig; }
    static const std::string& CatalogConfigAbtestValue() { return _catalogConfigAbtestValue; }
    static std::string StoragePath();

    // A catalogue the app can run with: it parses, holds the default pack and the categories
    // that screens look up by id.
    static std::optional<Data::Raw::CatalogConfigRaw> ParseUsable(const std::string& text, std::string* why);

private:
    engine::Routine InstallEmbeddedPacks(
        std::shared_ptr<const AdditionalContent::SamplePackLocalContentSo> localContent);
    Data::Raw::CatalogConfigRaw MostSuitableFallback(
        const AdditionalContent::SamplePackLocalContentSo& localContent) const;
    void Finish(Data::Raw::CatalogConfigRaw config, const ConfigCallback& callback);

    AdditionalContent::ISamplePackContentManager* _samplePackContentManager;
    std::optional<Data::Raw::CatalogConfigRaw> _loadedConfig;
    static inline std::string _catalogConfigAbtestValue = "not_set_yet";
};

}  // namespace StompwellScripts::Content
