#include "platform/audio/MediaPath.h"

#include <filesystem>

namespace platform::audio {

namespace {
constexpr std::string_view kFile = "file:";
constexpr std::string_view kAsset = "asset:";

std::string_view SkipSlashes(std::string_view s) {
    while (!s.empty() && s.front() == '/') s.remove_prefix(1);
    return s;
}
}  // namespace

ResolvedPath ResolveMediaPath(std::string_view address, const std::string& assetsRoot) {
    if (address.starts_with(kFile)) {
        const std::string_view rest = SkipSlashes(address.substr(kFile.size()));
        if (rest.empty()) return {{}, "no file in \"" + std::string(address) + "\""};
        return {"/" + std::string(rest), {}};
    }
    if (address.starts_with(kAsset)) {
        const std::filesystem::path relative(std::string(SkipSlashes(address.substr(kAsset.size()))));
        if (relative.empty()) return {{}, "no asset in \"" + std::string(address) + "\""};
        for (const auto& part : relative)
            if (part == "..") return {{}, "an asset path may not leave the assets folder: \"" + std::string(address) + "\""};
        if (assetsRoot.empty()) return {{}, "no assets folder for \"" + std::string(address) + "\""};
        return {(std::filesystem::path(assetsRoot) / relative).lexically_normal().string(), {}};
    }
    if (address.empty()) return {{}, "empty media path"};
    return {std::string(address), {}};
}

}  // namespace platform::audio
