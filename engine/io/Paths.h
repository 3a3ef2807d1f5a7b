#pragma once
// Where the app keeps things: persistent data and temporary cache under the XDG base
// directories, the settings file, and the read-only assets. Every root can be overridden by
// the environment (ORVIX_DATA_DIR, ORVIX_CACHE_DIR, ORVIX_CONFIG_DIR, ORVIX_ASSETS_DIR) or by
// code, which is how each test gets folders of its own.
#include <filesystem>
#include <string>
#include <vector>

namespace engine::io {

class Paths {
public:
    static std::string persistentDataPath();
    static std::string temporaryCachePath();
    static std::string configPath();
    // Read-only asset folders searched in order (generated assets first, then those in git).
    static std::vector<std::filesystem::path> assetRoots();

    struct Roots {
        std::filesystem::path data;
        std::filesystem::path cache;
        std::filesystem::path config;
        std::vector<std::filesystem::path> assets;  // empty keeps the current ones
    };
    static void Override(const Roots& roots);
    static void Reset();
};

}  // namespace engine::io
