#pragma once
// Where a pack's files live: "<persistent data>/sample_packs/<pack id>/...". Only plain names
// become path parts; callers check ids with engine::io::File::IsPlainName before they get here.
#include <string>

namespace StompwellScripts::AdditionalContent {

class SamplePackPaths {
public:
    static constexpr const char* SAMPLE_PACK_IDS = "_ids.json";
    static constexpr const char* SAMPLE_PACK_DATA = "_data.json";
    static constexpr const char* SAMPLE_PACK_PREVIEW = "_preview.mp3";
    static constexpr const char* SAMPLES_FOLDER = "Samples";

    static std::string Root();
    static std::string PackFolder(const std::string& packId);
    static std::string SamplesFolder(const std::string& packId);
};

}  // namespace StompwellScripts::AdditionalContent
