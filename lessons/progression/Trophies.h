#pragma once
// Trophies: four kinds of progress (lessons succeeded, stars, finished packs, platinum vinyls) in
// rising tiers. A trophy is one int, the kind's bit OR the tier's bit. The manager unlocks them
// from the statistics after every finished Manual lesson and once at creation, keeps the best
// tier per kind in "Progression/trophy_unlocked", queues new ones for the unlocked popup and
// keeps the "seen" flag behind the progress tab's dot. Main thread only.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "foundation/base/EnumUtils.h"

namespace StompwellScripts::Screen {
class ScreenManager;
struct ScreenVisibilityData;
}  // namespace StompwellScripts::Screen

namespace StompwellScripts::Admin {
class IAdminPanel;
}

namespace StompwellScripts::Lessons {

class StatisticsManager;

enum class TrophyTypeEnum : int {
    None = 0,
    Lessons = 0x1000,
    Stars = 0x2000,
    SamplePacks = 0x4000,
    Score = 0x8000
};
using TrophyType = TrophyTypeEnum;

enum class TrophyRarenessEnum : int {
    None = 0,
    Bronze = 1,
    Silver = 2,
    Gold = 4,
    Platinum = 8,
    SuperPlatinum = 16,
    MegaPlatinum = 32,
};
using TrophyRareness = TrophyRarenessEnum;

enum class TrophyEnum : int {
    None = 0,
    LessonsBronze = 4097,
    LessonsSilver = 4098,
    LessonsGold = 4100,
    LessonsPlatinum = 4104,
    LessonsSuperPlatinum = 4112,
    LessonsMegaPlatinum = 4128,
    StarsBronze = 8193,
    StarsSilver = 8194,
    StarsGold = 8196,
    StarsPlatinum = 8200,
    StarsSuperPlatinum = 8208,
    SamplePacksBronze = 16385,
    SamplePacksSilver = 16386,
    SamplePacksGold = 16388,
    SamplePacksPlatinum = 16392,
    SamplePacksSuperPlatinum = 16400,
    ScoreBronze = 32769,
    ScoreSilver = 32770,
    ScoreGold = 32772,
};

struct TrophyConst {
    static constexpr int TrophyTypeBitOffset = 12;
};

class TrophyUtils {
public:
    static constexpr int TrophyTypeAll = 0xF000;
    static constexpr int TrophyRarenessAll = 63;
    // The four kinds in table order, and every tier from None up.
    static const std::vector<TrophyTypeEnum>& AllTypes();
    static const std::vector<TrophyRarenessEnum>& AllRarenesses();

    static TrophyRarenessEnum RarestTrophy(TrophyTypeEnum kind);
    static TrophyTypeEnum GetTrophyType(int bits) {
        return static_cast<TrophyTypeEnum>(bits & TrophyTypeAll);
    }
    static TrophyRarenessEnum GetTrophyRareness(int bits) {
        return static_cast<TrophyRarenessEnum>(bits & TrophyRarenessAll);
    }
    static TrophyEnum GetTrophyEnum(int bits) { return static_cast<TrophyEnum>(bits); }
    static TrophyEnum GetFirstTrophy(TrophyTypeEnum kind) {
        return static_cast<TrophyEnum>(static_cast<int>(kind) | 1);
    }
    static TrophyEnum GetRarestTrophy(TrophyTypeEnum kind) {
        return static_cast<TrophyEnum>(static_cast<int>(kind) | static_cast<int>(RarestTrophy(kind)));
    }
    static TrophyEnum GetNextTrophyIfItExists(int bits);
    // One of the 19 trophies (None is not one).
    static bool IsDefined(int bits);
};

class Trophy {
public:
    Trophy() = default;
    explicit Trophy(TrophyEnum trophy) : bitValue(static_cast<int>(trophy)) {}
    // Throws engine::ArgumentOutOfRangeException when kind and tier form no defined trophy.
    Trophy(TrophyTypeEnum kind, TrophyRarenessEnum rareness);

    TrophyTypeEnum GetTrophyType() const { return TrophyUtils::GetTrophyType(bitValue); }
    TrophyRarenessEnum GetTrophyRareness() const { return TrophyUtils::GetTrophyRareness(bitValue); }
    TrophyEnum GetTrophyEnum() const { return TrophyUtils::GetTrophyEnum(bitValue); }
    TrophyEnum NextTrophyEnum() const { return TrophyUtils::GetNextTrophyIfItExists(bitValue); }
    std::optional<Trophy> NextTrophy() const;
    // Compares the tiers.
    int CompareTo(const Trophy& other) const;
    // The kind's wire name, "_", the tier's ("lessons_bronze").
    std::string GetAssetName() const;
    std::string GetAnalyticsName() const { return GetAssetName(); }
    bool operator==(const Trophy& other) const = default;

    int bitValue = 0;
};

struct TrophyData {
    std::string title;
    std::string subtitle;
    int quantityToUnlock = 0;
    Trophy trophy;
};

class TrophyRepository {
public:
    virtual ~TrophyRepository() = default;
    // Throws std::out_of_range for a trophy not in the table (None among them).
    virtual const TrophyData& GetTrophyData(TrophyEnum trophy) const = 0;
    virtual std::vector<TrophyData> GetAllTrophyData() const = 0;
    virtual const TrophyData& GetTrophyData(const Trophy& trophy) const = 0;
    virtual void AdminSetTrophyDebugState(bool easy) = 0;
};

// The normal threshold table, or the easy one (the n-th tier of each kind needs n) while the
// admin switch asks for it.
class TrophyRepositoryImpl final : public TrophyRepository {
public:
    explicit TrophyRepositoryImpl(const Admin::IAdminPanel* adminPanel);
    const TrophyData& GetTrophyData(TrophyEnum trophy) const override;
    std::vector<TrophyData> GetAllTrophyData() const override;
    const TrophyData& GetTrophyData(const Trophy& trophy) const override {
        return GetTrophyData(trophy.GetTrophyEnum());
    }
    void AdminSetTrophyDebugState(bool easy) override;

private:
    std::vector<TrophyData> _table;  // in table order
};

class TrophyUnlockedData {
public:
    TrophyUnlockedData();  // every kind at None, the change seen
    std::map<TrophyTypeEnum, TrophyRarenessEnum> bestUnlockedTrophy;
    bool hasUserSeenChange = true;
};

class TrophyStorage {
public:
    virtual ~TrophyStorage() = default;
    virtual TrophyUnlockedData ReadTrophyData() = 0;
    virtual void WriteTrophyData(const TrophyUnlockedData& data) = 0;
};

// "bestUnlockedTrophy" (kind names to tier values) and "HasUserSeenChange". A file that cannot be
// parsed, or holds a tier that forms no trophy with its kind, is logged, set aside and replaced
// by a fresh record; one that cannot be read is left as it is for the run; nothing is written
// before the first unlock.
class TrophyStorageImpl final : public TrophyStorage {
public:
    TrophyStorageImpl();
    static std::string FilePath();
    TrophyUnlockedData ReadTrophyData() override { return _record; }
    void WriteTrophyData(const TrophyUnlockedData& data) override;

private:
    bool _keepStoredFile = false;  // it exists but could not be read
    TrophyUnlockedData _record;
};

class TrophyManager {
public:
    virtual ~TrophyManager() = default;
    engine::Event<> TrophiesChanged;
    engine::Event<TrophyData> OnNewTrophyUnlocked;
    engine::Event<> OnUserSeenChange;

    virtual bool isTrophyUnlocked(const Trophy& trophy) const = 0;
    virtual std::optional<Trophy> GetBestUnlockedTrophy(TrophyTypeEnum kind) const = 0;
    virtual bool HasUserSeenChange() const = 0;
    virtual void NotifyThatUserSeenChange() = 0;
    // Shows the queued popups one after another, then calls displayFinished.
    virtual void DisplayPopupIsNecessary(std::function<void()> displayFinished) = 0;
    virtual void AdminChangedTrophiesUnlockConditions() = 0;
};

class TrophyManagerImpl final : public TrophyManager {
public:
    // Each service is checked not null and must outlive the manager. The popup is shown with the
    // trophy's value as text (TrophyArgument).
    TrophyManagerImpl(StatisticsManager* statisticsManager, Screen::ScreenManager* screenManager,
                      TrophyStorage* trophyStorage, TrophyRepository* trophyRepository);
    ~TrophyManagerImpl() override;

    static std::string TrophyArgument(const Trophy& trophy) { return std::to_string(trophy.bitValue); }

    bool isTrophyUnlocked(const Trophy& trophy) const override;
    std::optional<Trophy> GetBestUnlockedTrophy(TrophyTypeEnum kind) const override;
    bool HasUserSeenChange() const override { return _trophyUnlockedData.hasUserSeenChange; }
    void NotifyThatUserSeenChange() override;
    void DisplayPopupIsNecessary(std::function<void()> displayFinished) override;
    void AdminChangedTrophiesUnlockConditions() override { TrophiesChanged.Raise(); }

    // The popups still to show, oldest first.
    const std::vector<TrophyData>& PendingPopups() const { return _unlockedTrophyStack; }

private:
    void OnStatisticsUpdate();
    void UpdateKind(TrophyTypeEnum kind, int quantity);
    void Unstack();
    void OnScreenVisibilityChanged(const Screen::ScreenVisibilityData& data);
    void StopListeningToScreens();

    StatisticsManager& _statisticsManager;
    Screen::ScreenManager& _screenManager;
    TrophyStorage& _trophyStorage;
    TrophyRepository& _trophyRepository;
    std::vector<TrophyData> _unlockedTrophyStack;
    TrophyUnlockedData _trophyUnlockedData;
    std::function<void()> _displayFinishedCallback;
    engine::Subscription _statisticsSubscription;
    engine::Subscription _screenSubscription;
};

}  // namespace StompwellScripts::Lessons

template <>
struct Orvix::Kit::BaseKit::Utils::EnumCustomStringName<StompwellScripts::Lessons::TrophyTypeEnum> {
    using E = StompwellScripts::Lessons::TrophyTypeEnum;
    static constexpr std::string_view fullName = "StompwellScripts.Trophies.TrophyTypeEnum";
    static constexpr std::pair<E, std::string_view> names[] = {{E::None, ""},
                                                               {E::Lessons, "lessons"},
                                                               {E::Stars, "stars"},
                                                               {E::SamplePacks, "sample_packs"},
                                                               {E::Score, "scores"}};
};

template <>
struct Orvix::Kit::BaseKit::Utils::EnumCustomStringName<StompwellScripts::Lessons::TrophyRarenessEnum> {
    using E = StompwellScripts::Lessons::TrophyRarenessEnum;
    static constexpr std::string_view fullName = "StompwellScripts.Trophies.TrophyRarenessEnum";
    static constexpr std::pair<E, std::string_view> names[] = {{E::None, "none"},
                                                               {E::Bronze, "bronze"},
                                                               {E::Silver, "silver"},
                                                               {E::Gold, "gold"},
                                                               {E::Platinum, "platinum"},
                                                               {E::SuperPlatinum, "super_platinum"},
                                                               {E::MegaPlatinum, "mega_platinum"}};
};
