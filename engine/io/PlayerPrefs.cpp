/*
 * Keeps typed settings in one map behind a mutex. Every getter and setter loads the file first if
 * that has not been done, then works on memory alone. Save turns the whole map into JSON text and
 * queues it for the background writer, whose failure comes back through an atomic flag that the
 * next Save reads. Changes not yet saved live only in the map, so Unload drops them.
 */
#include "engine/io/PlayerPrefs.h"

#include <atomic>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <variant>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/io/File.h"
#include "engine/io/Paths.h"

namespace engine::io {

namespace {

using Value = std::variant<int, float, std::string>;

struct Store {
    std::recursive_mutex mutex;
    bool loaded = false;
    bool dirty = false;
    // Set by the writer's thread when a save failed, so the next save writes again; an atomic,
    // as the main thread may hold the mutex while it waits for that thread.
    std::atomic<bool> saveFailed{false};
    std::map<std::string, Value> values;
};

Store& S() {
    static Store s;
    return s;
}

const Logger kLog("PlayerPrefs");

void Load(Store& s) {
    if (s.loaded) return;
    // Set before the read, so a missing or damaged file is not tried again at each access; only
    // Unload brings another read.
    s.loaded = true;
    s.values.clear();
    const std::string path = PlayerPrefs::FilePath();
    auto text = File::ReadAllText(path);
    if (!text) return;
    try {
        auto doc = nlohmann::json::parse(*text);
        // Wrong shapes take the same way out as parse errors: at() throws on a missing field and
        // get_ref on a type tag that is no string.
        if (!doc.is_object()) throw std::runtime_error("not an object");
        for (auto& [key, entry] : doc.items()) {
            const std::string& type = entry.at("t").get_ref<const std::string&>();
            const auto& v = entry.at("v");
            if (type == "i")
                s.values[key] = v.get<int>();
            else if (type == "f")
                s.values[key] = v.get<float>();
            else if (type == "s")
                s.values[key] = v.get<std::string>();
            else
                throw std::runtime_error("unknown type " + type);
        }
    } catch (const std::exception& e) {
        // Entries read before the bad one go too: the file counts as a whole or not at all.
        s.values.clear();
        std::string aside = File::SetAside(path);
        kLog.Error("damaged settings file " + path + " (" + e.what() + "), read as empty" +
                   (aside.empty() ? "" : "; kept as " + aside));
    }
}

template <class T>
T Get(const std::string& key, T fallback) {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    Load(s);
    auto it = s.values.find(key);
    if (it == s.values.end()) return fallback;
    // No conversion is made: an int 1 asked for as a float gives the fallback.
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return fallback;
}

void Set(const std::string& key, Value value) {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    Load(s);
    auto it = s.values.find(key);
    // Variants compare by type and value, so storing the same int again causes no write, but
    // replacing int 1 with float 1.0 does.
    if (it != s.values.end() && it->second == value) return;
    s.values[key] = std::move(value);
    s.dirty = true;
}

}  // namespace

std::string PlayerPrefs::FilePath() {
    return Paths::configPath() + "/settings.json";
}

int PlayerPrefs::GetInt(const std::string& key, int d) {
    return Get<int>(key, d);
}
float PlayerPrefs::GetFloat(const std::string& key, float d) {
    return Get<float>(key, d);
}
std::string PlayerPrefs::GetString(const std::string& key, const std::string& d) {
    return Get<std::string>(key, d);
}
void PlayerPrefs::SetInt(const std::string& key, int v) {
    Set(key, v);
}
void PlayerPrefs::SetFloat(const std::string& key, float v) {
    Set(key, v);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& v) {
    Set(key, v);
}

bool PlayerPrefs::HasKey(const std::string& key) {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    Load(s);
    return s.values.contains(key);
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    Load(s);
    if (s.values.erase(key) > 0) s.dirty = true;
}

void PlayerPrefs::DeleteAll() {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    Load(s);
    if (!s.values.empty()) s.dirty = true;
    s.values.clear();
}

bool PlayerPrefs::Save() {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    // The failed save had already cleared dirty, so the flag raises it again. With nothing loaded
    // there are no values to write, and dirty stays false.
    if (s.saveFailed.exchange(false)) s.dirty = s.loaded;
    if (!s.loaded || !s.dirty) return true;
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : s.values) {
        // The tag keeps the type through the file: a float 0.25 is stored as {"t":"f","v":0.25}
        // and can be read back only as a float.
        if (const int* i = std::get_if<int>(&value))
            doc[key] = {{"t", "i"}, {"v", *i}};
        else if (const float* f = std::get_if<float>(&value))
            doc[key] = {{"t", "f"}, {"v", *f}};
        else
            doc[key] = {{"t", "s"}, {"v", std::get<std::string>(value)}};
    }
    // Written off the main thread; a read of the file through File waits for it.
    File::WriteAtomicInBackground(FilePath(), doc.dump(), false, [] {
        kLog.Error("the settings could not be saved; the next save tries again");
        S().saveFailed = true;
    });
    // Cleared when the write is queued, not when it is done; a later failure is told by
    // saveFailed.
    s.dirty = false;
    return true;
}

void PlayerPrefs::AttachTo(Engine& engine) {
    // A paused app may be ended without a word: every store's queued write is made first. A
    // quitting one makes them as the process exits.
    engine.pauseChanged.Subscribe([](bool paused) {
        if (!paused) return;
        // Save only queues the write, so the wait has to follow it.
        Save();
        File::FinishBackgroundWrites();
    });
    engine.quitting.Subscribe([] { Save(); });
}

void PlayerPrefs::Unload() {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    s.loaded = false;
    s.dirty = false;
    s.values.clear();
}

}  // namespace engine::io
