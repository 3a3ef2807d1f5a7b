/*
 * Turns the statistics into trophies, remembers the best tier per kind and queues a popup for each
 * new one. kRows is the base: it defines which pairs of kind and tier exist, and the repository
 * builds its table from it. On an update the manager climbs each kind tier by tier, saves the
 * record if something was gained, then raises events. The popups wait until
 * DisplayPopupIsNecessary starts the queue; after that the hiding of one popup screen brings the
 * next, and the end of the queue runs the caller's callback.
 */
#include "lessons/progression/Trophies.h"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "foundation/base/Precondition.h"
#include "lessons/progression/ProgressionFiles.h"
#include "lessons/progression/Statistics.h"
#include "shell/admin/IAdminPanel.h"
#include "shell/screens/ScreenManager.h"

namespace StompwellScripts::Lessons {

using Orvix::Kit::BaseKit::Utils::EnumUtils;
using Orvix::Kit::BaseKit::Utils::Precondition;

namespace {

// A trophy with the quantity that unlocks it on the normal and on the easy table. Within a kind
// both must rise with the tier, since UpdateKind stops at the first threshold not reached.
struct Row {
    TrophyEnum trophy;
    int normal;
    int easy;
};

// Built in this order; the rarest tier of each kind carries the kind's "completed" texts.
constexpr Row kRows[] = {
    {TrophyEnum::LessonsBronze, 3, 1},
    {TrophyEnum::LessonsSilver, 10, 2},
    {TrophyEnum::LessonsGold, 30, 3},
    {TrophyEnum::LessonsPlatinum, 50, 4},
    {TrophyEnum::LessonsSuperPlatinum, 100, 5},
    {TrophyEnum::LessonsMegaPlatinum, 500, 6},
    {TrophyEnum::ScoreBronze, 10, 1},
    {TrophyEnum::ScoreSilver, 20, 2},
    {TrophyEnum::ScoreGold, 50, 3},
    {TrophyEnum::SamplePacksBronze, 1, 1},
    {TrophyEnum::SamplePacksSilver, 5, 2},
    {TrophyEnum::SamplePacksGold, 10, 3},
    {TrophyEnum::SamplePacksPlatinum, 50, 4},
    {TrophyEnum::SamplePacksSuperPlatinum, 100, 5},
    {TrophyEnum::StarsBronze, 15, 1},
    {TrophyEnum::StarsSilver, 50, 2},
    {TrophyEnum::StarsGold, 100, 3},
    {TrophyEnum::StarsPlatinum, 500, 4},
    {TrophyEnum::StarsSuperPlatinum, 1000, 5},
};

struct Texts {
    const char *title, *subtitle, *completedTitle, *completedSubtitle;
};

// The localisation keys of each kind's texts.
constexpr std::pair<TrophyTypeEnum, Texts> kTexts[] = {
    {TrophyTypeEnum::Lessons,
     {"trophy_screen_trophy_lessons_title", "trophy_screen_lesson_trophy_subtitle",
      "trophy_screen_trophy_lesson_title_completed", "trophy_screen_trophy_lesson_description_completed"}},
    {TrophyTypeEnum::Score,
     {"trophy_screen_trophy_score_title", "trophy_screen_score_trophy_subtitle",
      "trophy_screen_trophy_score_title_completed", "trophy_screen_trophy_score_description_completed"}},
    {TrophyTypeEnum::SamplePacks,
     {"trophy_screen_trophy_pack_title", "trophy_screen_pack_trophy_subtitle",
      "trophy_screen_trophy_pack_title_completed", "trophy_screen_trophy_pack_description_completed"}},
    {TrophyTypeEnum::Stars,
     {"trophy_screen_trophy_stars_title", "trophy_screen_stars_trophy_subtitle",
      "trophy_screen_trophy_stars_title_completed", "trophy_screen_trophy_stars_description_completed"}},
};

Texts TextsOf(TrophyTypeEnum kind) {
    for (const auto& [k, texts] : kTexts)
        if (k == kind) return texts;
    throw std::out_of_range("no trophy texts for kind " + std::to_string(static_cast<int>(kind)));
}

// The stored member names of the kinds.
constexpr std::pair<TrophyTypeEnum, const char*> kKindNames[] = {{TrophyTypeEnum::Lessons, "Lessons"},
                                                                 {TrophyTypeEnum::Stars, "Stars"},
                                                                 {TrophyTypeEnum::SamplePacks, "SamplePacks"},
                                                                 {TrophyTypeEnum::Score, "Score"}};

}  // namespace

const std::vector<TrophyTypeEnum>& TrophyUtils::AllTypes() {
    static const std::vector<TrophyTypeEnum> kinds = {TrophyTypeEnum::Lessons, TrophyTypeEnum::Stars,
                                                      TrophyTypeEnum::SamplePacks, TrophyTypeEnum::Score};
    return kinds;
}

const std::vector<TrophyRarenessEnum>& TrophyUtils::AllRarenesses() {
    static const std::vector<TrophyRarenessEnum> tiers = {
        TrophyRarenessEnum::None,        TrophyRarenessEnum::Bronze,   TrophyRarenessEnum::Silver,
        TrophyRarenessEnum::Gold,        TrophyRarenessEnum::Platinum, TrophyRarenessEnum::SuperPlatinum,
        TrophyRarenessEnum::MegaPlatinum};
    return tiers;
}

// Must name the last tier each kind has in kRows, because the table gives that row the completed
// texts. None and values outside the enum reach the throw.
TrophyRarenessEnum TrophyUtils::RarestTrophy(TrophyTypeEnum kind) {
    switch (kind) {
        case TrophyTypeEnum::Lessons:
            return TrophyRarenessEnum::MegaPlatinum;
        case TrophyTypeEnum::Stars:
            return TrophyRarenessEnum::SuperPlatinum;
        case TrophyTypeEnum::Score:
            return TrophyRarenessEnum::Gold;
        case TrophyTypeEnum::SamplePacks:
            return TrophyRarenessEnum::SuperPlatinum;
        case TrophyTypeEnum::None:
            break;
    }
    throw std::out_of_range("no rarest trophy for kind " + std::to_string(static_cast<int>(kind)));
}

// kRows alone decides; a new TrophyEnum value without a row counts as undefined and cannot be
// reached by climbing.
bool TrophyUtils::IsDefined(int bits) {
    return std::any_of(std::begin(kRows), std::end(kRows),
                       [bits](const Row& row) { return static_cast<int>(row.trophy) == bits; });
}

// Doubles the tier bit and keeps the kind. LessonsGold 4100 has tier 4, so next is 8 | 4096 =
// 4104, LessonsPlatinum. ScoreGold 32772 leads to 32776, which has no row, hence None. A kind
// without a tier stays without one, as 0 shifted is 0, so the first trophy comes from
// GetFirstTrophy.
TrophyEnum TrophyUtils::GetNextTrophyIfItExists(int bits) {
    const int next = ((bits & TrophyRarenessAll) << 1) | (bits & TrophyTypeAll);
    return IsDefined(next) ? static_cast<TrophyEnum>(next) : TrophyEnum::None;
}

// Lessons with Bronze gives 4096 | 1 = 4097. Tier None is rejected too, since a bare kind has no
// row, so callers test for None first.
Trophy::Trophy(TrophyTypeEnum kind, TrophyRarenessEnum rareness)
    : bitValue(static_cast<int>(kind) | static_cast<int>(rareness)) {
    if (!TrophyUtils::IsDefined(bitValue))
        throw engine::ArgumentOutOfRangeException(
            "the composite trophyEnum value is false, check TrophyType and TrophyRareness Enum",
            "TrophyEnum");
}

std::optional<Trophy> Trophy::NextTrophy() const {
    const TrophyEnum next = NextTrophyEnum();
    if (next == TrophyEnum::None) return std::nullopt;
    return Trophy(next);
}

// Tier values grow with rarity, so comparing the numbers is enough. The kind is ignored: StarsGold
// and LessonsGold give 0 here though operator== tells them apart.
int Trophy::CompareTo(const Trophy& other) const {
    const int mine = static_cast<int>(GetTrophyRareness()),
              theirs = static_cast<int>(other.GetTrophyRareness());
    return mine < theirs ? -1 : (mine > theirs ? 1 : 0);
}

std::string Trophy::GetAssetName() const {
    return EnumUtils::GetEnumCustomStringName(GetTrophyType()) + "_" +
           EnumUtils::GetEnumCustomStringName(GetTrophyRareness());
}

TrophyRepositoryImpl::TrophyRepositoryImpl(const Admin::IAdminPanel* adminPanel) {
    AdminSetTrophyDebugState(adminPanel && adminPanel->AreTrophiesEasyToUnlock());
}

// Rebuilds the whole table, which invalidates references handed out by GetTrophyData. Trophies
// already unlocked are not touched here.
void TrophyRepositoryImpl::AdminSetTrophyDebugState(bool easy) {
    _table.clear();
    for (const Row& row : kRows) {
        const Trophy trophy(row.trophy);
        const Texts texts = TextsOf(trophy.GetTrophyType());
        const bool rarest = trophy.GetTrophyRareness() == TrophyUtils::RarestTrophy(trophy.GetTrophyType());
        _table.push_back({rarest ? texts.completedTitle : texts.title,
                          rarest ? texts.completedSubtitle : texts.subtitle, easy ? row.easy : row.normal,
                          trophy});
    }
}

const TrophyData& TrophyRepositoryImpl::GetTrophyData(TrophyEnum trophy) const {
    for (const TrophyData& data : _table)
        if (data.trophy.GetTrophyEnum() == trophy) return data;
    throw std::out_of_range("no trophy data for " + std::to_string(static_cast<int>(trophy)));
}

std::vector<TrophyData> TrophyRepositoryImpl::GetAllTrophyData() const {
    return _table;
}

TrophyUnlockedData::TrophyUnlockedData() {
    for (TrophyTypeEnum kind : TrophyUtils::AllTypes()) bestUnlockedTrophy[kind] = TrophyRarenessEnum::None;
}

std::string TrophyStorageImpl::FilePath() {
    return ProgressionFiles::PathOf("trophy_unlocked");
}

TrophyStorageImpl::TrophyStorageImpl() {
    const auto object = ProgressionFiles::ReadJson(FilePath(), "trophy", _keepStoredFile);
    if (!object) return;
    try {
        // Filled apart and copied to _record only once all checks pass, so a file that fails
        // halfway leaves the default record.
        TrophyUnlockedData record;
        const auto& best = object->at("bestUnlockedTrophy");
        // Needed because contains() is false on anything but an object, and such a file would pass
        // as one with nothing unlocked.
        if (!best.is_object()) throw std::runtime_error("bestUnlockedTrophy is not an object");
        for (const auto& [kind, name] : kKindNames) {
            if (!best.contains(name)) continue;
            // Score with tier 8 gives 32776, which is no trophy, so the file is set aside; so is
            // one with tier 3, which mixes two bits.
            const int tier = best.at(name).get<int>();
            // A tier that forms no trophy with its kind would break every card that shows it.
            if (tier != 0 && !TrophyUtils::IsDefined(static_cast<int>(kind) | tier))
                throw std::runtime_error(std::string(name) + " holds tier " + std::to_string(tier));
            record.bestUnlockedTrophy[kind] = static_cast<TrophyRarenessEnum>(tier);
        }
        record.hasUserSeenChange = object->at("HasUserSeenChange").get<bool>();
        _record = record;
    } catch (const std::exception& e) {
        ProgressionFiles::SetAsideDamaged(FilePath(), "trophy", e.what());
    }
}

void TrophyStorageImpl::WriteTrophyData(const TrophyUnlockedData& data) {
    _record = data;
    nlohmann::ordered_json best = nlohmann::ordered_json::object();
    for (const auto& [kind, name] : kKindNames) {
        const auto found = data.bestUnlockedTrophy.find(kind);
        best[name] = static_cast<int>(found == data.bestUnlockedTrophy.end() ? TrophyRarenessEnum::None
                                                                             : found->second);
    }
    nlohmann::ordered_json object;
    object["bestUnlockedTrophy"] = best;
    object["HasUserSeenChange"] = data.hasUserSeenChange;
    if (!_keepStoredFile) ProgressionFiles::Write(FilePath(), object.dump());
}

namespace {
// Checks the pointer before it is dereferenced, which lets the reference members be bound in the
// initialiser list.
template <class T>
T& Checked(T* service) {
    Precondition::CheckNotNull(service);
    return *service;
}
}  // namespace

TrophyManagerImpl::TrophyManagerImpl(StatisticsManager* statisticsManager,
                                     Screen::ScreenManager* screenManager, TrophyStorage* trophyStorage,
                                     TrophyRepository* trophyRepository)
    : _statisticsManager(Checked(statisticsManager)),
      _screenManager(Checked(screenManager)),
      _trophyStorage(Checked(trophyStorage)),
      _trophyRepository(Checked(trophyRepository)) {
    _statisticsSubscription = _statisticsManager.OnStatisticsUpdate.Scoped([this] { OnStatisticsUpdate(); });
    // Must come before the first update, or the tiers unlocked in earlier runs would be queued
    // again.
    _trophyUnlockedData = _trophyStorage.ReadTrophyData();
    // Catches up on statistics that already meet a threshold. No listener can be attached yet, so
    // these trophies are found through the queue, not the events.
    OnStatisticsUpdate();
}

TrophyManagerImpl::~TrophyManagerImpl() {
    StopListeningToScreens();
}

void TrophyManagerImpl::OnStatisticsUpdate() {
    // The queue belongs to the latest update; popups left over from an earlier one are dropped,
    // while their tiers stay recorded.
    _unlockedTrophyStack.clear();
    UpdateKind(TrophyTypeEnum::Stars, _statisticsManager.GetTotalStarsUnlocked());
    UpdateKind(TrophyTypeEnum::SamplePacks, _statisticsManager.GetSamplePackFinished());
    UpdateKind(TrophyTypeEnum::Score, _statisticsManager.GetTotalPlatinumVinyl());
    UpdateKind(TrophyTypeEnum::Lessons, _statisticsManager.GetTotalLessonSucceed());
    if (_unlockedTrophyStack.empty()) return;
    _trophyUnlockedData.hasUserSeenChange = false;
    _trophyStorage.WriteTrophyData(_trophyUnlockedData);
    if (!_screenSubscription.active())
        _screenSubscription = _screenManager.ScopedOnScreenVisibilityChanged(
            [this](const Screen::ScreenVisibilityData& data) { OnScreenVisibilityChanged(data); });
    const auto queued = _unlockedTrophyStack;  // a handler may start unstacking
    for (const TrophyData& data : queued) OnNewTrophyUnlocked.Raise(data);
    OnUserSeenChange.Raise();
}

// Climbs from the best tier until a threshold is not met, so one call can unlock several. With the
// normal table, 120 stars from None pass 15, 50 and 100 and stop at 500: Bronze, Silver and Gold
// are queued in that order. A lower quantity never takes a tier away.
void TrophyManagerImpl::UpdateKind(TrophyTypeEnum kind, int quantity) {
    for (;;) {
        const TrophyRarenessEnum best = _trophyUnlockedData.bestUnlockedTrophy[kind];
        const TrophyEnum next = best == TrophyRarenessEnum::None ? TrophyUtils::GetFirstTrophy(kind)
                                                                 : Trophy(kind, best).NextTrophyEnum();
        if (next == TrophyEnum::None) return;
        const TrophyData& data = _trophyRepository.GetTrophyData(next);
        if (quantity < data.quantityToUnlock) return;
        // This moves the loop on; without it the same trophy would be queued without end.
        _trophyUnlockedData.bestUnlockedTrophy[kind] = data.trophy.GetTrophyRareness();
        _unlockedTrophyStack.push_back(data);
    }
}

void TrophyManagerImpl::DisplayPopupIsNecessary(std::function<void()> displayFinished) {
    // Stored before unstacking, because an empty queue runs the callback at once.
    _displayFinishedCallback = std::move(displayFinished);
    Unstack();
}

// Shows at most one popup per call; OnScreenVisibilityChanged calls it again when that popup is
// hidden.
void TrophyManagerImpl::Unstack() {
    if (!_unlockedTrophyStack.empty()) {
        // Copied, since erasing destroys the element, and removed before the screen call so that a
        // nested call would take the next entry.
        const TrophyData entry = _unlockedTrophyStack.front();
        _unlockedTrophyStack.erase(_unlockedTrophyStack.begin());
        _screenManager.ShowTrophyUnlockedScreen(TrophyArgument(entry.trophy),
                                                Common::ScreenNavigationEnum::None,
                                                Screen::Orientation::NoTransition);
        return;
    }
    StopListeningToScreens();
    // The member is emptied before the call, so the callback runs once and may itself pass a new
    // one to DisplayPopupIsNecessary.
    if (auto callback = std::exchange(_displayFinishedCallback, nullptr)) callback();
}

// Other screens and other states of the popup are ignored, or the queue would run on while a popup
// is still up.
void TrophyManagerImpl::OnScreenVisibilityChanged(const Screen::ScreenVisibilityData& data) {
    if (data.screen == Common::ScreenNavigationEnum::TrophyUnlockedScreen &&
        data.visibility == Screen::ScreenBehaviour::Visibility::Hidden)
        Unstack();
}

void TrophyManagerImpl::StopListeningToScreens() {
    if (!_screenSubscription.active()) return;
    _screenSubscription.Reset();
}

// The best tier stands for all below it: with Gold (4) stored, Silver (2) is unlocked and Platinum
// (8) is not.
bool TrophyManagerImpl::isTrophyUnlocked(const Trophy& trophy) const {
    const auto found = _trophyUnlockedData.bestUnlockedTrophy.find(trophy.GetTrophyType());
    return found != _trophyUnlockedData.bestUnlockedTrophy.end() &&
           static_cast<int>(found->second) >= static_cast<int>(trophy.GetTrophyRareness());
}

std::optional<Trophy> TrophyManagerImpl::GetBestUnlockedTrophy(TrophyTypeEnum kind) const {
    const auto found = _trophyUnlockedData.bestUnlockedTrophy.find(kind);
    // None must be caught here, as the Trophy constructor throws for it.
    if (found == _trophyUnlockedData.bestUnlockedTrophy.end() || found->second == TrophyRarenessEnum::None)
        return std::nullopt;
    return Trophy(kind, found->second);
}

void TrophyManagerImpl::NotifyThatUserSeenChange() {
    // A repeated call neither writes nor raises. The flag turns false again with the next unlock.
    if (_trophyUnlockedData.hasUserSeenChange) return;
    _trophyUnlockedData.hasUserSeenChange = true;
    _trophyStorage.WriteTrophyData(_trophyUnlockedData);
    OnUserSeenChange.Raise();
}

}  // namespace StompwellScripts::Lessons
