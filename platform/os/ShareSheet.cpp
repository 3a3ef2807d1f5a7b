#include "platform/os/ShareSheet.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"
#include "engine/io/File.h"

extern char** environ;

namespace platform::os {

namespace {

std::mutex g_mutex;
std::string g_folder;
std::function<void(const std::string&)> g_toast;
std::function<void(const ShareRequest&)> g_handler;
std::function<void(const std::string&)> g_opener;

std::string DefaultFolder() {
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome != nullptr && *dataHome == '/')
        return std::string(dataHome) + "/orvix-pads/shared";
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "/tmp") + "/.local/share/orvix-pads/shared";
}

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
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
}

}  // namespace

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
    const std::string name = engine::io::File::FileName(request.filePath);
    std::error_code error;
    if (name.empty() || !fs::is_regular_file(request.filePath, error)) {
        engine::Log::Error("[ShareSheet] nothing to share: " + request.filePath + " is not a file");
        Toast("");
        return;
    }
    const std::string folder = SharedFolder();
    const std::string target = folder + "/" + name;
    fs::create_directories(folder, error);
    const std::string temporary = target + ".part";
    if (error || !fs::copy_file(request.filePath, temporary, fs::copy_options::overwrite_existing, error) ||
        error) {
        engine::Log::Error("[ShareSheet] could not copy " + request.filePath + " to " + folder + ": " +
                           error.message());
        fs::remove(temporary, error);
        Toast("");
        return;
    }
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
