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
        LogBoth("The performance index cannot be read, no performance listed : " + error);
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
    if (!IsValidPerformanceId(performanceId)) {
        LogBoth("Refused to read the performance \"" + performanceId + "\": not a plain name");
        return nullptr;
    }
    const DeviceTarget target = _deviceManager->GetDeviceTarget();
    const std::string recordPath = _recordsFolder + "/" + performanceId + ".json";
    std::string audioPath = _recordsFolder + "/" + performanceId + PerformanceUtils::EncodedExtension(target);
    std::string error;
    std::optional<engine::io::Bytes> bytes = File::ReadAllBytes(recordPath, error);
    if (!bytes) {
        if (!error.empty()) LogBoth("IO Exception when try to Read a performance : " + error);
        return nullptr;
    }
    if (_deviceManager->GetRuntimeType() != RuntimeType::Editor && !File::Exists(audioPath)) return nullptr;
    std::optional<RawPerformance> raw =
        PerformanceParser::ReadRecord(std::string(bytes->begin(), bytes->end()), error);
    if (!raw) {
        LogBoth("IO Exception when try to Read a performance : " + recordPath + ": " + error);
        return nullptr;
    }
    return PerformanceParser::ParsePerformanceRaw(raw, std::move(audioPath), *_sampleManager);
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

void FilePerformanceStorage::DeletePerformanceFiles(const Performance& performance) {
    if (!IsValidPerformanceId(performance.GetId())) {
        LogBoth("Refused to delete the files of the performance \"" + performance.GetId() +
                "\": not a plain name");
        return;
    }
    const std::string record = PerformanceUtils::BuildJsonFilePath(performance.GetId());
    const std::string audio =
        PerformanceUtils::BuildEncodedFilePath(_deviceManager->GetDeviceTarget(), performance.GetId());
    for (const std::string& path : {record, audio}) {
        if (File::Exists(path) && !File::Delete(path)) LogBoth("Could not delete " + path);
    }
}

}  // namespace StompwellScripts::Performances
