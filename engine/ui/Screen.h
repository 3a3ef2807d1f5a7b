#pragma once
// The screen as the UI sees it: its size and density in pixels and the safe area. Hosts set
// them from the window or device; tests set notches. Origin at the bottom-left corner.
#include "engine/ui/Math.h"

namespace engine::ui {

class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    // The whole screen unless a safe area was set.
    static Rect safeArea();

    static void SetSize(int width, int height);
    static void SetDpi(float dpi);
    static void SetSafeArea(const Rect& area);
    static void ClearSafeArea();
    // Back to 1080 x 1920 at 420 dpi with no safe area of its own.
    static void Reset();
};

}  // namespace engine::ui
