/*
 * Copies a file into one folder under a cleaned-up name, then tells the user and opens that
 * folder. Share drives the path: a handler, when set, takes the whole request; otherwise CopyName
 * gives the name, SharedFolder the place, and Toast and OpenFolder report the result. The folder
 * and the three callbacks are process-wide state behind one mutex that is not recursive, so code
 * holding it must not call a function that locks it again.
 */
#include "platform/os/ShareSheet.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"
#include "engine/io/File.h"
#include "engine/io/Paths.h"

extern char** environ;

namespace platform::os {

namespace {

std::mutex g_mutex;
std::string g_folder;
std::function<void(const std::string&)> g_toast;
std::function<void(const ShareRequest&)> g_handler;
std::function<void(const std::string&)> g_opener;

constexpr std::size_t kMaxNameBytes = 120;

std::string DefaultFolder() {
    return engine::io::Paths::persistentDataPath() + "/shared";
}

bool FitForFileName(unsigned char c) {
    if (c >= 0x80) return true;  // a part of a UTF-8 letter
    // A slash is not in this list, so CopyName turns it into '_' and the name cannot lead into
    // another folder.
    return std::isalnum(c) != 0 || std::strchr(" -_.,()'+&!", c) != nullptr;
}

// Cut at most max bytes without splitting a UTF-8 sequence.
std::string CutUtf8(std::string s, std::size_t max) {
    if (s.size() <= max) return s;
    // If a two-byte letter fills bytes 119 and 120 and max is 120, s[120] is its second byte, so
    // end steps back to 119 and the whole letter goes.
    std::size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    s.resize(end);
    return s;
}

// Copies the callback under the lock and calls it after the release, so a toast may itself use
// ShareSheet.
void Toast(const std::string& text) {
    std::function<void(const std::string&)> toast;
    {
        std::lock_guard lock(g_mutex);
        toast = g_toast;
    }
    if (toast) toast(text);
}

void OpenFolder(const std::string& folder) {
    {
        std::lock_guard lock(g_mutex);
        if (g_opener) {
            g_opener(folder);
            return;
        }
    }
    std::string program = "xdg-open";
    std::string argument = folder;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // No opener on this desktop: the toast already said where the file is.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return;
    // The child must be waited for or it stays a zombie; a detached thread does that, so Share
    // does not block while the opener runs.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
}

}  // namespace

std::string ShareSheet::CopyName(const std::string& filePath, const std::string& name) {
    std::string safe;
    for (char c : name) safe += FitForFileName(static_cast<unsigned char>(c)) ? c : '_';
    // For example "..Beat: 1 " with a .wav file has become "..Beat_ 1 " here; it loses its leading
    // dots, then its last space, and ends as "Beat_ 1.wav".
    const std::size_t first = safe.find_first_not_of(" .");
    safe = first == std::string::npos ? std::string() : safe.substr(first);
    safe = CutUtf8(std::move(safe), kMaxNameBytes);
    while (!safe.empty() && (safe.back() == ' ' || safe.back() == '.')) safe.pop_back();
    // True for an empty string as well as for one made of underscores alone.
    if (safe.find_first_not_of('_') == std::string::npos) return engine::io::File::FileName(filePath);
    // The extension is added after the cut, so it comes on top of the 120 bytes.
    return safe + std::filesystem::path(filePath).extension().string();
}

std::string ShareSheet::SharedFolder() {
    std::lock_guard lock(g_mutex);
    return g_folder.empty() ? DefaultFolder() : g_folder;
}

void ShareSheet::SetSharedFolder(std::string folder) {
    std::lock_guard lock(g_mutex);
    g_folder = std::move(folder);
}

void ShareSheet::SetToast(std::function<void(const std::string&)> toast) {
    std::lock_guard lock(g_mutex);
    g_toast = std::move(toast);
}

void ShareSheet::SetHandlerForTests(std::function<void(const ShareRequest&)> handler) {
    std::lock_guard lock(g_mutex);
    g_handler = std::move(handler);
}

void ShareSheet::SetOpenerForTests(std::function<void(const std::string&)> opener) {
    std::lock_guard lock(g_mutex);
    g_opener = std::move(opener);
}

void ShareSheet::Share(const ShareRequest& request) {
    {
        std::function<void(const ShareRequest&)> handler;
        {
            std::lock_guard lock(g_mutex);
            handler = g_handler;
        }
        if (handler) {
            handler(request);
            return;
        }
    }
    namespace fs = std::filesystem;
    const std::string name = CopyName(request.filePath, request.name);
    std::error_code error;
    if (engine::io::File::FileName(request.filePath).empty() ||
        !fs::is_regular_file(request.filePath, error)) {
        engine::Log::Error("[ShareSheet] nothing to share: " + request.filePath + " is not a file");
        Toast("");
        return;
    }
    const std::string folder = SharedFolder();
    const std::string target = folder + "/" + name;
    fs::create_directories(folder, error);
    const std::string temporary = target + ".part";
    // The copy goes to a ".part" file first, so a half-written one never stands under the final
    // name. An error from making the folder is tested before copying, which would overwrite it.
    if (error || !fs::copy_file(request.filePath, temporary, fs::copy_options::overwrite_existing, error) ||
        error) {
        // Log before the removal below, which reuses error.
        engine::Log::Error("[ShareSheet] could not copy " + request.filePath + " to " + folder + ": " +
                           error.message());
        fs::remove(temporary, error);
        Toast("");
        return;
    }
    // Both names lie in the same folder, so this is a plain rename; it replaces an earlier copy of
    // the same name.
    fs::rename(temporary, target, error);
    if (error) {
        engine::Log::Error("[ShareSheet] could not copy " + request.filePath + " to " + target + ": " +
                           error.message());
        fs::remove(temporary, error);
        Toast("");
        return;
    }
    engine::Log::Info("[ShareSheet] " + request.title + ": " + request.mimeType + " file shared as " +
                      target);
    Toast(target);
    OpenFolder(folder);
}

}  // namespace platform::os
