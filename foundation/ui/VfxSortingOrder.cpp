/*
 * Writes a stored sorting order into a renderer, and carries both settings over to clones.
 */
#include "foundation/ui/VfxSortingOrder.h"

namespace Orvix::Kit::UIKit {

void VfxSortingOrder::OnValidate() {
    // An assigned renderer is kept; the lookup only fills a gap.
    if (!_renderer) _renderer = gameObject().GetComponent<engine::ui::Renderer>();
    if (engine::ui::Renderer* r = _renderer.Get()) r->sortingOrder = _sortingOrder;
}

engine::Component* VfxSortingOrder::CloneOnto(engine::GameObject& target) const {
    auto* c = target.AddComponent<VfxSortingOrder>();
    c->CopyBase(*this);
    c->_sortingOrder = _sortingOrder;
    // Still the source's renderer, until RemapReferences looks it up in the clone map.
    c->_renderer = _renderer;
    return c;
}

void VfxSortingOrder::RemapReferences(const engine::ui::CloneMap& map) {
    _renderer = engine::ui::Remapped(map, _renderer.Get());
}

}  // namespace Orvix::Kit::UIKit
