/*
 * Keeps the saved performances in memory in step with one record file per performance and one
 * index file of ids. Construction merges the index with the records found in the folder and hands
 * what the storage reads to Keep. Afterwards a save, rename or delete goes to the storage first,
 * changes the list once the record's step succeeded, and then raises PerformancesChanged. Unlisted
 * ids take part in Ids() alone, so index writes keep them while lookups and the shown list pass
 * over them.
 */
#include "performances/core/PerformanceRepository.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/core/WallClock.h"
#include "foundation/base/Precondition.h"

namespace StompwellScripts::Performances {

using Orvix::Kit::BaseKit::Utils::Precondition;

PerformanceRepositoryImpl::PerformanceRepositoryImpl(PerformanceStorage* performanceStorage,
                                                     DeviceTarget deviceTarget)
    : _performanceStorage(performanceStorage), _deviceTarget(deviceTarget) {
    Precondition::CheckNotNull(_performanceStorage);
    // One listing serves every record's audio check and the records the index lacks.
    const RecordsFolder folder = _performanceStorage->ListRecordsFolder();
    // The set takes a copy of the id before the move empties it; a repeated id keeps its first
    // position.
    std::unordered_set<std::string> seen;
    std::vector<std::string> ids;
    for (std::string& id : _performanceStorage->ReadPerformanceIds())
        if (seen.insert(id).second) ids.push_back(std::move(id));
    // Ids at or past this position came from the folder alone. An index of a, b and records b, c
    // give a, b, c with indexed at 2, so c alone counts as recovered.
    const std::size_t indexed = ids.size();
    // Records the index does not name: a save ended before its index was written, or an index
    // set aside as damaged.
    for (std::string& id : folder.RecordIds())
        if (seen.insert(id).second) ids.push_back(std::move(id));
    _performancesDict.reserve(ids.size());
    // The position i refers to ids, which must stay unchanged until the call returns. The storage
    // calls back in rising i on this thread, which gives the list its index order.
    _performanceStorage->ReadStoredPerformances(ids, folder, [&](std::size_t i, StoredPerformance stored) {
        Keep(ids[i], i >= indexed, std::move(stored));
    });
}

void PerformanceRepositoryImpl::Keep(const std::string& id, bool recovered, StoredPerformance stored) {
    // An absent performance is kept nowhere, so the next index written no longer names it.
    if (stored.kind == StoredPerformance::Kind::Absent) return;
    if (recovered) engine::Log::Info("[PerformanceRepository] the performance " + id + " is listed again");
    if (stored.kind == StoredPerformance::Kind::PackNotListed)
        _unlistedIds.push_back(id);
    else
        _performancesDict.emplace_back(id, std::move(stored.performance));
}

// The content of the next index: shown performances in list order, then the unlisted ones.
std::vector<std::string> PerformanceRepositoryImpl::Ids() const {
    std::vector<std::string> ids;
    ids.reserve(_performancesDict.size());
    for (const auto& entry : _performancesDict) ids.push_back(entry.first);
    ids.insert(ids.end(), _unlistedIds.begin(), _unlistedIds.end());
    return ids;
}

std::vector<std::pair<std::string, PerformancePtr>>::iterator PerformanceRepositoryImpl::Find(
    const std::string& id) {
    return std::find_if(_performancesDict.begin(), _performancesDict.end(),
                        [&](const auto& entry) { return entry.first == id; });
}

PerformancePtr PerformanceRepositoryImpl::SavePerformance(const PendingPerformance& pendingPerformance) {
    const std::string& id = pendingPerformance.GetId();
    if (!IsValidPerformanceId(id)) {
        engine::Log::Error("[PerformanceRepository] refused to save the performance \"" + id +
                           "\": not a plain name");
        return nullptr;
    }
    auto performance = std::make_shared<const Performance>(
        id, pendingPerformance.GetSamplePackId(), pendingPerformance.GetDisplayName(),
        PerformanceUtils::BuildEncodedFilePath(_deviceTarget, id), engine::WallClock::NowUnixMilliseconds(),
        pendingPerformance.GetDuration());
    // The list does not hold the new performance yet, so its id is added by hand; an id already in
    // the list is not added twice.
    std::vector<std::string> ids = Ids();
    if (Find(id) == _performancesDict.end()) ids.push_back(id);
    // The record first: an index never lists an id whose record was not written.
    if (!_performanceStorage->WritePerformance(*performance)) return nullptr;
    if (!_performanceStorage->WritePerformanceIds(ids)) {
        // Left on disk, the record would list the take again at the next start.
        _performanceStorage->DeletePerformanceRecord(id);
        return nullptr;
    }
    // Saving a listed id again replaces its entry in place. Pointers handed out earlier still show
    // the old performance.
    if (auto it = Find(id); it != _performancesDict.end())
        it->second = performance;
    else
        _performancesDict.emplace_back(id, performance);
    // Raised after the list changed, so a handler that asks for the performances gets the new one.
    PerformancesChanged.Raise();
    return performance;
}

std::vector<PerformancePtr> PerformanceRepositoryImpl::GetPerformances() const {
    std::vector<PerformancePtr> list;
    list.reserve(_performancesDict.size());
    for (const auto& entry : _performancesDict) list.push_back(entry.second);
    // The strict comparison treats equal times as equivalent and the stable sort leaves those as
    // they stood: times 5, 9, 5 come out as 9, then the two 5s in list order.
    std::stable_sort(list.begin(), list.end(), [](const PerformancePtr& a, const PerformancePtr& b) {
        return a->GetCreationTimestamp() > b->GetCreationTimestamp();
    });
    return list;
}

PerformancePtr PerformanceRepositoryImpl::GetPerformanceById(const std::string& performanceId) const {
    for (const auto& entry : _performancesDict)
        if (entry.first == performanceId) return entry.second;
    // An id known only as unlisted ends here too.
    return nullptr;
}

bool PerformanceRepositoryImpl::RenamePerformance(const PerformancePtr& performance,
                                                  const std::string& newName) {
    if (!performance || !PerformanceUtils::IsValidDisplayName(newName)) return false;
    auto it = Find(performance->GetId());
    if (it == _performancesDict.end()) return false;
    // A Performance is constant, so a rename builds another with the same id and creation time;
    // its place among the newest does not move. The index holds ids alone and needs no write.
    auto renamed = std::make_shared<const Performance>(
        performance->GetId(), performance->GetSamplePackId(), newName, performance->GetAudioFilePath(),
        performance->GetCreationTimestamp(), performance->GetDuration());
    if (!_performanceStorage->WritePerformance(*renamed)) return false;
    it->second = renamed;
    PerformancesChanged.Raise();
    return true;
}

bool PerformanceRepositoryImpl::DeletePerformance(const PerformancePtr& performance) {
    if (!performance) return false;
    auto it = Find(performance->GetId());
    if (it == _performancesDict.end()) return false;
    // Without its record nothing lists the performance again, whatever the index says.
    if (!_performanceStorage->DeletePerformanceFiles(*performance)) {
        engine::Log::Error("[PerformanceRepository] the performance " + performance->GetId() +
                           " was not deleted: its record could not be removed");
        return false;
    }
    // Erased before Ids() is asked, so that the index written next leaves the id out.
    _performancesDict.erase(it);
    // A failure here does not fail the delete: with the record gone, the id reads as absent at the
    // next load.
    if (!_performanceStorage->WritePerformanceIds(Ids()))
        engine::Log::Error("[PerformanceRepository] the index still names the deleted performance " +
                           performance->GetId() + "; the next write drops it");
    PerformancesChanged.Raise();
    return true;
}

}  // namespace StompwellScripts::Performances
