#include "performances/core/PerformanceRepository.h"

#include <algorithm>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/WallClock.h"
#include "foundation/base/Precondition.h"

namespace StompwellScripts::Performances {

using Orvix::Kit::BaseKit::Utils::Precondition;

PerformanceRepositoryImpl::PerformanceRepositoryImpl(PerformanceStorage* performanceStorage,
                                                     DeviceTarget deviceTarget)
    : _performanceStorage(performanceStorage), _deviceTarget(deviceTarget) {
    Precondition::CheckNotNull(_performanceStorage);
    std::set<std::string> seen;
    for (const std::string& id : _performanceStorage->ReadPerformanceIds()) {
        if (!seen.insert(id).second) continue;
        PerformancePtr performance = _performanceStorage->ReadPerformance(id);
        if (!performance) continue;
        // The map's key names the files a delete removes: a record claiming another id is damage.
        if (performance->GetId() != id) {
            engine::Log::Error("[PerformanceRepository] the record of " + id + " names the id " +
                               performance->GetId() + ": left out");
            continue;
        }
        _performancesDict.emplace_back(id, std::move(performance));
    }
}

std::vector<std::string> PerformanceRepositoryImpl::Ids() const {
    std::vector<std::string> ids;
    ids.reserve(_performancesDict.size());
    for (const auto& entry : _performancesDict) ids.push_back(entry.first);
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
    std::vector<std::string> ids = Ids();
    if (Find(id) == _performancesDict.end()) ids.push_back(id);
    // The record first: an index never lists an id whose record was not written.
    if (!_performanceStorage->WritePerformance(*performance)) return nullptr;
    if (!_performanceStorage->WritePerformanceIds(ids)) return nullptr;
    if (auto it = Find(id); it != _performancesDict.end())
        it->second = performance;
    else
        _performancesDict.emplace_back(id, performance);
    PerformancesChanged.Raise();
    return performance;
}

std::vector<PerformancePtr> PerformanceRepositoryImpl::GetPerformances() const {
    std::vector<PerformancePtr> list;
    list.reserve(_performancesDict.size());
    for (const auto& entry : _performancesDict) list.push_back(entry.second);
    std::stable_sort(list.begin(), list.end(), [](const PerformancePtr& a, const PerformancePtr& b) {
        return a->GetCreationTimestamp() > b->GetCreationTimestamp();
    });
    return list;
}

PerformancePtr PerformanceRepositoryImpl::GetPerformanceById(const std::string& performanceId) const {
    for (const auto& entry : _performancesDict)
        if (entry.first == performanceId) return entry.second;
    return nullptr;
}

bool PerformanceRepositoryImpl::RenamePerformance(const PerformancePtr& performance,
                                                  const std::string& newName) {
    if (!performance || !PerformanceUtils::IsValidDisplayName(newName)) return false;
    auto it = Find(performance->GetId());
    if (it == _performancesDict.end()) return false;
    auto renamed = std::make_shared<const Performance>(
        performance->GetId(), performance->GetSamplePackId(), newName, performance->GetAudioFilePath(),
        performance->GetCreationTimestamp(), performance->GetDuration());
    if (!_performanceStorage->WritePerformance(*renamed)) return false;
    it->second = renamed;
    PerformancesChanged.Raise();
    return true;
}

void PerformanceRepositoryImpl::DeletePerformance(const PerformancePtr& performance) {
    if (!performance) return;
    auto it = Find(performance->GetId());
    if (it == _performancesDict.end()) return;
    std::vector<std::string> remaining = Ids();
    std::erase(remaining, performance->GetId());
    // The files stay while the index still lists them: a listed id always has its files.
    if (!_performanceStorage->WritePerformanceIds(remaining)) {
        engine::Log::Error("[PerformanceRepository] the performance " + performance->GetId() +
                           " was not deleted: the index could not be written");
        return;
    }
    _performancesDict.erase(it);
    _performanceStorage->DeletePerformanceFiles(*performance);
    PerformancesChanged.Raise();
}

}  // namespace StompwellScripts::Performances
