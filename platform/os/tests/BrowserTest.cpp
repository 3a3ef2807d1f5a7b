#include "platform/os/Browser.h"

#include <gtest/gtest.h>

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
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.url;
    }
    EXPECT_TRUE(log.ContainsError("refused to open"));
}

}  // namespace
}  // namespace platform::os
