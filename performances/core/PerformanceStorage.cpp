/*
 * Stores each performance as a JSON record beside its audio file, with one JSON index of ids. A
 * read takes an id to its record text, checks the audio, parses the record and checks the sample
 * pack, ending as Listed, PackNotListed or Absent. For larger sets worker threads fetch and parse
 * the records first, while the checks, the logging and the callbacks stay on the calling thread.
 * Ids become file names, so an id is checked to be a plain name before a record is read, written
 * or deleted. RemoveLeftovers sweeps audio that no record claims.
 */
#include "performances/core/PerformanceStorage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "engine/core/Log.h"
#include "engine/io/File.h"
#include "engine/io/Paths.h"
#include "foundation/base/Precondition.h"

namespace StompwellScripts::Performances {

using engine::io::File;
using Orvix::Kit::BaseKit::Utils::Precondition;

namespace {

constexpr const char* kTag = "[PerformanceStorage] ";

void LogBoth(const std::string& message) {
    engine::Log::Breadcrumb(message);
    engine::Log::Error(kTag + message);
}

// A missing key (or null) reads as the empty value; a value of the wrong kind fails.
template <class T>
T Field(const nlohmann::json& object, const char* key, T empty) {
    // The get throws on a wrong kind and ReadIndex turns that into its error text: {} gives no
    // ids, while a number under the key fails the whole index.
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return empty;
    return it->get<T>();
}

// Reads a record's members as the parser meets them, with no tree built: the same answers as
// reading the tree (the last of a repeated member counts), with a handful of allocations
// instead of several per member.
class RecordReader final : public nlohmann::json_sax<nlohmann::json> {
public:
    // In the order in which their faults are told.
    static constexpr const char* kNames[] = {"id", "samplePackId", "displayName", "creationTimestamp",
                                             "duration"};

    // The record, or nothing with the reason; `whole` tells whether the parse reached the end.
    std::optional<RawPerformance> Take(bool whole, std::string& error) {
        // The parser's own message goes first. The text [1] parses to its end but never sets
        // _object, so it is told as not a JSON object.
        if (!whole || !_error.empty() || !_object) {
            error = !_error.empty() ? _error : whole ? "not a JSON object" : "not read to its end";
            return std::nullopt;
        }
        RawPerformance raw;
        // The numbers are positions in kNames and must follow its order. The first fault ends the
        // chain: a record with a bad id and a bad duration reports the id.
        if (!Text(0, raw.id, error) || !Text(1, raw.samplePackId, error) ||
            !Text(2, raw.displayName, error) || !Integer(3, raw.creationTimestamp, error) ||
            !Integer(4, raw.duration, error))
            return std::nullopt;
        return raw;
    }

    // A null after an earlier value of the same member wipes it: {"id":"a","id":null} reads as if
    // the id were missing.
    bool null() override { return Note(Kind::Absent); }
    bool boolean(bool) override { return Note(Kind::Other); }
    // The parser sends integers written with a minus sign here and the others to number_unsigned.
    bool number_integer(number_integer_t v) override {
        if (Value(Kind::Signed)) Current().i = v;
        return true;
    }
    bool number_unsigned(number_unsigned_t v) override {
        if (Value(Kind::Unsigned)) Current().u = v;
        return true;
    }
    // Fractions, exponents and integers too long for 64 bits arrive here, so Integer refuses them.
    bool number_float(number_float_t, const string_t&) override { return Note(Kind::Other); }
    bool string(string_t& v) override {
        if (Value(Kind::String)) Current().text = std::move(v);
        return true;
    }
    bool binary(binary_t&) override { return Note(Kind::Other); }
    // The object is noted as the current member's value before the depth rises; what it contains
    // is then ignored. In {"id":{"id":"x"}} the inner key and text come at depth 2, and the fault
    // told is that "id" is not a string.
    bool start_object(std::size_t) override {
        if (_depth == 0) _object = true;
        Value(Kind::Other);
        ++_depth;
        return true;
    }
    bool key(string_t& name) override {
        if (_depth != 1) return true;
        // Cleared for each top-level key, or the value of an unknown member would overwrite the
        // known member before it.
        _current = -1;
        for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i)
            if (name == kNames[i]) _current = i;
        return true;
    }
    bool end_object() override {
        --_depth;
        return true;
    }
    // Raising the depth keeps the elements out: otherwise the text in {"id":["a"]} would be taken
    // for the id itself.
    bool start_array(std::size_t) override {
        Value(Kind::Other);
        ++_depth;
        return true;
    }
    bool end_array() override {
        --_depth;
        return true;
    }
    // The false answer ends the parse, and sax_parse then returns false, which Take receives as
    // `whole`.
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& e) override {
        _error = e.what();
        return false;
    }

private:
    // Signed and Unsigned stay apart because each number sits in its own field and needs its own
    // range check.
    enum class Kind { Absent, String, Unsigned, Signed, Other };
    struct Member {
        Kind kind = Kind::Absent;
        std::string text;
        std::uint64_t u = 0;
        std::int64_t i = 0;
    };

    // Needs _current at 0 or above. Value checks that before its own use, and its true answer
    // tells the handlers they may write here.
    Member& Current() { return _members[_current]; }
    // Every value goes on: a false answer would end the parse there.
    bool Note(Kind kind) {
        Value(kind);
        return true;
    }
    // Notes the kind of a top-level member's value; true when that member is one of the five.
    bool Value(Kind kind) {
        // Depth 1 is directly inside the outermost value. In a top-level array no key has come, so
        // _current is still -1 and the elements are passed over.
        if (_depth != 1 || _current < 0) return false;
        Current().kind = kind;
        return true;
    }
    // A missing key (or null) reads as the empty value; a value of the wrong kind fails.
    bool Text(int index, std::string& into, std::string& error) {
        Member& m = _members[index];
        // Moves the text out, so a reader can give its record once. An absent member leaves `into`
        // as the caller had it.
        if (m.kind == Kind::String) into = std::move(m.text);
        if (m.kind == Kind::String || m.kind == Kind::Absent) return true;
        error = std::string("\"") + kNames[index] + "\" is not a string";
        return false;
    }
    // The two numbers must be integers that fit: a float or a huge value would convert undefined.
    template <class Int>
    bool Integer(int index, Int& into, std::string& error) {
        const Member& m = _members[index];
        if (m.kind == Kind::Absent) return true;
        // Compared as unsigned 64-bit, where the largest Int converts without loss. For a 32-bit
        // Int, 2147483647 passes and 2147483648 is refused.
        if (m.kind == Kind::Unsigned && m.u <= static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) {
            into = static_cast<Int>(m.u);
            return true;
        }
        if (m.kind == Kind::Signed && m.i >= std::numeric_limits<Int>::min() &&
            m.i <= std::numeric_limits<Int>::max()) {
            into = static_cast<Int>(m.i);
            return true;
        }
        error = std::string("\"") + kNames[index] + "\" is not an integer in range";
        return false;
    }

    // One entry for each name in kNames, at the same position.
    Member _members[std::size(kNames)];
    // Position of the top-level member whose value comes next; -1 before the first key and after
    // an unknown one.
    int _current = -1;
    // Count of objects and arrays open at this point of the text.
    int _depth = 0;
    bool _object = false;
    std::string _error;
};

using FetchState = FilePerformanceStorage::FetchedRecord::State;

// A record file's text into `text` (its buffer kept from one record to the next): one open, one
// stat and, for a file that does not grow meanwhile, one read. Missing is what an absent file
// or folder gives; Failed comes with the errno.
FetchState ReadRecordFile(int folder, const char* path, std::string& text, int& failure) {
    // A relative path is looked up in the folder descriptor; with AT_FDCWD the path is opened as
    // it stands.
    const int fd = ::openat(folder, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        failure = errno;
        // Read reports Failed to the log but passes over Missing in silence.
        return failure == ENOENT || failure == ENOTDIR ? FetchState::Missing : FetchState::Failed;
    }
    struct stat st {};
    // A record is replaced whole by a rename: the file opened keeps the size it had.
    const bool sized = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const std::size_t expected = sized ? static_cast<std::size_t>(st.st_size) : 0;
    std::size_t size = 0;
    // The length is room here, not content. A record of 300 bytes gets 4096 and one of 5000 gets
    // 5001, so a single read can take the whole file and the buffer is never empty, even for an
    // empty file.
    text.resize(std::max<std::size_t>(expected + 1, 4096));
    while (true) {
        // With no room left, read would be asked for 0 bytes and answer 0, which the loop would
        // take for the end of the file.
        if (size == text.size()) text.resize(text.size() * 2);
        const ssize_t n = ::read(fd, text.data() + size, text.size() - size);
        if (n < 0) {
            // A signal interrupted the call before it read anything, so it is simply tried again.
            if (errno == EINTR) continue;
            // Kept before the close, which may change errno.
            failure = errno;
            ::close(fd);
            return FetchState::Failed;
        }
        // The end of a file that is empty, shorter than its stat said, or of unknown size. An
        // empty file still counts as Read; its empty text fails in the parser.
        if (n == 0) break;
        size += static_cast<std::size_t>(n);
        // Saves the extra read that would only confirm the end.
        if (sized && size == expected) break;
    }
    ::close(fd);
    text.resize(size);
    return FetchState::Read;
}

}  // namespace

bool IsValidPerformanceId(const std::string& id) {
    return File::IsPlainName(id);
}

PerformancePtr PerformanceParser::ParsePerformanceRaw(const std::optional<RawPerformance>& rawPerformance,
                                                      DeviceTarget deviceTarget,
                                                      const Sample::ISampleManager& sampleManager,
                                                      const ISamplePackManager& /*samplePackManager*/) {
    // Without a record or a usable id no path is built; the other overload tells the two cases
    // apart and logs the refused id.
    if (!rawPerformance || !IsValidPerformanceId(rawPerformance->id))
        return ParsePerformanceRaw(rawPerformance, "", sampleManager);
    return ParsePerformanceRaw(rawPerformance,
                               PerformanceUtils::BuildEncodedFilePath(deviceTarget, rawPerformance->id),
                               sampleManager);
}

PerformancePtr PerformanceParser::ParsePerformanceRaw(const std::optional<RawPerformance>& rawPerformance,
                                                      std::string audioFilePath,
                                                      const Sample::ISampleManager& sampleManager) {
    if (!rawPerformance) return nullptr;
    if (!IsValidPerformanceId(rawPerformance->id)) {
        engine::Log::Error(std::string(kTag) + "a record names the id \"" + rawPerformance->id +
                           "\", which is not a plain name: left out");
        return nullptr;
    }
    // An unavailable pack gives null without a log line. Read tests the pack itself beforehand, so
    // that it can answer PackNotListed instead.
    if (!sampleManager.IsSamplePackAvailable(rawPerformance->samplePackId)) return nullptr;
    return std::make_shared<const Performance>(rawPerformance->id, rawPerformance->samplePackId,
                                               rawPerformance->displayName, std::move(audioFilePath),
                                               rawPerformance->creationTimestamp, rawPerformance->duration);
}

RawPerformance PerformanceParser::ConvertPerformance(const Performance& performance) {
    // The audio path is not stored: it is rebuilt from the id and the device target when the
    // record is read.
    return {performance.GetId(), performance.GetSamplePackId(), performance.GetDisplayName(),
            performance.GetCreationTimestamp(), performance.GetDuration()};
}

std::string PerformanceParser::WriteRecord(const RawPerformance& raw) {
    // The ordered type writes the members in the order they are set below; the plain one would
    // sort them by name.
    nlohmann::ordered_json json;
    json["id"] = raw.id;
    json["samplePackId"] = raw.samplePackId;
    json["displayName"] = raw.displayName;
    json["creationTimestamp"] = raw.creationTimestamp;
    json["duration"] = raw.duration;
    return json.dump();
}

std::string PerformanceParser::WriteIndex(const RawCatalogPerformances& raw) {
    nlohmann::ordered_json json;
    json["availablePerformancesIds"] = raw.availablePerformancesIds;
    return json.dump();
}

std::optional<RawPerformance> PerformanceParser::ReadRecord(const std::string& text, std::string& error) {
    RecordReader reader;
    // Faults in the text come back through parse_error and a false result rather than an
    // exception. Text following the object counts as a fault too.
    const bool whole = nlohmann::json::sax_parse(text, &reader);
    return reader.Take(whole, error);
}

std::optional<RawCatalogPerformances> PerformanceParser::ReadIndex(const std::string& text,
                                                                   std::string& error) {
    // Both a syntax error and a list of the wrong kind throw, and end in the same handler.
    try {
        const nlohmann::json json = nlohmann::json::parse(text);
        if (!json.is_object()) {
            error = "not a JSON object";
            return std::nullopt;
        }
        return RawCatalogPerformances{Field<std::vector<std::string>>(json, "availablePerformancesIds", {})};
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

FilePerformanceStorage::FilePerformanceStorage(const DeviceManager* deviceManager,
                                               const Sample::ISampleManager* sampleManager,
                                               const ISamplePackManager* samplePackManager)
    : _deviceManager(deviceManager),
      _sampleManager(sampleManager),
      _samplePackManager(samplePackManager),
      _indexPath(IndexPath()),
      _recordsFolder(PerformanceUtils::RecordsFolder()) {
    Precondition::CheckNotNull(_deviceManager);
    Precondition::CheckNotNull(_sampleManager);
    Precondition::CheckNotNull(_samplePackManager);
}

std::string FilePerformanceStorage::IndexPath() {
    return engine::io::Paths::persistentDataPath() + "/performance-ids-storage.json";
}

std::vector<std::string> FilePerformanceStorage::ReadPerformanceIds() {
    std::string error;
    std::optional<engine::io::Bytes> bytes = File::ReadAllBytes(_indexPath, error);
    if (!bytes) {
        // No bytes and no error text is passed over in silence as having no index. The repository
        // then lists what it finds in the folder.
        if (!error.empty()) LogBoth("IO Exception when try to Read the performance index : " + error);
        return {};
    }
    std::optional<RawCatalogPerformances> raw =
        PerformanceParser::ReadIndex(std::string(bytes->begin(), bytes->end()), error);
    if (!raw) {
        bool setAside = false;
        LogBoth("The performance index is damaged (" + error + "), " +
                File::SetAsideForLog(_indexPath, setAside) + ": it is rebuilt from the records");
        return {};
    }
    std::vector<std::string> ids;
    std::set<std::string> seen;
    // A refused id costs its own entry, not the rest of the index. Repeats keep their first place:
    // a, b, a gives a, b.
    for (const std::string& id : raw->availablePerformancesIds) {
        if (!IsValidPerformanceId(id)) {
            LogBoth("The performance index lists the id \"" + id + "\", which is not a plain name: left out");
            continue;
        }
        if (seen.insert(id).second) ids.push_back(id);
    }
    return ids;
}

bool FilePerformanceStorage::WritePerformanceIds(const std::vector<std::string>& performanceIds) {
    // Every id is checked before anything is written, so one refused id leaves the index file as
    // it was.
    for (const std::string& id : performanceIds) {
        if (!IsValidPerformanceId(id)) {
            LogBoth("Refused to write the performance index with the id \"" + id + "\"");
            return false;
        }
    }
    if (!File::WriteAtomic(_indexPath, PerformanceParser::WriteIndex({performanceIds}))) {
        LogBoth("IO Exception when try to Write the performance index : " + _indexPath);
        return false;
    }
    return true;
}

bool RecordsFolder::Holds(const std::string& fileName) const {
    // The binary search needs the names in ascending order, so whoever fills `files` must hand
    // them over sorted.
    return std::binary_search(files.begin(), files.end(), fileName);
}

std::vector<std::string> RecordsFolder::RecordIds() const {
    std::vector<std::string> ids;
    for (const std::string& name : files) {
        // A record set aside as damaged carries more after .json and is therefore not offered
        // again.
        if (!name.ends_with(".json")) continue;
        // Drops the 5 characters of ".json": "abc.json" gives "abc".
        std::string id = name.substr(0, name.size() - 5);
        if (IsValidPerformanceId(id)) ids.push_back(std::move(id));
    }
    return ids;
}

PerformancePtr FilePerformanceStorage::ReadPerformance(const std::string& performanceId) {
    StoredPerformance stored = ReadStoredPerformance(performanceId);
    // Absent and PackNotListed both become null here; a caller that must tell them apart uses
    // ReadStoredPerformance.
    return stored.kind == StoredPerformance::Kind::Listed ? stored.performance : nullptr;
}

StoredPerformance FilePerformanceStorage::ReadStoredPerformance(const std::string& performanceId) {
    return Read(performanceId, nullptr);
}

StoredPerformance FilePerformanceStorage::ReadStoredPerformance(const std::string& performanceId,
                                                                const RecordsFolder& folder) {
    // A folder that could not be listed is passed as null, and the audio is then looked up on
    // disk. Its empty listing would make every audio file seem missing.
    return Read(performanceId, folder.listed ? &folder : nullptr);
}

void PerformanceStorage::ReadStoredPerformances(
    const std::vector<std::string>& ids, const RecordsFolder& folder,
    const std::function<void(std::size_t, StoredPerformance)>& take) {
    for (std::size_t i = 0; i < ids.size(); ++i) take(i, ReadStoredPerformance(ids[i], folder));
}

void FilePerformanceStorage::ReadStoredPerformances(
    const std::vector<std::string>& ids, const RecordsFolder& folder,
    const std::function<void(std::size_t, StoredPerformance)>& take) {
    // Below this count the records are read one by one on the calling thread and no worker is
    // started.
    if (ids.size() < kParallelReadFrom) {
        PerformanceStorage::ReadStoredPerformances(ids, folder, take);
        return;
    }
    std::vector<FetchedRecord> fetched = FetchAll(ids);
    // The workers are done by now, so `take` runs on this thread in the order of ids, whichever
    // record was fetched first.
    for (std::size_t i = 0; i < ids.size(); ++i)
        take(i, Read(ids[i], folder.listed ? &folder : nullptr, std::move(fetched[i])));
}

std::vector<FilePerformanceStorage::FetchedRecord> FilePerformanceStorage::FetchAll(
    const std::vector<std::string>& ids) const {
    // Sized before the workers start and never resized, so each may write its own element without
    // a lock.
    std::vector<FetchedRecord> fetched(ids.size());
    // If this fails, the descriptor is negative and the workers open each record by its full path
    // instead.
    const int dir = ::open(_recordsFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // Each worker has its own text and path buffers, reused from one record to its next.
        std::string text;
        std::string path;
        // The atomic increment hands each position to exactly one worker. A worker stops at the
        // first position past the end.
        for (std::size_t i = next++; i < ids.size(); i = next++) {
            // Refused ids are told in their turn, as is any record a worker could not finish.
            if (!IsValidPerformanceId(ids[i])) continue;
            FetchedRecord& record = fetched[i];
            try {
                path = dir >= 0 ? ids[i] + ".json" : _recordsFolder + "/" + ids[i] + ".json";
                record.state = ReadRecordFile(dir >= 0 ? dir : AT_FDCWD, path.c_str(), text, record.failure);
                if (record.state == FetchState::Read) {
                    record.raw = PerformanceParser::ReadRecord(text, record.error);
                    // Set even when the parse found a fault: raw is then empty and error holds the
                    // reason, which Read reports later on the calling thread.
                    record.parsed = true;
                }
            } catch (...) {
                // An exception leaving a thread's function would end the process. The reset record
                // counts as not fetched, so Read tries it again itself.
                record = {};
            }
        }
    };
    std::vector<std::thread> workers;
    // hardware_concurrency may answer 0 when it does not know, which becomes 2; 8 becomes 4.
    const unsigned count = std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
    try {
        for (unsigned w = 0; w < count; ++w) workers.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer workers, or none: what is left unread is read in its turn.
    }
    // Joined before the descriptor is closed and the results are returned, since the workers use
    // both by reference. Those started before a failed start are joined as well.
    for (std::thread& worker : workers) worker.join();
    if (dir >= 0) ::close(dir);
    return fetched;
}

StoredPerformance FilePerformanceStorage::Read(const std::string& performanceId,
                                               const RecordsFolder* folder) {
    return Read(performanceId, folder, FetchedRecord{});
}

StoredPerformance FilePerformanceStorage::Read(const std::string& performanceId, const RecordsFolder* folder,
                                               FetchedRecord fetched) {
    if (!IsValidPerformanceId(performanceId)) {
        LogBoth("Refused to read the performance \"" + performanceId + "\": not a plain name");
        return {};
    }
    const DeviceTarget target = _deviceManager->GetDeviceTarget();
    const std::string recordPath = _recordsFolder + "/" + performanceId + ".json";
    const std::string audioName = performanceId + PerformanceUtils::EncodedExtension(target);
    std::string audioPath = _recordsFolder + "/" + audioName;
    std::string text;
    // The text is needed only when the record is read here: one that a worker read comes already
    // parsed.
    if (fetched.state == FetchState::NotFetched)
        fetched.state = ReadRecordFile(AT_FDCWD, recordPath.c_str(), text, fetched.failure);
    if (fetched.state == FetchState::Failed)
        LogBoth("IO Exception when try to Read a performance : " +
                std::string(std::strerror(fetched.failure)));
    if (fetched.state != FetchState::Read) return {};
    // The editor accepts a record without its audio. Elsewhere the listing answers for the file
    // when there is one. This stands before the fault check, so a damaged record without audio is
    // absent but not set aside.
    if (_deviceManager->GetRuntimeType() != RuntimeType::Editor &&
        !(folder ? folder->Holds(audioName) : File::Exists(audioPath)))
        return {};
    if (!fetched.parsed) fetched.raw = PerformanceParser::ReadRecord(text, fetched.error);
    std::optional<RawPerformance>& raw = fetched.raw;
    std::string& error = fetched.error;
    // A record claiming another id would make a delete remove that one's files.
    if (raw && raw->id != performanceId) error = "it names the id " + raw->id;
    // After an id mismatch raw is still filled, so the error text must be tested too.
    if (!raw || !error.empty()) {
        bool setAside = false;
        LogBoth("IO Exception when try to Read a performance : " + recordPath + ": " + error + ", " +
                File::SetAsideForLog(recordPath, setAside));
        return {};
    }
    // Kept apart from Absent so that the repository goes on naming the id in the index while the
    // pack is not available.
    if (!_sampleManager->IsSamplePackAvailable(raw->samplePackId))
        return {StoredPerformance::Kind::PackNotListed, nullptr};
    // The record's id equals performanceId by now, so the path built from performanceId is the
    // record's own.
    return {StoredPerformance::Kind::Listed,
            PerformanceParser::ParsePerformanceRaw(raw, std::move(audioPath), *_sampleManager)};
}

std::vector<std::string> FilePerformanceStorage::ReadRecordIds() {
    return ListRecordsFolder().RecordIds();
}

RecordsFolder FilePerformanceStorage::ListRecordsFolder() {
    std::optional<std::vector<std::string>> names = File::TryListFiles(_recordsFolder);
    if (!names) {
        LogBoth("The records folder cannot be listed: " + _recordsFolder);
        return {};
    }
    // The true tells a folder that was listed but is empty from one that could not be listed.
    return {true, std::move(*names)};
}

bool FilePerformanceStorage::WritePerformance(const Performance& performance) {
    if (!IsValidPerformanceId(performance.GetId())) {
        LogBoth("Refused to write the performance \"" + performance.GetId() + "\": not a plain name");
        return false;
    }
    const std::string path = PerformanceUtils::BuildJsonFilePath(performance.GetId());
    // The record of the same id is replaced, which is how a rename reaches the disk.
    if (!File::WriteAtomic(
            path, PerformanceParser::WriteRecord(PerformanceParser::ConvertPerformance(performance)))) {
        LogBoth("IO Exception when try to Write a performance : " + path);
        return false;
    }
    return true;
}

bool FilePerformanceStorage::DeletePerformanceRecord(const std::string& performanceId) {
    if (!IsValidPerformanceId(performanceId)) {
        LogBoth("Refused to delete the record of the performance \"" + performanceId +
                "\": not a plain name");
        return false;
    }
    const std::string record = PerformanceUtils::BuildJsonFilePath(performanceId);
    // Whatever stands at the path: a folder there is as much in the way as the file.
    if ((File::Exists(record) || File::DirectoryExists(record)) && !File::Delete(record)) {
        LogBoth("Could not delete " + record);
        return false;
    }
    // A record that was already gone counts as deleted.
    return true;
}

bool FilePerformanceStorage::DeletePerformanceFiles(const Performance& performance) {
    // The record goes first: without it nothing lists the performance again, and an audio file
    // left alone is swept at the next start.
    if (!DeletePerformanceRecord(performance.GetId())) return false;
    const std::string audio =
        PerformanceUtils::BuildEncodedFilePath(_deviceManager->GetDeviceTarget(), performance.GetId());
    // An audio file that stays behind is logged but does not fail the delete, as the record is
    // gone.
    if (File::Exists(audio) && !File::Delete(audio)) LogBoth("Could not delete " + audio);
    return true;
}

namespace {
bool IsAudioName(const std::string& name) {
    // RemoveLeftovers cuts 4 characters to get from the audio to its record, so an extension added
    // here must have that length, dot included.
    return name.ends_with(".aac") || name.ends_with(".m4a");
}
}  // namespace

// Deletes audio with no record and gives the number of files removed. A take that is encoded but
// not yet saved looks the same, so this must run while there is none.
std::size_t FilePerformanceStorage::RemoveLeftovers() {
    const std::string folder = PerformanceUtils::RecordsFolder();
    std::optional<std::vector<std::string>> names = File::TryListFiles(folder);
    // Without a listing nothing can be proven left over, so nothing is removed.
    if (!names) return 0;
    // The names as they were at the start: each decision below rests on this one listing, whatever
    // has been deleted meanwhile.
    const std::set<std::string> present(names->begin(), names->end());
    std::size_t removed = 0;
    for (const std::string& name : *names) {
        // A .part file goes whether or not a record of that name exists.
        bool leftover = name.ends_with(".aac.part") || name.ends_with(".m4a.part");
        if (IsAudioName(name)) {
            // Audio whose record was set aside as damaged is kept with it.
            const std::string record = name.substr(0, name.size() - 4) + ".json";
            // Names that start with this text sort directly from this position, so looking at the
            // first one is enough. With x.json.damaged present, or a name that continues it, x.aac
            // is kept.
            auto aside = present.lower_bound(record + ".damaged");
            const bool setAside = aside != present.end() && aside->starts_with(record + ".damaged");
            leftover = present.count(record) == 0 && !setAside;
        }
        // A file that could not be deleted is not counted and stays for the next sweep.
        if (leftover && File::Delete(folder + "/" + name)) ++removed;
    }
    return removed;
}

}  // namespace StompwellScripts::Performances
