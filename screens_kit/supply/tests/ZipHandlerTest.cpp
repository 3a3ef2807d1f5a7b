/*
 * Checks how a device is matched to a variant, and when a package is unpacked, reused or refused.
 * Packages are built in memory by the fixture and handed to ExtractDynamicViewZip; the tests then
 * look at the page texts, the patch index and the files left on disk. Pages are held by the
 * handler while the folder outlasts it, so a second handler on the same folder plays the part of a
 * later start.
 */
#include "screens_kit/supply/ZipHandler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "engine/io/File.h"
#include "engine/testing/EngineTest.h"
#include "screens_kit/supply/tests/PackageFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace Orvix::Kit::DynamicView;
using namespace screens_testing;

// The family must match first. A set for the device's own country comes before the "any" set, and
// the language is then looked for only in the set chosen: "de_AT" finds no set for AT, and the
// "any" set has no German, so it gets English at index 1, not the German of DE at index 0.
TEST(ChooseVariantTest, CountryThenWholeLocaleThenLanguageThenEnglish) {
    // The expected results are positions in this list, and its order decides ties: "pt_AO" matches
    // both Portuguese rows by language and gets index 2, the earlier one. Adding or moving a row
    // shifts the numbers below.
    const std::vector<PatchCombination> combinations = {
        {"android_16_9", "DE", "de", "de_DE.zip"},     // 0
        {"android_16_9", "any", "en", "en.zip"},       // 1
        {"android_16_9", "any", "pt_PT", "ptPT.zip"},  // 2
        {"android_16_9", "any", "pt_BR", "ptBR.zip"},  // 3
        {"android_16_9", "any", "fr", "fr.zip"},       // 4
        {"android_4_3", "any", "any", "tablet.zip"},   // 5
    };
    struct Case {
        const char* family;
        const char* locale;
        const char* country;
        // Empty when no row fits the family; there is no fallback to another family's package.
        std::optional<std::size_t> chosen;
    } cases[] = {
        {"android_16_9", "de_DE", "DE", 0},
        {"android_16_9", "de_AT", "AT", 1},  // the "any" set has no "de": English
        {"android_16_9", "PT_br", "br", 3},  // whole locale, case ignored
        {"android_16_9", "pt_AO", "AO", 2},  // language part, first in manifest order
        {"android_16_9", "fr", "", 4},
        {"android_16_9", "", "", 1},
        {"android_4_3", "ja_JP", "JP", 5},
        {"Android_4_3", "ja_JP", "JP", std::nullopt},  // the family's case counts
        {"android_18_9", "en_US", "US", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseVariant(combinations, c.family, c.locale, c.country), c.chosen)
            << c.family << " " << c.locale << " " << c.country;
}

class ZipHandlerTest : public engine::testing::EngineTest {
protected:
    // Has to stay above the handler, which is built from it. The trailing slash lets the tests
    // append file names directly.
    std::string folder = folders.data() + "/DynamicViewTemp/";
    ZipHandler handler{folder};

    // Every file under the data folder, relative to it.
    std::set<std::string> DataFiles() const {
        // Directories are listed as well, so an empty folder left behind would show up in a
        // comparison. The set makes the order of the directory walk irrelevant.
        std::set<std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(folders.data()))
            files.insert(fs::relative(e.path(), folders.data()).string());
        return files;
    }
};

TEST_F(ZipHandlerTest, SinglePackageKeepsNamedAndCustomPagesAcrossUnpackings) {
    // "onboarding" is a named page and is read through Page, while "Onboarding" differs only in
    // case and therefore counts as a custom page.
    ASSERT_TRUE(handler.ExtractDynamicViewZip(SinglePackage({"onboarding", "Onboarding", "MyApps"}, "v1"),
                                              "en-US", "US", "android_16_9"));
    EXPECT_EQ(handler.Page("onboarding"), "v1:onboarding");
    EXPECT_TRUE(handler.CustomViewExists("Onboarding")) << "names are compared exactly";
    EXPECT_TRUE(handler.CustomViewExists("MyApps"));
    EXPECT_FALSE(handler.CustomViewExists("onboarding"));
    EXPECT_TRUE(fs::exists(folder + "payload.zip"));
    // A single package has no patch_index in its manifest, and -2 is what the handler reports
    // then.
    EXPECT_EQ(handler.patchIndex(), -2);

    // The same handler unpacks a second package that lacks "MyApps". Its file goes with the old
    // folder contents, so the text still returned below can only come from memory.
    ASSERT_TRUE(handler.ExtractDynamicViewZip(SinglePackage({"onboarding", "store"}, "v2"), "en-US", "US",
                                              "android_16_9"));
    EXPECT_EQ(handler.Page("onboarding"), "v2:onboarding");
    EXPECT_EQ(handler.Page("store"), "v2:store");
    EXPECT_EQ(handler.Page("MyApps"), "v1:MyApps") << "a custom page stays for the run";
    EXPECT_FALSE(fs::exists(folder + "MyApps.json")) << "the folder holds the newer package only";
}

TEST_F(ZipHandlerTest, VariantPackageUnpacksTheDevicesInnerArchive) {
    // A variant package is a zip of zips: the outer manifest maps devices to inner archives, and
    // each inner archive is a complete single package with its own manifest.
    const auto phone = AsText(ZipBytes(PageEntries({"onboarding"}, "phone")));
    const auto tablet = AsText(ZipBytes(PageEntries({"onboarding"}, "tablet")));
    const std::string manifest =
        R"({"patch_index":7,"patch_combinations":[)"
        R"({"device_family":"android_16_9","country":"any","language":"any","file_name":"phone.zip"},)"
        R"({"device_family":"android_4_3","country":"any","language":"any","file_name":"tablet.zip"}]})";
    const auto package =
        ZipBytes({{"patches_manifest.json", manifest}, {"phone.zip", phone}, {"tablet.zip", tablet}});

    // Country and language are "any" in both rows, so the family alone decides here. Only the
    // chosen archive's pages are served, unpacked under "subzip/".
    ASSERT_TRUE(handler.ExtractDynamicViewZip(package, "fr-FR", "FR", "android_4_3"));
    EXPECT_EQ(handler.Page("onboarding"), "tablet:onboarding");
    EXPECT_EQ(handler.patchIndex(), 7);
    EXPECT_TRUE(fs::exists(folder + "subzip/patch_manifest.json"));
    // The same bytes for another device must not be answered from what the tablet left behind.
    ASSERT_TRUE(handler.ExtractDynamicViewZip(package, "fr-FR", "FR", "android_16_9"));
    EXPECT_EQ(handler.Page("onboarding"), "phone:onboarding");
}

// A later start with the same package for the same device reads the folder it left; any change
// to the package, the device, the pages on disk or the stamp unpacks it again.
TEST_F(ZipHandlerTest, TheSamePackageIsReadFromItsFolderAndAnythingChangedIsUnpackedAgain) {
    // The tag runs into the page text, so "a-" yields "a-phone:onboarding" and one comparison
    // shows both the package and the variant in use.
    auto package = [](const std::string& tag) {
        const std::string manifest =
            R"({"patch_index":7,"patch_combinations":[)"
            R"({"device_family":"android_16_9","country":"any","language":"any","file_name":"phone.zip"},)"
            R"({"device_family":"android_4_3","country":"any","language":"any","file_name":"tablet.zip"}]})";
        return ZipBytes({{"patches_manifest.json", manifest},
                         {"phone.zip", AsText(ZipBytes(PageEntries({"onboarding"}, tag + "phone")))},
                         {"tablet.zip", AsText(ZipBytes(PageEntries({"onboarding"}, tag + "tablet")))}});
    };
    const Bytes first = package("a-");
    // The marker belongs to no package. Unpacking clears the folder, so a surviving marker means
    // the pages were read from disk and a missing one means they were unpacked again.
    const std::string marker = folder + "marker", stamp = folder + ".stamp";
    ASSERT_TRUE(handler.ExtractDynamicViewZip(first, "en-US", "US", "android_16_9"));
    ASSERT_TRUE(engine::io::File::WriteAtomic(marker, std::string_view("left by the last start")));

    // A new handler has no pages in memory, so what it returns has to come from the folder.
    ZipHandler again(folder);
    ASSERT_TRUE(again.ExtractDynamicViewZip(first, "en-US", "US", "android_16_9"));
    EXPECT_EQ(again.Page("onboarding"), "a-phone:onboarding");
    EXPECT_EQ(again.patchIndex(), 7);
    EXPECT_TRUE(fs::exists(marker)) << "the same package is not unpacked again";

    // The cases run in order and build on each other. From the third on, the folder already holds
    // the "b-" phone package that is asked for again, so the change made on disk is the only
    // reason left to unpack. In the last one payload.zip is overwritten with the "a-" package,
    // which no longer fits the rest of the folder.
    const struct {
        const char* what;
        std::function<void()> change;
        Bytes package;
        const char* family;
        const char* page;
    } cases[] = {
        {"another device", [] {}, first, "android_4_3", "a-tablet:onboarding"},
        {"a changed package", [] {}, package("b-"), "android_16_9", "b-phone:onboarding"},
        {"a page changed on disk",
         [&] { engine::io::File::WriteAtomic(folder + "subzip/onboarding.json", std::string_view("bad")); },
         package("b-"), "android_16_9", "b-phone:onboarding"},
        {"a page removed", [&] { fs::remove(folder + "subzip/onboarding.json"); }, package("b-"),
         "android_16_9", "b-phone:onboarding"},
        {"a damaged stamp", [&] { engine::io::File::WriteAtomic(stamp, std::string_view("{")); },
         package("b-"), "android_16_9", "b-phone:onboarding"},
        {"no stamp", [&] { fs::remove(stamp); }, package("b-"), "android_16_9", "b-phone:onboarding"},
        {"a changed copy of the package",
         [&] { engine::io::File::WriteAtomic(folder + "payload.zip", first); }, package("b-"), "android_16_9",
         "b-phone:onboarding"},
    };
    for (const auto& c : cases) {
        c.change();
        // Written anew each round, because the unpacking in the round before removed it.
        ASSERT_TRUE(engine::io::File::WriteAtomic(marker, std::string_view("left by the last start")));
        ZipHandler next(folder);
        ASSERT_TRUE(next.ExtractDynamicViewZip(c.package, "en-US", "US", c.family)) << c.what;
        EXPECT_EQ(next.Page("onboarding"), c.page) << c.what;
        EXPECT_EQ(next.patchIndex(), 7) << c.what;
        EXPECT_FALSE(fs::exists(marker)) << c.what << ": unpacked again";
    }
}

// Each refused package leaves the pages, the unpack folder and the rest of the data folder as
// they were.
TEST_F(ZipHandlerTest, RefusedPackagesChangeNothing) {
    using Kind = EntrySpec::Kind;
    ASSERT_TRUE(
        handler.ExtractDynamicViewZip(SinglePackage({"onboarding"}, "good"), "en-US", "US", "android_16_9"));
    // Taken after a good package is in place, so the comparison catches both files added and files
    // lost by a refusal.
    const auto before = DataFiles();

    // Adds one entry to a package that is otherwise valid, which leaves that entry as the only
    // cause for refusal.
    auto withEntry = [](EntrySpec extra) {
        auto entries = PageEntries({"onboarding"}, "bad");
        entries.push_back(std::move(extra));
        return ZipBytes(entries);
    };
    // The archive is stored as "inner.zip" whatever fileName says, so a test can have the manifest
    // point elsewhere. The row's "en" fits the "en-US" used below.
    auto variant = [](const std::string& fileName, const std::vector<EntrySpec>& inner) {
        const std::string manifest =
            R"({"patch_index":1,"patch_combinations":[{"device_family":"android_16_9",)"
            R"("country":"any","language":"en","file_name":")" +
            fileName + R"("}]})";
        return ZipBytes({{"patches_manifest.json", manifest}, {"inner.zip", AsText(ZipBytes(inner))}});
    };
    // 20 shifted left by 20 bits is 20,971,520 bytes, or 20 MiB, in a single entry.
    const std::string zeros(std::size_t{20} << 20, '\0');
    const struct {
        const char* what;
        Bytes package;
    } cases[] = {
        {"not a zip", Bytes{'P', 'K', 3, 4, 'x'}},
        {"a \"..\" entry", withEntry({"../escaped.json", "x"})},
        {"an absolute entry", withEntry({"/tmp/escaped.json", "x"})},
        {"a link", withEntry({"link.json", "/etc/passwd", Kind::Symlink})},
        {"a huge entry", withEntry({"huge.bin", zeros, Kind::File, true})},
        {"no manifest", ZipBytes({{"onboarding.json", "x"}})},
        {"a page path with a separator",
         ZipBytes({{"patch_manifest.json", R"({"dynamicFiles":{"onboarding":"sub/onboarding.json"}})"},
                   {"sub/onboarding.json", "bad"}})},
        {"a page path leaving the folder",
         ZipBytes({{"patch_manifest.json", R"({"dynamicFiles":{"onboarding":"../onboarding.json"}})"}})},
        {"a missing page file", ZipBytes({{"patch_manifest.json", PatchManifest({"onboarding"})}})},
        {"a manifest that is not JSON", ZipBytes({{"patch_manifest.json", "{nope"}})},
        {"an inner archive name leaving the folder",
         variant("../inner.zip", PageEntries({"onboarding"}, "bad"))},
        {"an inner archive without its manifest", variant("inner.zip", {{"onboarding.json", "bad"}})},
        {"no variant for the device", variant("inner.zip", PageEntries({"onboarding"}, "bad"))},
    };
    for (const auto& c : cases) {
        // That package is sound and would unpack on "android_16_9", the one family it offers;
        // asking as "android_4_3" is what leaves it without a match.
        const std::string family =
            std::string(c.what) == "no variant for the device" ? "android_4_3" : "android_16_9";
        // One handler goes through the whole list, so each refusal also has to leave it fit for
        // the next case, with the good page still in memory.
        EXPECT_FALSE(handler.ExtractDynamicViewZip(c.package, "en-US", "US", family)) << c.what;
        EXPECT_EQ(handler.Page("onboarding"), "good:onboarding") << c.what;
        EXPECT_EQ(DataFiles(), before) << c.what;
        EXPECT_FALSE(fs::exists(fs::path(folders.root()) / "escaped.json")) << c.what;
        EXPECT_FALSE(fs::exists("/tmp/escaped.json")) << c.what;
    }
    EXPECT_TRUE(log.ContainsError("screen package not unpacked"));
}

}  // namespace
