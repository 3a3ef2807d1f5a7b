#pragma once
// The recycler view's model: entries built from data records, the groups they are laid out in
// (rows of a vertical list or grid, columns of a horizontal one), the callers' interface and
// the contract between the scroll-view component and its presenter.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace Orvix::Kit::UIKit {

using engine::ui::Axis;
using engine::ui::Vector2;

// Data of one entry; each entry type has its own subclass.
class RecyclableEntryConfig {
public:
    virtual ~RecyclableEntryConfig() = default;
};

// The handle of an entry as callers see it; callers cast it back to their entry type.
class RecyclerEntry {
public:
    virtual ~RecyclerEntry() = default;
};

using RecyclerEntryPtr = std::shared_ptr<RecyclerEntry>;

class RecyclableEntry : public RecyclerEntry {
public:
    enum class RecyclingState : std::uint8_t { Unloaded = 0, Hidden = 1, Visible = 2 };

    void UpdateData(std::shared_ptr<RecyclableEntryConfig> config, int entryID);
    // Keeps the holder and its rectangle, then PrepareView.
    void Load(engine::GameObject* holder);
    // Nothing without a holder; else shows or hides it, then HandleVisibilityChange.
    void SetVisible(bool newVisibility);
    // AbandonView, then forgets the holder and returns it (nullptr when it was destroyed).
    engine::GameObject* Unload();
    void UpdateID(int newID) { _id = newID; }

    RecyclingState State() const { return _state; }
    int ID() const { return _id; }
    // The holder's rectangle; nullptr while unloaded.
    engine::ui::RectTransform* Transform() const { return _transform.Get(); }
    engine::GameObject* Holder() const { return _holder.Get(); }
    const std::shared_ptr<RecyclableEntryConfig>& Config() const { return _config; }

protected:
    virtual void HandleDataChange() = 0;
    virtual void PrepareView(const std::shared_ptr<RecyclableEntryConfig>& data) = 0;
    virtual void AbandonView() = 0;
    virtual void HandleVisibilityChange() = 0;

private:
    RecyclingState _state = RecyclingState::Unloaded;
    std::shared_ptr<RecyclableEntryConfig> _config;
    int _id = 0;
    engine::WeakRef<engine::GameObject> _holder;
    engine::WeakRef<engine::ui::RectTransform> _transform;
};

// An entry class used as the type argument: the recycler creates its entries from it.
class EntryType {
public:
    template <class T>
    static EntryType Of() {
        static_assert(std::is_base_of_v<RecyclableEntry, T>, "an entry type derives from RecyclableEntry");
        static_assert(std::is_default_constructible_v<T>,
                      "an entry type has a constructor without arguments");
        return EntryType(typeid(T), [] { return std::shared_ptr<RecyclableEntry>(std::make_shared<T>()); });
    }
    std::type_index id() const { return id_; }
    std::string name() const { return id_.name(); }
    std::shared_ptr<RecyclableEntry> Create() const { return create_(); }
    bool operator==(const EntryType& o) const { return id_ == o.id_; }

private:
    EntryType(std::type_index id, std::function<std::shared_ptr<RecyclableEntry>()> create)
        : id_(id), create_(std::move(create)) {}
    std::type_index id_;
    std::function<std::shared_ptr<RecyclableEntry>()> create_;
};

// The template of a type's holders: a live object that is copied, or a builder.
struct HolderTemplate {
    engine::GameObject* prototype = nullptr;
    std::function<engine::GameObject*(engine::GameObject* parent)> build;

    static HolderTemplate Of(engine::GameObject* prototype) { return {prototype, {}}; }
    static HolderTemplate Built(std::function<engine::GameObject*(engine::GameObject*)> builder) {
        return {nullptr, std::move(builder)};
    }
    // A template registered with engine::Templates.
    static HolderTemplate Named(const std::string& name);
    // A new holder under the parent, placed locally.
    engine::GameObject* Instantiate(engine::GameObject* parent) const;
};

class RecyclableEntryGroup {
public:
    explicit RecyclableEntryGroup(int ID) : _id(ID) {}
    void Add(const std::shared_ptr<RecyclableEntry>& entry);
    void SetVisible(bool visible);
    const std::shared_ptr<RecyclableEntry>& AnyEntry() const { return _anyEntry; }
    const std::vector<std::shared_ptr<RecyclableEntry>>& AllEntries() const { return _entries; }
    int ID() const { return _id; }

private:
    int _id;
    std::shared_ptr<RecyclableEntry> _anyEntry;
    std::vector<std::shared_ptr<RecyclableEntry>> _entries;
};

struct MagnetismConfig {
    bool AutomaticCenteredExtremities = false;
    float VelocityThreshold = 200.0f;
    float NegligibleInertia = 3.0f;
    float SpeedFactor = 8.0f;
    float FinalPositionTolerance = 5.0f;
    float AbandonDirectionRatio = 8.0f;
    float ClampEndTolerance = 0.01f;
};

enum class ScrollMagnetismStatus : std::uint8_t {
    Off = 0,
    WaitingForManualInputEnd = 1,
    MonitoringInertia = 2,
    AutomaticScroll = 3,
    Snapped = 4,
};

class RecyclerView {
public:
    virtual ~RecyclerView() = default;
    using FocusedEntryChanged = std::function<void(const RecyclerEntryPtr& focusEntry)>;

    // The handler is called for as long as the returned subscription is kept.
    virtual engine::Subscription ScopedFocusedEntryChange(FocusedEntryChanged handler) = 0;
    virtual void Configure(const EntryType& entryType, const HolderTemplate& holderTemplate) = 0;
    virtual void Configure(const std::pair<EntryType, HolderTemplate>& entryConfig) = 0;
    virtual void Configure(const std::vector<std::pair<EntryType, HolderTemplate>>& entriesConfig) = 0;
    virtual RecyclerEntryPtr AddEntry(const EntryType& entryType,
                                      std::shared_ptr<RecyclableEntryConfig> entryConfig) = 0;
    virtual std::vector<RecyclerEntryPtr> AddMultipleEntries(
        const EntryType& entryType,
        const std::vector<std::shared_ptr<RecyclableEntryConfig>>& allConfigs) = 0;
    virtual RecyclerEntryPtr InsertEntry(const EntryType& entryType,
                                         std::shared_ptr<RecyclableEntryConfig> entryConfig, int index) = 0;
    virtual RecyclerEntryPtr InsertEntryAfter(const EntryType& entryType,
                                              std::shared_ptr<RecyclableEntryConfig> entryConfig,
                                              const RecyclerEntryPtr& otherEntry) = 0;
    virtual RecyclerEntryPtr InsertEntryBefore(const EntryType& entryType,
                                               std::shared_ptr<RecyclableEntryConfig> entryConfig,
                                               const RecyclerEntryPtr& otherEntry) = 0;
    virtual bool RemoveEntry(const RecyclerEntryPtr& entry) = 0;
    virtual bool RemoveEntries(const std::vector<RecyclerEntryPtr>& entries) = 0;
    virtual void StartDisplay(std::optional<float> defaultScrollPosition = std::nullopt) = 0;
    virtual void PutEntryAsFirst(int entryIndex, bool animated) = 0;
    virtual void PutEntryAsFirst(const RecyclerEntryPtr& entry, bool animated) = 0;
    virtual void CenterOnEntry(int entryIndex, bool animated) = 0;
    virtual void CenterOnEntry(const RecyclerEntryPtr& entry, bool animated) = 0;
    virtual void DisableMasking() = 0;
    virtual void DetachAllEntries() = 0;
    virtual float GetScrollPosition() = 0;
    virtual void SetMagnetism(bool active) = 0;

    // Typed shorthands.
    template <class T>
    void Configure(const HolderTemplate& holderTemplate) {
        Configure(EntryType::Of<T>(), holderTemplate);
    }
    template <class T>
    std::shared_ptr<T> AddEntry(std::shared_ptr<RecyclableEntryConfig> config) {
        return std::dynamic_pointer_cast<T>(AddEntry(EntryType::Of<T>(), std::move(config)));
    }
};

namespace RecyclerViewContract {

class View {
public:
    virtual ~View() = default;
    virtual float GetRecyclerOffset() = 0;
    virtual float ReadScrollVelocity() = 0;
    virtual void CutScrollInertia() = 0;
    virtual void DisableMasking() = 0;
    virtual Vector2 GetRecyclerSize() = 0;
    virtual engine::ui::RectTransform* GetVisibleRoot() = 0;
    virtual engine::Behaviour* GetHostBehaviour() = 0;
};

class Presenter {
public:
    virtual ~Presenter() = default;
    virtual void HandleScroll(float contentPosition, bool scrolledUp, bool manualInput) = 0;
    virtual void OnScrollStart() = 0;
    virtual void OnScrollEnd(float velocity) = 0;
    virtual void Update(float deltaTime) = 0;
};

}  // namespace RecyclerViewContract

}  // namespace Orvix::Kit::UIKit
