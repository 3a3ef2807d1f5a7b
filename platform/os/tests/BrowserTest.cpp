/*
 * Checks which addresses Browser::Open passes on and what happens when nothing can take them. The
 * fixture puts a recording opener in place of the desktop's, so no browser starts; one test
 * removes it again to reach the real start. Opener and notice are static and outlive a test, so
 * each is reset before what it captures is gone.
 */
#include "platform/os/Browser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/testing/EngineTest.h"

namespace platform::os {
namespace {

class BrowserTest : public engine::testing::EngineTest {
protected:
    std::vector<std::string> opened;
    void SetUp() override {
        Browser::SetOpenerForTests([this](const std::string& url) { opened.push_back(url); });
    }
    void TearDown() override { Browser::SetOpenerForTests(nullptr); }
};

TEST_F(BrowserTest, OpensOnlyPlainWebAddresses) {
    const struct {
        const char* url;
        bool opens;
    } kCases[] = {
        {"https://www.orvix.com/products/stompwell/tos", true},
        {"http://127.0.0.1:8765/a?b=c#d", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://a.test/x y", false},
        {"https://a.test/\n--new-window", false},
        {"", false},
    };
    for (const auto& c : kCases) {
        opened.clear();
        EXPECT_EQ(Browser::Open(c.url), c.opens) << c.url;
        // Counting the calls as well shows that a refused address never reached the opener.
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.url;
    }
    EXPECT_TRUE(log.ContainsError("refused to open"));
}

// A desktop without an opener (xdg-open not on the PATH): the user is told, not only the log.
TEST_F(BrowserTest, AnAddressNoOpenerTakesIsToldToTheUser) {
    std::vector<std::string> told;
    Browser::SetFailureNotice([&](const std::string& url) { told.push_back(url); });
    Browser::SetOpenerForTests(nullptr);
    const char* path = std::getenv("PATH");
    // Copied, because setenv may invalidate the pointer getenv gave.
    const std::string saved = path != nullptr ? path : "";
    setenv("PATH", folders.data().c_str(), 1);  // an empty folder
    EXPECT_FALSE(Browser::Open("https://a.test/terms"));
    setenv("PATH", saved.c_str(), 1);
    // This one is refused for its address, not for want of an opener, and the user is told of it
    // just the same.
    EXPECT_FALSE(Browser::Open("file:///etc/passwd"));
    Browser::SetFailureNotice(nullptr);
    EXPECT_EQ(told, (std::vector<std::string>{"https://a.test/terms", "file:///etc/passwd"}));
    EXPECT_TRUE(log.ContainsError("could not start xdg-open"));
}

}  // namespace
}  // namespace platform::os
