#include "foundation/ui/SafeAreaContainer.h"

#include "foundation/ui/SafeAreaMargins.h"

namespace Orvix::Kit::UIKit::SafeArea {

void SafeAreaContainer::SetExtraMarginLeft(float margin) {
    _extraMarginLeft = margin;
    UpdateMargins();
}
void SafeAreaContainer::SetExtraMarginTop(float margin) {
    _extraMarginTop = margin;
    UpdateMargins();
}
void SafeAreaContainer::SetExtraMarginRight(float margin) {
    _extraMarginRight = margin;
    UpdateMargins();
}
void SafeAreaContainer::SetExtraMarginBottom(float margin) {
    _extraMarginBottom = margin;
    UpdateMargins();
}

void SafeAreaContainer::UpdateMargins() {
    // Changing the rectangle notifies this component again.
    if (_isUpdatingMargins) return;
    _isUpdatingMargins = true;
    const SafeAreaMargins m = SafeAreaMargins::Read(_canvasScaler.Get());
    SafeAreaMargins::Apply(rectTransform(), m.left + _extraMarginLeft, m.top + _extraMarginTop,
                           m.right + _extraMarginRight, m.bottom + _extraMarginBottom);
    _isUpdatingMargins = false;
}

engine::Component* SafeAreaContainer::CloneOnto(engine::GameObject& target) const {
    auto* c = target.AddComponent<SafeAreaContainer>(_canvasScaler.Get());
    c->CopyBase(*this);
    c->_extraMarginLeft = _extraMarginLeft;
    c->_extraMarginTop = _extraMarginTop;
    c->_extraMarginRight = _extraMarginRight;
    c->_extraMarginBottom = _extraMarginBottom;
    return c;
}

void SafeAreaContainer::RemapReferences(const engine::ui::CloneMap& map) {
    _canvasScaler = engine::ui::Remapped(map, _canvasScaler.Get());
}

}  // namespace Orvix::Kit::UIKit::SafeArea
