#pragma once
// The packs the user made current, most recent first, without duplicates, kept on disk.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "pad/content/PackStores.h"
#include "pad/sample_manager/ISampleManager.h"

namespace StompwellScripts::RecentlyUsed {

class RecentlyUsedSamplePackManager {
public:
    virtual ~RecentlyUsedSamplePackManager() = default;
    engine::Event<> OnRecentlyUsedSamplePackIdsChangedEvent;
    virtual const std::vector<std::string>& GetRecentlyUsedSamplePackIds() const = 0;
};

class RecentlyUsedSamplePackManagerImpl final : public RecentlyUsedSamplePackManager {
public:
    // Both must be given ("Object is null") and outlive the manager. Stored ids that the
    // catalogue no longer has are dropped.
    RecentlyUsedSamplePackManagerImpl(Sample::ISampleManager* sampleManager,
                                      RecentlyUsedSamplePackStorage* storage);
    ~RecentlyUsedSamplePackManagerImpl() override;
    RecentlyUsedSamplePackManagerImpl(const RecentlyUsedSamplePackManagerImpl&) = delete;
    RecentlyUsedSamplePackManagerImpl& operator=(const RecentlyUsedSamplePackManagerImpl&) = delete;

    const std::vector<std::string>& GetRecentlyUsedSamplePackIds() const override { return _ids; }

private:
    void OnCurrentSamplePackIdChanged(const std::string& samplePackId);

    Sample::ISampleManager* _sampleManager;
    RecentlyUsedSamplePackStorage* _storage;
    std::vector<std::string> _ids;
    engine::Subscription _subscription;
};

class RecentlyUsedModule {
public:
    // The file storage's list holds the default pack alone when there is no file.
    RecentlyUsedModule(Sample::ISampleManager* sampleManager, std::string defaultSamplePackId);
    // A new manager over the module's sample manager and storage; the module must outlive it.
    std::unique_ptr<RecentlyUsedSamplePackManager> CreateRecentlyUsedSamplePackManager();

private:
    Sample::ISampleManager* _sampleManager;
    std::unique_ptr<RecentlyUsedSamplePackStorageImpl> _storage;
};

}  // namespace StompwellScripts::RecentlyUsed
