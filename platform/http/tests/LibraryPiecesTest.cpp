#include "platform/http/LibraryPieces.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace platform::http {
namespace {

// libcurl needs libz on every build it is installed from; its other needs vary.
TEST(LibraryPiecesTest, EachLibraryComesAfterWhatItNeedsAndTheAskedOneLast) {
    const std::vector<std::string> order = NeededFirst("libcurl.so.4");
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order.back(), "libcurl.so.4");
    EXPECT_EQ(std::set<std::string>(order.begin(), order.end()).size(), order.size()) << "listed twice";
    const auto at = [&](const std::string& name) { return std::find(order.begin(), order.end(), name); };
    EXPECT_LT(at("libz.so.1"), order.end() - 1);
    EXPECT_LT(at("libc.so.6"), at("libz.so.1"));
    // Every need of every listed library is listed before it.
    for (auto it = order.begin(); it != order.end(); ++it) {
        const std::vector<std::string> own = NeededFirst(*it);
        for (const std::string& need : own)
            if (need != *it) EXPECT_LT(at(need), it) << need << " needed by " << *it;
    }
}

TEST(LibraryPiecesTest, AMissingLibraryIsListedAloneAndItsOpenSaysWhy) {
    EXPECT_EQ(NeededFirst("liborvix-none.so.9"), std::vector<std::string>{"liborvix-none.so.9"});
    EXPECT_EQ(OpenPieceByPiece("liborvix-none.so.9", RTLD_NOW | RTLD_LOCAL), nullptr);
    const char* why = ::dlerror();
    ASSERT_NE(why, nullptr);
    EXPECT_NE(std::string(why).find("liborvix-none.so.9"), std::string::npos);
}

TEST(LibraryPiecesTest, OpenedPieceByPieceTheLibraryAnswers) {
    void* handle = OpenPieceByPiece("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << ::dlerror();
    using Version = const char* (*)();
    const auto version = reinterpret_cast<Version>(::dlsym(handle, "curl_version"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(std::string(version()).rfind("libcurl/", 0), 0u);
    // Opened as any open would: a second open finds it loaded.
    EXPECT_EQ(::dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD), handle);
}

}  // namespace
}  // namespace platform::http
