#include "performances/core/PerformanceStorage.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <set>
#include <stdexcept>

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
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return empty;
    return it->get<T>();
}

// The two numbers must be integers that fit: a float or a huge value would convert undefined.
template <class Int>
Int IntegerField(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return 0;
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        if (value <= static_cast<std::uint64_t>(std::numeric_limits<Int>::max()))
            return static_cast<Int>(value);
    } else if (it->is_number_integer()) {
        const auto value = it->get<std::int64_t>();
        if (value >= std::numeric_limits<Int>::min() && value <= std::numeric_limits<Int>::max())
            return static_cast<Int>(value);
    }
    throw std::runtime_error(std::string("\"") + key + "\" is not an integer in range");
}

}  // namespace

bool IsValidPerformanceId(const std::string& id) {
    return File::IsPlainName(id);
}

PerformancePtr PerformanceParser::ParsePerformanceRaw(const std::optional<RawPerformance>& rawPerformance,
                                                      DeviceTarget deviceTarget,
                                                      const Sample::ISampleManager& sampleManager,
                                                      const ISamplePackManager& /*samplePackManager*/) {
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
    if (!sampleManager.IsSamplePackAvailable(rawPerformance->samplePackId)) return nullptr;
    return std::make_shared<const Performance>(rawPerformance->id, rawPerformance->samplePackId,
                                               rawPerformance->displayName, std::move(audioFilePath),
                                               rawPerformance->creationTimestamp, rawPerformance->duration);
}

RawPerformance PerformanceParser::ConvertPerformance(const Performance& performance) {
    return {performance.GetId(), performance.GetSamplePackId(), performance.GetDisplayName(),
            performance.GetCreationTimestamp(), performance.GetDuration()};
}

std::string PerformanceParser::WriteRecord(const RawPerformance& raw) {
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
    try {
        const nlohmann::json json = nlohmann::json::parse(text);
        if (!json.is_object()) {
            error = "not a JSON object";
            return std::nullopt;
        }
        RawPerformance raw;
        raw.id = Field<std::string>(json, "id", "");
        raw.samplePackId = Field<std::string>(json, "samplePackId", "");
        raw.displayName = Field<std::string>(json, "displayName", "");
        raw.creationTimestamp = IntegerField<std::int64_t>(json, "creationTimestamp");
        raw.duration = IntegerField<std::int32_t>(json, "duration");
        return raw;
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

std::optional<RawCatalogPerformances> PerformanceParser::ReadIndex(const std::string& text,
                                                                   std::string& error) {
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

PerformancePtr FilePerformanceStorage::ReadPerformance(const std::string& performanceId) {
    StoredPerformance stored = ReadStoredPerformance(performanceId);
    return stored.kind == StoredPerformance::Kind::Listed ? stored.performance : nullptr;
}

StoredPerformance FilePerformanceStorage::ReadStoredPerformance(const std::string& performanceId) {
    if (!IsValidPerformanceId(performanceId)) {
        LogBoth("Refused to read the performance \"" + performanceId + "\": not a plain name");
        return {};
    }
    const DeviceTarget target = _deviceManager->GetDeviceTarget();
    const std::string recordPath = _recordsFolder + "/" + performanceId + ".json";
    std::string audioPath = _recordsFolder + "/" + performanceId + PerformanceUtils::EncodedExtension(target);
    std::string error;
    std::optional<engine::io::Bytes> bytes = File::ReadAllBytes(recordPath, error);
    if (!bytes) {
        if (!error.empty()) LogBoth("IO Exception when try to Read a performance : " + error);
        return {};
    }
    if (_deviceManager->GetRuntimeType() != RuntimeType::Editor && !File::Exists(audioPath)) return {};
    error.clear();
    std::optional<RawPerformance> raw =
        PerformanceParser::ReadRecord(std::string(bytes->begin(), bytes->end()), error);
    // A record claiming another id would make a delete remove that one's files.
    if (raw && raw->id != performanceId) error = "it names the id " + raw->id;
    if (!raw || !error.empty()) {
        bool setAside = false;
        LogBoth("IO Exception when try to Read a performance : " + recordPath + ": " + error + ", " +
                File::SetAsideForLog(recordPath, setAside));
        return {};
    }
    if (!_sampleManager->IsSamplePackAvailable(raw->samplePackId))
        return {StoredPerformance::Kind::PackNotListed, nullptr};
    return {StoredPerformance::Kind::Listed,
            PerformanceParser::ParsePerformanceRaw(raw, std::move(audioPath), *_sampleManager)};
}

std::vector<std::string> FilePerformanceStorage::ReadRecordIds() {
    std::optional<std::vector<std::string>> names = File::TryListFiles(_recordsFolder);
    if (!names) {
        LogBoth("The records folder cannot be listed: " + _recordsFolder);
        return {};
    }
    std::vector<std::string> ids;
    for (const std::string& name : *names) {
        if (!name.ends_with(".json")) continue;
        std::string id = name.substr(0, name.size() - 5);
        if (IsValidPerformanceId(id)) ids.push_back(std::move(id));
    }
    return ids;
}

bool FilePerformanceStorage::WritePerformance(const Performance& performance) {
    if (!IsValidPerformanceId(performance.GetId())) {
        LogBoth("Refused to write the performance \"" + performance.GetId() + "\": not a plain name");
        return false;
    }
    const std::string path = PerformanceUtils::BuildJsonFilePath(performance.GetId());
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
    return true;
}

bool FilePerformanceStorage::DeletePerformanceFiles(const Performance& performance) {
    // The record goes first: without it nothing lists the performance again, and an audio file
    // left alone is swept at the next start.
    if (!DeletePerformanceRecord(performance.GetId())) return false;
    const std::string audio =
        PerformanceUtils::BuildEncodedFilePath(_deviceManager->GetDeviceTarget(), performance.GetId());
    if (File::Exists(audio) && !File::Delete(audio)) LogBoth("Could not delete " + audio);
    return true;
}

namespace {
bool IsAudioName(const std::string& name) {
    return name.ends_with(".aac") || name.ends_with(".m4a");
}
}  // namespace

std::size_t FilePerformanceStorage::RemoveLeftovers() {
    const std::string folder = PerformanceUtils::RecordsFolder();
    std::optional<std::vector<std::string>> names = File::TryListFiles(folder);
    if (!names) return 0;
    const std::set<std::string> present(names->begin(), names->end());
    std::size_t removed = 0;
    for (const std::string& name : *names) {
        bool leftover = name.ends_with(".aac.part") || name.ends_with(".m4a.part");
        if (IsAudioName(name)) {
            // Audio whose record was set aside as damaged is kept with it.
            const std::string record = name.substr(0, name.size() - 4) + ".json";
            auto aside = present.lower_bound(record + ".damaged");
            const bool setAside = aside != present.end() && aside->starts_with(record + ".damaged");
            leftover = present.count(record) == 0 && !setAside;
        }
        if (leftover && File::Delete(folder + "/" + name)) ++removed;
    }
    return removed;
}

}  // namespace StompwellScripts::Performances
