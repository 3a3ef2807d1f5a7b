/*
 * Checks the string tables from resource file to text on screen. The first fixture writes small
 * JSON resources into a temporary asset folder and points the engine's paths there, so a test
 * decides which languages exist, are missing or are damaged; the last one reads the packaged
 * resources instead. LocalizationManager keeps its tables and elements in static members, so the
 * fixtures reset it around tests. The usual order is to write resources, load a language, then
 * compare lookups and the captured log.
 */
#include "shell/i18n/LocalizationManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/Exception.h"
#include "engine/core/GameObject.h"
#include "engine/io/Assets.h"
#include "engine/io/Paths.h"
#include "engine/testing/EngineTest.h"
#include "shell/i18n/TranslatableElement.h"
#include "shell/i18n/TranslationHelper.h"

using namespace StompwellScripts::i18n;
using Language = platform::android::SystemLanguage;
namespace fs = std::filesystem;

namespace {

// Builds the resource shape the manager reads, {"items": [{"key": ..., "value": ...}]}, with the
// pairs in the given order.
std::string Items(std::initializer_list<std::pair<const char*, const char*>> items) {
    nlohmann::json j = {{"items", nlohmann::json::array()}};
    for (auto [k, v] : items) j["items"].push_back({{"key", k}, {"value", v}});
    return j.dump();
}

// Resources of the test's own, in place of the packaged ones.
class LocalizationTest : public engine::testing::EngineTest {
protected:
    fs::path assets = folders.root() / "assets";

    void SetUp() override {
        LocalizationManager::Reset();
        fs::create_directories(assets / "resources" / "i18n");
        // Only the asset roots change; the data, cache and config folders stay those of the engine
        // fixture.
        engine::io::Paths::Override({folders.data(), folders.cache(), folders.config(), {assets}});
    }
    void TearDown() override { LocalizationManager::Reset(); }

public:
    // Public because the lambdas in LoadTable call it through a LocalizationTest reference, which
    // protected access from a derived test class does not allow. An existing resource of the same
    // name is overwritten.
    void Resource(const std::string& name, const std::string& text) {
        std::ofstream(assets / "resources" / "i18n" / (name + ".json")) << text;
    }
    // "only_en" is the key that other languages leave out, to show the fallback to English.
    void English() {
        Resource("en", Items({{"title", "Title"}, {"only_en", "English only"}, {"hello", "Hello"}}));
    }
};

// The same count can take different forms: 0 is plural in English ("Complete 0 packs") but
// singular in French ("Terminez 0 pack"). The French table has no "stars_one" while the English
// one has, so the "stars" row shows that the loaded language's plural wins over an English
// singular.
TEST_F(LocalizationTest, CountsTakeTheSingularOfTheirLanguage) {
    Resource("en", Items({{"packs", "Complete {0} packs"},
                          {"packs_one", "Complete {0} pack"},
                          {"stars", "Earn {0} stars"},
                          {"stars_one", "Earn {0} star"}}));
    Resource("fr", Items({{"packs", "Terminez {0} packs"},
                          {"packs_one", "Terminez {0} pack"},
                          {"stars", "Gagnez {0} étoiles"}}));
    struct Case {
        Language language;
        const char* key;
        long long count;
        const char* text;
    };
    const Case cases[] = {
        {Language::English, "packs", 1, "Complete 1 pack"},
        {Language::English, "packs", 0, "Complete 0 packs"},
        {Language::English, "packs", 2, "Complete 2 packs"},
        {Language::French, "packs", 0, "Terminez 0 pack"},
        {Language::French, "packs", 1, "Terminez 1 pack"},
        {Language::French, "packs", 12, "Terminez 12 packs"},
        // French has no singular of its own: its plural, never the English singular.
        {Language::French, "stars", 1, "Gagnez 1 étoiles"},
        {Language::French, "none", 1, "none"},
    };
    for (const Case& c : cases) {
        // Loading again for each row also shows that a new load replaces the previous language's
        // table.
        LocalizationManager::LoadLanguageFile(c.language, false);
        EXPECT_EQ(LocalizationManager::GetLocalizedCount(c.key, c.count), c.text) << c.key << " " << c.count;
    }
}

TEST_F(LocalizationTest, LookupFallsBackToEnglishThenTheKey) {
    English();
    Resource("pt", Items({{"title", "Título"}, {"hello", "Olá"}}));
    LocalizationManager::LoadLanguageFile(Language::Portuguese, false);
    EXPECT_EQ(LocalizationManager::LoadedLanguage(), "Portuguese");
    EXPECT_EQ(LocalizationManager::GetLocalizedValue("title"), "Título");
    EXPECT_EQ(LocalizationManager::GetLocalizedValue("only_en"), "English only");
    EXPECT_EQ(LocalizationManager::GetLocalizedValue("nowhere"), "nowhere");
    // Falling back for a single key is normal and logs no error, even when the key is in neither
    // table.
    EXPECT_TRUE(log.Errors().empty());
}

// One row per way a load can end: the language found, replaced by English, or nothing found at
// all. With nothing loaded the language name stays empty, yet a lookup returns the key and does
// not throw, because a load has been attempted.
TEST_F(LocalizationTest, LoadTable) {
    struct Case {
        const char* what;
        std::function<void(LocalizationTest&)> resources;
        Language language;
        bool longest;
        const char* loaded;
        const char* titleText;
        const char* warning;  // or nullptr
    };
    const std::vector<Case> cases = {
        {"Thai missing", [](LocalizationTest& t) { t.English(); }, Language::Thai, false, "English", "Title",
         "Cannot find file! Using English"},
        {"English missing",
         [](LocalizationTest& t) {
             // A French resource is present but English was asked for; the manager does not turn
             // to some other language that happens to exist.
             t.Resource("fr", Items({{"title", "Titre"}}));
         },
         Language::English, false, "", "title", "Cannot find file!"},
        {"longest present",
         [](LocalizationTest& t) {
             t.English();
             // The longest-mode resource is a flat object from key to text, without the "items"
             // array of the language resources.
             t.Resource("debug_longest", R"({"title": "The Longest Title"})");
         },
         Language::English, true, "DebugLongest", "The Longest Title", nullptr},
        {"longest absent", [](LocalizationTest& t) { t.English(); }, Language::English, true, "English",
         "Title", nullptr},
        {"Chinese simplified by its code",
         [](LocalizationTest& t) {
             t.English();
             // The file name is the lower-case form of the code "ZH_CN".
             t.Resource("zh_cn", Items({{"title", "标题"}}));
         },
         Language::ChineseSimplified, false, "ChineseSimplified", "标题", nullptr},
        {"Hebrew under iw",
         [](LocalizationTest& t) {
             t.English();
             t.Resource("iw", Items({{"title", "כותרת"}}));
         },
         Language::Hebrew, false, "Hebrew", "כותרת", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Files of the previous row would change the outcome: "English missing" must not find the
        // en.json written for the Thai row.
        for (const auto& entry : fs::directory_iterator(assets / "resources" / "i18n"))
            fs::remove(entry.path());
        LocalizationManager::Reset();
        log.Clear();
        c.resources(*this);
        LocalizationManager::LoadLanguageFile(c.language, c.longest);
        EXPECT_EQ(LocalizationManager::LoadedLanguage(), c.loaded);
        EXPECT_EQ(LocalizationManager::GetLocalizedValue("title"), c.titleText);
        const auto warnings = log.Messages(engine::LogSeverity::Warning);
        if (c.warning) {
            // Compares the whole list, so a second warning or other wording fails as well.
            EXPECT_EQ(warnings, std::vector<std::string>{std::string("[LocalizationManager] ") + c.warning});
        } else
            EXPECT_TRUE(warnings.empty());
    }
}

TEST_F(LocalizationTest, NoLoadYetThrows) {
    try {
        LocalizationManager::GetLocalizedValue("title");
        // Reached only if the lookup did not throw.
        FAIL();
    } catch (const ::engine::Exception& e) {
        EXPECT_STREQ(e.what(), "LocalizationManager : No language loaded !");
    }
}

// The screens' lookups show the key, its count put in, until a language is loaded.
TEST_F(LocalizationTest, ScreenTextsAreTheirKeysBeforeALoad) {
    Resource("en", Items({{"title", "Title"}, {"stars", "Earn {0} stars"}, {"stars_one", "Earn {0} star"}}));
    EXPECT_EQ(Text("title"), "title");
    // No table is loaded, so the key itself is the format: "{0}" in it is replaced by 3, giving
    // "stars_3".
    EXPECT_EQ(Text("stars_{0}", 3), "stars_3");
    LocalizationManager::LoadLanguageFile(Language::English, false);
    EXPECT_EQ(Text("title"), "Title");
    EXPECT_EQ(Text("stars", 1), "Earn 1 star");
    // Inserted arguments are not scanned again: "{1}" becomes the text "{0}", which stays as it
    // is, while the original "{0}" marks become 10.
    EXPECT_EQ(Format("{1} of {0}, {0}", {"10", "{0}"}), "{0} of 10, 10");
}

// The first resource breaks off inside a string and fails to parse; the other three are valid JSON
// of the wrong shape. All four must end the same way, with English loaded and one error.
TEST_F(LocalizationTest, DamagedResourcesFallBackWithOneError) {
    struct Case {
        const char* what;
        const char* french;
    };
    const Case cases[] = {{"not JSON", R"({"items": [{"key": "title", "val)"},
                          {"no items", R"({"entries": []})"},
                          {"items not an array", R"({"items": {"key": "title"}})"},
                          {"root an array", R"([])"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LocalizationManager::Reset();
        log.Clear();
        English();
        Resource("fr", c.french);
        LocalizationManager::LoadLanguageFile(Language::French, false);
        EXPECT_EQ(LocalizationManager::LoadedLanguage(), "English");
        // Repeated lookups, found and not found, must add nothing to the log; the error belongs to
        // the load and not to the lookup.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(LocalizationManager::GetLocalizedValue("title"), "Title");
            EXPECT_EQ(LocalizationManager::GetLocalizedValue("nowhere"), "nowhere");
        }
        // ASSERT stops here on a wrong count, since the next line reads element 0.
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find("i18n/fr is damaged"), std::string::npos);
    }

    // A damaged English resource as well: the keys stand in, with one error.
    LocalizationManager::Reset();
    log.Clear();
    Resource("en", "{");
    // The French resource on disk is still the last row's array, so both languages fail in this
    // load.
    LocalizationManager::LoadLanguageFile(Language::French, false);
    EXPECT_EQ(LocalizationManager::GetLocalizedValue("title"), "title");
    EXPECT_EQ(log.Errors().size(), 2u);  // French, then English
}

// Three items are skipped: the one with the number 3 as value, the one without a key and the bare
// 7. The skipped "hello" does not claim its key, so the later "Bonjour" is accepted and not
// counted as repeated; the one repeat is "Autre", which loses to "Titre".
TEST_F(LocalizationTest, BadItemsAndRepeatedKeysAreReportedOnce) {
    English();
    Resource("fr", R"({"items": [{"key": "title", "value": "Titre"}, {"key": "title", "value": "Autre"},
                                 {"key": "hello", "value": 3}, {"value": "sans clé"}, 7,
                                 {"key": "hello", "value": "Bonjour"}]})");
    LocalizationManager::LoadLanguageFile(Language::French, false);
    EXPECT_EQ(LocalizationManager::GetLocalizedValue("title"), "Titre");
    EXPECT_EQ(LocalizationManager::GetLocalizedValue("hello"), "Bonjour");
    EXPECT_EQ(log.Errors(),
              (std::vector<std::string>{
                  "[LocalizationManager] i18n/fr: 3 items without a text key and value skipped",
                  "[LocalizationManager] i18n/fr: 1 repeated keys; the first text of each is kept"}));
}

// Follows two elements through first display, a language change and re-enabling. Their keys carry
// stray blanks at the end and at the start to exercise the trimming, and only the second asks for
// capitals.
TEST_F(LocalizationTest, ElementsTranslateWhenActiveAndOnLanguageChange) {
    English();
    Resource("fr", Items({{"title", "Titre"}, {"hello", "Bonjour élève"}}));
    LocalizationManager::LoadLanguageFile(Language::English, false);

    std::string shownA, shownB;
    int rebuilds = 0;
    auto* a = engine::GameObject::Create("A")->AddComponent<TranslatableElement>(
        "title \n", [&](const std::string& t) { shownA = t; }, false, [&] { ++rebuilds; });
    auto* b = engine::GameObject::Create("B")->AddComponent<TranslatableElement>(
        " hello", [&](const std::string& t) { shownB = t; }, true);
    // The first frame runs Start, which does the first translation and the single layout rebuild.
    Frame();
    EXPECT_EQ(shownA, "Title");
    EXPECT_EQ(shownB, "HELLO");
    EXPECT_EQ(rebuilds, 1);

    // Disabling takes the element off the manager's list, so the language change passes it by.
    b->SetEnabled(false);
    LocalizationManager::ChangeLanguage(Language::French, false);
    EXPECT_EQ(shownA, "Titre");
    EXPECT_EQ(shownB, "HELLO");  // disabled: not re-translated
    b->SetEnabled(true);
    // Enabling again only registers the element, and Start does not run a second time, so the new
    // language shows after an explicit Translate.
    b->Translate();
    EXPECT_EQ(shownB, "BONJOUR ÉLÈVE");
    // Neither the language change nor Translate rebuilds the layout; only Start did.
    EXPECT_EQ(rebuilds, 1);
    (void)a;

    log.Clear();
    // No frame is run before the log is read: both errors come from Awake, which runs as the
    // component is added.
    engine::GameObject::Create("C")->AddComponent<TranslatableElement>();
    EXPECT_TRUE(log.ContainsError("TranslatableElement have no key !"));
    EXPECT_TRUE(log.ContainsError("TranslatableElement have no Text component !"));
}

// The raw integers pin the numbering of the enum, so inserting or reordering a language shows up
// here. Values such as 43 and -5 match no language and must still give "EN".
TEST(TranslationHelperTest, IsoCodes) {
    struct Case {
        int value;
        const char* code;
    };
    for (auto c :
         {Case{0, "AF"}, Case{3, "BY"}, Case{14, "FR"}, Case{17, "IW"}, Case{20, "IN"}, Case{31, "SH"},
          Case{40, "ZH_CN"}, Case{41, "ZH_TW"}, Case{42, "EN"}, Case{43, "EN"}, Case{-5, "EN"}})
        EXPECT_EQ(TranslationHelper::GetISOCodeForLanguage(static_cast<Language>(c.value)), c.code)
            << c.value;
}

// Two pieces of text are too few to renumber, so "Finish lesson {0} of {0}" comes back as it was,
// while three pieces in "a{0}b{0}c" give "a{0}b{1}c". In "{0}a{0}b{0}c" the empty piece before the
// first placeholder is dropped, which leaves "a", "b" and "c".
TEST(TranslationHelperTest, PlaceholderRepairs) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (auto c : {Case{"a{0}b{0}c", "a{0}b{1}c"}, Case{"a{0}b{0}c{0}d", "a{0}b{1}c{2}d"},
                   Case{"a{0}b{0}", "a{0}b{0}"}, Case{"{0}a{0}b{0}c", "a{0}b{1}c"},
                   Case{"Finish lesson {0} of {0}", "Finish lesson {0} of {0}"},
                   Case{"Lesson {0} of {1}", "Lesson {0} of {1}"}, Case{"", ""}})
        EXPECT_EQ(TranslationHelper::FixTranslationStringWithFormatArtifact(c.in), c.out) << c.in;
    // Both spacings end in the spaced form, at each place they occur, and a pair already numbered
    // is left alone.
    for (auto c : {Case{"{0}/{0} lessons", "{0} / {1} lessons"}, Case{"{0} / {0}", "{0} / {1}"},
                   Case{"{0}/{0} and {0}/{0}", "{0} / {1} and {0} / {1}"}, Case{"{0} / {1}", "{0} / {1}"}})
        EXPECT_EQ(LokalizeUtils::FixLokalizeParameters(c.in), c.out) << c.in;
}

// The packaged resources, as the app reads them.
class PackagedResourcesTest : public engine::testing::EngineTest {
protected:
    void TearDown() override { LocalizationManager::Reset(); }

    // Reads one key per line from the list whose path the build supplies; blank lines and lines
    // starting with "#" are skipped.
    static std::vector<std::string> UsedKeys() {
        std::ifstream in(ORVIX_I18N_USED_KEYS);
        std::vector<std::string> keys;
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#') keys.push_back(line);
        return keys;
    }
    // Reads the JSON directly, since a lookup through the manager would hide a missing key behind
    // its fallback. A missing resource gives an empty set, while an item without "key" throws and
    // fails the test.
    static std::set<std::string> KeysOf(const std::string& resource) {
        auto text = engine::io::Resources::LoadText(resource);
        std::set<std::string> keys;
        if (!text) return keys;
        const auto json = nlohmann::json::parse(*text);
        for (const auto& item : json.at("items")) keys.insert(item.at("key").get<std::string>());
        return keys;
    }
};

TEST_F(PackagedResourcesTest, EnglishHoldsEveryKeyTheCodeUses) {
    const auto used = UsedKeys();
    // A list that cannot be opened yields no keys, and the loop below would then pass without
    // checking anything.
    ASSERT_GT(used.size(), 50u);
    LocalizationManager::LoadLanguageFile(Language::English, false);
    const auto english = KeysOf("i18n/en");
    for (const auto& key : used) EXPECT_TRUE(english.count(key)) << "missing in English: " << key;
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(LocalizationManager::GetLocalizedValue("lesson_feedback_perfect"), "Perfect!");
}

TEST_F(PackagedResourcesTest, FrenchIsCompleteAndFormatsKeepTheirPlaceholders) {
    // Set equality works both ways: a key missing in French and a French key unknown to English
    // both fail. Two missing resources would also compare equal, which the check of the loaded
    // language below rules out.
    EXPECT_EQ(KeysOf("i18n/fr"), KeysOf("i18n/en"));
    LocalizationManager::LoadLanguageFile(Language::French, false);
    EXPECT_EQ(LocalizationManager::LoadedLanguage(), "French");
    EXPECT_EQ(LocalizationManager::GetLocalizedValue("catalog_category_all"), "Tous les packs");
    EXPECT_TRUE(log.Errors().empty());
    for (const char* key : {"reactivation_lessons_not_completed", "lesson_score_lesson_number_played"}) {
        const std::string text = LocalizationManager::GetLocalizedValue(key);
        EXPECT_NE(text.find("{0}"), std::string::npos) << key;
        EXPECT_NE(text.find("{1}"), std::string::npos) << key;
        // Both repairs must return the text unchanged, which shows that its placeholders are
        // already numbered and spaced as the repairs would leave them.
        EXPECT_EQ(TranslationHelper::FixTranslationStringWithFormatArtifact(text), text) << key;
        EXPECT_EQ(LokalizeUtils::FixLokalizeParameters(text), text) << key;
    }
}

// A French ":", "!", "?" or ";" follows a no-break space, so that a wrapped line never begins
// with the mark.
TEST_F(PackagedResourcesTest, FrenchMarksFollowANoBreakSpace) {
    auto text = engine::io::Resources::LoadText("i18n/fr");
    ASSERT_TRUE(text);
    const auto json = nlohmann::json::parse(*text);
    for (const auto& item : json.at("items")) {
        const std::string value = item.at("value").get<std::string>();
        // The search starts at 1 so that value[at - 1] exists. A no-break space in UTF-8 does not
        // end in the byte of a plain space, so comparing one byte is enough; a mark directly after
        // a letter or digit also passes.
        for (std::size_t at = value.find_first_of(":!?;", 1); at != std::string::npos;
             at = value.find_first_of(":!?;", at + 1))
            EXPECT_NE(value[at - 1], ' ') << item.at("key") << ": " << value;
    }
}

}  // namespace
