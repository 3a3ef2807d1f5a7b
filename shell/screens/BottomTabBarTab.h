#pragma once
// The tabs of the bottom tab bar, always in this order; analytics name them by these values.
namespace StompwellScripts::Screen {

enum class BottomTabBarTab { Catalogue = 0, Records = 1, Progression = 2, Settings = 3 };

}  // namespace StompwellScripts::Screen
