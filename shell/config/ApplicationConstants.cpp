/*
 * Answers the app's questions about ids, keys and hosts from one AppConfig, and picks a quality
 * level from the device's memory. The configuration is loaded at the first question and shared by
 * the process until UseConfig replaces it. The lookups turn their flags into an environment and a
 * distribution: Get serves most values, while Find is used for those that may be absent.
 */
#include "shell/config/ApplicationConstants.h"

#include "engine/core/Exception.h"
#include "platform/android/DeviceFacts.h"

namespace StompwellScripts::ApplicationPackage {

namespace {
using Orvix::Kit::BaseKit::AppConfig;
using Orvix::Kit::BaseKit::ConfigDistribution;
using Orvix::Kit::BaseKit::ConfigEnvironment;
namespace Keys = Orvix::Kit::BaseKit::AppConfigKeys;

// A static inside the function is built at first use, so it is ready even if another static object
// asks for it during startup. Callers get a reference and can replace the content.
std::optional<AppConfig>& Stored() {
    static std::optional<AppConfig> config;
    return config;
}

ConfigDistribution Dist(bool isWorldWide) {
    return isWorldWide ? ConfigDistribution::WorldWide : ConfigDistribution::China;
}
ConfigEnvironment Env(bool prod) {
    return prod ? ConfigEnvironment::Production : ConfigEnvironment::Development;
}
}  // namespace

// The reference points into the shared optional, so it must not be kept across a call to
// UseConfig.
const AppConfig& ApplicationConstants::Config() {
    if (!Stored()) Stored() = AppConfig::Load();
    return *Stored();
}

// Passing nullopt empties the store, and the next Config() call then loads the configuration
// afresh.
void ApplicationConstants::UseConfig(std::optional<AppConfig> config) {
    Stored() = std::move(config);
}

void ApplicationConstants::UseDevelopmentBackendPort(int port) {
    // The lookup answers one name and reports every other as absent, so port 8080 gives "8080" for
    // the backend port. The result replaces the whole shared configuration.
    UseConfig(AppConfig::Load([port](const std::string& name) -> std::optional<std::string> {
        if (name == "ORVIX_CONFIG_DEVELOPMENT_BACKEND_PORT") return std::to_string(port);
        return std::nullopt;
    }));
}

// Takes the production value in every build; only the distribution varies. The app id and app
// token follow the same rule.
std::string ApplicationConstants::ChooseGcpId(bool isWorldWide) {
    return Config().Get(ConfigEnvironment::Production, Dist(isWorldWide), Keys::GcpId);
}

std::string ApplicationConstants::ChooseAppId(bool isWorldWide) {
    return Config().Get(ConfigEnvironment::Production, Dist(isWorldWide), Keys::AppId);
}

std::string ApplicationConstants::ChooseAppToken(bool isWorldWide, bool android) {
    return Config().Get(ConfigEnvironment::Production, Dist(isWorldWide),
                        android ? Keys::AppTokenAndroid : Keys::AppTokenIos);
}

// Production has no upload host by design of this function, whatever is configured. In development
// an unset host also comes back as nullopt, so callers handle both alike.
std::optional<std::string> ApplicationConstants::SdkUploadHost(bool prod) {
    if (prod) return std::nullopt;
    return Config().Find(ConfigEnvironment::Development, ConfigDistribution::WorldWide, "sdk_upload_host");
}

std::string ApplicationConstants::ChooseAmplitudeProjectIdKey(bool /*android*/, bool prod) {
    return Config().Get(Env(prod), ConfigDistribution::WorldWide, Keys::AmplitudeProjectId);
}

std::string ApplicationConstants::ChooseAmplitudeApiKey(bool /*android*/, bool prod) {
    return Config().Get(Env(prod), ConfigDistribution::WorldWide, Keys::AmplitudeApiKey);
}

std::string ApplicationConstants::AppsFlyerDevKey() {
    return Config().Get(ConfigEnvironment::Production, ConfigDistribution::WorldWide, Keys::AppsFlyerDevKey);
}

std::string ApplicationConstants::IosStoreId() {
    return Config().Get(ConfigEnvironment::Production, ConfigDistribution::WorldWide, Keys::IosStoreId);
}

// An unset group becomes an empty string, so callers cannot tell it from one configured as empty.
// The ad mediation key behaves the same way.
std::string ApplicationConstants::IosAppGroup() {
    return Config()
        .Find(ConfigEnvironment::Production, ConfigDistribution::WorldWide, "ios_app_group")
        .value_or("");
}

std::string ApplicationConstants::AdMediationSdkKey() {
    return Config()
        .Find(ConfigEnvironment::Production, ConfigDistribution::WorldWide, "max_sdk_key")
        .value_or("");
}

QualityManagerStatic::QualityManagerStatic()
    : QualityManagerStatic(platform::android::DeviceFacts::SystemMemorySize(),
                           platform::android::DeviceFacts::GraphicsMemorySize()) {}

// Both limits must be met, and only the first includes its bound: 1000 MB of system with 257 MB of
// graphics memory is Normal, while 1000 with 256, or 999 with 4096, is Low.
QualityManagerStatic::QualityManagerStatic(int systemMemoryMb, int graphicsMemoryMb)
    : _option(systemMemoryMb >= 1000 && graphicsMemoryMb > 256 ? QualityOption::Normal : QualityOption::Low) {
}

int QualityManagerStatic::TargetFrameRate(QualityOption option) {
    switch (option) {
        case QualityOption::Low:
            return 50;
        case QualityOption::Normal:
            return 60;
    }
    // Reached only by a value outside the enum, such as a cast integer. Leaving out a default case
    // lets compilers warn when a new option has no rate.
    throw engine::ArgumentOutOfRangeException("unknown quality option", "qualityOption");
}

}  // namespace StompwellScripts::ApplicationPackage
