#pragma once
// The packs and catalogue that come inside the app, described by the packaged manifest
// "embedded/manifest.json".
#include <optional>
#include <string>
#include <vector>

#include "pad/content/SamplePackContentManager.h"

namespace StompwellScripts::AdditionalContent {

struct SamplePackLocalContentSo {
    std::string CatalogConfigId;
    std::string CatalogConfig;  // the embedded catalogue's JSON text
    std::vector<::StompwellScripts::AdditionalContent::SamplePackContentData> SamplePackContentData;

    // Reads the packaged manifest; nullopt (logged) when it is missing or damaged.
    static std::optional<SamplePackLocalContentSo> LoadFromAssets(
        const std::string& manifest = "embedded/manifest.json");
};

}  // namespace StompwellScripts::AdditionalContent
