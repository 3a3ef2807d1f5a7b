#pragma once
// The makers' switches as tests hold them: each off unless the test turns it on.
#include "shell/admin/IAdminPanel.h"

namespace StompwellScripts::Admin::testing {

struct SwitchableAdminPanel final : IAdminPanel {
    bool greenScreen = false;
    bool alwaysSuggest = false;
    bool IsGreenScreenVisible() const override { return greenScreen; }
    bool IsSamplePackSuggestionAlwaysShownAfterScreenResult() const override { return alwaysSuggest; }
    bool AreTrophiesEasyToUnlock() const override { return false; }
    bool ShouldUseLongestLocalization() const override { return false; }
};

}  // namespace StompwellScripts::Admin::testing
