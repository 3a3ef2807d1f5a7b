#pragma once
// The key-value settings store: int, float and string values in one JSON file under the config
// folder. Loaded on first use, saved on request (off the main thread) and when the app pauses or
// quits. A damaged file is logged, set aside and read as empty.
#include <optional>
#include <string>

namespace engine {
class Engine;
}

namespace engine::io {

class PlayerPrefs {
public:
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes the file when something changed since the last save or the last write failed, on
    // the background writer's thread (which logs a failure). Returns true.
    static bool Save();

    // Saves on pause and on quit of the given engine; on pause it then waits for every store's
    // background writes (File::FinishBackgroundWrites), which the process's exit makes too.
    static void AttachTo(Engine& engine);
    // Forgets the loaded values so the next use reads the file again (tests, folder changes).
    static void Unload();
    static std::string FilePath();
};

}  // namespace engine::io
