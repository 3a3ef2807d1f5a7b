#pragma once
// The makers' test switches, as the rest of the app reads them.
namespace StompwellScripts::Admin {

class IAdminPanel {
public:
    virtual ~IAdminPanel() = default;
    // "Green screen": the pad screen shows a plain green backdrop for recordings.
    virtual bool IsGreenScreenVisible() const = 0;
    // "Display suggestion after every lesson".
    virtual bool IsSamplePackSuggestionAlwaysShownAfterScreenResult() const = 0;
    // "Trophies are easy to unlock".
    virtual bool AreTrophiesEasyToUnlock() const = 0;
    // "Use longest localizations": read from the stored settings on every call, so it holds
    // even where the panel's options were never set up.
    virtual bool ShouldUseLongestLocalization() const = 0;
};

}  // namespace StompwellScripts::Admin
