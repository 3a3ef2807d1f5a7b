/*
 * Points the process-wide paths at a new folder tree under the system's temporary directory while
 * the object lives, then resets them and deletes the tree.
 */
#include "engine/testing/TestFolders.h"

#include <unistd.h>

#include <atomic>
#include <chrono>

#include "engine/io/Paths.h"
#include "engine/io/PlayerPrefs.h"

namespace engine::testing {
namespace fs = std::filesystem;

TestFolders::TestFolders() {
    static std::atomic<int> counter{0};
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // The process id separates test programs running side by side; the counter separates objects
    // made within one clock tick.
    root_ = fs::temp_directory_path() / ("orvix-test-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(stamp) + "-" + std::to_string(counter++));
    fs::create_directories(root_);
    io::Paths::Override({root_ / "data", root_ / "cache", root_ / "config", {}});
    io::PlayerPrefs::Unload();
}

TestFolders::~TestFolders() {
    io::PlayerPrefs::Unload();
    io::Paths::Reset();
    std::error_code ec;
    // The error code keeps a failed removal from throwing out of the destructor.
    fs::remove_all(root_, ec);
}

std::string TestFolders::data() const {
    return (root_ / "data").string();
}
std::string TestFolders::cache() const {
    return (root_ / "cache").string();
}
std::string TestFolders::config() const {
    return (root_ / "config").string();
}

}  // namespace engine::testing
