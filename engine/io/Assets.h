#pragma once
// Read-only assets packaged with the app, by relative name ("SamplesOrvix/kick.opus"), and
// resources by name without extension ("i18n/en" finds "resources/i18n/en.json").
#include <optional>
#include <string>

#include "engine/io/File.h"

namespace engine::io {

class Assets {
public:
    // Absolute path of an asset, or empty when no asset folder has it. Names that leave the
    // asset folders ("..", absolute paths) are refused.
    static std::string PathOf(const std::string& name);
    static std::optional<Bytes> ReadBytes(const std::string& name);
    static std::optional<std::string> ReadText(const std::string& name);
};

class Resources {
public:
    static std::string PathOf(const std::string& name);
    static std::optional<std::string> LoadText(const std::string& name);
    static std::optional<Bytes> LoadBytes(const std::string& name);
};

}  // namespace engine::io
