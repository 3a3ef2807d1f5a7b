#pragma once
// The in-process and launch benchmarks start as a returning user: past the onboarding that a
// first start shows, which waits for the user.
#include "engine/io/PlayerPrefs.h"
#include "screens_kit/display/DynamicViewDisplay.h"

namespace benchapp {

// Writes into the preferences of the data folders in use (engine::io::Paths).
inline void MarkTheOnboardingSeen() {
    engine::io::PlayerPrefs::Unload();
    engine::io::PlayerPrefs::SetInt(Orvix::Kit::DynamicView::DynamicViewService::HasDisplayedOnboardingKey,
                                    1);
    engine::io::PlayerPrefs::Save();
    engine::io::PlayerPrefs::Unload();
}

}  // namespace benchapp
