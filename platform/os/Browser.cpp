/*
 * Hands a web address to xdg-open as a separate process and reports whether that process could be
 * started, not whether a page appeared. Open screens the address, then gives it to g_opener if one
 * is set, and otherwise spawns the program and reaps it on a detached thread. Both kinds of
 * failure return through Failed, which calls the notice and supplies the false.
 */
#include "platform/os/Browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <mutex>
#include <thread>

#include "engine/core/Log.h"

extern char** environ;

namespace platform::os {

namespace {

std::mutex g_mutex;
std::function<void(const std::string&)> g_opener;
std::function<void(const std::string&)> g_notice;

bool Acceptable(const std::string& url) {
    if (!url.starts_with("https://") && !url.starts_with("http://")) return false;
    for (unsigned char c : url) {
        // The bytes are read as unsigned so that those from 0x80 up pass; as negative signed
        // values they would compare below 0x20.
        if (c <= 0x20 || c == 0x7F) return false;
    }
    return true;
}

bool Failed(const std::string& url) {
    std::function<void(const std::string&)> notice;
    {
        std::lock_guard lock(g_mutex);
        // Copied under the lock and called after it is released, so a notice may itself call
        // SetFailureNotice without deadlocking.
        notice = g_notice;
    }
    if (notice) notice(url);
    return false;
}

}  // namespace

bool Browser::Open(const std::string& url) {
    if (!Acceptable(url)) {
        engine::Log::Error("[Browser] refused to open \"" + url + "\": not a plain http or https address");
        return Failed(url);
    }
    {
        std::lock_guard lock(g_mutex);
        if (g_opener) {
            g_opener(url);
            return true;
        }
    }
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        engine::Log::Error("[Browser] could not start xdg-open for " + url);
        return Failed(url);
    }
    // The opener returns once it handed the address over; reap it without holding up the frame.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    engine::Log::Info("[Browser] opening " + url);
    return true;
}

void Browser::SetFailureNotice(std::function<void(const std::string&)> notice) {
    std::lock_guard lock(g_mutex);
    g_notice = std::move(notice);
}

void Browser::SetOpenerForTests(std::function<void(const std::string&)> opener) {
    std::lock_guard lock(g_mutex);
    g_opener = std::move(opener);
}

}  // namespace platform::os
