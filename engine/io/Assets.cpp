/*
 * Turns relative names into paths of regular files under the asset roots and hands those paths to
 * File for reading. Roots are tried in the order Paths::assetRoots() gives them, and the first
 * match wins. An empty string from PathOf means nothing was found or the name was refused, and the
 * reading methods turn it into nullopt before File is called.
 */
#include "engine/io/Assets.h"

#include <filesystem>

#include "engine/io/Paths.h"

namespace engine::io {
namespace fs = std::filesystem;

namespace {
// Looks at whole path components, so "a..b" passes while "a/../b" is refused, even though it would
// stay inside the root.
bool SafeRelative(const fs::path& p) {
    if (p.empty() || p.is_absolute()) return false;
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}
}  // namespace

std::string Assets::PathOf(const std::string& name) {
    fs::path rel(name);
    if (!SafeRelative(rel)) return {};
    for (const auto& root : Paths::assetRoots()) {
        fs::path candidate = root / rel;
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) return candidate.string();
    }
    return {};
}

std::optional<Bytes> Assets::ReadBytes(const std::string& name) {
    std::string p = PathOf(name);
    return p.empty() ? std::nullopt : File::ReadAllBytes(p);
}

std::optional<std::string> Assets::ReadText(const std::string& name) {
    std::string p = PathOf(name);
    return p.empty() ? std::nullopt : File::ReadAllText(p);
}

std::string Resources::PathOf(const std::string& name) {
    fs::path rel = fs::path("resources") / name;
    // The check is on the name alone because joining hides what it looks for: an empty name would
    // become "resources/", and an absolute one would replace the "resources" prefix.
    if (!SafeRelative(fs::path(name))) return {};
    for (const auto& root : Paths::assetRoots()) {
        fs::path base = root / rel;
        std::error_code ec;
        if (fs::is_regular_file(base, ec)) return base.string();
        fs::path folder = base.parent_path();
        if (!fs::is_directory(folder, ec)) continue;
        const std::string stem = base.filename().string();
        // Only the last extension is dropped: "en" finds "en.json" but not "en.min.json", whose
        // stem is "en.min". Directory order is unspecified, so keep one file per stem in a folder.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec) && it->path().stem() == stem) return it->path().string();
    }
    return {};
}

std::optional<std::string> Resources::LoadText(const std::string& name) {
    std::string p = PathOf(name);
    return p.empty() ? std::nullopt : File::ReadAllText(p);
}

std::optional<Bytes> Resources::LoadBytes(const std::string& name) {
    std::string p = PathOf(name);
    return p.empty() ? std::nullopt : File::ReadAllBytes(p);
}

}  // namespace engine::io
