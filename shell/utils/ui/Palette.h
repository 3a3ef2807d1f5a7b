#pragma once
// The colours of the app's code-built screens, each screen's own shades among them.
#include "engine/ui/Math.h"

namespace StompwellScripts::Palette {

using engine::ui::Color;

// The accent, and the accent for text, readable over the accent's own highlight too.
inline constexpr Color Accent{0.45f, 0.36f, 1.0f, 1}, AccentText{0.74f, 0.68f, 1.0f, 1};
// The secondary texts: Lavender on most screens, Lilac on the lesson screens.
inline constexpr Color Lavender{183 / 255.0f, 182 / 255.0f, 1.0f, 1},
    Lilac{150 / 255.0f, 149 / 255.0f, 1.0f, 1};
// The stars earned, the errors, and the guidance's and the onboarding's call to action.
inline constexpr Color Gold{1.0f, 0.8f, 0.25f, 1}, Danger{1.0f, 0.36f, 0.42f, 1},
    Orange{1.0f, 0.55f, 0.16f, 1};

// Backdrops: the catalogue's and the progress screen's, the lesson screens' a shade lighter, and
// the dimming behind a dialog.
inline constexpr Color Background{0.055f, 0.05f, 0.11f, 1}, Night{0.06f, 0.05f, 0.12f, 1},
    Scrim{0, 0, 0, 0.72f};
// Surfaces from darkest to lightest: the catalogue's and the dialogs' panels, the progress cards,
// the lesson cards and the input fields.
inline constexpr Color Panel{0.11f, 0.1f, 0.2f, 1}, ProgressCard{0.12f, 0.11f, 0.22f, 1},
    Card{0.13f, 0.12f, 0.23f, 1}, Field{0.18f, 0.16f, 0.3f, 1};
// The lesson screens' stars not earned and tracks not filled; the progress bars' track.
inline constexpr Color Dim{0.3f, 0.29f, 0.42f, 1}, Track{1, 1, 1, 0.12f};

}  // namespace StompwellScripts::Palette
