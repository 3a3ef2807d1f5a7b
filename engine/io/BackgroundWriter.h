#pragma once
// The thread that makes the stores' atomic writes off the main thread, so that a frame never
// waits for a disk's flush. Writes are made one at a time in the order asked; a write asked for
// a path whose earlier write has not begun replaces that one's bytes (the latest content wins).
// File's own reads and writes of a path wait for its pending write, so they see it. Whatever is
// queued is written before the process ends: at exit, and when asked (the app's pause and quit).
// File is its only user; the stores go through File::WriteAtomicInBackground.
#include <functional>
#include <string>

namespace engine::io {

class BackgroundWriter {
public:
    struct Job {
        std::string path;
        std::string bytes;
        bool onlyIfChanged = false;
        // Run on the writer's thread when the write failed (after File logged why).
        std::function<void()> failed;
    };

    static void Queue(Job job);
    // Returns once the path has no write queued or in progress.
    static void WaitFor(const std::string& path);
    // Returns once no path in the folder or below it has a write queued or in progress.
    static void WaitForUnder(const std::string& folder);
    // Returns once nothing is queued or in progress.
    static void WaitForAll();
};

}  // namespace engine::io
