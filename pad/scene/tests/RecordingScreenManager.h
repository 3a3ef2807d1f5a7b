/*
 * The show and hide overrides turn their arguments into one line of text and append it to a list,
 * so a test compares plain strings in call order. Methods that take a screen go through one
 * private helper that joins name, screen, orientation and an optional tail. No screen changes and
 * no visibility event follows from a call: a test that needs one raises it by hand. Asking for the
 * bottom bar or subscribing to visibility leaves no entry.
 */
#pragma once
// A screen manager that only writes down each call: "HidePadScreen LaunchScreen NoTransition".
#include <string>
#include <vector>

#include "shell/screens/ScreenManager.h"

namespace StompwellScripts::PadScene::testing {

// Each override records and returns at once, so code that waits for a screen to appear or close
// gets its signal only from the test.
class RecordingScreenManager final : public Screen::ScreenManager {
public:
    using Nav = Common::ScreenNavigationEnum;
    using Orientation = Screen::Orientation;
    using Detail = Screen::PadScreenArrivedFromDetail;

    // Nothing here empties the list, so entries pile up over the object's life; clear it between
    // steps to look at one step alone.
    std::vector<std::string> calls;
    // What GetBottomBar hands out.
    Screen::BottomTabBar* bar = nullptr;

    // Raised by the test in place of the screens' own visibility changes.
    engine::Event<const Screen::ScreenVisibilityData&> visibility;

    // The handler is attached to this object's own event, so raising visibility in a test is what
    // reaches it.
    engine::Subscription ScopedOnScreenVisibilityChanged(
        Screen::ScreenBehaviour::VisibilityHandler handler) override {
        return visibility.Scoped(std::move(handler));
    }

    // The detail is written as its number and the retry mark only when set: a detail of value 2
    // gives a tail of " 2", and with isRetry " 2 retry".
    void ShowPadScreen(Nav origin, Detail detail, Orientation o, bool isRetry) override {
        Call("ShowPadScreen", origin, o, " " + std::to_string(detail) + (isRetry ? " retry" : ""));
    }
    // Hide methods write the destination in the place where show methods write the origin.
    void HidePadScreen(Nav destination, Orientation o) override { Call("HidePadScreen", destination, o); }
    Screen::BottomTabBar* GetBottomBar() override { return bar; }
    // Unlike ShowPadScreen, the detail is written by name. The cast keeps the number, so the name
    // is right only while both enums number their values alike.
    void ShowDefaultViewPadScreen(Nav origin, Detail detail, Orientation o) override {
        Call("ShowDefaultViewPadScreen", origin, o,
             " " + Event::EventEnums::StringValue(
                       static_cast<Event::EventEnums::PadScreenArrivedFromDetail>(detail)));
    }
    // The detail is left out of the entry, so a test cannot tell from it how the lessons screen
    // was reached.
    void ShowLessonsScreen(Nav origin, Detail, Orientation o) override {
        Call("ShowLessonsScreen", origin, o);
    }
    void HideLessonsScreen(Nav d, Orientation o) override { Call("HideLessonsScreen", d, o); }
    void ShowCatalogueScreen(Nav origin, Orientation o) override { Call("ShowCatalogueScreen", origin, o); }
    void HideCatalogueScreen(Nav d, Orientation o) override { Call("HideCatalogueScreen", d, o); }
    // With no screen or orientation to report, the entry is the bare method name, without a
    // trailing space.
    void ShowNavigationBottomBar() override { calls.push_back("ShowNavigationBottomBar"); }
    void HideNavigationBottomBar() override { calls.push_back("HideNavigationBottomBar"); }
    void ShowLoadingScreen(Nav origin, Orientation o) override { Call("ShowLoadingScreen", origin, o); }
    void HideLoadingScreen(Nav d, Orientation o) override { Call("HideLoadingScreen", d, o); }
    // The list and the string are dropped; the entry shows that the list screen was opened, not
    // what it was given.
    void ShowSamplePackListScreen(const std::vector<std::string>&, const std::string&, Nav origin,
                                  Orientation o) override {
        Call("ShowSamplePackListScreen", origin, o);
    }
    void HideSamplePackListScreen(Nav d, Orientation o) override { Call("HideSamplePackListScreen", d, o); }
    // The string is dropped here too, so only the method name tells the two suggestion variants
    // apart.
    void ShowSamplePackSuggestionScreenWithCelebration(const std::string&, Nav origin,
                                                       Orientation o) override {
        Call("ShowSamplePackSuggestionScreenWithCelebration", origin, o);
    }
    void ShowSamplePackSuggestionScreenWithoutCelebration(Nav origin, Orientation o) override {
        Call("ShowSamplePackSuggestionScreenWithoutCelebration", origin, o);
    }
    void DestroySamplePackSuggestion() override { calls.push_back("DestroySamplePackSuggestion"); }
    void HideSamplePackSuggestionScreen(Nav d, Orientation o) override {
        Call("HideSamplePackSuggestionScreen", d, o);
    }
    void ShowPendingPerformanceScreen(Nav origin, Orientation o) override {
        Call("ShowPendingPerformanceScreen", origin, o);
    }
    void HidePendingPerformanceScreen(Nav d, Orientation o) override {
        Call("HidePendingPerformanceScreen", d, o);
    }
    // The string argument is dropped, as in the edit, rename and delete variants below: calls for
    // two different performances leave equal entries.
    void ShowSavedPerformanceScreen(const std::string&, Nav origin, Orientation o) override {
        Call("ShowSavedPerformanceScreen", origin, o);
    }
    void HideSavedPerformanceScreen(Nav d, Orientation o) override {
        Call("HideSavedPerformanceScreen", d, o);
    }
    void ShowEditPerformanceScreen(const std::string&, Nav origin, Orientation o) override {
        Call("ShowEditPerformanceScreen", origin, o);
    }
    void HideEditPerformanceScreen(Nav d, Orientation o) override { Call("HideEditPerformanceScreen", d, o); }
    void ShowRenamePerformanceScreen(const std::string&, Nav origin, Orientation o) override {
        Call("ShowRenamePerformanceScreen", origin, o);
    }
    void HideRenamePerformanceScreen(Nav d, Orientation o) override {
        Call("HideRenamePerformanceScreen", d, o);
    }
    void ShowDeletePerformanceScreen(const std::string&, Nav origin, Orientation o) override {
        Call("ShowDeletePerformanceScreen", origin, o);
    }
    void HideDeletePerformanceScreen(Nav d, Orientation o) override {
        Call("HideDeletePerformanceScreen", d, o);
    }
    void ShowFPSCounter(Nav origin, Orientation o) override { Call("ShowFPSCounter", origin, o); }
    void HideFPSCounter(Nav d, Orientation o) override { Call("HideFPSCounter", d, o); }
    // No screen is passed, so None fills its place and the entry keeps the usual shape. The number
    // and the callback are dropped, and the callback is never run.
    void ShowPopupHandPlacing(int, std::function<void()>, Orientation o) override {
        Call("ShowPopupHandPlacing", Nav::None, o);
    }
    void HidePopupHandPlacing(Nav d, Orientation o) override { Call("HidePopupHandPlacing", d, o); }
    void ShowProgressScreen(Nav origin, Orientation o) override { Call("ShowProgressScreen", origin, o); }
    void HideProgressScreen(Nav d, Orientation o) override { Call("HideProgressScreen", d, o); }
    void ShowSettingsScreen(Nav origin, Orientation o) override { Call("ShowSettingsScreen", origin, o); }
    void HideSettingsScreen(Nav d, Orientation o) override { Call("HideSettingsScreen", d, o); }
    // The trophy is kept as the tail, so a trophy "T1" makes the entry end in " T1" after the
    // orientation.
    void ShowTrophyUnlockedScreen(const std::string& trophy, Nav origin, Orientation o) override {
        Call("ShowTrophyUnlockedScreen", origin, o, " " + trophy);
    }
    void HideTrophyUnlockedScreen(Nav d, Orientation o) override { Call("HideTrophyUnlockedScreen", d, o); }
    void ShowIncentiveLessonPopup(Nav origin, Orientation o) override {
        Call("ShowIncentiveLessonPopup", origin, o);
    }
    void HideIncentiveLessonPopup(Nav d, Orientation o) override { Call("HideIncentiveLessonPopup", d, o); }
    void DisplayClickScreen() override { calls.push_back("DisplayClickScreen"); }
    void HideClickScreen() override { calls.push_back("HideClickScreen"); }

private:
    // The tail is joined as it stands, so callers must begin it with a space. Expected strings in
    // tests depend on this order and spacing.
    void Call(const std::string& name, Nav screen, Orientation o, const std::string& more = "") {
        calls.push_back(name + " " + Common::ToString(screen) + " " + Screen::ToString(o) + more);
    }
};

}  // namespace StompwellScripts::PadScene::testing
