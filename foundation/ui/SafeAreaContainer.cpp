/*
 * Copies a safe-area container onto another object, with its scaler, its base state and its extra
 * margins.
 */
#include "foundation/ui/SafeAreaContainer.h"

namespace Orvix::Kit::UIKit::SafeArea {

engine::Component* SafeAreaContainer::CloneOnto(engine::GameObject& target) const {
    auto* c = target.AddComponent<SafeAreaContainer>(canvasScaler());
    c->CopyBase(*this);
    c->_extra = _extra;
    return c;
}

}  // namespace Orvix::Kit::UIKit::SafeArea
