// Any performance index and records are read as far as they can be, and nothing stored is lost.
// The input is the index file, then up to three record files ("a_1", "b_2", "c_3", each with its
// audio file), parted by lines "----". Each text the parser reads is written and read back the
// same. At the file level a damaged index or record is set aside whole (its bytes kept beside
// it) and lists nothing; a sound record of a listed pack is listed as it reads, one of another
// pack is kept in every index written; and what a rename and a save write reads back the same
// when the files are opened again.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/File.h"
#include "engine/io/Paths.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/testing/fuzz/FuzzCheck.h"
#include "engine/testing/fuzz/FuzzScratch.h"
#include "performances/core/PerformanceRepository.h"
#include "performances/core/PerformanceStorage.h"
#include "performances/core/tests/PerformanceFakes.h"

namespace {

namespace fs = std::filesystem;
using namespace StompwellScripts::Performances;
using engine::io::File;

constexpr const char* kPack = "Devevuz";
const char* const kRecordIds[] = {"a_1", "b_2", "c_3"};

const fs::path& Work() {
    return engine::testing::FuzzScratch("performance");
}

std::vector<std::string> Parts(std::string_view text) {
    std::vector<std::string> parts;
    while (parts.size() < 3) {
        const std::size_t at = text.find("\n----\n");
        if (at == std::string_view::npos) break;
        parts.emplace_back(text.substr(0, at));
        text = text.substr(at + 6);
    }
    parts.emplace_back(text);
    return parts;
}

bool Same(const RawPerformance& a, const RawPerformance& b) {
    return a.id == b.id && a.samplePackId == b.samplePackId && a.displayName == b.displayName &&
           a.creationTimestamp == b.creationTimestamp && a.duration == b.duration;
}

// What the parser reads is written and read back the same, and written again to the same text.
void CheckTexts(const std::vector<std::string>& parts) {
    std::string error;
    if (auto index = PerformanceParser::ReadIndex(parts[0], error)) {
        const std::string written = PerformanceParser::WriteIndex(*index);
        const auto again = PerformanceParser::ReadIndex(written, error);
        ORVIX_FUZZ_CHECK(again && again->availablePerformancesIds == index->availablePerformancesIds,
                         "a written index reads back different");
        ORVIX_FUZZ_CHECK(PerformanceParser::WriteIndex(*again) == written,
                         "an index is written again differently");
    } else {
        ORVIX_FUZZ_CHECK(!error.empty(), "an index refused without a reason");
    }
    for (std::size_t i = 1; i < parts.size(); ++i) {
        error.clear();
        const auto record = PerformanceParser::ReadRecord(parts[i], error);
        if (!record) {
            ORVIX_FUZZ_CHECK(!error.empty(), "a record refused without a reason");
            continue;
        }
        const std::string written = PerformanceParser::WriteRecord(*record);
        const auto again = PerformanceParser::ReadRecord(written, error);
        ORVIX_FUZZ_CHECK(again && Same(*again, *record), "a written record reads back different");
        ORVIX_FUZZ_CHECK(PerformanceParser::WriteRecord(*again) == written,
                         "a record is written again differently");
    }
}

// The file, gone from its place and kept whole beside it.
void CheckSetAside(const std::string& path, const std::string& bytes) {
    ORVIX_FUZZ_CHECK(!File::Exists(path), "a damaged file was left in place");
    ORVIX_FUZZ_CHECK(File::ReadAllText(path + ".damaged") == bytes, "a damaged file was not kept whole");
}

struct Expected {
    std::map<std::string, RawPerformance> listed;
    std::set<std::string> unlisted;
};

std::map<std::string, RawPerformance> Listed(const PerformanceRepository& repository) {
    std::map<std::string, RawPerformance> listed;
    for (const PerformancePtr& p : repository.GetPerformances()) {
        ORVIX_FUZZ_CHECK(!listed.contains(p->GetId()), "a performance is listed twice");
        listed[p->GetId()] = PerformanceParser::ConvertPerformance(*p);
    }
    return listed;
}

bool SameListing(const std::map<std::string, RawPerformance>& a,
                 const std::map<std::string, RawPerformance>& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
               return x.first == y.first && Same(x.second, y.second);
           });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::Log::SetPrintLevel(engine::LogSeverity::Breadcrumb), true);
    (void)quiet;
    const std::vector<std::string> parts = Parts({reinterpret_cast<const char*>(data), size});
    CheckTexts(parts);

    const fs::path root = Work() / "run";
    std::error_code ec;
    fs::remove_all(root, ec);
    engine::io::Paths::Override({root / "data", root / "cache", root / "config", {}});
    const std::string records = PerformanceUtils::RecordsFolder();
    const std::string indexPath = FilePerformanceStorage::IndexPath();
    ORVIX_FUZZ_CHECK(File::WriteAtomic(indexPath, parts[0]), "the index cannot be written");

    Expected expected;
    std::vector<std::string> damaged;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string id = kRecordIds[i - 1];
        ORVIX_FUZZ_CHECK(File::WriteAtomic(records + "/" + id + ".json", parts[i]) &&
                             File::WriteAtomic(records + "/" + id + ".aac", std::string("aac")),
                         "a record cannot be written");
        std::string error;
        const auto raw = PerformanceParser::ReadRecord(parts[i], error);
        if (!raw || raw->id != id)
            damaged.push_back(id);
        else if (raw->samplePackId == kPack)
            expected.listed[id] = *raw;
        else
            expected.unlisted.insert(id);
    }

    testing::Journal journal;
    testing::FakeDevice device;
    testing::FakeSampleManager samples{journal};
    samples.Add(kPack);
    StompwellScripts::Sample::testing::FakePackManager packs;
    FilePerformanceStorage storage(&device, &samples, &packs);
    std::string error;
    const bool indexReads = PerformanceParser::ReadIndex(parts[0], error).has_value();
    std::map<std::string, RawPerformance> listed;
    {
        PerformanceRepositoryImpl repository(&storage, DeviceTarget::Android);
        if (!indexReads) CheckSetAside(indexPath, parts[0]);
        for (std::size_t i = 1; i < parts.size(); ++i) {
            const std::string id = kRecordIds[i - 1];
            const std::string path = records + "/" + id + ".json";
            if (std::find(damaged.begin(), damaged.end(), id) != damaged.end())
                CheckSetAside(path, parts[i]);
            else
                ORVIX_FUZZ_CHECK(File::ReadAllText(path) == parts[i], "a sound record was changed");
        }
        listed = Listed(repository);
        ORVIX_FUZZ_CHECK(SameListing(listed, expected.listed),
                         "the listing is not the sound records of listed packs");

        // A rename and a save write the files; opened again they read the same.
        if (!listed.empty()) {
            const auto first = repository.GetPerformanceById(listed.begin()->first);
            ORVIX_FUZZ_CHECK(repository.RenamePerformance(first, "renamed"), "a rename failed");
        }
        File::WriteAtomic(records + "/z_9.aac", std::string("aac"));
        ORVIX_FUZZ_CHECK(
            repository.SavePerformance(PendingPerformance("z_9", kPack, "saved", 12, {})) != nullptr,
            "a save failed");
        listed = Listed(repository);
    }
    const auto index = PerformanceParser::ReadIndex(File::ReadAllText(indexPath).value_or(""), error);
    ORVIX_FUZZ_CHECK(index.has_value(), "the index written does not read");
    for (const std::string& id : expected.unlisted)
        ORVIX_FUZZ_CHECK(
            std::find(index->availablePerformancesIds.begin(), index->availablePerformancesIds.end(), id) !=
                index->availablePerformancesIds.end(),
            "a performance of an unlisted pack fell out of the index");
    PerformanceRepositoryImpl reopened(&storage, DeviceTarget::Android);
    ORVIX_FUZZ_CHECK(SameListing(Listed(reopened), listed), "the files written read back different");
    engine::io::Paths::Reset();
    engine::io::PlayerPrefs::Unload();
    return 0;
}
