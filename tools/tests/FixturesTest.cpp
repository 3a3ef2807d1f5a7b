// The test fixtures: the good ones keep every rule, each negative one breaks the rule it names.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "tools/tests/ContentRules.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace tools::tests;

namespace {

// Checks the generated fixture set against the rule functions, driven by fixtures.json: the tests
// walk its Fixtures list, pick entries by Kind (data, samples or catalog) and compare the rule
// report with the entry's Expect. Contents are found by id under the files directory. An archive
// can only be judged against a pack, so its test goes from the fixture to the pack in a catalogue
// and on to that pack's data for the declared durations. One test instead pins a two-deck lesson
// to exact steps. The tests share nothing but the fixture directory, which they only read.
const fs::path kFixtures = ORVIX_GENERATED_FIXTURES_DIR;

json Manifest() {
    return json::parse(ReadText((kFixtures / "fixtures.json").string()));
}

// Reads the raw text and leaves parsing to the caller, because some fixtures are deliberately not
// JSON and must reach CheckPackData unparsed.
std::string FileText(const std::string& id) {
    return ReadText((kFixtures / "files" / id).string());
}

// Indexes a catalogue's packs by Id; if an Id occurs twice, the later pack replaces the earlier
// one. The parse throws on malformed text, so this suits only catalogues that are at least valid
// JSON.
std::map<std::string, json> CatalogPacks(const std::string& catalogId) {
    std::map<std::string, json> packs;
    const json catalog = json::parse(FileText(catalogId));
    for (const auto& p : catalog["SamplePacks"]) packs[p["Id"]] = p;
    return packs;
}

}  // namespace

TEST(Fixtures, EveryListedFileExistsAndTheRemoteValueNamesTheGoodCatalogue) {
    const json m = Manifest();
    // A floor of 51 entries keeps the loop below from passing on an empty or badly shortened list.
    ASSERT_GT(m["Fixtures"].size(), 50u);
    for (const auto& f : m["Fixtures"])
        EXPECT_TRUE(fs::exists(kFixtures / "files" / f["Id"].get<std::string>())) << f["Id"];
    const json rc = json::parse(ReadText((kFixtures / "remote-config.json").string()));
    EXPECT_EQ(rc["catalog_file_id"], "fx-catalog-1");
}

// Pins the lesson parser to known numbers. Sizes of 0 mark the deck switches at indexes 1 and 3,
// and each falls halfway between its neighbours: (1.0 + 3.0) / 2 = 2.0 to deck B, then (3.0 + 4.0)
// / 2 = 3.5 back to deck A.
TEST(Fixtures, TwoDeckLessonGivesTheWorkedExampleSteps) {
    auto report = CheckPackData(FileText("fx-td-data-1"));
    ASSERT_TRUE(report.errors.empty());
    ASSERT_EQ(report.lessons.size(), 1u);
    const ParsedLesson& l = report.lessons[0];
    // This has to be an ASSERT: the loop and the deck checks below index the steps up to 4 and
    // would read past the end of a shorter list.
    ASSERT_EQ(l.steps.size(), 5u);
    const double times[] = {1.0, 2.0, 3.0, 3.5, 4.0};
    const std::size_t sizes[] = {1, 0, 1, 0, 2};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(l.steps[i].time, times[i]);
        EXPECT_EQ(l.steps[i].samples.size(), sizes[i]);
    }
    EXPECT_EQ(l.steps[1].deck, 'B');
    EXPECT_EQ(l.steps[3].deck, 'A');
    EXPECT_DOUBLE_EQ(l.duration, 5.5);
    // The comparison is of whole vectors, so the order of the active samples matters as well as
    // their names.
    EXPECT_EQ(l.active, (std::vector<std::string>{"td_kick", "td_bass_b", "td_lead_a"}));
}

// Matches by substring, so the reason table can hold just the telling part of a message. An empty
// error list gives false, which makes a negative fixture that breaks nothing fail.
bool AnyContains(const std::vector<std::string>& errors, const std::string& what) {
    for (const auto& e : errors) {
        if (e.find(what) != std::string::npos) return true;
    }
    return false;
}

TEST(Fixtures, DataFixturesPassOrBreakTheRuleTheyName) {
    // The rule each negative fixture breaks, so that none is refused for an accidental reason.
    const std::map<std::string, std::string> reason = {{"missing_samples", "Samples is not an array"},
                                                       {"missing_filename", "FileName is not a plain name"},
                                                       {"missing_group", "unknown group"},
                                                       {"missing_events", "no events"},
                                                       {"missing_notes", "without notes"},
                                                       {"wrong_type_samples", "Samples is not an array"},
                                                       {"wrong_type_position", "Position is not an integer"},
                                                       {"wrong_type_duration", "Duration"},
                                                       {"wrong_type_interrupt", "InterruptGroup"},
                                                       {"wrong_type_group", "unknown group"},
                                                       {"wrong_type_notes", "without notes"},
                                                       {"wrong_type_time", "numeric Time"},
                                                       {"unknown_group_case", "unknown group"},
                                                       {"unknown_group_name", "unknown group"},
                                                       {"count_13", "sample count 13"},
                                                       {"count_23", "sample count 23"},
                                                       {"count_0", "sample count 0"},
                                                       {"deck_b_first", "deck order"},
                                                       {"repeated_position", "repeated position"},
                                                       {"position_out_of_range", "out of range"},
                                                       {"position_negative", "out of range"},
                                                       {"duplicate_filename", "duplicate FileName"},
                                                       {"builtin_filename", "built-in sound id"},
                                                       {"filename_slash", "not a plain name"},
                                                       {"filename_dotdot", "not a plain name"},
                                                       {"filename_parent", "not a plain name"},
                                                       {"filename_absolute", "not a plain name"},
                                                       {"filename_empty", "not a plain name"},
                                                       {"unknown_note", "naming no sample"},
                                                       {"empty_lesson", "no events"},
                                                       {"empty_event", "without notes"},
                                                       {"not_json", "not JSON"},
                                                       {"empty_file", "not JSON"},
                                                       {"truncated_json", "not JSON"},
                                                       {"root_array", "not an object"}};
    // Counts the refused fixtures for the comparison with the reason table at the end.
    std::size_t negatives = 0;
    // The manifest is held in a local because, before C++23, looping directly over a member of the
    // returned temporary would leave the loop with a dangling reference.
    const json manifest = Manifest();
    for (const auto& f : manifest["Fixtures"]) {
        if (f["Kind"] != "data") continue;
        auto report = CheckPackData(FileText(f["Id"]));
        if (f["Expect"] == "ok") {
            // The message is only evaluated when the expectation fails, that is when there is at
            // least one error, so front() is not called on an empty list.
            EXPECT_TRUE(report.errors.empty()) << f["Id"] << ": " << report.errors.front();
        } else {
            ++negatives;
            // A new kind of fault needs a row in the reason table. Without one the test stops
            // here, before at() below would throw.
            ASSERT_TRUE(reason.count(f["Fault"])) << f["Fault"];
            // Other errors may accompany the expected one; it is enough that one of them contains
            // the listed text.
            EXPECT_TRUE(AnyContains(report.errors, reason.at(f["Fault"])))
                << f["Id"] << " does not break its rule";
        }
        if (f["Expect"] == "ok" && report.errors.empty()) {
            // Parsing waits until the rules have passed, since json::parse throws on malformed
            // text while CheckPackData reports it.
            json doc = json::parse(FileText(f["Id"]));
            EXPECT_EQ(doc["SamplePackId"], f["Pack"]);
        }
    }
    // With one fixture per fault, equal counts mean that each row of the table was exercised; a
    // row whose fixture has been dropped shows up here.
    EXPECT_EQ(negatives, reason.size());
}

TEST(Fixtures, ArchiveFixturesPassOrBreakARuleAsListed) {
    // Each archive belongs to a pack of a fixture catalogue; check it against that pack's data.
    std::map<std::string, json> packs;
    for (const char* c : {"fx-catalog-1", "fx-catalog-archive-faults-1"}) {
        // Both catalogues go into one map, so a pack Id present in both would resolve to the
        // second catalogue's entry.
        for (auto& [id, p] : CatalogPacks(c)) packs[id] = p;
    }
    int refused = 0;
    const json manifest = Manifest();
    for (const auto& f : manifest["Fixtures"]) {
        if (f["Kind"] != "samples") continue;
        // The pack must be known before the lookup below, because operator[] on the map would
        // quietly insert a null pack for a missing id.
        ASSERT_TRUE(packs.count(f["Pack"])) << f["Id"];
        const json& pack = packs[f["Pack"]];
        // Ties the two directions together: the fixture names its pack, and that pack must name
        // this very archive. Otherwise the durations used below would belong to other samples.
        EXPECT_EQ(pack["AudioOpusId"], f["Id"]);
        auto data = CheckPackData(FileText(pack["DataId"]));
        // The data has to be faultless, so that errors found next come from the archive and not
        // from wrong or missing durations.
        ASSERT_TRUE(data.errors.empty());
        auto errors = CheckArchive(ReadFile((kFixtures / "files" / f["Id"].get<std::string>()).string()),
                                   data.durations);
        if (f["Expect"] == "ok") {
            EXPECT_TRUE(errors.empty()) << f["Id"] << ": " << errors.front();
        } else {
            EXPECT_FALSE(errors.empty()) << f["Id"] << " breaks no rule";
            ++refused;
        }
    }
    // A floor on the refused archives, so that the test cannot pass merely because the negative
    // fixtures vanished from the manifest.
    EXPECT_GE(refused, 10);
}

// Tells three outcomes apart: ok has no errors at either level, pack_refused has a sound document
// with one faulty pack, and refused has errors of the document itself.
TEST(Fixtures, CatalogueFixturesPassOrBreakARuleAsListed) {
    const json manifest = Manifest();
    for (const auto& f : manifest["Fixtures"]) {
        if (f["Kind"] != "catalog") continue;
        SCOPED_TRACE(f["Id"].get<std::string>());
        auto report = CheckCatalog(FileText(f["Id"]));
        if (f["Expect"] == "ok") {
            EXPECT_TRUE(report.errors.empty()) << report.errors.front();
            EXPECT_TRUE(report.packErrors.empty());
            // Every file a good catalogue names is there.
            for (const auto& p : report.doc["SamplePacks"]) {
                for (const char* k : {"DataId", "PreviewId", "AudioOpusId"})
                    EXPECT_TRUE(fs::exists(kFixtures / "files" / p[k].get<std::string>())) << p[k];
                for (const auto& [k, v] : p["ImagesRaw"].items())
                    EXPECT_TRUE(fs::exists(kFixtures / "files" / v.get<std::string>()));
            }
        } else if (f["Expect"] == "pack_refused") {
            EXPECT_TRUE(report.errors.empty()) << report.errors.front();
            // A null Pack in the manifest stands for a fault filed under the empty key; calling
            // get<std::string>() on null would throw.
            const std::string pack = f["Pack"].is_null() ? "" : f["Pack"].get<std::string>();
            // Exactly one entry, together with the lookup below, shows that the fault stays
            // confined to the named pack and does not spread to its neighbours.
            EXPECT_EQ(report.packErrors.size(), 1u);
            EXPECT_TRUE(report.packErrors.count(pack)) << pack;
        } else {
            // Also catches a misspelt Expect value, which would otherwise be treated as a refusal.
            EXPECT_EQ(f["Expect"], "refused");
            EXPECT_FALSE(report.errors.empty());
        }
    }
}
