/*
 * Checks that the device facts come from the machine, the environment or a fixed default until a
 * test sets a value, and from the set value afterwards. Set values are static state shared by the
 * whole process, so the fixture resets them after each test to keep one test's locale or model out
 * of the next. Three functions parse locale text, and one table checks them together.
 */
#include "platform/android/DeviceFacts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace platform::android;

namespace {

class DeviceFactsTest : public ::testing::Test {
protected:
    void TearDown() override { DeviceFacts::Reset(); }
};

TEST_F(DeviceFactsTest, LocaleTextsMapToLanguageAndCountry) {
    struct Case {
        const char* locale;
        SystemLanguage language;
        const char* code;
        const char* country;
    };
    // A numeric region is no country, so es_419 gives Spanish with an empty country. An unknown
    // language keeps its code and country, as tlh_XX shows, while C, POSIX and empty text mean
    // English with both codes empty.
    const Case cases[] = {
        {"fr_FR.UTF-8", SystemLanguage::French, "fr", "FR"},
        {"pt_BR.UTF-8@euro", SystemLanguage::Portuguese, "pt", "BR"},
        {"de", SystemLanguage::German, "de", ""},
        {"en-US", SystemLanguage::English, "en", "US"},
        {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified, "zh", "CN"},
        {"zh_TW", SystemLanguage::ChineseTraditional, "zh", "TW"},
        {"zh", SystemLanguage::Chinese, "zh", ""},
        {"he_IL", SystemLanguage::Hebrew, "he", "IL"},
        {"id_ID", SystemLanguage::Indonesian, "id", "ID"},
        {"nb_NO", SystemLanguage::Norwegian, "nb", "NO"},
        {"sr_RS@latin", SystemLanguage::SerboCroatian, "sr", "RS"},
        {"es_419", SystemLanguage::Spanish, "es", ""},
        {"tlh_XX", SystemLanguage::Unknown, "tlh", "XX"},
        {"C", SystemLanguage::English, "", ""},
        {"POSIX", SystemLanguage::English, "", ""},
        {"", SystemLanguage::English, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DeviceFacts::LanguageFromLocale(c.locale), c.language) << c.locale;
        EXPECT_EQ(DeviceFacts::LanguageCodeFromLocale(c.locale), c.code) << c.locale;
        EXPECT_EQ(DeviceFacts::CountryFromLocale(c.locale), c.country) << c.locale;
    }
}

TEST_F(DeviceFactsTest, LocaleComesFromTheEnvironmentUnlessSet) {
    const char* saved = std::getenv("LC_ALL");
    // Copied, because the setenv below may invalidate the pointer that getenv returned.
    std::string keep = saved ? saved : "";
    ::setenv("LC_ALL", "it_IT.UTF-8", 1);
    EXPECT_EQ(DeviceFacts::Language(), SystemLanguage::Italian);
    EXPECT_EQ(DeviceFacts::LocaleCountry(), "IT");
    // LC_ALL still says Italian here, so a Japanese answer shows that the set locale wins.
    DeviceFacts::SetLocale("ja_JP");
    EXPECT_EQ(DeviceFacts::Language(), SystemLanguage::Japanese);
    if (saved)
        ::setenv("LC_ALL", keep.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
}

TEST_F(DeviceFactsTest, ScreenIsReadFromItsSourceAtEveryCall) {
    EXPECT_EQ(DeviceFacts::Screen().width, 1080);
    EXPECT_EQ(DeviceFacts::Screen().height, 1920);
    EXPECT_EQ(DeviceFacts::Screen().dpi, 420.0f);
    int width = 800;
    // The source captures the local by reference, so changing width is enough for the later read
    // to give 1280.
    DeviceFacts::SetScreenSource([&] { return ScreenMetrics{width, 1280, 160.0f}; });
    EXPECT_EQ(DeviceFacts::Screen().width, 800);
    width = 1280;
    EXPECT_EQ(DeviceFacts::Screen().width, 1280);
}

TEST_F(DeviceFactsTest, ModelIsTheMachinesUnlessSet) {
    EXPECT_FALSE(DeviceFacts::Model().empty());
    DeviceFacts::SetModel("Pixel Test");
    EXPECT_EQ(DeviceFacts::Model(), "Pixel Test");
}

TEST_F(DeviceFactsTest, MemorySizes) {
    EXPECT_GT(DeviceFacts::SystemMemorySize(), 0);
    EXPECT_EQ(DeviceFacts::GraphicsMemorySize(), 2048);
    DeviceFacts::SetSystemMemorySize(1000);
    DeviceFacts::SetGraphicsMemorySize(256);
    EXPECT_EQ(DeviceFacts::SystemMemorySize(), 1000);
    EXPECT_EQ(DeviceFacts::GraphicsMemorySize(), 256);
}

TEST_F(DeviceFactsTest, RegionNamesInEnglish) {
    EXPECT_EQ(DeviceFacts::EnglishRegionName("FR"), "France");
    EXPECT_EQ(DeviceFacts::EnglishRegionName("us"), "United States");
    EXPECT_EQ(DeviceFacts::EnglishRegionName("XX"), std::nullopt);
    EXPECT_EQ(DeviceFacts::EnglishRegionName(""), std::nullopt);

    // Damaged region data is logged and answers nothing, never throws.
    auto file = std::filesystem::temp_directory_path() / "orvix-regions-damaged.json";
    // The temporary stream closes at the end of this statement, so the cut-off JSON is on disk
    // before it is read. FR was found above, so an empty answer now also shows that the new file
    // replaces the earlier data.
    std::ofstream(file) << "{\"3166-1\": [";
    DeviceFacts::SetRegionDataFile(file.string());
    EXPECT_EQ(DeviceFacts::EnglishRegionName("FR"), std::nullopt);
    std::filesystem::remove(file);
}

}  // namespace
