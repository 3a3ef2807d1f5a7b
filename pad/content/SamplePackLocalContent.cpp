/*
 * Turns the packaged JSON manifest into one struct: the catalogue's text, read whole, and for each
 * listed pack its ids with the file paths of its data and its samples archive. The manifest names
 * assets, and those names are resolved here, so callers receive text and paths. The result is all
 * or nothing: one missing key, catalogue or pack file discards what was gathered before it.
 */
#include "pad/content/SamplePackLocalContent.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/Assets.h"

namespace StompwellScripts::AdditionalContent {

std::optional<SamplePackLocalContentSo> SamplePackLocalContentSo::LoadFromAssets(
    const std::string& manifest) {
    const engine::Logger log("LocalContent");
    auto text = engine::io::Assets::ReadText(manifest);
    if (!text) {
        log.Error("no packaged content manifest " + manifest);
        return std::nullopt;
    }
    try {
        // The JSON calls throw on malformed text, an absent key or a wrong type, so they share the
        // catch below.
        auto doc = nlohmann::json::parse(*text);
        SamplePackLocalContentSo content;
        content.CatalogConfigId = doc.at("CatalogConfigId").get<std::string>();
        const std::string catalogAsset = doc.at("CatalogConfig").get<std::string>();
        auto catalog = engine::io::Assets::ReadText(catalogAsset);
        if (!catalog) throw std::runtime_error("missing " + catalogAsset);
        content.CatalogConfig = *catalog;
        for (const auto& p : doc.at("SamplePackContentData")) {
            const std::string data = engine::io::Assets::PathOf(p.at("Data").get<std::string>());
            const std::string zip = engine::io::Assets::PathOf(p.at("AudioOpusZip").get<std::string>());
            if (data.empty() || zip.empty()) throw std::runtime_error("a packaged pack file is missing");
            // The values are matched by position, so they must stay in the field order of
            // SamplePackContentData.
            content.SamplePackContentData.push_back({p.at("SamplePackId").get<std::string>(),
                                                     p.at("DataId").get<std::string>(), data,
                                                     p.at("AudioOpusZipId").get<std::string>(), zip});
        }
        return content;
    } catch (const std::exception& e) {
        log.Error("damaged packaged content manifest " + manifest + ": " + e.what());
        return std::nullopt;
    }
}

}  // namespace StompwellScripts::AdditionalContent
