/*
 * Keeps a most-recent-first list of pack ids that follows the sample manager's pack changes. The
 * constructor loads the stored list, filters it against the catalogue and then subscribes. From
 * then on each change to a different pack updates the list, writes it to storage and notifies
 * subscribers, in that order. The module owns the storage that the managers it creates point to.
 */
#include "pad/sample_manager/RecentlyUsedSamplePackManager.h"

#include <algorithm>

#include "foundation/base/Precondition.h"

namespace StompwellScripts::RecentlyUsed {

using Orvix::Kit::BaseKit::Utils::Precondition;

RecentlyUsedSamplePackManagerImpl::RecentlyUsedSamplePackManagerImpl(Sample::ISampleManager* sampleManager,
                                                                     RecentlyUsedSamplePackStorage* storage)
    : _sampleManager(sampleManager), _storage(storage) {
    Precondition::CheckNotNull(sampleManager);
    Precondition::CheckNotNull(storage);
    const auto packs = _sampleManager->GetAllSamplePacks();
    // The stored order is kept. A dropped id stays in storage until the next pack change writes
    // the filtered list.
    for (auto& id : _storage->ReadRecentlyUsedSamplePackIds()) {
        const bool inCatalogue = std::any_of(packs.begin(), packs.end(),
                                             [&](const Sample::SamplePackPtr& p) { return p->Id == id; });
        if (inCatalogue) _ids.push_back(std::move(id));
    }
    _subscription = _sampleManager->CurrentSamplePackIdChangedEvent.Scoped(
        [this](const std::string& id) { OnCurrentSamplePackIdChanged(id); });
}

RecentlyUsedSamplePackManagerImpl::~RecentlyUsedSamplePackManagerImpl() {
    _subscription.Reset();
}

void RecentlyUsedSamplePackManagerImpl::OnCurrentSamplePackIdChanged(const std::string& samplePackId) {
    if (!_ids.empty() && _ids.front() == samplePackId) return;
    // With A, B, C stored, choosing C gives C, A, B; choosing C again returns above without a
    // write or an event. For an id not yet listed the erase does nothing.
    std::erase(_ids, samplePackId);
    _ids.insert(_ids.begin(), samplePackId);
    _storage->WriteRecentlyUsedSamplePackIds(_ids);
    OnRecentlyUsedSamplePackIdsChangedEvent.Raise();
}

RecentlyUsedModule::RecentlyUsedModule(Sample::ISampleManager* sampleManager, std::string defaultSamplePackId)
    : _sampleManager(sampleManager) {
    Precondition::CheckNotNull(sampleManager);
    _storage = std::make_unique<RecentlyUsedSamplePackStorageImpl>(std::move(defaultSamplePackId));
}

std::unique_ptr<RecentlyUsedSamplePackManager> RecentlyUsedModule::CreateRecentlyUsedSamplePackManager() {
    // Each manager holds its own list, read from the shared storage when it is created.
    return std::make_unique<RecentlyUsedSamplePackManagerImpl>(_sampleManager, _storage.get());
}

}  // namespace StompwellScripts::RecentlyUsed
