/*
 * Joins two roles in one object: the list interface, through which entry types are configured and
 * entries added, removed and scrolled to, and the presenter contract tied to a view. Entries of
 * every type share one ordered vector, while templates, sizes, spacings and pooled holders sit in
 * four maps keyed by the entry's type index. Groups, positions and the four window indexes are
 * state derived from that vector, so a change to the entries can make them stale. A type must be
 * configured before its size, spacing or pool is read, because those lookups throw on an unknown
 * type.
 */
#pragma once
// The recycler view's presenter: keeps the entries, lays them out into groups, loads holders
// only for the groups in and next to the visible window, pools the others per entry type, and
// runs the positioning operations and magnetism.
#include <optional>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "foundation/ui/RecyclerView.h"

namespace Orvix::Kit::UIKit {

class RecyclerViewPresenter final : public RecyclerView, public RecyclerViewContract::Presenter {
public:
    // The view is kept by reference, so it must outlive the presenter. The start and end margins
    // arrive as int and are stored as float.
    RecyclerViewPresenter(RecyclerViewContract::View& view, Axis direction, int maxEntriesPerGroup,
                          bool magnetism, int margin, int startMargin, int endMargin, bool sideMargins,
                          MagnetismConfig magnetismConfig);

    // Handlers are registered against the HandleFocusedEntryChange event, and the returned
    // subscription is the caller's handle on that registration.
    engine::Subscription ScopedFocusedEntryChange(FocusedEntryChanged handler) override;
    using RecyclerView::Configure;
    // The using declaration above keeps the base overloads callable; without it, these overrides
    // would hide them by name.
    void Configure(const EntryType& entryType, const HolderTemplate& holderTemplate) override;
    void Configure(const std::pair<EntryType, HolderTemplate>& entryConfig) override;
    void Configure(const std::vector<std::pair<EntryType, HolderTemplate>>& entriesConfig) override;
    using RecyclerView::AddEntry;
    RecyclerEntryPtr AddEntry(const EntryType& entryType,
                              std::shared_ptr<RecyclableEntryConfig> entryConfig) override;
    std::vector<RecyclerEntryPtr> AddMultipleEntries(
        const EntryType& entryType,
        const std::vector<std::shared_ptr<RecyclableEntryConfig>>& allConfigs) override;
    RecyclerEntryPtr InsertEntry(const EntryType& entryType,
                                 std::shared_ptr<RecyclableEntryConfig> entryConfig, int index) override;
    RecyclerEntryPtr InsertEntryAfter(const EntryType& entryType,
                                      std::shared_ptr<RecyclableEntryConfig> entryConfig,
                                      const RecyclerEntryPtr& otherEntry) override;
    RecyclerEntryPtr InsertEntryBefore(const EntryType& entryType,
                                       std::shared_ptr<RecyclableEntryConfig> entryConfig,
                                       const RecyclerEntryPtr& otherEntry) override;
    bool RemoveEntry(const RecyclerEntryPtr& entry) override;
    bool RemoveEntries(const std::vector<RecyclerEntryPtr>& entries) override;
    // Default arguments on virtual methods are chosen by the static type of the call, so this
    // default must stay the same as any default on the base declaration.
    void StartDisplay(std::optional<float> defaultScrollPosition = std::nullopt) override;
    void PutEntryAsFirst(int entryIndex, bool animated) override;
    void PutEntryAsFirst(const RecyclerEntryPtr& entry, bool animated) override;
    void CenterOnEntry(int entryIndex, bool animated) override;
    void CenterOnEntry(const RecyclerEntryPtr& entry, bool animated) override;
    void DisableMasking() override;
    void DetachAllEntries() override;
    float GetScrollPosition() override;
    void SetMagnetism(bool active) override;

    void HandleScroll(float contentPosition, bool scrolledUp, bool manualInput) override;
    void OnScrollStart() override;
    void OnScrollEnd(float velocity) override;
    void Update(float deltaTime) override;

    // State read by tests and tools.
    bool started() const { return _started; }
    std::size_t EntryCount() const { return _entries.size(); }
    std::size_t GroupCount() const { return _entryGroups.size(); }
    // This is the live vector, not a copy: adding or removing entries can invalidate iterators and
    // references taken from it, so copy it before changing the list inside a loop.
    const std::vector<std::shared_ptr<RecyclableEntry>>& Entries() const { return _entries; }
    // The groups are held by unique_ptr, so the returned pointer is borrowed and dangles once its
    // group is destroyed.
    const RecyclableEntryGroup* Group(int index) const;
    // Indexes of the window's groups, -1 for none.
    int PreFocusGroup() const { return _preFocusEntries; }
    int FirstVisibleGroup() const { return _firstVisibleEntries; }
    int LastVisibleGroup() const { return _lastVisibleEntries; }
    int PostFocusGroup() const { return _postFocusEntries; }
    // The layout position of an entry; throws std::out_of_range when it is not laid out.
    Vector2 PositionOf(const RecyclerEntryPtr& entry) const;
    // Uses at() rather than operator[], so an unconfigured type throws std::out_of_range instead
    // of silently gaining a zero size.
    Vector2 SizeOf(const EntryType& type) const { return _entriesSizes.at(type.id()); }
    float SpacingOf(const EntryType& type) const { return _entriesMargins.at(type.id()); }
    // Counts the weak references stored for the type, including those whose object has since been
    // destroyed, so it can exceed the number of usable holders.
    std::size_t PoolSize(const EntryType& type) const { return _buffer.at(type.id()).size(); }
    std::size_t LiveEntryCount() const;
    ScrollMagnetismStatus MagnetismState() const { return _magnetismState; }
    RecyclerEntryPtr FocusedEntry() const { return _focusedEntry; }
    RecyclerEntryPtr MagnetTarget() const { return _magnetTarget; }
    float MagnetTargetPosition() const { return _magnetTargetPosition; }
    float startMargin() const { return _startMargin; }
    float endMargin() const { return _endMargin; }

private:
    // Component index along the scroll direction: a vertical list gives main 1 and cross 0, a
    // horizontal one gives main 0 and cross 1.
    int main() const { return _direction == Axis::Vertical ? 1 : 0; }
    int cross() const { return 1 - main(); }
    // typeid on a reference yields the dynamic type only for a polymorphic class. The result has
    // to equal the id() of the configured EntryType, or lookups in the per-type maps miss.
    std::type_index TypeOf(const RecyclableEntry& e) const { return std::type_index(typeid(e)); }
    std::shared_ptr<RecyclableEntry> NewEntry(const EntryType& type,
                                              std::shared_ptr<RecyclableEntryConfig> config, int id);
    int IndexOf(const RecyclerEntryPtr& entry) const;
    void RecountIds();
    void Refresh();
    void LayoutPass();
    engine::GameObject* TakeHolder(std::type_index type);
    void LoadEntry(const std::shared_ptr<RecyclableEntry>& entry, bool visible);
    void UnloadEntry(RecyclableEntry& entry);
    void LoadGroup(int group, bool visible);
    void ShowGroup(int group, bool visible);
    void UnloadGroup(int group);
    void UnloadAll();
    float CenterTarget(const RecyclableEntry& entry) const;
    RecyclerEntryPtr ChooseTarget(int direction) const;
    void LowInertiaStep(float velocity);
    void SetFocused(RecyclerEntryPtr entry);
    void SetAnchoredMain(float value, bool zeroOther);

    // Not owned, and as a reference it can't be pointed at another view later.
    RecyclerViewContract::View& _view;
    Axis _direction;
    int _entryGroupMaxCount;
    int _margin;
    float _startMargin;
    float _endMargin;
    bool _sideMargins;
    bool _magnetism;
    MagnetismConfig _magnetismConfig;

    std::unordered_map<std::type_index, HolderTemplate> _entriesTemplates;
    std::unordered_map<std::type_index, Vector2> _entriesSizes;
    std::unordered_map<std::type_index, float> _entriesMargins;
    // Weak references don't keep pooled objects alive, so one taken from here has to be checked
    // before use.
    std::unordered_map<std::type_index, std::vector<engine::WeakRef<engine::GameObject>>> _buffer;

    std::vector<std::shared_ptr<RecyclableEntry>> _entries;
    // Kept apart from the size of the vector, so an id and an index are separate values that
    // needn't match after inserts or removals.
    int _nextId = 0;
    std::vector<std::unique_ptr<RecyclableEntryGroup>> _entryGroups;
    // Keyed by address, not by id. A key left behind after its entry is destroyed could match a
    // new entry allocated at the same address, so positions must be dropped along with their
    // entries.
    std::unordered_map<const RecyclableEntry*, Vector2> _positions;
    // All four indexes refer to _entryGroups, not to _entries, and must be refreshed when the
    // groups are rebuilt. They start at -1, so test for that before indexing.
    int _preFocusEntries = -1;
    int _firstVisibleEntries = -1;
    int _lastVisibleEntries = -1;
    int _postFocusEntries = -1;

    bool _started = false;
    Vector2 _visibleAreaSize{};
    // Weak, so the content transform can disappear while the presenter still exists.
    engine::WeakRef<engine::ui::RectTransform> _content;

    RecyclerEntryPtr _focusedEntry;
    // The current phase of the magnetism, separate from the _magnetism flag: it starts at Off even
    // when the flag is set.
    ScrollMagnetismStatus _magnetismState = ScrollMagnetismStatus::Off;
    RecyclerEntryPtr _magnetTarget;
    // Zero is the initial value and may also be a real position, so it can't by itself show
    // whether a target is set.
    float _magnetTargetPosition = 0;
    engine::Event<RecyclerEntryPtr> HandleFocusedEntryChange;
};

}  // namespace Orvix::Kit::UIKit
