/*
 * Samples many GUIDs for form, distinctness and bits that vary, compares a forked child's GUID
 * with its parent's, and tries the text check on good and bad examples.
 */
#include "platform/guid/Guid.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <set>

namespace platform::guid {
namespace {

TEST(GuidTest, NewGuidsAreDistinctLowerCaseVersion4Text) {
    const std::regex v4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    std::set<std::string> seen;
    // Counts for each bit how many GUIDs had it set. The index is digit * 4 + k, where k = 0 is
    // the digit's lowest bit.
    int bitsSeen[128] = {};
    for (int i = 0; i < 1000; ++i) {
        std::string g = NewGuidV4();
        ASSERT_TRUE(std::regex_match(g, v4)) << g;
        EXPECT_TRUE(IsGuidText(g));
        seen.insert(g);
        std::string hex;
        for (char c : g) {
            if (c != '-') hex += c;
        }
        for (int n = 0; n < 32; ++n) {
            int d = std::stoi(hex.substr(static_cast<std::size_t>(n), 1), nullptr, 16);
            for (int k = 0; k < 4; ++k) bitsSeen[n * 4 + k] += (d >> k) & 1;
        }
    }
    EXPECT_EQ(seen.size(), 1000u);
    // Every bit that is not fixed by version or variant takes both values.
    for (int bit = 0; bit < 128; ++bit) {
        // Digit 12 is the version, bits 48 to 51. Digit 16 is 8, 9, a or b, so its upper two bits,
        // 66 and 67, are fixed and its lower two are random.
        bool fixed = (bit >= 48 && bit < 52) || bit == 66 || bit == 67;
        if (!fixed) {
            EXPECT_TRUE(bitsSeen[bit] > 0 && bitsSeen[bit] < 1000) << bit;
        }
    }
}

TEST(GuidTest, AForkedChildDrawsOtherGuidsThanItsParent) {
    // With an empty pool the child would draw fresh bytes anyway and the test would prove nothing.
    NewGuidV4();  // the parent's block of randomness is drawn and partly left
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports through the pipe and its exit code, and leaves by _exit so that it does
    // not run the test program's exit handlers.
    if (child == 0) {
        const std::string g = NewGuidV4();
        const bool written = ::write(pipeFds[1], g.data(), g.size()) == static_cast<ssize_t>(g.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(pipeFds[1]);
    char text[36];
    const ssize_t n = ::read(pipeFds[0], text, sizeof text);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(n, 36);
    // The parent draws its next GUID only now, from the place in the pool that the child
    // inherited.
    EXPECT_NE(std::string(text, 36), NewGuidV4());
}

TEST(GuidTest, TextFormCheck) {
    EXPECT_TRUE(IsGuidText("0f8fad5b-d9cb-469f-a165-70867728950e"));
    EXPECT_TRUE(IsGuidText("0F8FAD5B-D9CB-469F-A165-70867728950E"));
    // Empty, one character short, one too long, a hyphen moved by one place at the right length, a
    // letter past f, and braces.
    for (const char* bad :
         {"", "0f8fad5b-d9cb-469f-a165-70867728950", "0f8fad5b-d9cb-469f-a165-70867728950e0",
          "0f8fad5bd-9cb-469f-a165-70867728950e", "0f8fad5b-d9cb-469f-a165-70867728950g",
          "{f8fad5b-d9cb-469f-a165-70867728950e}"}) {
        EXPECT_FALSE(IsGuidText(bad)) << bad;
    }
}

}  // namespace
}  // namespace platform::guid
