#pragma once
// The scene objects of the pad screen's controls, as a layout would hold them: the navigation
// bar (with its lesson progress bar and the deck button in its top bar), the opaque loader and
// the click interceptor. Sizes are in the pad screen's reference units.
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/render/FontLibrary.h"
#include "engine/ui/RectTransform.h"
#include "pad/controls/DeckButton.h"
#include "pad/controls/PadNavBar.h"

namespace StompwellScripts::Pad::Controls {

inline constexpr float kNavBarHeight = 400.0f;

struct NavBarObjects {
    PadNavBarBehavior* navBar = nullptr;
    PadDeckButtonBehavior* deckButton = nullptr;
};

// The bar along the top of the parent, kNavBarHeight high.
NavBarObjects BuildNavBar(engine::ui::RectTransform* parent);
// Starts drawing the deck button's faces on a worker thread, once, so that the bar's build
// takes them ready; the build draws them itself when nothing started them.
void PrepareDeckFaces();
// The fonts the bar's first frame draws in (the pack's title and the buttons' labels), on a
// screen of that size.
std::vector<engine::render::FontLibrary::Warm> NavBarFonts(int screenWidth, int screenHeight);

struct OpaqueLoader {
    engine::GameObject* container = nullptr;
    engine::anim::Animator* animator = nullptr;
};

// Covers the whole parent with the screen's background and a turning arc; hidden.
OpaqueLoader BuildOpaqueLoader(engine::ui::RectTransform* parent);

// An invisible cover of the whole parent that takes every touch reaching it; inactive.
engine::GameObject* BuildClickInterceptor(engine::ui::RectTransform* parent);

}  // namespace StompwellScripts::Pad::Controls
