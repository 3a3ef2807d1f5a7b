#pragma once
// A fresh temporary folder tree per test, with the app's data, cache and config roots pointed
// into it and the settings store forgotten, so tests never see each other's files.
#include <filesystem>
#include <string>

namespace engine::testing {

class TestFolders {
public:
    TestFolders();
    ~TestFolders();
    TestFolders(const TestFolders&) = delete;
    TestFolders& operator=(const TestFolders&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::string data() const;
    std::string cache() const;
    std::string config() const;

private:
    std::filesystem::path root_;
};

}  // namespace engine::testing
