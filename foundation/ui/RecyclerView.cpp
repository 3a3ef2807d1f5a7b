/*
 * Carries an entry through its life with a reusable holder object: the record is stored first, a
 * holder is bound and filled from it, visibility is toggled, and unloading gives the holder back
 * to the caller for reuse. Groups pass visibility on to their entries, and templates create
 * holders from a prototype or a builder.
 */
#include "foundation/ui/RecyclerView.h"

#include "engine/core/Templates.h"
#include "engine/ui/Clone.h"

namespace Orvix::Kit::UIKit {

void RecyclableEntry::UpdateData(std::shared_ptr<RecyclableEntryConfig> config, int entryID) {
    _config = std::move(config);
    _id = entryID;
    HandleDataChange();
}

void RecyclableEntry::Load(engine::GameObject* holder) {
    _holder = holder;
    _transform = holder ? holder->GetComponent<engine::ui::RectTransform>() : nullptr;
    PrepareView(_config);
}

void RecyclableEntry::SetVisible(bool newVisibility) {
    engine::GameObject* holder = _holder.Get();
    // A destroyed holder leaves the state as it was and the subclass is not told.
    if (!holder) return;
    _state = newVisibility ? RecyclingState::Visible : RecyclingState::Hidden;
    holder->SetActive(newVisibility);
    HandleVisibilityChange();
}

engine::GameObject* RecyclableEntry::Unload() {
    // AbandonView runs while Holder() and Transform() still answer, so a subclass can undo what
    // PrepareView did.
    AbandonView();
    _state = RecyclingState::Unloaded;
    engine::GameObject* holder = _holder.Get();
    _holder.Reset();
    _transform.Reset();
    return holder;
}

HolderTemplate HolderTemplate::Named(const std::string& name) {
    return Built([name](engine::GameObject* parent) { return engine::Templates::Instantiate(name, parent); });
}

engine::GameObject* HolderTemplate::Instantiate(engine::GameObject* parent) const {
    if (prototype) return engine::ui::Instantiate(*prototype, parent, false);
    if (build) return build(parent);
    return nullptr;
}

void RecyclableEntryGroup::Add(const std::shared_ptr<RecyclableEntry>& entry) {
    // The first entry added stands for the whole group when its position and size are looked up.
    if (!_anyEntry) _anyEntry = entry;
    _entries.push_back(entry);
}

void RecyclableEntryGroup::SetVisible(bool visible) {
    for (auto& e : _entries) e->SetVisible(visible);
}

}  // namespace Orvix::Kit::UIKit
