#pragma once
// The performance files: the index of ids and one record per performance, written atomically
// (temporary file renamed into place). Ids become file names, so an id that is not a plain name
// is refused with an error logged and touches no file. A file that cannot be read is logged and
// read as absent; one that reads but is damaged is also set aside, kept for inspection.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/base/DeviceManager.h"
#include "pad/content/SamplePackManager.h"
#include "pad/sample_manager/ISampleManager.h"
#include "performances/core/Performance.h"
#include "performances/core/PerformanceUtils.h"

namespace StompwellScripts::Performances {

class PerformanceParser {
public:
    // None for a missing record, for a pack the catalogue does not list, or for a record whose
    // id is not a plain name.
    static PerformancePtr ParsePerformanceRaw(const std::optional<RawPerformance>& rawPerformance,
                                              DeviceTarget deviceTarget,
                                              const Sample::ISampleManager& sampleManager,
                                              const ISamplePackManager& samplePackManager);
    // The same with the audio path already built (the storage builds it once per record).
    static PerformancePtr ParsePerformanceRaw(const std::optional<RawPerformance>& rawPerformance,
                                              std::string audioFilePath,
                                              const Sample::ISampleManager& sampleManager);
    static RawPerformance ConvertPerformance(const Performance& performance);

    // Compact, keys in the stored order, the numbers as integers.
    static std::string WriteRecord(const RawPerformance& raw);
    static std::string WriteIndex(const RawCatalogPerformances& raw);
    // Any key order; a missing key reads empty. None when the text is not such an object.
    static std::optional<RawPerformance> ReadRecord(const std::string& text, std::string& error);
    static std::optional<RawCatalogPerformances> ReadIndex(const std::string& text, std::string& error);
};

// One listing of the records folder, for a whole load: the records it holds, and whether a
// record's audio file is there, with no look at the disk per record.
struct RecordsFolder {
    bool listed = false;             // false when the folder could not be listed
    std::vector<std::string> files;  // the names of its files, sorted
    bool Holds(const std::string& fileName) const;
    // The ids of its records, sorted.
    std::vector<std::string> RecordIds() const;
};

// What one stored record gives: a performance to list, one to keep in the index without
// listing it (its pack is not in the catalogue of the moment), or nothing.
struct StoredPerformance {
    enum class Kind { Absent, Listed, PackNotListed };
    Kind kind = Kind::Absent;
    PerformancePtr performance;
};

class PerformanceStorage {
public:
    virtual ~PerformanceStorage() = default;
    // In file order, each id once; ids that are not plain names are left out (logged). A
    // damaged index is set aside and reads empty.
    virtual std::vector<std::string> ReadPerformanceIds() = 0;
    // False when the index could not be written (the previous one is left as it was).
    virtual bool WritePerformanceIds(const std::vector<std::string>& performanceIds) = 0;
    // The performance when it is listed, none otherwise.
    virtual PerformancePtr ReadPerformance(const std::string& performanceId) = 0;
    // A damaged record (not such an object, or naming another id) is set aside and absent.
    virtual StoredPerformance ReadStoredPerformance(const std::string& performanceId) = 0;
    // The same, its audio file looked up in a listing of the records folder taken for this load
    // (on the disk when that listing failed).
    virtual StoredPerformance ReadStoredPerformance(const std::string& performanceId,
                                                    const RecordsFolder& folder) = 0;
    // The records of `ids`, in order, as ReadStoredPerformance(id, folder) reads them one by one:
    // the same answers and the same lines logged in the same order, each record handed to `take`
    // (with its place in `ids`) before the next one logs anything.
    virtual void ReadStoredPerformances(const std::vector<std::string>& ids, const RecordsFolder& folder,
                                        const std::function<void(std::size_t, StoredPerformance)>& take);
    // The ids of the records on disk, sorted: what rebuilds an index that lost some.
    virtual std::vector<std::string> ReadRecordIds() = 0;
    // The records folder as it is now; a folder that cannot be listed is logged.
    virtual RecordsFolder ListRecordsFolder() = 0;
    // False when the record could not be written.
    virtual bool WritePerformance(const Performance& performance) = 0;
    // False when the record is still there; the audio file is not touched.
    virtual bool DeletePerformanceRecord(const std::string& performanceId) = 0;
    // The record, then the audio file. False when the record is still there (nothing deleted).
    virtual bool DeletePerformanceFiles(const Performance& performance) = 0;
};

class FilePerformanceStorage final : public PerformanceStorage {
public:
    // All three must outlive the storage.
    FilePerformanceStorage(const DeviceManager* deviceManager, const Sample::ISampleManager* sampleManager,
                           const ISamplePackManager* samplePackManager);

    static std::string IndexPath();
    // What a run ended during a save leaves in the records folder: an encoding's ".part" file,
    // and audio files without a record (encoded, never stored). Run at start, before anything
    // records. Returns how many were removed.
    static std::size_t RemoveLeftovers();

    std::vector<std::string> ReadPerformanceIds() override;
    bool WritePerformanceIds(const std::vector<std::string>& performanceIds) override;
    PerformancePtr ReadPerformance(const std::string& performanceId) override;
    StoredPerformance ReadStoredPerformance(const std::string& performanceId) override;
    StoredPerformance ReadStoredPerformance(const std::string& performanceId,
                                            const RecordsFolder& folder) override;
    // A long list's files are read and parsed on a few worker threads first; what is logged,
    // set aside or looked up stays on the calling thread, record after record.
    void ReadStoredPerformances(const std::vector<std::string>& ids, const RecordsFolder& folder,
                                const std::function<void(std::size_t, StoredPerformance)>& take) override;
    // From this many records on, a list is read on worker threads.
    static constexpr std::size_t kParallelReadFrom = 32;
    // A record file as read ahead of its turn: its text's parse, or why it could not be read.
    struct FetchedRecord {
        enum class State { NotFetched, Missing, Failed, Read };
        State state = State::NotFetched;
        int failure = 0;  // errno of a failed read
        bool parsed = false;
        std::optional<RawPerformance> raw;
        std::string error;  // why the text is not a record
    };
    std::vector<std::string> ReadRecordIds() override;
    RecordsFolder ListRecordsFolder() override;
    bool WritePerformance(const Performance& performance) override;
    bool DeletePerformanceRecord(const std::string& performanceId) override;
    bool DeletePerformanceFiles(const Performance& performance) override;

private:
    StoredPerformance Read(const std::string& performanceId, const RecordsFolder* folder);
    // `fetched` stands for the record file's reading and parse, unless it was not fetched.
    StoredPerformance Read(const std::string& performanceId, const RecordsFolder* folder,
                           FetchedRecord fetched);
    std::vector<FetchedRecord> FetchAll(const std::vector<std::string>& ids) const;

    const DeviceManager* _deviceManager;
    const Sample::ISampleManager* _sampleManager;
    const ISamplePackManager* _samplePackManager;
    std::string _indexPath;
    // Computed once, as the index path: both sit below the persistent data path.
    std::string _recordsFolder;
};

// An id may name files: one plain path component.
bool IsValidPerformanceId(const std::string& id);

}  // namespace StompwellScripts::Performances
