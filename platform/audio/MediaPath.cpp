/*
 * Turns a media address into a disk path or an error text, by string work alone: file addresses
 * are rebuilt as absolute paths, asset addresses are joined to assetsRoot, and other non-empty
 * text passes through. The disk isn't consulted, so a result that is Ok may still name a missing
 * file.
 */
#include "platform/audio/MediaPath.h"

#include <filesystem>

namespace platform::audio {

namespace {
constexpr std::string_view kFile = "file:";
constexpr std::string_view kAsset = "asset:";

// Built by appending: GCC 12 warns falsely on "literal" + std::string temporaries.
std::string Refusal(std::string_view why, std::string_view address) {
    std::string text(why);
    text.append(" \"").append(address).append("\"");
    return text;
}

std::string_view SkipSlashes(std::string_view s) {
    while (!s.empty() && s.front() == '/') s.remove_prefix(1);
    return s;
}
}  // namespace

ResolvedPath ResolveMediaPath(std::string_view address, const std::string& assetsRoot) {
    if (address.starts_with(kFile)) {
        const std::string_view rest = SkipSlashes(address.substr(kFile.size()));
        if (rest.empty()) return {{}, Refusal("no file in", address)};
        std::string path("/");
        path.append(rest);
        return {path, {}};
    }
    if (address.starts_with(kAsset)) {
        // Leading slashes have to go first: joining an absolute path with operator/ would throw
        // assetsRoot away.
        const std::filesystem::path relative(std::string(SkipSlashes(address.substr(kAsset.size()))));
        if (relative.empty()) return {{}, Refusal("no asset in", address)};
        // Compared part by part, so "a/../b" is refused while "a..b" passes.
        for (const auto& part : relative)
            if (part == "..") return {{}, Refusal("an asset path may not leave the assets folder:", address)};
        if (assetsRoot.empty()) return {{}, Refusal("no assets folder for", address)};
        return {(std::filesystem::path(assetsRoot) / relative).lexically_normal().string(), {}};
    }
    if (address.empty()) return {{}, "empty media path"};
    return {std::string(address), {}};
}

}  // namespace platform::audio
