#pragma once
// The launch screen's look: the app's logo and name over a dark backdrop, and the progress bar
// (a rounded track, its fill in the pads' colours and a glowing tip on the fill's head) near the
// bottom. Laid out for the phone reference resolution; a 4:3 screen swaps the scaler's reference
// and the same layout holds.
#include <vector>

#include "engine/render/FontLibrary.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace StompwellScripts::Launch {

struct LaunchView {
    engine::ui::CanvasScaler* scaler = nullptr;
    engine::ui::Image* logo = nullptr;
    engine::ui::Text* title = nullptr;
    engine::ui::Image* track = nullptr;
    engine::ui::Image* fill = nullptr;         // filled horizontally by the loader
    engine::ui::RectTransform* tip = nullptr;  // anchored by the loader on the fill's head
};

// The canvas's reference resolution on 4:3 screens.
inline constexpr engine::ui::Vector2 kTabletReference{2484.0f, 3312.0f};

LaunchView BuildLaunchView();

// Starts drawing the logo on a worker thread, at the size a screen of that size shows it, so
// that the launch scene's first frame finds it drawn; the next BuildLaunchView takes it when
// its screen has that size (and otherwise, or when nothing was started, draws it itself).
void PrepareLaunchView(int screenWidth, int screenHeight);
// The fonts the launch view's first frame draws in, on a screen of that size.
std::vector<engine::render::FontLibrary::Warm> LaunchViewFonts(int screenWidth, int screenHeight);

}  // namespace StompwellScripts::Launch
