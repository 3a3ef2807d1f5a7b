#pragma once
// The user's lesson statistics: running totals of judged presses by kind over every finished
// Manual lesson, kept in "Progression/statistics", and figures recomputed from the best scores
// (stars, finished packs, vinyls by tier, lessons succeeded). Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "lessons/engine/Lesson.h"

namespace StompwellScripts::Sample {
class ISampleManager;
}

namespace StompwellScripts::Lessons {

class LessonManager;

class StatisticsData {
public:
    StatisticsData(int totalEarly, int totalLate, int totalGood, int totalPerfect, int totalMiss,
                   int samplePacksFinished);
    StatisticsData(int totalEarly, int totalLate, int totalMiss, int totalGood, int totalPerfect);

    int TotalLate() const { return _totalLate; }
    int TotalMiss() const { return _totalMiss; }
    int TotalEarly() const { return _totalEarly; }
    int TotalGood() const { return _totalGood; }
    int TotalPerfect() const { return _totalPerfect; }
    void SetTotalLate(int value) { _totalLate = value, ComputeTotalInputs(); }
    void SetTotalMiss(int value) { _totalMiss = value, ComputeTotalInputs(); }
    void SetTotalEarly(int value) { _totalEarly = value, ComputeTotalInputs(); }
    void SetTotalGood(int value) { _totalGood = value, ComputeTotalInputs(); }
    void SetTotalPerfect(int value) { _totalPerfect = value, ComputeTotalInputs(); }

    int TotalInputs() const { return _totalInputs; }
    // Saturates instead of overflowing, as do the totals themselves.
    void ComputeTotalInputs();
    int TotalLessonsSucceed() const {
        return bronzeVinylReceived + silverVinylReceived + goldVinylReceived + platinumVinylReceived;
    }

    int totalStars = 0;
    int starsUnlocked = 0;
    int samplePacksFinished = 0;
    int totalSamplePacks = 0;
    int bronzeVinylReceived = 0;
    int silverVinylReceived = 0;
    int goldVinylReceived = 0;
    int platinumVinylReceived = 0;

private:
    int _totalLate = 0, _totalMiss = 0, _totalEarly = 0, _totalGood = 0, _totalPerfect = 0;
    int _totalInputs = 0;
};

class StatisticsStorage {
public:
    virtual ~StatisticsStorage() = default;
    virtual std::optional<StatisticsData> ReadStatistics() = 0;
    virtual void WriteStatistics(const StatisticsData& data) = 0;
};

// The five totals as one JSON object. A file that cannot be parsed is logged, set aside
// (".damaged") and counts as absent; one that cannot be read is logged and left as it is, the
// run's totals then staying in memory; a failed write is logged and the totals in memory stay.
class StatisticsStorageImpl final : public StatisticsStorage {
public:
    StatisticsStorageImpl();
    static std::string FileDirectory();
    static std::string FilePath();

    std::optional<StatisticsData> ReadStatistics() override { return _stats; }
    void WriteStatistics(const StatisticsData& data) override;

private:
    bool _keepStoredFile = false;  // it exists but could not be read
    std::optional<StatisticsData> _stats;
};

class StatisticsManager {
public:
    virtual ~StatisticsManager() = default;
    virtual int GetTotalStarsUnlocked() const = 0;
    virtual int GetTotalStars() const = 0;
    virtual int GetSamplePackFinished() const = 0;
    virtual int GetTotalSamplePacks() const = 0;
    virtual int GetTotalBronzeVinyl() const = 0;
    virtual int GetTotalSilverVinyl() const = 0;
    virtual int GetTotalGoldVinyl() const = 0;
    virtual int GetTotalPlatinumVinyl() const = 0;
    virtual int GetTotalLessonSucceed() const = 0;
    // Fractions 0..1 of every judged press; 0 before any.
    virtual float GetMissPercent() const = 0;
    virtual float GetLatePercent() const = 0;
    virtual float GetEarlyPercent() const = 0;
    virtual float GetGoodPercent() const = 0;
    virtual float GetPerfectPercent() const = 0;

    // Raised after a finished Manual lesson's totals were added, recomputed and written.
    engine::Event<> OnStatisticsUpdate;
};

class StatisticsManagerImpl final : public StatisticsManager {
public:
    // The three services must outlive the manager.
    StatisticsManagerImpl(LessonManager& lessonManager, StatisticsStorage& statisticsStorage,
                          const Sample::ISampleManager& sampleManager);

    int GetTotalStarsUnlocked() const override { return _statistics.starsUnlocked; }
    int GetTotalStars() const override { return _statistics.totalStars; }
    int GetSamplePackFinished() const override { return _statistics.samplePacksFinished; }
    int GetTotalSamplePacks() const override { return _statistics.totalSamplePacks; }
    int GetTotalBronzeVinyl() const override { return _statistics.bronzeVinylReceived; }
    int GetTotalSilverVinyl() const override { return _statistics.silverVinylReceived; }
    int GetTotalGoldVinyl() const override { return _statistics.goldVinylReceived; }
    int GetTotalPlatinumVinyl() const override { return _statistics.platinumVinylReceived; }
    int GetTotalLessonSucceed() const override { return _statistics.TotalLessonsSucceed(); }
    float GetMissPercent() const override { return Percent(_statistics.TotalMiss()); }
    float GetLatePercent() const override { return Percent(_statistics.TotalLate()); }
    float GetEarlyPercent() const override { return Percent(_statistics.TotalEarly()); }
    float GetGoodPercent() const override { return Percent(_statistics.TotalGood()); }
    float GetPerfectPercent() const override { return Percent(_statistics.TotalPerfect()); }

private:
    void OnLessonFinished(const LessonScoreResult& result, LessonMode mode, bool isNewCompletedLesson);
    void Recompute();
    float Percent(int total) const;

    LessonManager& _lessonManager;
    StatisticsStorage& _statisticsStorage;
    const Sample::ISampleManager& _sampleManager;
    StatisticsData _statistics{0, 0, 0, 0, 0};
    engine::Subscription _lessonFinished;
};

}  // namespace StompwellScripts::Lessons
