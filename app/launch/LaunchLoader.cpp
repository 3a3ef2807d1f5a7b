/*
 * Moves the fill and the tip of the launch bar from one shared value, and works with either of
 * them missing.
 */
#include "app/launch/LaunchLoader.h"

#include <cmath>

namespace StompwellScripts::Launch {

void LaunchLoader::Advance() {
    // Easing alone would approach the target without reaching it. From 0.96 towards 1 the gap is
    // 0.04, so the value becomes 1 and the next step adds nothing.
    if (std::fabs(_targetValue - _currentValue) < 0.05f) _currentValue = _targetValue;
    _currentValue = _currentValue + (_targetValue - _currentValue) * 0.05f;
    if (_loaderImage) _loaderImage->SetFillAmount(_currentValue);
    _anchors.x = _currentValue;
    if (_loaderTip) {
        _loaderTip->SetAnchorMin(_anchors);
        _loaderTip->SetAnchorMax(_anchors);
    }
}

}  // namespace StompwellScripts::Launch
