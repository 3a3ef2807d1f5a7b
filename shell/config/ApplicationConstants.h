#pragma once
// The back-end identifiers and keys of the app, read from the app's configuration, and the
// frame-rate choice by device memory.
#include <optional>
#include <string>

#include "foundation/base/AppConfig.h"

namespace StompwellScripts::ApplicationPackage {

class ApplicationConstants {
public:
    static std::string ChooseGcpId(bool isWorldWide);
    static std::string ChooseAppId(bool isWorldWide);
    static std::string ChooseAppToken(bool isWorldWide, bool android);
    static std::string ChooseAmplitudeProjectIdKey(bool android, bool prod);
    static std::string ChooseAmplitudeApiKey(bool android, bool prod);
    static std::string AppsFlyerDevKey();
    static std::string IosStoreId();
    static std::string IosAppGroup();
    static std::string AdMediationSdkKey();
    // Where the SDK stand-ins send what they are given (the local back end); development only.
    static std::optional<std::string> SdkUploadHost(bool prod);

    // The configuration every choice reads; loaded from the assets on first use.
    static const Orvix::Kit::BaseKit::AppConfig& Config();
    static void UseConfig(std::optional<Orvix::Kit::BaseKit::AppConfig> config);
    // The assets' configuration with the development back end on another port (tests and
    // benchmarks start their own back end).
    static void UseDevelopmentBackendPort(int port);
};

enum class QualityOption { Low = 0, Normal = 1 };

class QualityManager {
public:
    virtual ~QualityManager() = default;
    virtual QualityOption GetQualityOption() const = 0;
};

// Normal with at least 1000 MB of system memory and more than 256 MB of graphics memory.
class QualityManagerStatic final : public QualityManager {
public:
    QualityManagerStatic();
    QualityManagerStatic(int systemMemoryMb, int graphicsMemoryMb);
    QualityOption GetQualityOption() const override { return _option; }
    // 50 for Low, 60 for Normal.
    static int TargetFrameRate(QualityOption option);

private:
    QualityOption _option;
};

}  // namespace StompwellScripts::ApplicationPackage
