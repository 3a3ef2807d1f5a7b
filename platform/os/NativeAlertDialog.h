#pragma once
// The native alert dialog. Linux has no phone dialog, so the app draws it itself as an overlay
// canvas above every screen: a dimmed backdrop, a panel with the title and the message, and one
// or two buttons, each closing the dialog and then calling its action.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace Orvix::Platform::Os {

class NativeAlertDialog {
public:
    struct Action {
        std::string label;
        std::function<void()> callback;
    };

    static constexpr int kSortingOrder = 30000;

    NativeAlertDialog(std::string title, std::string message);
    ~NativeAlertDialog();
    NativeAlertDialog(const NativeAlertDialog&) = delete;
    NativeAlertDialog& operator=(const NativeAlertDialog&) = delete;

    // At most two actions; a third is refused with false (logged).
    bool AddAction(std::string label, std::function<void()> callback);

    // Builds the overlay in the active scene, or brings it back when it is already up.
    void Show();
    // Takes the overlay down without calling any action.
    void Dismiss();
    bool IsShowing() const;
    // The back key while a dialog is up is the dialog's, as a phone's back key cancels its alert:
    // the dialog shown last goes down without calling any action. False when none is showing.
    static bool DismissShownLast();

    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    const std::vector<Action>& actions() const { return actions_; }

    // What a tap on a button does; tests press through it as the user would.
    bool PressButton(std::size_t index);
    // The drawn button, for pointer tests and screenshots; nullptr when not showing.
    engine::ui::Button* button(std::size_t index) const;
    engine::GameObject* overlay() const { return overlay_.Get(); }

private:
    std::string title_;
    std::string message_;
    std::vector<Action> actions_;
    engine::WeakRef<engine::GameObject> overlay_;
    std::vector<engine::WeakRef<engine::ui::Button>> buttons_;
};

}  // namespace Orvix::Platform::Os
