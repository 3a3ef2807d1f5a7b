/*
 * Checks the merging rules on small inline JSON, the error for malformed files, and then the table
 * the build generated against the real English and French files. The last test reads from disk, so
 * the table must exist before it runs.
 */
#include "tools/textsgen/LongestTexts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

namespace tools::textsgen {
namespace {

using nlohmann::json;

TEST(LongestTextsTest, EachKeyKeepsItsLongestTextCountedInCharacters) {
    LongestTexts longest;
    longest.Add(ReadItems(json::parse(R"({"items": [
        {"key": "save", "value": "Save"},
        {"key": "tie", "value": "abc"},
        {"key": "accents", "value": "abcdef"},
        {"key": "only_en", "value": "Hello"},
        {"key": 3, "value": "skipped"},
        {"value": "no key"}
    ]})"),
                          "en"));
    // "éééé" is 8 bytes but 4 characters, shorter than "abcdef".
    longest.Add(ReadItems(json::parse(R"({"items": [
        {"key": "save", "value": "Enregistrer"},
        {"key": "tie", "value": "xyz"},
        {"key": "accents", "value": "éééé"},
        {"key": "only_fr", "value": "Bonjour"}
    ]})"),
                          "fr"));
    // Comparing the whole object also shows that the items with a numeric key or no key left
    // nothing behind.
    EXPECT_EQ(longest.ToJson(), json::parse(R"({"save": "Enregistrer", "tie": "abc", "accents": "abcdef",
        "only_en": "Hello", "only_fr": "Bonjour"})"));
}

TEST(LongestTextsTest, AFileWithoutItemsIsAnErrorNamingIt) {
    // Each input fails a different part of the check: no "items", not an object, and "items" that
    // is not an array.
    for (const char* text : {R"({"entries": []})", R"([])", R"({"items": {}})"}) {
        try {
            ReadItems(json::parse(text), "fr.json");
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("fr.json"), std::string::npos);
        }
    }
}

// The build's table covers every key of the English file, with the longer French text where
// there is one.
TEST(LongestTextsTest, TheBuiltTableHasEveryKeyAtItsLongest) {
    std::ifstream built(ORVIX_LONGEST_TEXTS_FILE);
    ASSERT_TRUE(built) << ORVIX_LONGEST_TEXTS_FILE;
    const json table = json::parse(built);
    std::ifstream en(std::string(ORVIX_LANGUAGES_DIR) + "/en.json"),
        fr(std::string(ORVIX_LANGUAGES_DIR) + "/fr.json");
    const auto english = ReadItems(json::parse(en), "en.json");
    const auto french = ReadItems(json::parse(fr), "fr.json");
    // With an empty list the loop below would pass without checking anything.
    ASSERT_FALSE(english.empty());
    for (const auto& [key, value] : english) {
        // The assertion ends the test before table[key] is reached with a missing key.
        ASSERT_TRUE(table.contains(key)) << key;
        // At least as long, not equal, since another language may supply the longer text.
        EXPECT_GE(CharacterCount(table[key].get<std::string>()), CharacterCount(value)) << key;
    }
    // Keys found only in French must be in the table too.
    for (const auto& [key, value] : french) {
        ASSERT_TRUE(table.contains(key)) << key;
        EXPECT_GE(CharacterCount(table[key].get<std::string>()), CharacterCount(value)) << key;
    }
}

}  // namespace
}  // namespace tools::textsgen
