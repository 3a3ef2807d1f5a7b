/*
 * Loads and saves the JSON documents of the progression stores, so that a bad file does not stop
 * them. A store builds its path with PathOf and hands it to ReadJson, which tells apart a missing
 * file, one that cannot be read and one that is not JSON. Later it passes the same path and the
 * full text to Write. Nothing about a file is remembered here, so the store itself must hold on to
 * the unreadable flag.
 */
#include "lessons/progression/ProgressionFiles.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/File.h"
#include "engine/io/Paths.h"

namespace StompwellScripts::Lessons::ProgressionFiles {

namespace {
const engine::Logger kLog("Progression");
}

std::string Directory() {
    return engine::io::Paths::persistentDataPath() + "/Progression";
}

std::string PathOf(const std::string& name) {
    return Directory() + "/" + name;
}

std::optional<nlohmann::json> ReadJson(const std::string& path, const std::string& what, bool& unreadable) {
    std::string error;
    const auto bytes = engine::io::File::ReadAllBytes(path, error);
    // Set on each call, so the caller need not clear it first; a missing file leaves it false.
    unreadable = !error.empty();
    if (unreadable) {
        // Unreadable is not damaged: leave the file for a later run.
        kLog.Error("the " + what + " file " + path + " cannot be read (" + error +
                   "); defaults are used for this run and nothing is saved over the file");
        return std::nullopt;
    }
    if (!bytes) return std::nullopt;
    // With exceptions off, bad text gives a discarded value; an empty file counts as bad text too.
    auto document = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (document.is_discarded()) {
        SetAsideDamaged(path, what, "not JSON");
        return std::nullopt;
    }
    return document;
}

void SetAsideDamaged(const std::string& path, const std::string& what, const std::string& reason) {
    const std::string aside = engine::io::File::SetAside(path);
    kLog.Error("the " + what + " file " + path + " is damaged (" + reason + "); defaults are used" +
               (aside.empty() ? std::string() : ", the file is kept as " + aside));
}

bool Write(const std::string& path, const std::string& text) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    if (!engine::io::File::DirectoryExists(folder) && !engine::io::File::CreateDirectory(folder)) {
        kLog.Error("could not create " + folder);
        return false;
    }
    if (engine::io::File::WriteAtomic(path, text)) return true;
    kLog.Error("could not write " + path);
    return false;
}

}  // namespace StompwellScripts::Lessons::ProgressionFiles
