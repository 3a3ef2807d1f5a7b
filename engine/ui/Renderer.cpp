/*
 * Copies the base state and the two sorting fields onto a renderer newly added to the target.
 */
#include "engine/ui/Renderer.h"

namespace engine::ui {

engine::Component* Renderer::CloneOnto(engine::GameObject& target) const {
    auto* r = target.AddComponent<Renderer>();
    r->CopyBase(*this);
    r->sortingOrder = sortingOrder;
    r->sortingLayerName = sortingLayerName;
    return r;
}

}  // namespace engine::ui
