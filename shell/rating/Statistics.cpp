#include "shell/rating/Statistics.h"

#include <limits>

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

template <class Record>
Record Load(const std::string& path) {
    if (!engine::io::File::Exists(path)) return Record{};
    std::string problem;
    if (auto bytes = engine::io::File::ReadAllBytes(path)) {
        try {
            return Record::Deserialize(*bytes);
        } catch (const std::exception& e) {
            problem = e.what();
        }
    } else {
        problem = "it cannot be read";
    }
    const std::string aside = engine::io::File::SetAside(path);
    kLog.Error("damaged statistics file " + path + " (" + problem + "); counting from zero" +
               (aside.empty() ? std::string(", the file could not be set aside") : ", the file is kept as " + aside));
    return Record{};
}

template <class Record>
void Save(const std::string& path, const Record& record) {
    try {
        if (!engine::io::File::WriteAtomic(path, record.Serialize())) {
            kLog.Error("could not save " + path + "; the previous file is kept");
        }
    } catch (const std::exception& e) {
        kLog.Error("could not save " + path + ": " + e.what());
    }
}

}  // namespace

StatisticsImpl& StatisticsImpl::Instance() {
    if (!_instance) _instance = std::make_unique<StatisticsImpl>();
    return *_instance;
}

void StatisticsImpl::ResetInstance() { _instance.reset(); }

StatisticsImpl::StatisticsImpl() : StatisticsImpl(engine::Application::version()) {}

StatisticsImpl::StatisticsImpl(std::string appVersion)
    : _appVersion(std::move(appVersion)),
      _folder(engine::io::Paths::persistentDataPath()),
      _stats(Load<StatisticPersistence>(StatisticsFilePath())),
      _ratingStats(Load<RatingStatisticPersistence>(RatingStatisticsFilePath())) {}

void StatisticsImpl::IncrementNumAppLaunches() {
    Increment(_stats.AppLaunches);
    if (!_stats.LastLaunchAppVersion) {
        _stats.LastLaunchAppVersion = _appVersion;
    } else if (*_stats.LastLaunchAppVersion != _appVersion) {
        // A new version may ask again.
        _ratingStats = RatingStatisticPersistence{};
        SaveRatingStats();
        _stats.LastLaunchAppVersion = _appVersion;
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

void StatisticsImpl::SaveStats() const { Save(StatisticsFilePath(), _stats); }
void StatisticsImpl::SaveRatingStats() const { Save(RatingStatisticsFilePath(), _ratingStats); }

}  // namespace Rating
