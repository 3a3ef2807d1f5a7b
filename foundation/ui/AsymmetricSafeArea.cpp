#include "foundation/ui/AsymmetricSafeArea.h"

#include "foundation/ui/SafeAreaMargins.h"

namespace StompwellScripts::Utils {

using Orvix::Kit::UIKit::SafeArea::SafeAreaMargins;

void AsymmetricSafeArea::SetTopEnabled(bool value) {
    if (_top == value) return;
    _top = value;
    UpdateMargins();
}
void AsymmetricSafeArea::SetBottomEnabled(bool value) {
    if (_bottom == value) return;
    _bottom = value;
    UpdateMargins();
}
void AsymmetricSafeArea::SetLeftEnabled(bool value) {
    if (_left == value) return;
    _left = value;
    UpdateMargins();
}
void AsymmetricSafeArea::SetRightEnabled(bool value) {
    if (_right == value) return;
    _right = value;
    UpdateMargins();
}

void AsymmetricSafeArea::UpdateMargins() {
    if (_isUpdatingMargins) return;
    _isUpdatingMargins = true;
    const SafeAreaMargins m = SafeAreaMargins::Read(_canvasScaler.Get());
    SafeAreaMargins::Apply(rectTransform(), _left ? m.left : 0, _top ? m.top : 0, _right ? m.right : 0,
                           _bottom ? m.bottom : 0);
    _isUpdatingMargins = false;
}

engine::Component* AsymmetricSafeArea::CloneOnto(engine::GameObject& target) const {
    auto* c = target.AddComponent<AsymmetricSafeArea>(_canvasScaler.Get());
    c->CopyBase(*this);
    c->_top = _top;
    c->_bottom = _bottom;
    c->_left = _left;
    c->_right = _right;
    return c;
}

void AsymmetricSafeArea::RemapReferences(const engine::ui::CloneMap& map) {
    _canvasScaler = engine::ui::Remapped(map, _canvasScaler.Get());
}

}  // namespace StompwellScripts::Utils
