/*
 * Checks what is derived from raw platform facts: screen ratio and quality, language code, country
 * name, and which store and country distribution apply. Most tests set a fact through DeviceFacts
 * and read the result back from a DeviceManagerImpl; the market tests use a subclass that fixes
 * the runtime. DeviceFacts and the bridge's class registrations are static and shared by all
 * tests, so whatever a test changes there has to be undone.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"
#include "foundation/base/DeviceManagerImpl.h"
#include "foundation/base/DeviceModule.h"
#include "foundation/base/LocalizationUtils.h"
#include "foundation/base/MarketDistributionBehaviour.h"
#include "platform/android/DeviceFacts.h"
#include "platform/android/JavaBridge.h"
#include "platform/android/PlatformClasses.h"

using namespace Orvix::Kit::BaseKit;
using namespace Orvix::Kit::BaseKit::Devices;
using namespace Orvix::Kit::BaseKit::MarketDistributions;
using Orvix::Kit::BaseKit::Utils::LocalizationUtils;
using platform::android::DeviceFacts;
using platform::android::ScreenMetrics;
using platform::android::SystemLanguage;

namespace {

class DeviceFactsKitTest : public engine::testing::EngineTest {
protected:
    // A screen, locale or model set by one test would otherwise still be in force for the next.
    void TearDown() override { DeviceFacts::Reset(); }
    // Replaces the screen source with one that returns these numbers, captured by copy. The
    // default density lies above the 400 limit and suits tests that look only at the size.
    static void Screen(int w, int h, float dpi = 420.0f) {
        DeviceFacts::SetScreenSource([=] { return ScreenMetrics{w, h, dpi}; });
    }
};

// The ratio is the longer side over the shorter, so swapping the sides must not change it. Both
// limits are inclusive: 1.9 and more is 18_9, 1.7 and more is 16_9, and anything less is 4_3, as
// 1699/1000 = 1.699 shows.
TEST_F(DeviceFactsKitTest, ScreenRatioThresholdsInBothOrientations) {
    struct Case {
        int w, h;
        ScreenRatio ratio;
    };
    // The exact limits also pin the number types: 1.9 as a float is slightly less than 1.9 as a
    // double, so a float ratio compared with a double limit would turn 1000x1900 into 16_9.
    const Case cases[] = {
        {1080, 1920, ScreenRatio::ratio_16_9},  // 1.78
        {1536, 2048, ScreenRatio::ratio_4_3},   // 1.33
        {1080, 2340, ScreenRatio::ratio_18_9},  // 2.17
        {1000, 1700, ScreenRatio::ratio_16_9},  // exactly 1.7
        {1000, 1900, ScreenRatio::ratio_18_9},  // exactly 1.9
        {1000, 1699, ScreenRatio::ratio_4_3},  {1000, 1899, ScreenRatio::ratio_16_9},
        {1000, 1000, ScreenRatio::ratio_4_3},
    };
    // One object serves all cases, so the screen has to be read at each call and not kept from the
    // first.
    DeviceManagerImpl device("Pixel", "FR");
    for (const auto& c : cases) {
        Screen(c.w, c.h);
        EXPECT_EQ(device.GetScreenRatio(), c.ratio) << c.w << "x" << c.h;
        Screen(c.h, c.w);
        EXPECT_EQ(device.GetScreenRatio(), c.ratio) << c.h << "x" << c.w;
    }
    Screen(1920, 1080);
    EXPECT_TRUE(device.IsLandscape());
    Screen(1080, 1920);
    EXPECT_FALSE(device.IsLandscape());
}

// These limits are exclusive, unlike those of the ratio: above 400 is Good, above 200 is Average,
// the rest is Poor. So 400.0 is still Average and 400.5 is Good.
TEST_F(DeviceFactsKitTest, DensityThresholds) {
    struct Case {
        float dpi;
        ScreenQuality quality;
    };
    const Case cases[] = {{480.0f, ScreenQuality::Good},    {400.5f, ScreenQuality::Good},
                          {400.0f, ScreenQuality::Average}, {200.5f, ScreenQuality::Average},
                          {200.0f, ScreenQuality::Poor},    {120.0f, ScreenQuality::Poor}};
    DeviceManagerImpl device("Pixel", "");
    for (const auto& c : cases) {
        Screen(1080, 1920, c.dpi);
        EXPECT_EQ(device.ReadScreenQuality(), c.quality) << c.dpi;
    }
}

TEST_F(DeviceFactsKitTest, LanguageTable) {
    struct Case {
        int value;
        const char* code;
    };
    // Values 40 and 41 share one code. 42, 99 and -1 lie outside the table and fall back to "en".
    // "iw" and "in" are the older codes of Hebrew and Indonesian and are expected in that form.
    const Case cases[] = {{0, "af"},  {3, "by"},  {10, "en"}, {14, "fr"}, {17, "iw"}, {20, "in"}, {28, "pt"},
                          {31, "sh"}, {39, "vi"}, {40, "zh"}, {41, "zh"}, {42, "en"}, {99, "en"}, {-1, "en"}};
    for (const auto& c : cases)
        EXPECT_EQ(LocalizationUtils::GetISOCodeForLanguage(static_cast<SystemLanguage>(c.value)), c.code)
            << c.value;
}

TEST_F(DeviceFactsKitTest, LanguageCodeAndCountryName) {
    DeviceFacts::SetLocale("pt_BR.UTF-8");
    EXPECT_EQ(DeviceManagerImpl("Pixel", "BR").GetLangCode(), "pt-BR");
    EXPECT_EQ(DeviceManagerImpl("Pixel", "BR").GetDeviceCountryName(), "Brazil");

    // No country: the bare code and the name of region US.
    EXPECT_EQ(DeviceManagerImpl("Pixel", "").GetLangCode(), "pt");
    EXPECT_EQ(DeviceManagerImpl("Pixel", "").GetDeviceCountryName(), "United States");
    // An unknown region falls back just as an empty one does.
    EXPECT_EQ(DeviceManagerImpl("Pixel", "ZZ").GetDeviceCountryName(), "United States");

    // The system language is read at each call.
    DeviceFacts::SetLocale("fr_FR");
    // The language comes from the locale but the region from the constructor: locale fr_FR with
    // country BR gives fr-BR, not fr-FR.
    EXPECT_EQ(DeviceManagerImpl("Pixel", "BR").GetLangCode(), "fr-BR");
}

TEST_F(DeviceFactsKitTest, ModuleReadsModelAndCountryThroughTheBridge) {
    DeviceFacts::SetModel("Test Phone");
    DeviceFacts::SetLocale("de_at.UTF-8");
    DeviceFacts::SetSdkInt(33);
    // The model and country go into the manager when it is built, so the facts are set before this
    // call.
    auto device = DeviceModule().ProvideDeviceManager();
    EXPECT_EQ(device->GetDeviceType(), "Test Phone");
    // The region is cut out of "de_at.UTF-8" and upper-cased; the match for China is
    // case-sensitive and relies on that form.
    EXPECT_EQ(device->GetDeviceCountryCode(), "AT");
    EXPECT_EQ(device->GetDeviceVersion(), "33");
    EXPECT_EQ(device->GetRuntimeType(), RuntimeType::Android);
    EXPECT_EQ(device->GetDeviceTarget(), DeviceTarget::Android);
    EXPECT_FALSE(device->IsEditor());

    DeviceFacts::SetLocale("C");
    // A locale without a region gives an empty country, not a default one.
    EXPECT_EQ(DeviceModule().ProvideDeviceManager()->GetDeviceCountryCode(), "");
}

TEST_F(DeviceFactsKitTest, BridgeFailureOfTheOsVersionPassesOn) {
    // Takes the class away from the shared registry, so reading the version fails in the bridge;
    // the exception must reach the caller rather than become an empty version.
    platform::android::JavaBridge::Unregister("android.os.Build$VERSION");
    EXPECT_THROW(DeviceManagerImpl("Pixel", "").GetDeviceVersion(), platform::android::JavaException);
    // TearDown does not restore the registry, so it is done here. EXPECT_THROW does not leave the
    // test when it fails, so this line is reached either way.
    platform::android::RegisterPlatformClasses();
    EXPECT_NO_THROW(DeviceManagerImpl("Pixel", "").GetDeviceVersion());
}

// Fixes only the runtime, since DeviceManagerImpl itself reports Android; the country still goes
// through the base class.
class FixedDevice : public DeviceManagerImpl {
public:
    FixedDevice(std::string country, RuntimeType runtime)
        : DeviceManagerImpl("Pixel", std::move(country)), runtime_(runtime) {}
    RuntimeType GetRuntimeType() const override { return runtime_; }

private:
    RuntimeType runtime_;
};

TEST_F(DeviceFactsKitTest, MarketDistributionPairing) {
    // Compared in full with both the exception and the log entry, so a change to the text, even in
    // spacing, has to be made here too.
    const std::string message =
        "Impossible runTime type and storeDistribution. Please do not forget to set thedrop down in the "
        "ApplicationGraph > StoreDistributionBehaviour";
    struct Case {
        RuntimeType runtime;
        StoreDistribution store;
        bool valid;
    };
    // Android goes only with Google and Ios only with Apple, while Editor accepts both stores and
    // NotSupported neither.
    const Case cases[] = {
        {RuntimeType::Android, StoreDistribution::Google, true},
        {RuntimeType::Android, StoreDistribution::Apple, false},
        {RuntimeType::Ios, StoreDistribution::Apple, true},
        {RuntimeType::Ios, StoreDistribution::Google, false},
        {RuntimeType::Editor, StoreDistribution::Google, true},
        {RuntimeType::Editor, StoreDistribution::Apple, true},
        {RuntimeType::NotSupported, StoreDistribution::Google, false},
        {RuntimeType::NotSupported, StoreDistribution::Apple, false},
    };
    auto* object = engine::GameObject::Create("Launch");
    auto* market = object->AddComponent<MarketDistributionBehaviour>();
    EXPECT_EQ(market->distribution, StoreDistribution::Google);
    for (const auto& c : cases) {
        // Cleared for each case, so the comparison below with a list of one proves that the
        // message is logged exactly once.
        log.Clear();
        FixedDevice device("FR", c.runtime);
        market->distribution = c.store;
        if (c.valid) {
            EXPECT_NO_THROW(market->Init(&device));
            EXPECT_TRUE(log.Errors().empty());
        } else {
            try {
                market->Init(&device);
                ADD_FAILURE() << "no throw for " << ToString(c.runtime) << "/" << ToString(c.store);
            } catch (const engine::Exception& e) {
                EXPECT_EQ(e.what(), message);
            }
            EXPECT_EQ(log.Errors(), std::vector<std::string>{message});
        }
    }
    FixedDevice device("FR", RuntimeType::Android);
    // A value outside the enum is told apart from a bad pair by its exception type.
    market->distribution = static_cast<StoreDistribution>(7);
    EXPECT_THROW(market->Init(&device), engine::ArgumentOutOfRangeException);
}

TEST_F(DeviceFactsKitTest, ChinaDistributionFollowsTheCountryCodeExactly) {
    auto* market = engine::GameObject::Create("Launch")->AddComponent<MarketDistributionBehaviour>();
    for (auto [country, expected] :
         {std::pair{"CN", CountryDistribution::China}, std::pair{"cn", CountryDistribution::WorldWide},
          std::pair{"FR", CountryDistribution::WorldWide}, std::pair{"", CountryDistribution::WorldWide}}) {
        // The Editor runtime accepts both stores, so the inner loop can show that the store has no
        // influence on the country result. Init runs again on the same component each time and
        // must replace the earlier answer.
        FixedDevice device(country, RuntimeType::Editor);
        for (auto store : {StoreDistribution::Google, StoreDistribution::Apple}) {
            market->distribution = store;
            market->Init(&device);
            EXPECT_EQ(market->GetCountryDistribution(), expected) << country;
            EXPECT_EQ(market->GetStoreDistribution(), store);
        }
    }
}

}  // namespace
