/*
 * The pool's interfaces and their one implementation, which owns its items through _owned and
 * tracks them by raw pointer in two lists. GetItem moves an item to the handed-out list and
 * ReturnItem moves it back to the free queue.
 */
#pragma once
// An object pool: free items are handed out oldest-returned first; only items this pool handed
// out can come back.
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace StompwellScripts::Utils {

class PoolItem {
public:
    virtual ~PoolItem() = default;
    virtual void SetPoolReturnAction(std::function<void(PoolItem&)> action) = 0;
    virtual void BeforeReturningToPool() = 0;
    virtual void Activate() = 0;
};

class PoolManager {
public:
    virtual ~PoolManager() = default;
    virtual PoolItem& GetItem(bool activate) = 0;
    virtual void ReturnItem(PoolItem& item) = 0;
};

class PoolManagerImpl final : public PoolManager {
public:
    using Factory = std::function<std::unique_ptr<PoolItem>()>;
    explicit PoolManagerImpl(Factory itemCreation) : ItemCreation(std::move(itemCreation)) {}

    PoolItem& GetItem(bool activate) override;
    void ReturnItem(PoolItem& item) override;

    std::size_t FreeCount() const { return _pool.size(); }
    std::size_t HandedOutCount() const { return _realesedObjects.size(); }

private:
    Factory ItemCreation;
    // Holds the items until the pool is destroyed. Growing the vector moves only the unique_ptrs,
    // so the raw pointers below stay valid.
    std::vector<std::unique_ptr<PoolItem>> _owned;
    std::deque<PoolItem*> _pool;
    std::vector<PoolItem*> _realesedObjects;
};

}  // namespace StompwellScripts::Utils
