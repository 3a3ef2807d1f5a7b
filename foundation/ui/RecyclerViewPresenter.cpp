/*
 * Shows a long list with a small stock of reusable holders. Configuring a type measures its cells
 * and opens its pool, and must come before its entries are laid out. StartDisplay, and later
 * Refresh, cut the entry list into groups of one type, fix their positions and load those near the
 * window. Scrolling then slides four group indices, -1 meaning none, over the groups while holders
 * go to and from the pools. Magnetism is a state machine driven by drags and frame ticks that
 * glides an entry to the middle and reports it as focused.
 */
#include "foundation/ui/RecyclerViewPresenter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/core/Exception.h"
#include "engine/ui/Layout.h"

namespace Orvix::Kit::UIKit {

namespace {
// Cross-axis fits are decided with this slack so that sums of sizes that are not exact in
// binary do not break a row one cell early.
constexpr float kFitTolerance = 0.01f;
}  // namespace

RecyclerViewPresenter::RecyclerViewPresenter(RecyclerViewContract::View& view, Axis direction,
                                             int maxEntriesPerGroup, bool magnetism, int margin,
                                             int startMargin, int endMargin, bool sideMargins,
                                             MagnetismConfig magnetismConfig)
    : _view(view),
      _direction(direction),
      _entryGroupMaxCount(maxEntriesPerGroup),
      _margin(margin),
      _startMargin(static_cast<float>(startMargin)),
      _endMargin(static_cast<float>(endMargin)),
      _sideMargins(sideMargins),
      _magnetism(magnetism),
      _magnetismConfig(magnetismConfig),
      _content(view.GetVisibleRoot()) {}

engine::Subscription RecyclerViewPresenter::ScopedFocusedEntryChange(FocusedEntryChanged handler) {
    return HandleFocusedEntryChange.Scoped(std::move(handler));
}

const RecyclableEntryGroup* RecyclerViewPresenter::Group(int index) const {
    // Callers may pass -1 for a missing window group and get nullptr.
    if (index < 0 || static_cast<std::size_t>(index) >= _entryGroups.size()) return nullptr;
    return _entryGroups[static_cast<std::size_t>(index)].get();
}

// ----- configuration

void RecyclerViewPresenter::Configure(const EntryType& entryType, const HolderTemplate& holderTemplate) {
    const std::type_index type = entryType.id();
    // The first configuration of a type stays; a later one for the same type is ignored.
    if (_entriesTemplates.contains(type)) return;
    _entriesTemplates[type] = holderTemplate;
    // Creates the pool even if no holder goes into it yet, because TakeHolder looks it up with
    // at().
    auto& pool = _buffer[type];
    _visibleAreaSize = _view.GetRecyclerSize();

    Vector2 size{};
    bool sized = false;
    if (holderTemplate.prototype) {
        if (auto* r = holderTemplate.prototype->GetComponent<engine::ui::RectTransform>()) {
            const Vector2 d = r->sizeDelta();
            // A prototype with a usable size of its own needs no trial instance. Otherwise one is
            // created below and measured.
            if (d.x > 0.1f && d.y > 0.1f) {
                size = d;
                sized = true;
            }
        }
    }
    if (!sized) {
        engine::ui::RectTransform* content = _content.Get();
        engine::GameObject* holder = holderTemplate.Instantiate(content ? &content->gameObject() : nullptr);
        if (holder) {
            auto& rect = engine::ui::RectTransform::Of(*holder);
            const Vector2 d = rect.sizeDelta();
            if (!holderTemplate.prototype && d.x > 0.1f && d.y > 0.1f) {
                size = d;  // a builder's own size; the instance still serves as the first holder
            } else {
                // With no explicit size, the layout has to run now, or the rectangle would not yet
                // reflect its contents.
                engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(rect);
                size = rect.size();
            }
            // Positions are top-left corners, so the holder's pivot has to be there too;
            // TakeHolder does the same for new holders.
            rect.SetPivot({0, 1});
            holder->SetActive(false);
            // The measured instance is kept for the first entry that needs a holder.
            pool.emplace_back(holder);
        }
    }
    _entriesSizes[type] = size;

    const float V = _visibleAreaSize[cross()];
    const float S = size[cross()];
    const auto m = static_cast<float>(_margin);
    int n = 1;
    // Counts how many cells fit across with at least the margin between them. A width of 400,
    // cells of 90 and a margin of 10 give floor(310 / 100) + 1 = 4. The test avoids dividing by
    // zero for an unsized type.
    if (S + m > 0) n = static_cast<int>(std::floor((V - S) / (S + m))) + 1;
    n = std::max(n, 1);  // a type wider than the window still takes one slot
    if (_entryGroupMaxCount > 0 && _entryGroupMaxCount < n) n = _entryGroupMaxCount;
    const int gaps = _sideMargins ? n + 1 : n - 1;
    // The space left over is shared between the gaps. Four cells of 90 in 400 leave 40: three
    // inner gaps of 13.33, or five of 8 with side margins. A single cell without side margins has
    // no gap and gets 0.
    _entriesMargins[type] = gaps < 1 ? 0.0f : (V - S * static_cast<float>(n)) / static_cast<float>(gaps);

    if (_magnetism && _magnetismConfig.AutomaticCenteredExtremities) {
        // Lets the first and last entries reach the middle. A window of 500 and an entry of 100
        // give 200, so the first entry's centre lies at 250. With several types, the one
        // configured last decides.
        const float margin = _visibleAreaSize[main()] / 2 - size[main()] / 2;
        _startMargin = margin;
        _endMargin = margin;
    }
}

void RecyclerViewPresenter::Configure(const std::pair<EntryType, HolderTemplate>& entryConfig) {
    Configure(entryConfig.first, entryConfig.second);
}

void RecyclerViewPresenter::Configure(
    const std::vector<std::pair<EntryType, HolderTemplate>>& entriesConfig) {
    for (const auto& pair : entriesConfig) Configure(pair.first, pair.second);
}

// ----- adding, inserting, removing

void RecyclerViewPresenter::RecountIds() {
    // The largest id + 1, so that ids stay distinct after removals.
    _nextId = 0;
    // An empty list starts again at 0.
    for (const auto& e : _entries) _nextId = std::max(_nextId, e->ID() + 1);
}

std::shared_ptr<RecyclableEntry> RecyclerViewPresenter::NewEntry(
    const EntryType& type, std::shared_ptr<RecyclableEntryConfig> config, int id) {
    std::shared_ptr<RecyclableEntry> entry = type.Create();
    // HandleDataChange runs here, before the entry has a holder or a place in the list.
    entry->UpdateData(std::move(config), id);
    return entry;
}

RecyclerEntryPtr RecyclerViewPresenter::AddEntry(const EntryType& entryType,
                                                 std::shared_ptr<RecyclableEntryConfig> entryConfig) {
    auto entry = NewEntry(entryType, std::move(entryConfig), _nextId++);
    _entries.push_back(entry);
    // Before StartDisplay entries are just collected. Afterwards each single add lays the whole
    // list out again, so many entries are better added with AddMultipleEntries, which refreshes
    // once.
    if (_started) Refresh();
    return entry;
}

std::vector<RecyclerEntryPtr> RecyclerViewPresenter::AddMultipleEntries(
    const EntryType& entryType, const std::vector<std::shared_ptr<RecyclableEntryConfig>>& allConfigs) {
    std::vector<RecyclerEntryPtr> out;
    out.reserve(allConfigs.size());
    _entries.reserve(_entries.size() + allConfigs.size());
    for (const auto& config : allConfigs) {
        auto entry = NewEntry(entryType, config, _nextId++);
        _entries.push_back(entry);
        out.push_back(entry);
    }
    if (_started) Refresh();
    return out;
}

RecyclerEntryPtr RecyclerViewPresenter::InsertEntry(const EntryType& entryType,
                                                    std::shared_ptr<RecyclableEntryConfig> entryConfig,
                                                    int index) {
    if (index < 0)
        throw engine::ArgumentOutOfRangeException("Index was out of range. Must be non-negative.", "index");
    // An index at or past the end appends instead of throwing; a negative one throws.
    if (static_cast<std::size_t>(index) >= _entries.size())
        return AddEntry(entryType, std::move(entryConfig));
    // The new entry takes its index as id and those behind it take their list positions, while
    // entries before it keep the ids they have. Inserting at 1 into ids 0, 1, 2 gives 0, 1, 2, 3,
    // and the next free id becomes 4.
    auto entry = NewEntry(entryType, std::move(entryConfig), index);
    _entries.insert(_entries.begin() + index, entry);
    for (std::size_t i = static_cast<std::size_t>(index) + 1; i < _entries.size(); ++i)
        _entries[i]->UpdateID(static_cast<int>(i));
    RecountIds();
    if (_started) Refresh();
    return entry;
}

int RecyclerViewPresenter::IndexOf(const RecyclerEntryPtr& entry) const {
    // Compares object identity, not data, and walks the list, so the cost grows with its length.
    for (std::size_t i = 0; i < _entries.size(); ++i)
        if (_entries[i] == entry) return static_cast<int>(i);
    return -1;
}

RecyclerEntryPtr RecyclerViewPresenter::InsertEntryAfter(const EntryType& entryType,
                                                         std::shared_ptr<RecyclableEntryConfig> entryConfig,
                                                         const RecyclerEntryPtr& otherEntry) {
    const int i = IndexOf(otherEntry);
    // An unknown neighbour is not an error: the new entry goes to the end.
    if (i < 0) return AddEntry(entryType, std::move(entryConfig));
    return InsertEntry(entryType, std::move(entryConfig), i + 1);
}

RecyclerEntryPtr RecyclerViewPresenter::InsertEntryBefore(const EntryType& entryType,
                                                          std::shared_ptr<RecyclableEntryConfig> entryConfig,
                                                          const RecyclerEntryPtr& otherEntry) {
    const int i = IndexOf(otherEntry);
    // Here too an unknown neighbour means the end of the list, not its start.
    if (i < 0) return AddEntry(entryType, std::move(entryConfig));
    return InsertEntry(entryType, std::move(entryConfig), i);
}

bool RecyclerViewPresenter::RemoveEntry(const RecyclerEntryPtr& entry) {
    const int i = IndexOf(entry);
    if (i < 0) return false;
    RecyclableEntry& e = *_entries[static_cast<std::size_t>(i)];
    // The holder must go back to the pool while the entry is still in the list; erased first, it
    // could remain on screen without an entry that owns it.
    if (e.State() != RecyclableEntry::RecyclingState::Unloaded) UnloadEntry(e);
    // Read before the erase, which ends the use of e. The ids are recounted just for the entry
    // holding the highest one: with ids 0 to 4, removing 2 leaves the next id at 5, while removing
    // 4 makes it 4 again.
    const bool wasLast = e.ID() + 1 == _nextId;
    _entries.erase(_entries.begin() + i);
    if (wasLast) RecountIds();
    if (_started) Refresh();
    return true;
}

bool RecyclerViewPresenter::RemoveEntries(const std::vector<RecyclerEntryPtr>& entries) {
    // One pass over the list for the whole batch (the grid demo removes a third of 2,250
    // entries at once); the given entries are unloaded from the last to the first.
    std::unordered_map<const RecyclerEntry*, RecyclableEntry*> present;
    present.reserve(_entries.size());
    // Raw pointers are enough as keys, since the list keeps its entries alive until the erase
    // below.
    for (auto& e : _entries) present.emplace(e.get(), e.get());
    bool all = true;
    std::unordered_map<const RecyclerEntry*, bool> removed;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        auto p = present.find(it->get());
        if (p == present.end() || removed.contains(it->get())) {
            all = false;  // not in the list, or given twice
            continue;
        }
        removed.emplace(it->get(), true);
        if (p->second->State() != RecyclableEntry::RecyclingState::Unloaded) UnloadEntry(*p->second);
    }
    std::erase_if(_entries,
                  [&](const std::shared_ptr<RecyclableEntry>& e) { return removed.contains(e.get()); });
    RecountIds();
    if (_started) Refresh();
    // False if some given entry was missing or repeated; the others have been removed all the
    // same.
    return all;
}

void RecyclerViewPresenter::DetachAllEntries() {
    // Comes before the list is cleared, because UnloadAll finds the holders through the entries.
    // Pools, templates and measured sizes survive, so the types need not be configured again.
    UnloadAll();
    _entries.clear();
    _nextId = 0;
    _entryGroups.clear();
    _positions.clear();
    // Entries added from now on wait for the next StartDisplay.
    _started = false;
    _preFocusEntries = _firstVisibleEntries = _lastVisibleEntries = _postFocusEntries = -1;
    if (engine::ui::RectTransform* content = _content.Get()) {
        content->SetSizeWithCurrentAnchors(_direction, 0);
        content->SetAnchoredPosition(_direction == Axis::Vertical ? Vector2{0, 1} : Vector2{1, 0});
    }
}

// ----- pool and loading

engine::GameObject* RecyclerViewPresenter::TakeHolder(std::type_index type) {
    auto& pool = _buffer.at(type);
    while (!pool.empty()) {
        // The pool does not keep holders alive. One destroyed elsewhere reads as null and is
        // dropped, and the search goes on to the next.
        engine::GameObject* holder = pool.back().Get();
        pool.pop_back();
        if (holder) return holder;
    }
    engine::ui::RectTransform* content = _content.Get();
    engine::GameObject* holder =
        _entriesTemplates.at(type).Instantiate(content ? &content->gameObject() : nullptr);
    if (holder) engine::ui::RectTransform::Of(*holder).SetPivot({0, 1});
    return holder;
}

void RecyclerViewPresenter::LoadEntry(const std::shared_ptr<RecyclableEntry>& entry, bool visible) {
    // A loaded entry just changes visibility: it is neither placed nor filled again. To move or
    // refill one, unload it first, as Refresh does.
    if (entry->State() == RecyclableEntry::RecyclingState::Unloaded) {
        engine::GameObject* holder = TakeHolder(TypeOf(*entry));
        // Without a holder the entry stays unloaded, and a later load tries again.
        if (!holder) return;
        const Vector2 pos = _positions.at(entry.get());
        // The holder is in place before Load runs, so PrepareView already sees its final position.
        engine::ui::RectTransform::Of(*holder).SetLocalPosition({pos.x, pos.y, 0});
        entry->Load(holder);
    }
    entry->SetVisible(visible);
}

void RecyclerViewPresenter::UnloadEntry(RecyclableEntry& entry) {
    const std::type_index type = TypeOf(entry);
    engine::GameObject* holder = entry.Unload();
    // A destroyed holder comes back as null and is not pooled. A living one is switched off and
    // kept under its type, since holders of different types are not interchangeable.
    if (holder && !holder->IsDestroyed()) {
        holder->SetActive(false);
        _buffer[type].emplace_back(holder);
    }
}

void RecyclerViewPresenter::LoadGroup(int group, bool visible) {
    const RecyclableEntryGroup* g = Group(group);
    if (!g) return;
    for (const auto& e : g->AllEntries()) LoadEntry(e, visible);
}

void RecyclerViewPresenter::ShowGroup(int group, bool visible) {
    // With false, the group keeps its filled holders but hides them. That is how the neighbour on
    // either side of the window waits, ready to appear without a new load.
    LoadGroup(group, visible);
}

void RecyclerViewPresenter::UnloadGroup(int group) {
    const RecyclableEntryGroup* g = Group(group);
    if (!g) return;
    for (const auto& e : g->AllEntries())
        if (e->State() != RecyclableEntry::RecyclingState::Unloaded) UnloadEntry(*e);
}

void RecyclerViewPresenter::UnloadAll() {
    // Goes through the entries rather than the groups, so it also works after Refresh has cleared
    // the groups.
    for (auto& e : _entries)
        if (e->State() != RecyclableEntry::RecyclingState::Unloaded) UnloadEntry(*e);
}

std::size_t RecyclerViewPresenter::LiveEntryCount() const {
    std::size_t n = 0;
    const int from = _preFocusEntries >= 0 ? _preFocusEntries : _firstVisibleEntries;
    int to = _postFocusEntries >= 0 ? _postFocusEntries : _lastVisibleEntries;
    // No last visible group means that the layout reached the end of the list inside the window,
    // so counting runs to the last group. Three groups of two that fit entirely give 6.
    if (to < 0) to = static_cast<int>(_entryGroups.size()) - 1;
    if (from < 0) return 0;
    for (int g = from; g <= to; ++g)
        if (const auto* group = Group(g))
            for (const auto& e : group->AllEntries())
                if (e->State() != RecyclableEntry::RecyclingState::Unloaded) ++n;
    return n;
}

Vector2 RecyclerViewPresenter::PositionOf(const RecyclerEntryPtr& entry) const {
    auto* e = dynamic_cast<const RecyclableEntry*>(entry.get());
    auto it = _positions.find(e);
    // Reached for an entry that is not laid out, and also for null, whose cast gives a null key
    // that is not in the map.
    if (it == _positions.end()) throw std::out_of_range("The given key was not present in the dictionary.");
    return it->second;
}

// ----- layout

void RecyclerViewPresenter::LayoutPass() {
    // Walks the entries once. Main is the scroll axis, cross the other one; a group is a row of a
    // vertical list or a column of a horizontal one. Vertical positions run downwards as negative
    // y.
    const bool vertical = _direction == Axis::Vertical;
    const float visibleMain = _visibleAreaSize[main()];
    const float visibleCross = _visibleAreaSize[cross()];
    _positions.reserve(_entries.size());

    enum class Window { Visible, LastVisible, PostFocus, Beyond } window = Window::Visible;
    // sum is the far end of the current group along the scroll axis, f the cross-axis space it has
    // used so far, d its signed main coordinate, and groupStart the same distance without sign.
    float sum = 0, f = 0, d = 0, groupStart = 0;
    int inGroup = 0;
    std::type_index groupType = typeid(void);
    RecyclableEntryGroup* group = nullptr;
    float lastMain = 0;
    // Holders are placed once the content has its final size, so that holders anchored to the
    // content do not move when it is resized.
    std::vector<std::pair<std::size_t, bool>> loads;

    for (std::size_t i = 0; i < _entries.size(); ++i) {
        const auto& entry = _entries[i];
        const std::type_index type = TypeOf(*entry);
        auto sizeIt = _entriesSizes.find(type);
        if (sizeIt == _entriesSizes.end())
            throw std::out_of_range("The given key was not present in the dictionary.");
        const Vector2 size = sizeIt->second;
        const float mainSize = size[main()];
        const float crossSize = size[cross()];
        const float sp = _entriesMargins.at(type);
        const float side = _sideMargins ? sp : 0.0f;
        Vector2 pos;
        bool newGroup = false;
        if (i == 0) {
            newGroup = true;
            // The first group follows the start margin alone; the margin between groups applies
            // from the second on.
            pos = vertical ? Vector2{side, -_startMargin} : Vector2{_startMargin, -side};
            groupStart = _startMargin;
            sum = _startMargin + mainSize;
            f = crossSize + side;
            d = vertical ? -_startMargin : _startMargin;
        } else if (type != groupType || f + sp + crossSize > visibleCross + kFitTolerance ||
                   (_entryGroupMaxCount > 0 && inGroup >= _entryGroupMaxCount)) {
            // A change of type, a cell that no longer fits or a full group starts a new one. In a
            // width of 400, cells of 90 with gaps of 13.33 end at 90, 193.33, 296.67 and 400; a
            // fifth would end at 503.33 and opens the next row.
            newGroup = true;
            // With a start margin of 20, entries 50 long and a margin of 10, groups start at 20,
            // 80 and 140, which in a vertical list is y = -20, -80 and -140.
            const float s = sum + static_cast<float>(_margin);
            pos = vertical ? Vector2{side, -s} : Vector2{s, -side};
            groupStart = s;
            d = vertical ? -s : s;
            sum = s + mainSize;
            f = crossSize + side;
        } else {
            // Same group: the cell moves across by the used space plus one gap and keeps the
            // group's main coordinate.
            pos = vertical ? Vector2{f + sp, d} : Vector2{d, -(f + sp)};
            f = f + sp + crossSize;
        }
        if (newGroup) {
            const int id = static_cast<int>(_entryGroups.size());
            _entryGroups.push_back(std::make_unique<RecyclableEntryGroup>(id));
            group = _entryGroups.back().get();
            groupType = type;
            inGroup = 0;
            if (id == 0) {
                // The first group counts as visible even if it is longer than the window. After
                // it, the group whose end passes the window's end is the last visible one, and the
                // next is loaded but hidden. In a window of 300, groups ending at 100, 210, 320
                // and 430 make group 2 the last visible and group 3 the hidden one. If everything
                // fits, both indices stay -1.
                _firstVisibleEntries = 0;
            } else if (window == Window::Visible && sum > visibleMain) {
                window = Window::LastVisible;
                _lastVisibleEntries = id;
            } else if (window == Window::LastVisible) {
                window = Window::PostFocus;
                _postFocusEntries = id;
            } else if (window == Window::PostFocus) {
                window = Window::Beyond;
            }
        }
        group->Add(entry);
        ++inGroup;
        lastMain = mainSize;
        _positions[entry.get()] = pos;
        if (window == Window::Visible || window == Window::LastVisible)
            loads.emplace_back(i, true);
        else if (window == Window::PostFocus)
            loads.emplace_back(i, false);
    }

    if (engine::ui::RectTransform* content = _content.Get()) {
        // The last group decides the length: a start of 140, an entry of 50 and an end margin of
        // 20 give 210.
        const float length = _entries.empty() ? _endMargin : groupStart + lastMain + _endMargin;
        content->SetSizeWithCurrentAnchors(_direction, length);
    }
    for (const auto& [index, visible] : loads) LoadEntry(_entries[index], visible);
    // Resets the scroll offset, so a refresh does not keep the place the user had scrolled to.
    if (engine::ui::RectTransform* content = _content.Get())
        content->SetAnchoredPosition(vertical ? Vector2{0, 1} : Vector2{1, 0});
}

void RecyclerViewPresenter::Refresh() {
    _entryGroups.clear();
    _positions.clear();
    _preFocusEntries = _firstVisibleEntries = _lastVisibleEntries = _postFocusEntries = -1;
    // Needed before LayoutPass, because LoadEntry places unloaded entries alone; one still loaded
    // would stay at its old position.
    UnloadAll();
    if (engine::ui::RectTransform* content = _content.Get()) content->SetAnchoredPosition({0, 0});
    LayoutPass();
}

void RecyclerViewPresenter::StartDisplay(std::optional<float> defaultScrollPosition) {
    engine::ui::RectTransform* content = _content.Get();
    // The layout counts from the content's top-left corner, so the pivot is set before it runs.
    if (content) content->SetPivot({0, 1});
    // LayoutPass appends to the groups and expects none from before. To display again, go through
    // DetachAllEntries first.
    LayoutPass();
    if (defaultScrollPosition && content) {
        const float before = content->localPosition().xy()[main()] - _view.GetRecyclerOffset();
        const float value = *defaultScrollPosition;
        content->SetAnchoredPosition(_direction == Axis::Vertical ? Vector2{0, value} : Vector2{value, 0});
        const float position = content->localPosition().xy()[main()] - _view.GetRecyclerOffset();
        const bool forward = _direction == Axis::Vertical ? position > before : position < before;
        // LayoutPass has loaded the groups at the start of the list. The jump is therefore
        // replayed as a scroll, in the direction the content really moved, to bring the loaded
        // groups to the requested place.
        HandleScroll(position, forward, false);
    }
    if (_magnetism) {
        // An empty magnetic list has nothing to focus: it rests snapped on nothing.
        if (!_focusedEntry && !_entries.empty()) SetFocused(_entries.front());
        _magnetismState = ScrollMagnetismStatus::Snapped;
    } else {
        _magnetismState = ScrollMagnetismStatus::Off;
    }
    // From here on, adding and removing entries lay the list out again at once.
    _started = true;
}

// ----- windowing

void RecyclerViewPresenter::HandleScroll(float contentPosition, bool scrolledUp, bool /*manualInput*/) {
    if (_entryGroups.empty()) return;
    const bool vertical = _direction == Axis::Vertical;
    const float P = contentPosition;
    // The window's two edges in content coordinates; near is the side of the earlier entries.
    // Vertically, a position of 250 and a height of 600 give -250 and -850. Horizontally the
    // position is measured from the right edge: at the start of a list 400 wide it is -400, giving
    // 0 for near and 400 for far.
    float nearEdge, farEdge;
    if (vertical) {
        nearEdge = -P;
        farEdge = -P - _visibleAreaSize.y;
    } else {
        farEdge = -P;
        nearEdge = -P - _visibleAreaSize.x;
    }
    const int lastGroup = static_cast<int>(_entryGroups.size()) - 1;
    auto lead = [this](int g, Vector2& pos, Vector2& size) {
        // One entry is enough, because a group holds a single type and its entries share the main
        // coordinate.
        const auto& e = _entryGroups[static_cast<std::size_t>(g)]->AnyEntry();
        pos = _positions.at(e.get());
        size = _entriesSizes.at(TypeOf(*e));
    };
    bool stop = false;
    if (scrolledUp) {
        // Each pass may take in one group at the far side and let one go at the near side. A long
        // jump thus advances group by group, and the loop ends after a pass in which one of the
        // checked sides stays put.
        while (!stop && (_postFocusEntries >= 0 || _firstVisibleEntries >= 0)) {
            Vector2 pos, size;
            if (_postFocusEntries >= 0) {
                const int g = _postFocusEntries;
                lead(g, pos, size);
                // The group's leading edge has come inside the window. With the far edge at -850,
                // a group at y = -840 is shown and the one after it is loaded hidden.
                if (vertical ? pos.y > farEdge : pos.x < farEdge) {
                    _lastVisibleEntries = g;
                    ShowGroup(g, true);
                    if (g != lastGroup) {
                        _postFocusEntries = g + 1;
                        LoadGroup(_postFocusEntries, false);
                    } else {
                        _postFocusEntries = -1;
                    }
                } else {
                    stop = true;
                }
            }
            if (_firstVisibleEntries >= 0) {
                const int g = _firstVisibleEntries;
                lead(g, pos, size);
                // The group has passed the near edge completely. With that edge at -250, a group
                // at -100 that is 110 high ends at -210 and is hidden.
                if (vertical ? pos.y - size.y > nearEdge : pos.x + size.x < nearEdge) {
                    // One hidden group is kept behind the window, so the older one gives up its
                    // holders before this one takes its place.
                    if (_preFocusEntries >= 0) UnloadGroup(_preFocusEntries);
                    _preFocusEntries = g;
                    ShowGroup(g, false);
                    // When the last group itself has left, nothing is visible and -1 records it;
                    // scrolling back brings the group in again through _preFocusEntries.
                    _firstVisibleEntries = g != lastGroup ? g + 1 : -1;
                } else {
                    stop = true;
                }
            }
        }
    } else {
        // The mirror image for scrolling towards the start: the hidden group before the window
        // comes in, and the last visible one becomes the hidden group after it.
        while (!stop && (_preFocusEntries >= 0 || _lastVisibleEntries >= 0)) {
            Vector2 pos, size;
            if (_preFocusEntries >= 0) {
                const int g = _preFocusEntries;
                lead(g, pos, size);
                // Part of the group reaches past the near edge again: with the edge at -200, a
                // group ending at -210 is shown.
                if (vertical ? pos.y - size.y < nearEdge : pos.x + size.x > nearEdge) {
                    _firstVisibleEntries = g;
                    ShowGroup(g, true);
                    if (g != 0) {
                        _preFocusEntries = g - 1;
                        LoadGroup(_preFocusEntries, false);
                    } else {
                        _preFocusEntries = -1;
                    }
                } else {
                    stop = true;
                }
            }
            if (_lastVisibleEntries >= 0) {
                const int g = _lastVisibleEntries;
                lead(g, pos, size);
                // The group now starts beyond the far edge, so it is hidden but stays loaded for a
                // turn back.
                if (vertical ? pos.y < farEdge : pos.x > farEdge) {
                    if (_postFocusEntries >= 0) UnloadGroup(_postFocusEntries);
                    _postFocusEntries = g;
                    ShowGroup(g, false);
                    _lastVisibleEntries = g != 0 ? g - 1 : -1;
                } else {
                    stop = true;
                }
            }
        }
    }
}

// ----- positioning

void RecyclerViewPresenter::SetAnchoredMain(float value, bool zeroOther) {
    engine::ui::RectTransform* content = _content.Get();
    if (!content) return;
    // Moves the content alone; which groups are shown is decided in HandleScroll. zeroOther also
    // clears the cross-axis offset, otherwise that offset is kept.
    Vector2 a = zeroOther ? Vector2{} : content->anchoredPosition();
    a[main()] = value;
    content->SetAnchoredPosition(a);
}

float RecyclerViewPresenter::GetScrollPosition() {
    engine::ui::RectTransform* content = _content.Get();
    return content ? content->anchoredPosition()[main()] : 0.0f;
}

void RecyclerViewPresenter::PutEntryAsFirst(int entryIndex, bool animated) {
    // A bad index is ignored, whereas the overload taking an entry throws for one that is not laid
    // out.
    if (entryIndex < 0 || static_cast<std::size_t>(entryIndex) >= _entries.size()) return;
    PutEntryAsFirst(_entries[static_cast<std::size_t>(entryIndex)], animated);
}

void RecyclerViewPresenter::PutEntryAsFirst(const RecyclerEntryPtr& entry, bool /*animated*/) {
    const Vector2 pos = PositionOf(entry);
    engine::ui::RectTransform* content = _content.Get();
    if (!content) return;
    const float V = _visibleAreaSize[main()];
    const Vector2 minAnchor = content->anchorMin();
    // Puts the entry a start margin away from the window's leading edge, allowing for the
    // content's anchor. Anchored at the top with a start margin of 20, an entry at y = -140 gives
    // 120; in a horizontal list anchored left, x = 140 gives -120.
    const float target = _direction == Axis::Horizontal ? _startMargin - pos.x - minAnchor.x * V
                                                        : V * (1 - minAnchor.y) - pos.y - _startMargin;
    // Already there within the tolerance, so the content is not touched.
    if (std::fabs(content->anchoredPosition()[main()] - target) < _magnetismConfig.ClampEndTolerance) return;
    SetAnchoredMain(target, true);
}

float RecyclerViewPresenter::CenterTarget(const RecyclableEntry& entry) const {
    const Vector2 pos = _positions.at(&entry);
    const Vector2 size = _entriesSizes.at(TypeOf(entry));
    const engine::ui::RectTransform* content = _content.Get();
    const Vector2 minAnchor = content ? content->anchorMin() : Vector2{};
    const float V = _visibleAreaSize[main()];
    // The anchored position that brings the entry's centre to the window's middle. In a window 600
    // high with the content anchored at the top, an entry at y = -500 that is 100 high gives -300
    // + 500 + 50 = 250.
    if (_direction == Axis::Vertical) return V * (0.5f - minAnchor.y) - pos.y + size.y / 2;
    // Horizontally the signs turn: a width of 400, a left anchor and an entry 100 wide at x = 500
    // give 200 - 500 - 50 = -350.
    return V * (0.5f - minAnchor.x) - pos.x - size.x / 2;
}

void RecyclerViewPresenter::CenterOnEntry(int entryIndex, bool animated) {
    if (entryIndex < 0 || static_cast<std::size_t>(entryIndex) >= _entries.size()) return;
    CenterOnEntry(_entries[static_cast<std::size_t>(entryIndex)], animated);
}

void RecyclerViewPresenter::CenterOnEntry(const RecyclerEntryPtr& entry, bool /*animated*/) {
    PositionOf(entry);  // an entry that is not laid out is a caller error
    const float target = CenterTarget(*dynamic_cast<const RecyclableEntry*>(entry.get()));
    engine::ui::RectTransform* content = _content.Get();
    if (!content) return;
    if (std::fabs(content->anchoredPosition()[main()] - target) < _magnetismConfig.ClampEndTolerance) return;
    SetAnchoredMain(target, true);
}

void RecyclerViewPresenter::DisableMasking() {
    _view.DisableMasking();
}

// ----- magnetism

void RecyclerViewPresenter::SetMagnetism(bool active) {
    // Ends a running glide. Even when switched on, magnetism rests until the next drag starts.
    _magnetismState = ScrollMagnetismStatus::Off;
    _magnetism = active;
}

void RecyclerViewPresenter::SetFocused(RecyclerEntryPtr entry) {
    _focusedEntry = std::move(entry);
    // Raised for null as well, so handlers must accept an empty focus.
    HandleFocusedEntryChange.Raise(_focusedEntry);
}

void RecyclerViewPresenter::OnScrollStart() {
    if (!_magnetism) return;
    _magnetismState = ScrollMagnetismStatus::WaitingForManualInputEnd;
    // While the user drags, nothing is focused, and subscribers hear so at once.
    SetFocused(nullptr);
}

void RecyclerViewPresenter::OnScrollEnd(float velocity) {
    // Only a drag seen from its start counts; if magnetism was switched on halfway, the state is
    // still Off and the end is ignored.
    if (!_magnetism || _magnetismState != ScrollMagnetismStatus::WaitingForManualInputEnd) return;
    // With the default threshold of 200, a release at 350 lets the content coast and Update
    // watches it slow down, while one at 120 picks a target immediately.
    if (std::fabs(velocity) >= _magnetismConfig.VelocityThreshold)
        _magnetismState = ScrollMagnetismStatus::MonitoringInertia;
    else
        LowInertiaStep(velocity);
}

RecyclerEntryPtr RecyclerViewPresenter::ChooseTarget(int direction) const {
    const engine::ui::RectTransform* content = _content.Get();
    const float L = content ? content->localPosition().xy()[main()] : 0.0f;
    const std::shared_ptr<RecyclableEntry>* nearest = nullptr;
    const std::shared_ptr<RecyclableEntry>* ahead = nullptr;
    float nearestD = std::numeric_limits<float>::infinity();
    float aheadD = std::numeric_limits<float>::infinity();
    for (const auto& e : _entries) {
        auto it = _positions.find(e.get());
        if (it == _positions.end()) continue;
        const Vector2 pos = it->second;
        const Vector2 size = _entriesSizes.at(TypeOf(*e));
        // The local position the content would have with this entry's centre on the origin of its
        // parent, so it can be compared directly with L.
        const float c = _direction == Axis::Horizontal ? -(pos.x + size.x / 2) : size.y / 2 - pos.y;
        const float d = std::fabs(c - L);
        if (d < nearestD) {
            nearestD = d;
            nearest = &e;
        }
        // Besides the nearest entry overall, remembers the nearest one in the direction of
        // movement, so that a flick tends to carry on to the next entry.
        if (((direction > 0 && L < c) || (direction < 0 && L > c)) && d < aheadD) {
            aheadD = d;
            ahead = &e;
        }
    }
    // No entry has a position yet: fall back to the first, which the caller checks again before
    // using it.
    if (!nearest) return _entries.empty() ? nullptr : _entries.front();
    // Carrying on is given up when the next entry is much farther than the nearest. With the
    // default ratio of 8, distances of 95 and 5 give 19 and go back to the nearest; 70 and 30 give
    // 2.33 and go on. A nearest distance of 0 makes the ratio infinite, so the content stays.
    if (ahead && ahead != nearest && aheadD / nearestD > _magnetismConfig.AbandonDirectionRatio)
        return *nearest;
    return ahead ? *ahead : *nearest;
}

void RecyclerViewPresenter::LowInertiaStep(float velocity) {
    // Stops the scroll view first, so that its remaining inertia does not work against the glide.
    _view.CutScrollInertia();
    // Speeds within NegligibleInertia of zero have no direction, and then the nearest entry wins.
    const int direction = velocity < -_magnetismConfig.NegligibleInertia  ? -1
                          : velocity > _magnetismConfig.NegligibleInertia ? 1
                                                                          : 0;
    _magnetTarget = ChooseTarget(direction);
    // The position must be checked before CenterTarget, which throws for an entry that has none.
    if (!_magnetTarget || !_positions.contains(dynamic_cast<const RecyclableEntry*>(_magnetTarget.get()))) {
        // Nothing laid out to glide to (an empty or emptied list).
        _magnetTarget = nullptr;
        _magnetismState = ScrollMagnetismStatus::Snapped;
        return;
    }
    _magnetTargetPosition = CenterTarget(*dynamic_cast<const RecyclableEntry*>(_magnetTarget.get()));
    _magnetismState = ScrollMagnetismStatus::AutomaticScroll;
}

void RecyclerViewPresenter::Update(float deltaTime) {
    if (!_magnetism) return;
    if (_magnetismState == ScrollMagnetismStatus::MonitoringInertia) {
        const float v = _view.ReadScrollVelocity();
        if (std::fabs(v) < _magnetismConfig.VelocityThreshold) LowInertiaStep(v);
    }
    // Not an else branch: a target chosen just above starts gliding in the same tick.
    if (_magnetismState != ScrollMagnetismStatus::AutomaticScroll) return;
    engine::ui::RectTransform* content = _content.Get();
    const auto* target = dynamic_cast<const RecyclableEntry*>(_magnetTarget.get());
    if (!content || !target || !_positions.contains(target)) {
        // The target left the list while gliding: stop where the content is.
        _magnetTarget = nullptr;
        _magnetismState = ScrollMagnetismStatus::Snapped;
        return;
    }
    const float a = content->anchoredPosition()[main()];
    // Covers a share of the remaining distance, so the glide slows as it nears the target. With a
    // speed factor of 8 and a tick of 0.016, a distance of 100 gives a step of 12.8. The cap at 1
    // keeps a long tick from overshooting.
    const float step = (_magnetTargetPosition - a) * std::min(1.0f, _magnetismConfig.SpeedFactor * deltaTime);
    // The steps shrink without quite arriving, so within the tolerance the content is set exactly
    // on the target.
    if (std::fabs(_magnetTargetPosition - (a + step)) < _magnetismConfig.FinalPositionTolerance) {
        SetAnchoredMain(_magnetTargetPosition, true);
        // The target is cleared and the state settled before SetFocused, so that a handler calling
        // back into the list finds the glide finished.
        RecyclerEntryPtr reached = std::move(_magnetTarget);
        _magnetTarget = nullptr;
        _magnetismState = ScrollMagnetismStatus::Snapped;
        SetFocused(std::move(reached));
    } else {
        SetAnchoredMain(a + step, false);
    }
}

}  // namespace Orvix::Kit::UIKit
