#include "shell/rating/Statistics.h"

#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/io/File.h"
#include "engine/io/Paths.h"

namespace Rating {

namespace {

const engine::Logger kLog("Statistics");

// Counters come from a file and could sit at the top of their range: they stop there.
void Increment(std::int32_t& counter) {
    if (counter < std::numeric_limits<std::int32_t>::max()) ++counter;
}

// Both records are a few dozen bytes; anything much larger is not one of them.
constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;

// `writable` ends false when the file must be left as it is for this run.
template <class Record>
Record Load(const std::string& path, bool& writable) {
    writable = true;
    if (!engine::io::File::Exists(path)) return Record{};
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    std::optional<std::vector<std::uint8_t>> bytes;
    if (!ec && size <= kMaxFileBytes) bytes = engine::io::File::ReadAllBytes(path);
    if (!ec && size <= kMaxFileBytes && !bytes) ec = std::make_error_code(std::errc::io_error);
    if (ec) {
        // A read that fails says nothing of the file's contents: it stays for a later run.
        writable = false;
        kLog.Error("statistics file " + path + " cannot be read (" + ec.message() +
                   "); counting from zero for this run, the file is left as it is");
        return Record{};
    }
    std::string problem = "it is larger than a statistics record";
    if (bytes) {
        try {
            return Record::Deserialize(*bytes);
        } catch (const std::exception& e) {
            problem = e.what();
        }
    }
    const std::string aside = engine::io::File::SetAside(path);
    if (aside.empty()) writable = false;
    kLog.Error("damaged statistics file " + path + " (" + problem + "); counting from zero" +
               (aside.empty() ? std::string(", the file could not be set aside and is not written this run")
                              : ", the file is kept as " + aside));
    return Record{};
}

template <class Record>
bool Save(const std::string& path, const Record& record, bool writable) {
    if (!writable) return false;
    try {
        if (engine::io::File::WriteAtomicIfChanged(path, record.Serialize())) return true;
        kLog.Error("could not save " + path + "; the previous file is kept");
    } catch (const std::exception& e) {
        kLog.Error("could not save " + path + ": " + e.what());
    }
    return false;
}

// As Save, with the file written off the main thread (a failure is logged from there).
template <class Record>
void SaveInBackground(const std::string& path, const Record& record, bool writable) {
    if (!writable) return;
    try {
        const platform::nrbf::Bytes bytes = record.Serialize();
        engine::io::File::WriteAtomicInBackground(
            path, std::string(bytes.begin(), bytes.end()), true,
            [path] { kLog.Error("could not save " + path + "; the previous file is kept"); });
    } catch (const std::exception& e) {
        kLog.Error("could not save " + path + ": " + e.what());
    }
}

}  // namespace

StatisticsImpl& StatisticsImpl::Instance() {
    if (!_instance) _instance = std::make_unique<StatisticsImpl>();
    return *_instance;
}

void StatisticsImpl::ResetInstance() {
    _instance.reset();
}

StatisticsImpl::StatisticsImpl() : StatisticsImpl(engine::Application::version()) {}

StatisticsImpl::StatisticsImpl(std::string appVersion)
    : _appVersion(std::move(appVersion)),
      _folder(engine::io::Paths::persistentDataPath()),
      _stats(Load<StatisticPersistence>(StatisticsFilePath(), _statsWritable)),
      _ratingStats(Load<RatingStatisticPersistence>(RatingStatisticsFilePath(), _ratingStatsWritable)) {}

void StatisticsImpl::IncrementNumAppLaunches() {
    Increment(_stats.AppLaunches);
    if (!_stats.LastLaunchAppVersion) {
        _stats.LastLaunchAppVersion = _appVersion;
    } else if (*_stats.LastLaunchAppVersion != _appVersion) {
        // A new version may ask again. The version is recorded only once its counts are reset on
        // disk, so a failed save resets them again at the next launch.
        _ratingStats = RatingStatisticPersistence{};
        if (SaveRatingStats()) _stats.LastLaunchAppVersion = _appVersion;
    }
    SaveStats();
}

void StatisticsImpl::IncrementTotalNumberOfGames() {
    Increment(_stats.TotalNumberOfGames);
    SaveStats();
}

void StatisticsImpl::IncrementNbSamplePackLoaded() {
    Increment(_stats.NbSamplePackLoaded);
    SaveStats();
}

void StatisticsImpl::IncrementNumRatingRequestDisplay() {
    Increment(_ratingStats.NumRatingRequestForThisVersion);
    SaveRatingStats();
}

void StatisticsImpl::IncrementNumRatingRequestAccepted() {
    Increment(_ratingStats.NumRatingAcceptedForThisVersion);
    SaveRatingStats();
}

void StatisticsImpl::SaveStats() const {
    SaveInBackground(StatisticsFilePath(), _stats, _statsWritable);
}
bool StatisticsImpl::SaveRatingStats() const {
    return Save(RatingStatisticsFilePath(), _ratingStats, _ratingStatsWritable);
}

}  // namespace Rating
