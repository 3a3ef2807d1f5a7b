#pragma once
// The list of saved performances every screen shows, loaded from the files when the pad scene
// starts and their only writer afterwards. A write that fails leaves the list and the files as
// they were and is reported by the operation's result.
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
    virtual void DeletePerformance(const PerformancePtr& performance) = 0;
};

class PerformanceRepositoryImpl final : public PerformanceRepository {
public:
    // The storage must outlive the repository.
    PerformanceRepositoryImpl(PerformanceStorage* performanceStorage, DeviceTarget deviceTarget);

    PerformancePtr SavePerformance(const PendingPerformance& pendingPerformance) override;
    std::vector<PerformancePtr> GetPerformances() const override;
    PerformancePtr GetPerformanceById(const std::string& performanceId) const override;
    bool RenamePerformance(const PerformancePtr& performance, const std::string& newName) override;
    void DeletePerformance(const PerformancePtr& performance) override;

private:
    std::vector<std::string> Ids() const;
    std::vector<std::pair<std::string, PerformancePtr>>::iterator Find(const std::string& id);

    PerformanceStorage* _performanceStorage;
    DeviceTarget _deviceTarget;
    // Insertion ordered: index order at load, then save order.
    std::vector<std::pair<std::string, PerformancePtr>> _performancesDict;
};

}  // namespace StompwellScripts::Performances
