/*
 * Moves items between the free queue and the handed-out list, creating one only when the queue is
 * empty.
 */
#include "shell/utils/PoolManager.h"

#include <algorithm>

namespace StompwellScripts::Utils {

PoolItem& PoolManagerImpl::GetItem(bool activate) {
    PoolItem* item = nullptr;
    if (!_pool.empty()) {
        item = _pool.front();
        _pool.pop_front();
    } else {
        _owned.push_back(ItemCreation());
        item = _owned.back().get();
        // The action captures this pool, so an item must not use it after the pool is gone.
        item->SetPoolReturnAction([this](PoolItem& i) { ReturnItem(i); });
    }
    _realesedObjects.push_back(item);
    if (activate) item->Activate();
    return *item;
}

void PoolManagerImpl::ReturnItem(PoolItem& item) {
    auto it = std::find(_realesedObjects.begin(), _realesedObjects.end(), &item);
    // Stops a second return from queueing the same item twice.
    if (it == _realesedObjects.end()) return;
    item.BeforeReturningToPool();
    _realesedObjects.erase(it);
    _pool.push_back(&item);
}

}  // namespace StompwellScripts::Utils
