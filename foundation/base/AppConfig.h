#pragma once
// The app's per-environment settings: back-end hosts, app ids, tokens and SDK keys, read from the
// assets "config/development.json", "config/production.json" and "config/common.json".
//
// Each file has the sections "shared", "worldwide" and "china". A value is looked up, first hit
// wins, in the process environment:
//   ORVIX_CONFIG_<ENV>_<DIST>_<KEY>, ORVIX_CONFIG_<ENV>_<KEY>, ORVIX_CONFIG_<DIST>_<KEY>,
//   ORVIX_CONFIG_<KEY>      (upper case: ORVIX_CONFIG_DEVELOPMENT_BACKEND_PORT=9000)
// then in the environment's file (its distribution's section, then "shared"), then in the common
// file the same way. "${name}" inside a value is replaced by the value of name.
//
// The values hold secrets: they are never logged; errors name the key only.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Orvix::Kit::BaseKit {

enum class ConfigEnvironment { Development, Production };
enum class ConfigDistribution { WorldWide, China };

namespace AppConfigKeys {
inline constexpr std::string_view ContentHost = "content_host";
inline constexpr std::string_view AbTestHost = "abtest_host";
inline constexpr std::string_view EventsHost = "events_host";
inline constexpr std::string_view RemoteHost = "remote_host";
inline constexpr std::string_view PingHost = "ping_host";
inline constexpr std::string_view FilesUrl = "files_url";
inline constexpr std::string_view DynamicScreensUrl = "dynamic_screens_url";
inline constexpr std::string_view UsersApiUrl = "users_api_url";
inline constexpr std::string_view AccountAuthUrl = "account_auth_url";
inline constexpr std::string_view AccountApiUrl = "account_api_url";
inline constexpr std::string_view MessagingUrl = "messaging_url";
inline constexpr std::string_view GcpId = "gcp_id";
inline constexpr std::string_view AppId = "app_id";
inline constexpr std::string_view AppTokenAndroid = "app_token_android";
inline constexpr std::string_view AppTokenIos = "app_token_ios";
inline constexpr std::string_view AmplitudeProjectId = "amplitude_project_id";
inline constexpr std::string_view AmplitudeApiKey = "amplitude_api_key";
inline constexpr std::string_view AppsFlyerDevKey = "appsflyer_dev_key";
inline constexpr std::string_view IosStoreId = "ios_store_id";
inline constexpr std::string_view IosAppGroup = "ios_app_group";
inline constexpr std::string_view MaxSdkKey = "max_sdk_key";
inline constexpr std::string_view DemoAppKey = "demo_app_key";
inline constexpr std::string_view DemoIosStoreId = "demo_ios_store_id";
// "ad_unit_" + placement name + "_android" or "_ios".
inline constexpr std::string_view AdUnitPrefix = "ad_unit_";
}  // namespace AppConfigKeys

class AppConfig {
public:
    using EnvironmentReader = std::function<std::optional<std::string>(const std::string& name)>;
    struct Texts {
        std::optional<std::string> development;
        std::optional<std::string> production;
        std::optional<std::string> common;
    };

    // The process environment.
    static EnvironmentReader ProcessEnvironment();

    // Reads the three assets; a missing or damaged one is logged and contributes nothing.
    static AppConfig Load(EnvironmentReader environment = ProcessEnvironment());
    static AppConfig FromTexts(const Texts& texts, EnvironmentReader environment = ProcessEnvironment());

    std::optional<std::string> Find(ConfigEnvironment env, ConfigDistribution dist,
                                    std::string_view key) const;
    // Throws a general exception "Missing configuration value <env>/<dist>/<key>" when absent.
    std::string Get(ConfigEnvironment env, ConfigDistribution dist, std::string_view key) const;

    static std::string VariableName(std::optional<ConfigEnvironment> env,
                                    std::optional<ConfigDistribution> dist, std::string_view key);

private:
    using Section = std::map<std::string, std::string, std::less<>>;
    struct File {
        Section shared, worldwide, china;
    };

    std::optional<std::string> Raw(ConfigEnvironment env, ConfigDistribution dist,
                                   std::string_view key) const;
    std::optional<std::string> Expand(ConfigEnvironment env, ConfigDistribution dist, std::string value,
                                      int depth) const;
    static File Parse(const std::optional<std::string>& text, std::string_view name);

    File development_, production_, common_;
    EnvironmentReader environment_;
};

std::string_view ToString(ConfigEnvironment env);
std::string_view ToString(ConfigDistribution dist);

}  // namespace Orvix::Kit::BaseKit
