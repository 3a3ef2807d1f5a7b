#pragma once
// Usage counters that decide when the app may ask for a store review. Every increment saves its
// file at once; the shown-this-run flag lives in memory only.
#include <memory>
#include <string>

#include "shell/rating/StatisticPersistence.h"

namespace Rating {

class Statistics {
public:
    virtual ~Statistics() = default;

    virtual void IncrementNumAppLaunches() = 0;
    virtual int GetNumberAppLaunches() const = 0;
    virtual void IncrementTotalNumberOfGames() = 0;
    virtual int GetTotalNumberOfGames() const = 0;
    virtual void IncrementNbSamplePackLoaded() = 0;
    virtual int GetNbSamplePackLoaded() const = 0;
    virtual void IncrementNumRatingRequestDisplay() = 0;
    virtual int GetNumRatingRequestDisplayForCurrentAppVersion() const = 0;
    virtual bool GetDidDisplayRatingRequestThisSession() const = 0;
    virtual void SetDidDisplayRatingRequestThisSession(bool didDisplay) = 0;
    virtual void IncrementNumRatingRequestAccepted() = 0;
    virtual int GetNumRatingRequestAcceptedForCurrentAppVersion() const = 0;
};

// The counters kept in "/baseStatistics.dat" and "/ratingStatistics.dat" of the persistent data
// folder. A missing file is a new record. A file that is not its record is logged, set aside
// (file + ".damaged") and read as a new record; a file that cannot be read at all, or set aside,
// is logged and left as it is: the run counts from zero and does not write it. A failed save is
// logged and leaves the previous file whole, the counters in memory going on. The usage file is
// written off the main thread (File::WriteAtomicInBackground); reads through File see it.
class StatisticsImpl final : public Statistics {
public:
    // The process-wide counters, created (and both files loaded) on first use.
    static StatisticsImpl& Instance();
    // Forgets the process-wide counters, so the next Instance() loads the files again (tests,
    // which change the data folder between cases).
    static void ResetInstance();

    // Loads both files of the current persistent data folder; `appVersion` is the version a
    // launch records.
    explicit StatisticsImpl(std::string appVersion);
    StatisticsImpl();

    void IncrementNumAppLaunches() override;
    int GetNumberAppLaunches() const override { return _stats.AppLaunches; }
    void IncrementTotalNumberOfGames() override;
    int GetTotalNumberOfGames() const override { return _stats.TotalNumberOfGames; }
    void IncrementNbSamplePackLoaded() override;
    int GetNbSamplePackLoaded() const override { return _stats.NbSamplePackLoaded; }
    void IncrementNumRatingRequestDisplay() override;
    int GetNumRatingRequestDisplayForCurrentAppVersion() const override {
        return _ratingStats.NumRatingRequestForThisVersion;
    }
    bool GetDidDisplayRatingRequestThisSession() const override {
        return _didDisplayRatingRequestThisSession;
    }
    void SetDidDisplayRatingRequestThisSession(bool didDisplay) override {
        _didDisplayRatingRequestThisSession = didDisplay;
    }
    void IncrementNumRatingRequestAccepted() override;
    int GetNumRatingRequestAcceptedForCurrentAppVersion() const override {
        return _ratingStats.NumRatingAcceptedForThisVersion;
    }

    const StatisticPersistence& stats() const { return _stats; }
    const RatingStatisticPersistence& ratingStats() const { return _ratingStats; }
    std::string StatisticsFilePath() const { return _folder + StatisticPersistence::PersistentFileName; }
    std::string RatingStatisticsFilePath() const {
        return _folder + RatingStatisticPersistence::PersistentFileName;
    }

private:
    // The usage file is saved at every launch and game: off the main thread. The prompt file
    // is saved at once, as a new version is recorded only once its prompt counts are reset on
    // disk; false when it was not written.
    void SaveStats() const;
    bool SaveRatingStats() const;

    static inline std::unique_ptr<StatisticsImpl> _instance;

    std::string _appVersion;
    std::string _folder;
    bool _didDisplayRatingRequestThisSession = false;
    bool _statsWritable = true;
    bool _ratingStatsWritable = true;
    StatisticPersistence _stats;
    RatingStatisticPersistence _ratingStats;
};

}  // namespace Rating
