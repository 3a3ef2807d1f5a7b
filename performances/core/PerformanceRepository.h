#pragma once
// The list of saved performances every screen shows, loaded from the files when the pad scene
// starts and their only writer afterwards. A write that fails leaves the list and the files as
// they were and is reported by the operation's result. A save writes the record, then the index;
// a delete removes the record first: a run ended between two steps leaves either the whole
// performance (listed again at the next start from its record) or nothing listed.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "performances/core/PerformanceStorage.h"

namespace StompwellScripts::Performances {

class PerformanceRepository {
public:
    virtual ~PerformanceRepository() = default;
    engine::Event<> PerformancesChanged;

    // The new performance, or none when its files could not be written (nothing changed then).
    virtual PerformancePtr SavePerformance(const PendingPerformance& pendingPerformance) = 0;
    // Newest first; equal times keep the list's order (index order, then save order).
    virtual std::vector<PerformancePtr> GetPerformances() const = 0;
    virtual PerformancePtr GetPerformanceById(const std::string& performanceId) const = 0;
    // False for an invalid name, an unlisted performance or a failed write; nothing changes then.
    virtual bool RenamePerformance(const PerformancePtr& performance, const std::string& newName) = 0;
    // False for an unlisted performance or when its record could not be removed (nothing
    // changes then).
    virtual bool DeletePerformance(const PerformancePtr& performance) = 0;
};

class PerformanceRepositoryImpl final : public PerformanceRepository {
public:
    // The storage must outlive the repository.
    PerformanceRepositoryImpl(PerformanceStorage* performanceStorage, DeviceTarget deviceTarget);

    PerformancePtr SavePerformance(const PendingPerformance& pendingPerformance) override;
    std::vector<PerformancePtr> GetPerformances() const override;
    PerformancePtr GetPerformanceById(const std::string& performanceId) const override;
    bool RenamePerformance(const PerformancePtr& performance, const std::string& newName) override;
    bool DeletePerformance(const PerformancePtr& performance) override;

private:
    // A record read at load; `recovered`: the index did not name it.
    void Keep(const std::string& id, bool recovered, StoredPerformance stored);
    std::vector<std::string> Ids() const;
    std::vector<std::pair<std::string, PerformancePtr>>::iterator Find(const std::string& id);

    PerformanceStorage* _performanceStorage;
    DeviceTarget _deviceTarget;
    // Insertion ordered: index order at load, then save order.
    std::vector<std::pair<std::string, PerformancePtr>> _performancesDict;
    // Stored with their files, but of a pack the catalogue of the moment does not list: not
    // shown, yet kept in every index written.
    std::vector<std::string> _unlistedIds;
};

}  // namespace StompwellScripts::Performances
