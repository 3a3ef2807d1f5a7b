// The generated content: the back end's catalogue and packs, the embedded content, the
// built-in sounds, and that a second generation gives the same bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "tools/screensgen/ScreensPackage.h"
#include "tools/soundgen/BuiltinSounds.h"
#include "tools/tests/ContentRules.h"

namespace fs = std::filesystem;
using nlohmann::json;
using tools::tests::CheckArchive;
using tools::tests::CheckCatalog;
using tools::tests::CheckPackData;
using tools::tests::ReadFile;
using tools::tests::ReadText;

namespace {

// Checks generated content by following its own references: remote config to catalogue, catalogue
// to packs, and pack to data, archive, preview and images. CheckPackFiles does the per-pack work
// for the back end and embedded tests, using the durations found in the data to judge the archive.
// The shared rule functions cover the format, while the tests add demands of this particular
// content, such as 12 or 24 samples per pack. All of this reads output that must already exist in
// the three directories. Only the last test runs the generators, into a temporary directory, and
// compares the results with that output.
const fs::path kAssets = ORVIX_GENERATED_ASSETS_DIR;
const fs::path kBackend = ORVIX_GENERATED_BACKEND_DIR;
const fs::path kFixtures = ORVIX_GENERATED_FIXTURES_DIR;

// Flattens an error list for a failure message: "a" and "b" become "a; b; ", and an empty list
// gives an empty string.
std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += x + "; ";
    return s;
}

// The length is compared first, so a file shorter than the prefix is a mismatch and not a read
// past its end. The prefix is given as ints, letting byte values such as 0x89 stand beside
// characters; each is narrowed to an unsigned byte before comparing.
bool StartsWith(const tools::tests::Bytes& b, std::initializer_list<int> prefix) {
    if (b.size() < prefix.size()) return false;
    std::size_t i = 0;
    for (int c : prefix) {
        if (b[i++] != static_cast<std::uint8_t>(c)) return false;
    }
    return true;
}

// Takes the same path as a client of the remote config: read catalog_file_id, then open that id
// under files. A missing key or malformed text throws, which fails the calling test.
json BackendCatalog() {
    json rc = json::parse(ReadText((kBackend / "remote-config.json").string()));
    return json::parse(ReadText((kBackend / "files" / rc.at("catalog_file_id").get<std::string>()).string()));
}

// Checks one catalogue pack's files under `files`; answers the number of deck switches of its lessons.
int CheckPackFiles(const fs::path& files, const json& pack) {
    const std::string id = pack["Id"];
    SCOPED_TRACE("pack " + id);
    auto report = CheckPackData(ReadText((files / pack["DataId"].get<std::string>()).string()));
    EXPECT_TRUE(report.errors.empty()) << Joined(report.errors);
    // The report carries only lessons and durations, so the document is parsed again for its pack
    // id and list sizes.
    json data = json::parse(ReadText((files / pack["DataId"].get<std::string>()).string()));
    EXPECT_EQ(data["SamplePackId"], pack["Id"]);
    EXPECT_EQ(pack["LessonCount"].get<std::size_t>(), data["Lessons"].size());
    EXPECT_GE(data["Lessons"].size(), 3u) << "several lessons per pack";
    // The durations come from the data document just checked, so data and archive are tested as a
    // pair: a sample missing from either side, or of the wrong length, is an error here.
    auto archive =
        CheckArchive(ReadFile((files / pack["AudioOpusId"].get<std::string>()).string()), report.durations);
    EXPECT_TRUE(archive.empty()) << Joined(archive);
    // An MP3 frame header opens with a run of set sync bits, so its first byte is 0xFF. A file
    // that starts with an ID3 tag would fail, as its first byte is the letter I.
    EXPECT_TRUE(StartsWith(ReadFile((files / pack["PreviewId"].get<std::string>()).string()), {0xFF}))
        << "preview is an MP3 frame stream";
    for (const auto& [key, imageId] : pack["ImagesRaw"].items()) {
        // Only the first four bytes of the PNG signature are compared; the image itself is not
        // decoded.
        EXPECT_TRUE(
            StartsWith(ReadFile((files / imageId.get<std::string>()).string()), {0x89, 'P', 'N', 'G'}))
            << key;
    }
    int switches = 0;
    for (const auto& lesson : report.lessons) {
        for (std::size_t i = 0; i < lesson.steps.size(); ++i) {
            const auto& s = lesson.steps[i];
            // A step without samples is a deck switch. Steps with 1, 0, 1, 0 and 2 samples
            // therefore count as two switches.
            if (s.samples.empty()) {
                ++switches;
                // A switch lies strictly between the events around it.
                EXPECT_GT(i, 0u);
                EXPECT_LT(lesson.steps[i - 1].time, s.time);
                EXPECT_LT(s.time, lesson.steps[i + 1].time);
            }
        }
        // The duration must run past the last step and not merely reach it: with a last step at
        // 4.0, a duration of 4.0 fails.
        EXPECT_GT(lesson.duration, lesson.steps.back().time);
    }
    return switches;
}

}  // namespace

TEST(GeneratedBackend, CatalogueHasEnoughPacksCategoriesAndNoFaults) {
    const json rc = json::parse(ReadText((kBackend / "remote-config.json").string()));
    ASSERT_TRUE(rc.contains("catalog_file_id"));
    const std::string text =
        ReadText((kBackend / "files" / rc["catalog_file_id"].get<std::string>()).string());
    auto report = CheckCatalog(text);
    EXPECT_TRUE(report.errors.empty()) << Joined(report.errors);
    EXPECT_TRUE(report.packErrors.empty());
    // These are floors, not exact counts, so packs and categories can be added without touching
    // the test.
    EXPECT_GE(report.doc["SamplePacks"].size(), 12u);
    EXPECT_GE(report.doc["Categories"].size(), 4u);
    // Compact, with the members in declaration order.
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. Version coming first also shows that the keys were not sorted, since Categories would
    // then precede it.
    EXPECT_EQ(text.rfind("{\"Version\":", 0), 0u);
    std::set<int> counts;
    for (const auto& p : report.doc["SamplePacks"]) {
        counts.insert(
            json::parse(ReadText((kBackend / "files" / p["DataId"].get<std::string>()).string()))["Samples"]
                .size());
    }
    // Comparing the whole set asks for two things: both pack sizes occur in the catalogue, and no
    // other size does.
    EXPECT_EQ(counts, (std::set<int>{12, 24}));
}

TEST(GeneratedBackend, EveryPackKeepsTheRulesAndItsFilesDecode) {
    const json catalog = BackendCatalog();
    for (const auto& pack : catalog["SamplePacks"]) {
        const int switches = CheckPackFiles(kBackend / "files", pack);
        json data = json::parse(ReadText((kBackend / "files" / pack["DataId"].get<std::string>()).string()));
        // The sample count decides which lessons are expected: 24 samples need at least one deck
        // switch across the pack's lessons, and the remaining packs must have none.
        if (data["Samples"].size() == 24) {
            EXPECT_GT(switches, 0) << pack["Id"] << ": two-deck packs teach deck switches";
        } else
            EXPECT_EQ(switches, 0) << pack["Id"];
    }
}

// Holds one pack to stricter rules than the rest: each event has at most one drum note and one
// other note, and each lesson has a drum note somewhere.
TEST(GeneratedBackend, DefaultPackLessonsSuitTheTutorial) {
    json catalog = BackendCatalog();
    for (const auto& pack : catalog["SamplePacks"]) {
        if (pack["Id"] != "Devevuz") continue;
        json data = json::parse(ReadText((kBackend / "files" / pack["DataId"].get<std::string>()).string()));
        ASSERT_EQ(data["Samples"].size(), 24u);
        std::map<std::string, std::string> group;
        // Maps FileName to Group, because the events refer to samples by file name and do not
        // carry the group themselves.
        for (const auto& s : data["Samples"]) group[s["FileName"]] = s["Group"];
        for (const auto& lesson : data["Lessons"]) {
            bool hasDrums = false;
            for (const auto& ev : lesson["Events"]) {
                int melody = 0, rhythm = 0;
                // The conditional picks which counter to increment. Whatever is not in the Drums
                // group counts as melody, so a drum with one other note gives 1 and 1 and passes,
                // while two drum notes give a rhythm of 2 and fail.
                for (const auto& n : ev["NotesId"]) (group[n] == "Drums" ? rhythm : melody)++;
                EXPECT_LE(melody, 1);
                EXPECT_LE(rhythm, 1);
                hasDrums = hasDrums || rhythm > 0;
            }
            EXPECT_TRUE(hasDrums);
        }
        // Returning here means the FAIL below is reached only when the loop has not found the
        // pack.
        return;
    }
    FAIL() << "no Devevuz in the catalogue";
}

TEST(GeneratedEmbedded, ManifestNamesTheEmbeddedCatalogueAndPacksUpToDate) {
    const json manifest = json::parse(ReadText((kAssets / "embedded" / "manifest.json").string()));
    // The manifest gives each item twice: a path relative to the assets, used here, and an id
    // under the back end's files, used for the comparison below.
    const std::string catalogText =
        ReadText((kAssets / manifest["CatalogConfig"].get<std::string>()).string());
    auto report = CheckCatalog(catalogText);
    EXPECT_TRUE(report.errors.empty()) << Joined(report.errors);
    // The back end serves the same embedded catalogue under its id, so the remote value can name it.
    EXPECT_EQ(catalogText,
              ReadText((kBackend / "files" / manifest["CatalogConfigId"].get<std::string>()).string()));

    std::map<std::string, json> catalogPacks;
    for (const auto& p : report.doc["SamplePacks"]) catalogPacks[p["Id"]] = p;
    // Without this an empty list would skip the loop and leave its comparisons untested.
    ASSERT_FALSE(manifest["SamplePackContentData"].empty());
    bool devevuz = false;
    for (const auto& e : manifest["SamplePackContentData"]) {
        const std::string id = e["SamplePackId"];
        SCOPED_TRACE(id);
        // The lookups below use operator[], which would insert a null pack for an unknown id, so
        // the id has to be confirmed first.
        ASSERT_TRUE(catalogPacks.count(id));
        // Up to date under the embedded catalogue, and the same bytes the back end serves.
        EXPECT_EQ(e["DataId"], catalogPacks[id]["DataId"]);
        EXPECT_EQ(e["AudioOpusZipId"], catalogPacks[id]["AudioOpusId"]);
        EXPECT_EQ(ReadFile((kAssets / e["Data"].get<std::string>()).string()),
                  ReadFile((kBackend / "files" / e["DataId"].get<std::string>()).string()));
        EXPECT_EQ(ReadFile((kAssets / e["AudioOpusZip"].get<std::string>()).string()),
                  ReadFile((kBackend / "files" / e["AudioOpusZipId"].get<std::string>()).string()));
        // The embedded data and archive were just compared byte for byte with the back end's
        // files, so checking those covers both copies. The switch count is not needed here.
        CheckPackFiles(kBackend / "files", catalogPacks[id]);
        if (id == "Devevuz") {
            devevuz = true;
            json data = json::parse(ReadText((kAssets / e["Data"].get<std::string>()).string()));
            EXPECT_EQ(data["Samples"].size(), 24u);
        }
    }
    EXPECT_TRUE(devevuz);
}

TEST(GeneratedBuiltinSounds, AllTwentyEightExistAndDecodeToShortAudibleSounds) {
    const std::vector<std::string>& names = tools::soundgen::BuiltinSoundNames();
    ASSERT_EQ(names.size(), 28u);
    std::size_t files = 0;
    // Adds 1 for each .opus file and 0 for others. With distinct names, this count and the loop
    // below together rule out both missing and leftover sounds.
    for (const auto& e : fs::directory_iterator(kAssets / "SamplesOrvix"))
        files += e.path().extension() == ".opus";
    EXPECT_EQ(files, names.size());
    for (const auto& name : names) {
        double peak = 0;
        auto seconds = tools::tests::DecodeOpusSeconds(
            ReadFile((kAssets / "SamplesOrvix" / (name + ".opus")).string()), &peak);
        // Stops before the optional is dereferenced, and names the sound that does not decode.
        ASSERT_TRUE(seconds) << name;
        // The lower bound is 20 ms, the length of one frame in the archive rule, so a file holding
        // next to nothing is caught.
        EXPECT_GT(*seconds, 0.02) << name;
        EXPECT_LT(*seconds, 3.0) << name;
        EXPECT_GT(peak, 0.05) << name << " is silent";
    }
}

namespace {

// Every regular file under `dir`, by path relative to it.
std::map<std::string, tools::tests::Bytes> Tree(const fs::path& dir) {
    std::map<std::string, tools::tests::Bytes> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        // Relative paths as keys let trees under different roots be compared. Directories are
        // skipped, so an empty one makes no difference.
        if (e.is_regular_file()) out[fs::relative(e.path(), dir).string()] = ReadFile(e.path().string());
    }
    return out;
}

// Compares the sets of names first and then the bytes. An ASSERT in a helper like this leaves only
// the helper, so the caller still goes on to compare its other trees and to clean up.
void ExpectSameTree(const fs::path& a, const fs::path& b) {
    auto ta = Tree(a), tb = Tree(b);
    // Two empty trees would compare equal, so the first must contain something.
    ASSERT_FALSE(ta.empty()) << a;
    std::vector<std::string> namesA, namesB;
    for (const auto& [k, v] : ta) namesA.push_back(k);
    for (const auto& [k, v] : tb) namesB.push_back(k);
    ASSERT_EQ(namesA, namesB) << a << " vs " << b;
    // The names are known to match by now, so the lookup in the second map finds an existing entry
    // and does not insert an empty one.
    for (const auto& [k, v] : ta) EXPECT_TRUE(v == tb[k]) << k << " differs between two generations";
}

}  // namespace

// Every button of the onboarding's sign-in page leads somewhere: the package holds the onboarding
// pages only, so a button may not open another page of the kit (a store page, a named view), and a
// link carries its address.
TEST(GeneratedScreens, EveryButtonOfTheSignInPageLeadsSomewhere) {
    for (const bool tablet : {false, true})
        for (const std::string language : {"en", "fr"}) {
            SCOPED_TRACE((tablet ? "tablet " : "phone ") + language);
            const auto page = tools::screensgen::OnboardingPage(tablet, language);
            // Counted afresh for each combination of device and language, so each of the four
            // pages must have its own two links.
            int links = 0;
            for (const auto& slide : page["portrait"]["slides"])
                for (const auto& view : slide["views"]) {
                    if (view["type"] != "button") continue;
                    const std::string action = view["typeParameters"]["action"];
                    EXPECT_NE(action, "open_store");
                    EXPECT_NE(action, "open_view");
                    if (action != "open_url") continue;
                    ++links;
                    // A missing parameter falls back to an empty string, which does not start with
                    // the https prefix and so fails like a wrong address.
                    EXPECT_EQ(view["typeParameters"].value("actionParameter", "").rfind("https://", 0), 0u);
                }
            EXPECT_EQ(links, 2) << "the terms of use and the store page";
        }
}

// Runs the three generators again and expects the same files and bytes as the existing output, so
// clocks, random values or unordered iteration must not leak into what they write.
TEST(Generation, IsDeterministic) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // directory; the removal below clears leftovers from an earlier process with the same id.
    const fs::path tmp = fs::temp_directory_path() / ("orvix-content-" + std::to_string(::getpid()));
    fs::remove_all(tmp);
    const std::string packgen = std::string(ORVIX_PACKGEN_EXE) + " --assets " + (tmp / "assets").string() +
                                " --backend " + (tmp / "backend").string() + " --fixtures " +
                                (tmp / "fixtures").string();
    const std::string soundgen =
        std::string(ORVIX_SOUNDGEN_EXE) + " " + (tmp / "assets" / "SamplesOrvix").string();
    ASSERT_EQ(std::system(packgen.c_str()), 0);
    ASSERT_EQ(std::system(soundgen.c_str()), 0);
    const std::string screensgen = std::string(ORVIX_SCREENSGEN_EXE) + " --assets " +
                                   (tmp / "assets").string() + " --backend " + (tmp / "backend").string();
    // This generator is also given the back end directory, so that tree is compared only after all
    // three have finished.
    ASSERT_EQ(std::system(screensgen.c_str()), 0);
    // Under assets only these three subdirectories are compared; the back end and fixture trees
    // are compared whole.
    ExpectSameTree(tmp / "assets" / "screens", kAssets / "screens");
    ExpectSameTree(tmp / "assets" / "embedded", kAssets / "embedded");
    ExpectSameTree(tmp / "assets" / "SamplesOrvix", kAssets / "SamplesOrvix");
    ExpectSameTree(tmp / "backend", kBackend);
    ExpectSameTree(tmp / "fixtures", kFixtures);
    // Reached even when a comparison failed, but not when a generator did: its partial output then
    // stays in the temporary directory.
    fs::remove_all(tmp);
}
