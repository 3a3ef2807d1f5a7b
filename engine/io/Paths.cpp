/*
 * Works out the app's folders afresh on each call, so a change of environment or override shows at
 * the next one. The three folder getters and assetRoots take the override first, then the
 * environment, then a built-in default. One mutex guards the override, and Override and Reset let
 * queued writes finish before they change it.
 */
#include "engine/io/Paths.h"

#include <cstdlib>
#include <mutex>
#include <optional>

#include "engine/io/BackgroundWriter.h"

namespace engine::io {
namespace fs = std::filesystem;

namespace {

constexpr const char* kAppFolder = "orvix-pads";

struct State {
    std::mutex mutex;
    std::optional<Paths::Roots> override;
};

State& S() {
    static State s;
    return s;
}

fs::path FromEnv(const char* name, const char* xdg, const char* fallback) {
    // The app's own variable is taken as the whole folder, while the other two get the app folder
    // added: XDG_DATA_HOME=/x gives /x/orvix-pads.
    if (const char* v = std::getenv(name); v && *v) return v;
    // A relative XDG path is passed over, and the search goes on to HOME.
    if (const char* v = std::getenv(xdg); v && *v && fs::path(v).is_absolute())
        return fs::path(v) / kAppFolder;
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / fallback / kAppFolder;
}

fs::path Ensure(const fs::path& p) {
    std::error_code ec;
    fs::create_directories(p, ec);
    return p;
}

}  // namespace

std::string Paths::persistentDataPath() {
    std::lock_guard lock(S().mutex);
    if (S().override) return Ensure(S().override->data).string();
    return Ensure(FromEnv("ORVIX_DATA_DIR", "XDG_DATA_HOME", ".local/share")).string();
}

std::string Paths::temporaryCachePath() {
    std::lock_guard lock(S().mutex);
    if (S().override) return Ensure(S().override->cache).string();
    return Ensure(FromEnv("ORVIX_CACHE_DIR", "XDG_CACHE_HOME", ".cache")).string();
}

std::string Paths::configPath() {
    std::lock_guard lock(S().mutex);
    if (S().override) return Ensure(S().override->config).string();
    return Ensure(FromEnv("ORVIX_CONFIG_DIR", "XDG_CONFIG_HOME", ".config")).string();
}

std::vector<fs::path> Paths::assetRoots() {
    std::lock_guard lock(S().mutex);
    // An override without assets leaves them to the environment or the built-in pair.
    if (S().override && !S().override->assets.empty()) return S().override->assets;
    if (const char* v = std::getenv("ORVIX_ASSETS_DIR"); v && *v) return {fs::path(v)};
    return {fs::path(ORVIX_GENERATED_ASSETS_DIR), fs::path(ORVIX_SOURCE_ASSETS_DIR)};
}

// The folders' writes still queued are made before the folders change (tests remove them next).
void Paths::Override(const Roots& roots) {
    BackgroundWriter::WaitForAll();
    std::lock_guard lock(S().mutex);
    Roots r = roots;
    // Assets are inherited only from an earlier override.
    if (r.assets.empty() && S().override) r.assets = S().override->assets;
    S().override = r;
}

void Paths::Reset() {
    BackgroundWriter::WaitForAll();
    std::lock_guard lock(S().mutex);
    S().override.reset();
}

}  // namespace engine::io
