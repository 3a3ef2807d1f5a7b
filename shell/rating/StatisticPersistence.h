#pragma once
// The two stored usage records. Each file holds one MS-NRBF class record; the records are told
// apart by their class names, so files written by any library name are read.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/nrbf/Nrbf.h"

namespace Rating {

// The library name written into new files.
inline constexpr const char* kStatisticsLibrary =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// Usage since install.
struct StatisticPersistence {
    static constexpr const char* PersistentFileName = "/baseStatistics.dat";
    static constexpr const char* ClassName = "Rating.StatisticPersistence";

    std::int32_t AppLaunches = 0;
    std::int32_t TotalNumberOfGames = 0;
    std::int32_t NbSamplePackLoaded = 0;
    std::optional<std::string> LastLaunchAppVersion;

    platform::nrbf::Bytes Serialize() const;
    // Throws platform::nrbf::FormatError for anything but this record.
    static StatisticPersistence Deserialize(std::span<const std::uint8_t> bytes);

    friend bool operator==(const StatisticPersistence&, const StatisticPersistence&) = default;
};

// Prompts shown and accepted since the current application version was first launched.
struct RatingStatisticPersistence {
    static constexpr const char* PersistentFileName = "/ratingStatistics.dat";
    static constexpr const char* ClassName = "Rating.RatingStatisticPersistence";

    std::int32_t NumRatingRequestForThisVersion = 0;
    std::int32_t NumRatingAcceptedForThisVersion = 0;

    platform::nrbf::Bytes Serialize() const;
    static RatingStatisticPersistence Deserialize(std::span<const std::uint8_t> bytes);

    friend bool operator==(const RatingStatisticPersistence&, const RatingStatisticPersistence&) = default;
};

}  // namespace Rating
