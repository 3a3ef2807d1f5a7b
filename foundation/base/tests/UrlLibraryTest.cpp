#include "foundation/base/UrlLibrary.h"

#include <gtest/gtest.h>

#include "engine/core/Exception.h"
#include "engine/testing/EngineTest.h"
#include "foundation/base/AppConfig.h"
#include "foundation/base/AppUrlTable.h"

using namespace Orvix::Kit::BaseKit;
using namespace Orvix::Kit::BaseKit::Network;

namespace {

const UrlPack kPack{"ww-dev", "ww-prod", "cn-dev", "cn-prod"};

TEST(UrlLibraryTest, EnvironmentTable) {
    struct Case {
        bool prod, ww;
        const char* url;
    };
    for (const Case& c : {Case{true, true, "ww-prod"}, Case{true, false, "cn-prod"},
                          Case{false, true, "ww-dev"}, Case{false, false, "cn-dev"}}) {
        UrlLibrary library({{"k", kPack}}, c.prod, c.ww);
        EXPECT_EQ(library.GetUrl("k"), c.url) << c.prod << c.ww;
    }
}

TEST(UrlLibraryTest, FirstRegistrationWinsAndUnknownKeysThrow) {
    UrlLibrary library({}, true, true);
    library.AddManagedUrl("k", kPack);
    library.AddManagedUrl("k", UrlPack{"a", "b", "c", "d"});
    EXPECT_EQ(library.GetUrl("k"), "ww-prod");
    try {
        library.GetUrl("missing_url");
        FAIL();
    } catch (const engine::Exception& e) {
        EXPECT_STREQ(e.what(), "Unknown ManagedUrl key - missing_url");
    }
}

class AppUrlTableTest : public engine::testing::EngineTest {};

TEST_F(AppUrlTableTest, PackagedConfigurationPerEnvironment) {
    auto none = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
    const auto urls = AppUrlTable::LoadAllUrls(AppConfig::Load(none));
    ASSERT_EQ(urls.size(), 6u);

    const UrlPack& content = urls.at("content_url");
    EXPECT_EQ(content.WwDevUrl, "http://127.0.0.1:8765/content?g={0}&v={1}&cn={2}&t={3}&s={4}");
    EXPECT_EQ(content.CnDevUrl, content.WwDevUrl);
    EXPECT_EQ(content.WwProdUrl, "https://content.orvix-pads.example/content?g={0}&v={1}&cn={2}&t={3}&s={4}");
    EXPECT_EQ(content.CnProdUrl,
              "https://content.orvix-pads-cn.example/content?g={0}&v={1}&cn={2}&t={3}&s={4}");
    EXPECT_EQ(urls.at("abtest_url").WwDevUrl, "http://127.0.0.1:8765/v1");
    EXPECT_EQ(urls.at("events_url").CnProdUrl, "https://events.orvix-pads-cn.example/ev");
    EXPECT_EQ(urls.at("remote_url").WwProdUrl, "https://remote.orvix-pads.example/remote-config");
    EXPECT_EQ(urls.at("ping_url").CnProdUrl, urls.at("ping_url").WwProdUrl);
    EXPECT_EQ(urls.at("orvix_files_url").WwDevUrl, "http://127.0.0.1:8765/");

    // A development build in China uses the worldwide development back end.
    UrlLibrary devChina(urls, false, true == false);
    for (const auto& [key, pack] : urls) EXPECT_EQ(devChina.GetUrl(key), pack.WwDevUrl) << key;
}

TEST_F(AppUrlTableTest, BackEndPortIsASettingOfTheEnvironment) {
    auto env = [](const std::string& name) -> std::optional<std::string> {
        if (name == "ORVIX_CONFIG_DEVELOPMENT_BACKEND_PORT") return "9911";
        return std::nullopt;
    };
    const auto urls = AppUrlTable::LoadAllUrls(AppConfig::Load(env));
    EXPECT_EQ(urls.at("ping_url").WwDevUrl, "http://127.0.0.1:9911/ping");
    EXPECT_EQ(urls.at("ping_url").WwProdUrl, "https://session.orvix-pads.example/ping");
}

}  // namespace
