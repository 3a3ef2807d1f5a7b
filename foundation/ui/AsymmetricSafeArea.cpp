/*
 * Copies the component onto another object, writing the four side switches straight to the fields
 * instead of through the updating setters.
 */
#include "foundation/ui/AsymmetricSafeArea.h"

namespace StompwellScripts::Utils {

engine::Component* AsymmetricSafeArea::CloneOnto(engine::GameObject& target) const {
    auto* c = target.AddComponent<AsymmetricSafeArea>(canvasScaler());
    c->CopyBase(*this);
    c->_top = _top;
    c->_bottom = _bottom;
    c->_left = _left;
    c->_right = _right;
    return c;
}

}  // namespace StompwellScripts::Utils
