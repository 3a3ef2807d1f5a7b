/*
 * Checks the pad's small persistent stores and the category list built from a catalogue. The first
 * test takes each store from its default, through a write, to the value read back, then overwrites
 * two of the files with damaged bytes and expects the defaults again. The second parses a
 * catalogue held in the test and looks at the order, the names and the copies that the category
 * manager hands out. Both also look in the fixture's captured log for the error they provoke.
 */
#include "pad/content/PackStores.h"

#include <gtest/gtest.h>

#include "engine/io/File.h"
#include "engine/testing/EngineTest.h"
#include "shell/i18n/LocalizationManager.h"

namespace {

using namespace StompwellScripts;
using engine::io::File;

class PackStoresTest : public engine::testing::EngineTest {};

TEST_F(PackStoresTest, StoresRoundTripAndFallBackToTheirDefaults) {
    Sample::LastUsedSamplePackStorage last;
    Sample::SamplePacksIdsPlayedStore played;
    RecentlyUsed::RecentlyUsedSamplePackStorageImpl recent("Devevuz");
    EXPECT_EQ(last.ReadLastUsedSamplePackId(), "no-sample-pack-id");
    EXPECT_TRUE(played.ReadSamplePacksIdsPlayed().empty());
    EXPECT_EQ(recent.ReadRecentlyUsedSamplePackIds(), (std::vector<std::string>{"Devevuz"}));

    last.WriteLastUsedSamplePackId("Pack");
    played.WriteSamplePacksIdsPlayed({"B", "A"});
    recent.WriteRecentlyUsedSamplePackIds({"P", "Q", "R"});
    EXPECT_EQ(last.ReadLastUsedSamplePackId(), "Pack");
    EXPECT_EQ(played.ReadSamplePacksIdsPlayed(), (std::set<std::string>{"A", "B"}));
    EXPECT_EQ(recent.ReadRecentlyUsedSamplePackIds(), (std::vector<std::string>{"P", "Q", "R"}));
    EXPECT_EQ(recent.FilePath(), folders.data() + "/v1/recently-used-sample-packs-ids");

    // The explicit length of 2 keeps the zero byte: built from the literal alone, the string would
    // end at that byte and merely repeat the empty case.
    for (const std::string& damaged : {std::string(), std::string("\x00\x01", 2), std::string(64, 'x')}) {
        File::WriteAtomic(Sample::LastUsedSamplePackStorage::FilePath(), damaged);
        File::WriteAtomic(recent.FilePath(), damaged);
        EXPECT_EQ(last.ReadLastUsedSamplePackId(), "no-sample-pack-id");
        EXPECT_EQ(recent.ReadRecentlyUsedSamplePackIds(), (std::vector<std::string>{"Devevuz"}));
    }
    EXPECT_TRUE(log.ContainsError("read as absent"));
}

TEST_F(PackStoresTest, CategoriesEndWithAllPacksSortedByTitle) {
    StompwellScripts::i18n::LocalizationManager::LoadLanguageFile(
        StompwellScripts::i18n::LocalizationManager::Language::English, false);
    auto catalogue = Content::Data::Raw::CatalogConfigRaw::Parse(R"({"SamplePacks":[
        {"Id":"p1","Title":"b"},{"Id":"p2","Title":"A"},{"Id":"p3","Title":"a"},{"Id":"p4","Title":"Électro"},
        {"Id":"p5","Title":"b"},{"Id":"p6","Title":"Dub"}],
        "Categories":[{"Id":"catalog_category_new","OrderedPackIds":["p2"]},
                      {"Id":"catalog_category_popular","OrderedPackIds":["p1","p3"]},
                      {"Id":"catalog_category_all","OrderedPackIds":["p6"]}]})");
    ASSERT_TRUE(catalogue);
    Content::CategoryManager categories(*catalogue);
    EXPECT_EQ(categories.GetCategories(),
              (std::vector<std::string>{"catalog_category_new", "catalog_category_popular",
                                        "catalog_category_all"}));
    // Titles are expected in order regardless of case, with the lower-case one first on a tie: a,
    // A, b, b, Dub, Électro gives p3, p2, p1, p5, p6, p4. The catalogue's own entry under this id
    // lists p6 alone, so six ids show that it was not used.
    EXPECT_EQ(categories.GetSamplePackIds("catalog_category_all"),
              (std::vector<std::string>{"p3", "p2", "p1", "p5", "p6", "p4"}))
        << "a category of the catalogue under that id does not hide the list of every pack";
    EXPECT_TRUE(log.ContainsError("catalog_category_all is left out"));
    auto popular = categories.GetSamplePackIds("catalog_category_popular");
    popular.clear();
    EXPECT_EQ(categories.GetSamplePackIds("catalog_category_popular").size(), 2u) << "callers get a copy";
    EXPECT_THROW(categories.GetSamplePackIds("nope"), engine::Exception);
    EXPECT_EQ(categories.GetName("catalog_category_popular"), "Popular");
    // The language was loaded through a static call, so it would outlast this test's objects if it
    // were not reset here.
    StompwellScripts::i18n::LocalizationManager::Reset();
}

}  // namespace
