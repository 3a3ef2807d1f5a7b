/*
 * Keeps running totals of judged presses and derives the star, vinyl and pack figures from the
 * best scores. The storage reads its file once when built and then answers from memory. The
 * manager takes those totals, recomputes the derived figures and listens for finished lessons.
 * Each counted lesson goes through add, recompute, write and raise in that order, so a listener
 * reads figures that are already current. Just the five totals are stored; the rest can be
 * rebuilt.
 */
#include "lessons/progression/Statistics.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "lessons/engine/LessonManager.h"
#include "lessons/progression/ProgressionFiles.h"
#include "pad/sample_manager/ISampleManager.h"

namespace StompwellScripts::Lessons {

namespace {

// Adds in 64 bits and caps the result, as signed int overflow would be undefined. A negative b
// counts as 0. For example 2147483640 + 10 gives 2147483647.
int SaturatingAdd(int a, int b) {
    const long long sum = static_cast<long long>(a) + std::max(b, 0);
    return static_cast<int>(std::min<long long>(sum, std::numeric_limits<int>::max()));
}

// The stored member order, which is also the order the file is written in.
constexpr const char* kMiss = "totalMiss";
constexpr const char* kEarly = "totalEarly";
constexpr const char* kLate = "totalLate";
constexpr const char* kGood = "totalGood";
constexpr const char* kPerfect = "totalPerfect";

// Throws for a missing member, a fraction, a negative number or one above the int range; the
// constructor that calls it then sets the whole file aside. The value is compared as long long
// because reading it as int first could hide an overflow.
int ReadTotal(const nlohmann::json& object, const char* name) {
    const auto& value = object.at(name);
    if (!value.is_number_integer() || value.get<long long>() < 0 ||
        value.get<long long>() > std::numeric_limits<int>::max())
        throw std::runtime_error(std::string(name) + " is not a count");
    return value.get<int>();
}
}  // namespace

StatisticsData::StatisticsData(int totalEarly, int totalLate, int totalGood, int totalPerfect, int totalMiss,
                               int samplePacksFinished_)
    : samplePacksFinished(samplePacksFinished_),
      _totalLate(totalLate),
      _totalMiss(totalMiss),
      _totalEarly(totalEarly),
      _totalGood(totalGood),
      _totalPerfect(totalPerfect) {
    ComputeTotalInputs();
}

// Here totalMiss comes third, while the six-value constructor takes it fifth; all are ints, so the
// compiler cannot catch a mix-up.
StatisticsData::StatisticsData(int totalEarly, int totalLate, int totalMiss, int totalGood, int totalPerfect)
    : StatisticsData(totalEarly, totalLate, totalGood, totalPerfect, totalMiss, 0) {}

void StatisticsData::ComputeTotalInputs() {
    int total = 0;
    for (int part : {_totalLate, _totalMiss, _totalEarly, _totalGood, _totalPerfect})
        total = SaturatingAdd(total, part);
    _totalInputs = total;
}

std::string StatisticsStorageImpl::FileDirectory() {
    return ProgressionFiles::Directory();
}

std::string StatisticsStorageImpl::FilePath() {
    return ProgressionFiles::PathOf("statistics");
}

// With no usable file _stats stays empty, which tells the manager to write a first record.
StatisticsStorageImpl::StatisticsStorageImpl() {
    const auto object = ProgressionFiles::ReadJson(FilePath(), "statistics", _keepStoredFile);
    if (!object) return;
    try {
        _stats =
            StatisticsData(ReadTotal(*object, kEarly), ReadTotal(*object, kLate), ReadTotal(*object, kMiss),
                           ReadTotal(*object, kGood), ReadTotal(*object, kPerfect));
    } catch (const std::exception& e) {
        ProgressionFiles::SetAsideDamaged(FilePath(), "statistics", e.what());
    }
}

void StatisticsStorageImpl::WriteStatistics(const StatisticsData& data) {
    // Rebuilt from the five totals alone, so what is held equals what a reload would give. It is
    // set before the write and survives a failed one.
    _stats = StatisticsData(data.TotalEarly(), data.TotalLate(), data.TotalMiss(), data.TotalGood(),
                            data.TotalPerfect());
    // ordered_json keeps the insertion order; plain json would sort the members by name.
    nlohmann::ordered_json object;
    object[kMiss] = data.TotalMiss();
    object[kEarly] = data.TotalEarly();
    object[kLate] = data.TotalLate();
    object[kGood] = data.TotalGood();
    object[kPerfect] = data.TotalPerfect();
    if (!_keepStoredFile) ProgressionFiles::Write(FilePath(), object.dump());
}

StatisticsManagerImpl::StatisticsManagerImpl(LessonManager& lessonManager,
                                             StatisticsStorage& statisticsStorage,
                                             const Sample::ISampleManager& sampleManager)
    : _lessonManager(lessonManager), _statisticsStorage(statisticsStorage), _sampleManager(sampleManager) {
    if (auto stored = _statisticsStorage.ReadStatistics()) {
        _statistics = *stored;
        Recompute();
    } else {
        Recompute();
        _statisticsStorage.WriteStatistics(_statistics);
    }
    _lessonFinished = _lessonManager.LessonFinishedEvent.Scoped(
        [this](const LessonScoreResult& result, LessonMode mode, bool isNew) {
            OnLessonFinished(result, mode, isNew);
        });
}

// Counts everything afresh from the best scores, so the fields must be zeroed first or each
// finished lesson would add them again. The press totals are not touched.
void StatisticsManagerImpl::Recompute() {
    StatisticsData& s = _statistics;
    const auto packs = _sampleManager.GetAllSamplePacks();
    s.totalSamplePacks = static_cast<int>(packs.size());
    s.totalStars = s.starsUnlocked = s.samplePacksFinished = 0;
    s.bronzeVinylReceived = s.silverVinylReceived = s.goldVinylReceived = s.platinumVinylReceived = 0;
    for (const auto& pack : packs) {
        if (!pack) continue;
        for (int index = 0; index < pack->LessonCount; ++index) {
            const float best = _lessonManager.GetBestScore(Lesson::GenerateLessonId(pack->Id, index));
            switch (LessonUtils::ConvertScoreToVinyl(best)) {
                case LessonVinylResult::Bronze:
                    ++s.bronzeVinylReceived;
                    break;
                case LessonVinylResult::Silver:
                    ++s.silverVinylReceived;
                    break;
                case LessonVinylResult::Gold:
                    ++s.goldVinylReceived;
                    break;
                case LessonVinylResult::Platinum:
                    ++s.platinumVinylReceived;
                    break;
                case LessonVinylResult::None:
                    break;
            }
            s.totalStars += LessonConstants::NumberOfMaxStarsPerLesson;
            s.starsUnlocked += LessonUtils::ConvertToNumberOfStars(best);
            // The last lesson alone decides whether a pack is finished, and a best score exactly
            // at the limit is not enough. A pack without lessons never gets here.
            if (index == pack->LessonCount - 1 && best > LessonConstants::ScoreRequiredToUnlockNextLesson)
                ++s.samplePacksFinished;
        }
    }
}

void StatisticsManagerImpl::OnLessonFinished(const LessonScoreResult& result, LessonMode mode, bool) {
    if (mode == LessonMode::Demo) return;
    StatisticsData& s = _statistics;
    s.SetTotalMiss(SaturatingAdd(s.TotalMiss(), result.MissingInputs));
    s.SetTotalEarly(SaturatingAdd(s.TotalEarly(), result.TooFastInputs));
    s.SetTotalLate(SaturatingAdd(s.TotalLate(), result.TooSlowInputs));
    s.SetTotalGood(SaturatingAdd(s.TotalGood(), result.GoodInputs));
    s.SetTotalPerfect(SaturatingAdd(s.TotalPerfect(), result.PerfectInputs));
    Recompute();
    _statisticsStorage.WriteStatistics(s);
    OnStatisticsUpdate.Raise();
}

// The divisor is at least 1, so no presses give 0 rather than a division by zero; 5 of 20 gives
// 0.25.
float StatisticsManagerImpl::Percent(int total) const {
    return static_cast<float>(total) / static_cast<float>(std::max(1, _statistics.TotalInputs()));
}

}  // namespace StompwellScripts::Lessons
