/*
 * Checks the text helpers, the record parser and the file storage, the last against real files in
 * a data folder supplied by the fixture. There an index file lists the ids, and records/ holds a
 * .json and an audio file per take. The helper tests replace the wall clock and the UTC offset,
 * which are shared by the whole process and must be put back. Storage tests often read what an
 * earlier step of the same test wrote, so the order of their steps matters.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <optional>

#include "engine/core/WallClock.h"
#include "engine/io/File.h"
#include "engine/testing/EngineTest.h"
#include "performances/core/PerformanceStorage.h"
#include "performances/core/PerformanceUtils.h"
#include "performances/core/tests/PerformanceFakes.h"

namespace StompwellScripts::Performances {
namespace {

using engine::io::File;
using namespace testing;

// Among these cases letters, digits, spaces, hyphens and underscores pass, and blanks alone are
// enough, but an empty name is not. "x\n" catches a pattern whose end anchor tolerates a final
// newline, and the accented name shows that letters outside ASCII are refused.
TEST(PerformanceUtilsTest, NameRuleCoversTheWholeName) {
    const struct {
        const char* name;
        bool valid;
    } kCases[] = {{"My beat 2", true},    {"a-b_c", true}, {"   ", true},  {"", false},    {"beat!", false},
                  {"caf\xC3\xA9", false}, {"a.b", false},  {"x\n", false}, {"a/b", false}, {"\tbeat", false}};
    for (const auto& c : kCases) EXPECT_EQ(PerformanceUtils::IsValidDisplayName(c.name), c.valid) << c.name;
}

TEST(PerformanceUtilsTest, TimeAndDateTexts) {
    // Minutes are padded to two digits but never roll over into hours: 599 is 9 * 60 + 59 and
    // gives "09:59", while 6000 gives "100:00".
    const std::pair<int, const char*> kTimes[] = {{0, "00:00"},   {5, "00:05"},    {59, "00:59"},
                                                  {60, "01:00"},  {65, "01:05"},   {599, "09:59"},
                                                  {600, "10:00"}, {6000, "100:00"}};
    for (const auto& [seconds, text] : kTimes)
        EXPECT_EQ(PerformanceUtils::GetTimeFormat(seconds), text) << seconds;
    using std::chrono::sys_days;
    // FormatDate takes milliseconds since the epoch. The count is widened to 64 bits before the
    // multiplication, since 1700000000 * 1000 would not fit in 32.
    auto ms = [](std::chrono::sys_seconds t) {
        return static_cast<std::int64_t>(t.time_since_epoch().count()) * 1000;
    };
    using namespace std::chrono;
    // The day has two digits and the month is in lower case. A shortened month ends with a dot,
    // while "may", already whole at three letters, has none.
    EXPECT_EQ(PerformanceUtils::FormatDate(ms(sys_days{2026y / March / 5})), "05 mar.");
    EXPECT_EQ(PerformanceUtils::FormatDate(ms(sys_days{2026y / May / 12} + 23h)), "12 may");
    EXPECT_EQ(PerformanceUtils::FormatDate(ms(sys_days{2026y / September / 30})), "30 sep.");
    // A month name given by the interface's language stands in for the English one.
    auto french = [](int month) { return month == 2 ? std::string("févr.") : std::string(); };
    EXPECT_EQ(PerformanceUtils::FormatDate(ms(sys_days{2026y / February / 3}), french), "03 févr.");
    // The callback answers an empty text for March, which falls back to the English name. Months
    // are passed counting from 1, as February arriving as 2 shows.
    EXPECT_EQ(PerformanceUtils::FormatDate(ms(sys_days{2026y / March / 5}), french), "05 mar.");
    // The day is the UTC one, whatever the local zone says.
    PerformanceUtils::SetUtcOffsetForTests([](std::int64_t) { return std::chrono::hours(2); });
    // With the offset at two hours, 23:30 UTC on the 11th is 01:30 on the 12th locally, so a date
    // taken from local time would read "12 may".
    EXPECT_EQ(PerformanceUtils::FormatDate(ms(sys_days{2026y / May / 11} + 23h + 30min)), "11 may");
    // The override outlives the test, so it is removed here. The checks above are EXPECTs, which
    // do not return early and so cannot skip this line.
    PerformanceUtils::SetUtcOffsetForTests(nullptr);
}

TEST(PerformanceUtilsTest, IdCarriesUtcAndTheNameLocalTime) {
    using namespace std::chrono;
    // This instant is 1700000000 seconds after the epoch, so the id ends in 1700000000000.
    const auto at = sys_days{2023y / November / 14} + 22h + 13min + 20s;
    engine::WallClock::Set(at);
    PerformanceUtils::SetUtcOffsetForTests([](std::int64_t) { return -std::chrono::hours(5); });
    const std::int64_t millis = duration_cast<milliseconds>(at.time_since_epoch()).count();
    // The id puts the pack's name in lower case and ignores the offset; the default name keeps the
    // capitals.
    EXPECT_EQ(PerformanceUtils::BuildPerformanceId("Devevuz"), "devevuz_" + std::to_string(millis));
    // 22:13:20 UTC less five hours is 17:13:20, written without separators as 171320.
    EXPECT_EQ(PerformanceUtils::BuildPerformanceDefaultName("Devevuz"), "Devevuz_record_171320");
    PerformanceUtils::SetUtcOffsetForTests(nullptr);
    engine::WallClock::Set(std::nullopt);
}

TEST(PerformanceUtilsTest, EncodedPathFollowsTheTarget) {
    // Just the end of the path is compared, because the front depends on the data folder of the
    // run.
    EXPECT_TRUE(
        PerformanceUtils::BuildEncodedFilePath(DeviceTarget::Android, "a_1").ends_with("/records/a_1.aac"));
    EXPECT_TRUE(
        PerformanceUtils::BuildEncodedFilePath(DeviceTarget::Ios, "a_1").ends_with("/records/a_1.m4a"));
    // Caught by hand because the text is checked as well as the type; FAIL covers the case where
    // nothing is thrown.
    try {
        PerformanceUtils::BuildEncodedFilePath(DeviceTarget::NotSupported, "a_1");
        FAIL();
    } catch (const engine::Exception& e) {
        EXPECT_STREQ(e.what(), "Device target not managed, found : NotSupported");
    }
}

// A record is read member by member as the text goes: what a tree of it would give, the last of
// a repeated member counting, and a reason for every text refused.
TEST(PerformanceParserTest, ReadsARecordsMembersAsItsTreeWouldGiveThem) {
    // An empty read means the text must be refused.
    struct Case {
        const char* text;
        std::optional<RawPerformance> read;
    };
    // Types are judged on the last of a repeated member: "id":7 followed by "c_1" is accepted, and
    // a final null gives the default. The id inside "extra" is not mistaken for the record's own.
    // Limits are tested on both sides: 2147483647 fits a duration and 2147483648 does not. A
    // number written 1.0 is refused although its value is whole. Text after the object, a trailing
    // comma and a byte that is not UTF-8 refuse the whole record.
    const Case cases[] = {
        {R"({"id":"a_1","samplePackId":"P","displayName":"\u00e9t\u00e9","creationTimestamp":17,"duration":3})",
         RawPerformance{"a_1", "P", "\xc3\xa9t\xc3\xa9", 17, 3}},
        {R"({"duration":-4,"extra":{"id":5,"duration":[1.5]},"id":"b_1","list":[{"id":1}]})",
         RawPerformance{"b_1", "", "", 0, -4}},
        {R"({"id":7,"id":"c_1","displayName":"x","displayName":null,"duration":1e3,"duration":2})",
         RawPerformance{"c_1", "", "", 0, 2}},
        {R"({})", RawPerformance{}},
        {R"({"creationTimestamp":-9223372036854775808,"duration":2147483647})",
         RawPerformance{"", "", "", std::numeric_limits<std::int64_t>::min(), 2147483647}},
        {R"({"id":{"a":"b"}})", std::nullopt},
        {R"({"samplePackId":true})", std::nullopt},
        {R"({"duration":2147483648})", std::nullopt},
        {R"({"creationTimestamp":9223372036854775808})", std::nullopt},
        {R"({"duration":1.0})", std::nullopt},
        {R"({"duration":"3"})", std::nullopt},
        {R"([{"id":"a_1"}])", std::nullopt},
        {R"("a_1")", std::nullopt},
        {R"({"id":"a_1"} {})", std::nullopt},
        {R"({"id":"a_1",})", std::nullopt},
        {"{\"id\":\"\xff\"}", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const std::optional<RawPerformance> read = PerformanceParser::ReadRecord(c.text, error);
        // Presence must agree before the members are compared: reading through an empty optional
        // is undefined, and ASSERT leaves the test here instead.
        ASSERT_EQ(read.has_value(), c.read.has_value()) << error;
        if (!read) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_TRUE(error.empty());
        EXPECT_EQ(read->id, c.read->id);
        EXPECT_EQ(read->samplePackId, c.read->samplePackId);
        EXPECT_EQ(read->displayName, c.read->displayName);
        EXPECT_EQ(read->creationTimestamp, c.read->creationTimestamp);
        EXPECT_EQ(read->duration, c.read->duration);
    }
}

// Storage receives plain pointers to the device, the sample manager and the pack manager, so it is
// declared after them and destroyed before them. The journal comes before the sample manager,
// which keeps a reference to it.
class StorageTest : public engine::testing::EngineTest {
protected:
    Journal journal;
    FakeDevice device;
    FakeSampleManager samples{journal};
    Sample::testing::FakePackManager packs;
    std::unique_ptr<FilePerformanceStorage> storage;
    std::string data;

    void SetUp() override {
        // Records in these tests name this pack; one naming a pack that is not known reads as
        // none.
        samples.Add("Devevuz");
        data = folders.data();
        storage = std::make_unique<FilePerformanceStorage>(&device, &samples, &packs);
    }
    // Writes the text untouched, which lets a test plant a damaged record. The audio is .aac to
    // match the fake device's Android target. An ASSERT failing in here returns from this helper,
    // not from the calling test.
    void WriteRecord(const std::string& id, const std::string& json, bool withAudio = true) {
        ASSERT_TRUE(File::WriteAtomic(data + "/records/" + id + ".json", json));
        if (withAudio) {
            ASSERT_TRUE(File::WriteAtomic(data + "/records/" + id + ".aac", std::string("aac")));
        }
    }
    static Performance Take(const std::string& id) {
        // The empty audio path is enough because the path is not stored: the file below has no
        // such member, and reading a record builds the path from its id.
        return {id, "Devevuz", "My beat", "", 1700000005000, 37};
    }
};

TEST_F(StorageTest, WritesCompactFilesAndReadsThemLeniently) {
    ASSERT_TRUE(storage->WritePerformance(Take("devevuz_1700000000000")));
    ASSERT_TRUE(storage->WritePerformanceIds({"devevuz_1700000000000", "b_1700000001234"}));
    // The exact text fixes the order of the members and the absence of spaces, so reordering the
    // writer breaks this check even if reading still works.
    EXPECT_EQ(File::ReadAllText(data + "/records/devevuz_1700000000000.json"),
              R"({"id":"devevuz_1700000000000","samplePackId":"Devevuz","displayName":"My beat",)"
              R"("creationTimestamp":1700000005000,"duration":37})");
    EXPECT_EQ(File::ReadAllText(data + "/performance-ids-storage.json"),
              R"({"availablePerformancesIds":["devevuz_1700000000000","b_1700000001234"]})");
    EXPECT_EQ(storage->ReadPerformanceIds(),
              (std::vector<std::string>{"devevuz_1700000000000", "b_1700000001234"}));

    // Members may come in any order, and missing ones take their defaults: an empty name and a
    // timestamp of 0.
    WriteRecord("x_1", R"({"duration":4,"samplePackId":"Devevuz","id":"x_1"})");
    PerformancePtr read = storage->ReadPerformance("x_1");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetDuration(), 4);
    EXPECT_EQ(read->GetDisplayName(), "");
    EXPECT_EQ(read->GetCreationTimestamp(), 0);
    EXPECT_TRUE(read->GetAudioFilePath().ends_with("/records/x_1.aac"));
}

TEST_F(StorageTest, RecordsThatCannotBeUsedReadAsNone) {
    WriteRecord("noaudio_1", R"({"id":"noaudio_1","samplePackId":"Devevuz"})", false);
    WriteRecord("gone_1", R"({"id":"gone_1","samplePackId":"Unlisted"})");
    EXPECT_FALSE(storage->ReadPerformance("missing_1"));
    EXPECT_FALSE(storage->ReadPerformance("noaudio_1"));
    EXPECT_FALSE(storage->ReadPerformance("gone_1"));
    // A record whose pack is unknown is intact, so it stays in place, unlike a damaged one, which
    // is moved aside.
    EXPECT_TRUE(File::Exists(data + "/records/gone_1.json"));
    device.runtime = RuntimeType::Editor;  // the editor plays nothing: no audio needed
    // The same file now reads, though nothing changed on disk, because the runtime is asked at
    // each read and not when the storage is built.
    EXPECT_TRUE(storage->ReadPerformance("noaudio_1"));
}

TEST_F(StorageTest, DamagedFilesReadAsAbsentWithAnError) {
    // Several of these are valid JSON yet no valid record: "null" and "[]" are not objects,
    // 1.5e300 exceeds any 64-bit integer, and 4294967296 is 2 to the 32nd, which would turn into 0
    // if cut to 32 bits.
    const char* kDamaged[] = {"",
                              "{",
                              "[]",
                              "null",
                              "\x00\x01garbage",
                              R"({"id":"d_1","duration":"long"})",
                              R"({"id":"d_1","samplePackId":"Devevuz","creationTimestamp":1.5e300})",
                              R"({"id":"d_1","samplePackId":"Devevuz","duration":4294967296})",
                              R"({"id":"d_1","samplePackId":"Devevuz","displayName")"};
    // Each is set aside, kept for inspection, none replacing an earlier one.
    for (const char* text : kDamaged) {
        // Cleared each round, so the error found below belongs to this text and not to an earlier
        // one.
        log.Clear();
        WriteRecord("d_1", text);
        EXPECT_FALSE(storage->ReadPerformance("d_1")) << text;
        EXPECT_TRUE(log.ContainsError("IO Exception when try to Read a performance")) << text;
        EXPECT_FALSE(File::Exists(data + "/records/d_1.json")) << text;
        // The same text serves as the index, which must read as an empty list rather than throw.
        ASSERT_TRUE(File::WriteAtomic(data + "/performance-ids-storage.json", std::string(text)));
        EXPECT_TRUE(storage->ReadPerformanceIds().empty()) << text;
    }
    // The first case was the empty text. Its copy is still empty after the later cases, so those
    // were set aside under other names.
    EXPECT_EQ(File::ReadAllText(data + "/records/d_1.json.damaged"), "");
    EXPECT_EQ(File::ReadAllText(data + "/performance-ids-storage.json.damaged"), "");
    ASSERT_TRUE(File::WriteAtomic(data + "/performance-ids-storage.json",
                                  std::string(R"({"availablePerformancesIds":["a_1",7]})")));
    // One entry that is not a text voids the whole list: a_1 is not returned either.
    EXPECT_TRUE(storage->ReadPerformanceIds().empty());
}

// What a run ended during a save leaves, swept at the next start; what a save completed, or a
// record set aside as damaged, keeps its files.
TEST_F(StorageTest, LeftoversOfAnInterruptedSaveAreRemovedAtStart) {
    // d_1.aac stays because a damaged record still claims it, e_1.json because a record without
    // audio is no leftover, and notes.txt because it is no kind of file a save makes.
    const char* kKept[] = {"a_1.aac", "a_1.json", "d_1.aac", "d_1.json.damaged", "e_1.json", "notes.txt"};
    // Audio without a record goes whatever its extension, so f_1.m4a is removed on an Android
    // device too, as is a partly written file.
    const char* kRemoved[] = {"b_1.aac", "c_1.aac.part", "f_1.m4a"};
    for (const char* name : kKept)
        ASSERT_TRUE(File::WriteAtomic(data + "/records/" + name, std::string("x")));
    for (const char* name : kRemoved)
        ASSERT_TRUE(File::WriteAtomic(data + "/records/" + name, std::string("x")));
    EXPECT_EQ(FilePerformanceStorage::RemoveLeftovers(), std::size(kRemoved));
    // The comparison depends on order, so a name added to kKept has to go in its alphabetical
    // place.
    EXPECT_EQ(File::ListFiles(data + "/records"),
              std::vector<std::string>(std::begin(kKept), std::end(kKept)));
    // These files contain just "x", so the ids come from the file names. The damaged d_1 is not
    // among them.
    EXPECT_EQ(storage->ReadRecordIds(), (std::vector<std::string>{"a_1", "e_1"}));
}

TEST_F(StorageTest, IdsThatAreNotPlainNamesTouchNoFile) {
    // Both files lie one level above records/, exactly where the id "../x" would lead if it were
    // joined to the folder unchecked.
    ASSERT_TRUE(File::WriteAtomic(data + "/x.json", std::string("{}")));
    ASSERT_TRUE(File::WriteAtomic(data + "/x.aac", std::string("keep")));
    ASSERT_TRUE(
        File::WriteAtomic(data + "/performance-ids-storage.json",
                          std::string(R"({"availablePerformancesIds":["../x",".x","a/b","ok_1","ok_1"]})")));
    // Reading drops the unusable ids and the repeat but keeps the good one, whereas writing a list
    // with one bad id is refused as a whole.
    EXPECT_EQ(storage->ReadPerformanceIds(), std::vector<std::string>{"ok_1"});
    for (const char* id : {"../x", ".x", "a/b", ""}) {
        log.Clear();
        EXPECT_FALSE(storage->WritePerformance(Take(id))) << id;
        EXPECT_FALSE(storage->WritePerformanceIds({"ok_1", id})) << id;
        EXPECT_FALSE(storage->ReadPerformance(id)) << id;
        storage->DeletePerformanceFiles(Take(id));
        // Deleting returns nothing; what shows that it was refused is the logged error here and
        // the two files still present below.
        EXPECT_FALSE(log.Errors().empty()) << id;
    }
    EXPECT_EQ(File::ReadAllText(data + "/x.aac"), "keep");
    EXPECT_TRUE(File::Exists(data + "/x.json"));
    // The refused writes left the earlier index as it was.
    EXPECT_EQ(storage->ReadPerformanceIds(), std::vector<std::string>{"ok_1"});
    // A record naming a hostile id inside a plain-named file is not listed either.
    WriteRecord("h_1", R"({"id":"../x","samplePackId":"Devevuz"})");
    EXPECT_FALSE(storage->ReadPerformance("h_1"));
}

}  // namespace
}  // namespace StompwellScripts::Performances
