/*
 * Checks how a value is found for an environment and a distribution: in the packaged texts, in
 * override variables and through ${...} references. Each test builds its own AppConfig and hands
 * it a reader backed by a map in place of real variables. A missing value makes Get throw, while
 * Find returns an empty optional. The fixture's log shows which texts were refused and that no
 * value leaked into a message.
 */
#include "foundation/base/AppConfig.h"

#include <gtest/gtest.h>

#include "engine/core/Exception.h"
#include "engine/testing/EngineTest.h"

using namespace Orvix::Kit::BaseKit;

namespace {

using E = ConfigEnvironment;
using D = ConfigDistribution;

class AppConfigTest : public engine::testing::EngineTest {
protected:
    // The map is captured by copy, so the reader stays valid after the argument is gone. A name
    // that is not in the map gives nullopt, which differs from a variable set to an empty text.
    static AppConfig::EnvironmentReader Env(std::map<std::string, std::string> vars) {
        return [vars](const std::string& name) -> std::optional<std::string> {
            auto it = vars.find(name);
            if (it == vars.end()) return std::nullopt;
            return it->second;
        };
    }
};

TEST_F(AppConfigTest, PackagedValues) {
    const AppConfig config = AppConfig::Load(Env({}));
    EXPECT_EQ(config.Get(E::Production, D::WorldWide, "app_id"), "stompwell");
    EXPECT_EQ(config.Get(E::Development, D::China, "app_id"), "stompwell_china");
    EXPECT_EQ(config.Get(E::Development, D::China, "gcp_id"), "stompwell-china");
    // The app tokens do not depend on the environment; each is 64 letters and digits.
    for (auto dist : {D::WorldWide, D::China}) {
        for (auto key : {"app_token_android", "app_token_ios"}) {
            const std::string token = config.Get(E::Production, dist, key);
            EXPECT_EQ(token, config.Get(E::Development, dist, key));
            EXPECT_EQ(token.size(), 64u);
            EXPECT_EQ(
                token.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"),
                std::string::npos);
        }
    }
    // The distribution does change the token, so a lookup that ignored it would pass the loop
    // above and fail here.
    EXPECT_NE(config.Get(E::Production, D::WorldWide, "app_token_android"),
              config.Get(E::Production, D::China, "app_token_android"));
    EXPECT_EQ(config.Get(E::Production, D::WorldWide, "max_sdk_key").size(), 86u);
    EXPECT_EQ(config.Get(E::Production, D::WorldWide, "ad_unit_SWL_banner_android"), "6d83b1f7a0c29e45");
    // The text ERROR is the stored value itself: Get returns it like any other, and the check at
    // the end still expects an empty error log.
    EXPECT_EQ(config.Get(E::Development, D::WorldWide, "demo_app_key"), "ERROR");
    EXPECT_EQ(config.Get(E::Development, D::WorldWide, "appsflyer_dev_key").size(), 22u);
    EXPECT_EQ(config.Get(E::Production, D::WorldWide, "amplitude_api_key").size(), 32u);
    EXPECT_NE(config.Get(E::Production, D::WorldWide, "amplitude_api_key"),
              config.Get(E::Development, D::WorldWide, "amplitude_api_key"));
    EXPECT_TRUE(log.Errors().empty());
}

// The key is upper-cased behind an optional environment and an optional distribution part.
// Production/China has a name with both parts and takes it; Production/WorldWide falls back to the
// PRODUCTION name, Development/China to the CHINA name, and Development/WorldWide matches only the
// name without either part.
TEST_F(AppConfigTest, EnvironmentOverridesFromTheNarrowestName) {
    const AppConfig config =
        AppConfig::Load(Env({{"ORVIX_CONFIG_APP_ID", "everywhere"},
                             {"ORVIX_CONFIG_CHINA_APP_ID", "china"},
                             {"ORVIX_CONFIG_PRODUCTION_APP_ID", "production"},
                             {"ORVIX_CONFIG_PRODUCTION_CHINA_APP_ID", "production-china"}}));
    EXPECT_EQ(config.Get(E::Production, D::China, "app_id"), "production-china");
    EXPECT_EQ(config.Get(E::Production, D::WorldWide, "app_id"), "production");
    EXPECT_EQ(config.Get(E::Development, D::China, "app_id"), "china");
    EXPECT_EQ(config.Get(E::Development, D::WorldWide, "app_id"), "everywhere");
}

TEST_F(AppConfigTest, BadFilesAreLoggedWithoutTheirValues) {
    AppConfig::Texts texts;
    // The array under "list" is no usable value, so Find gives nullopt for it, yet the token in
    // the same object is still read.
    texts.development = R"({"shared": {"a": "x", "token": "s3cr3t-value", "list": [1]}})";
    texts.production = R"({"shared": {"token": "s3cr3t-prod"})";  // truncated
    texts.common = R"([1, 2])";
    // The value lacks its quotes, so parsing stops on the value itself, where a parser message
    // could easily quote it. The object is built only for what it logs, which the log check below
    // covers.
    const AppConfig leaky = AppConfig::FromTexts({R"({"shared": {"token": s3cr3t}})", {}, {}}, Env({}));
    const AppConfig config = AppConfig::FromTexts(texts, Env({}));
    EXPECT_EQ(config.Get(E::Development, D::WorldWide, "token"), "s3cr3t-value");
    EXPECT_EQ(config.Find(E::Production, D::WorldWide, "token"), std::nullopt);
    EXPECT_EQ(config.Find(E::Development, D::WorldWide, "list"), std::nullopt);
    EXPECT_TRUE(log.ContainsError("configuration asset unreadable: config/production.json"));
    EXPECT_TRUE(log.ContainsError("configuration asset unreadable: config/common.json"));
    EXPECT_FALSE(log.Contains("s3cr3t"));
    try {
        config.Get(E::Production, D::China, "token");
        FAIL();
    } catch (const ::engine::Exception& e) {
        // The message names the environment, distribution and key that were asked for, and no
        // value.
        EXPECT_STREQ(e.what(), "Missing configuration value production/china/token");
    }
}

TEST_F(AppConfigTest, ReferencesExpandAndLoopsEnd) {
    AppConfig::Texts texts;
    texts.development = R"({"shared": {"host": "h", "url": "http://${host}/${path}", "path": "p",
                            "loop": "${loop}", "dangling": "${nothing}"}})";
    const AppConfig config =
        AppConfig::FromTexts(texts, Env({{"ORVIX_CONFIG_DEVELOPMENT_HOST", "override"}}));
    EXPECT_EQ(config.Get(E::Development, D::WorldWide, "url"), "http://override/p");
    EXPECT_EQ(config.Find(E::Development, D::WorldWide, "loop"), std::nullopt);
    EXPECT_EQ(config.Find(E::Development, D::WorldWide, "dangling"), std::nullopt);
}

}  // namespace
