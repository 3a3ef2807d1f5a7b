/*
 * Asks for confirmation before the app quits on a back key. The constructor registers at Quit
 * priority, so the dialog opens only when the listeners of the other priorities let the key pass,
 * and Destroy unregisters and closes it.
 */
#include "shell/screens/QuitDialogManager.h"

#include "engine/core/Engine.h"

namespace QuitDialog {

QuitDialogManagerImpl::QuitDialogManagerImpl(GlobalInput::GlobalInputManager& globalInputManager)
    : _globalInputManager(&globalInputManager),
      _dialog(std::make_unique<Orvix::Platform::Os::NativeAlertDialog>(kTitle, kMessage)) {
    if (auto* object = dynamic_cast<engine::Object*>(&globalInputManager)) {
        _dispatcherObject = object;
        _dispatcherIsObject = true;
    }
    _globalInputManager->AddOnBackPressedListeners(this, GlobalInput::GlobalInputManager::Priority::Quit);
    _dialog->AddAction("Quit", [] {
        if (engine::Engine::HasCurrent()) engine::Engine::Current().Quit();
    });
    _dialog->AddAction("Cancel", [] {});
}

QuitDialogManagerImpl::~QuitDialogManagerImpl() = default;

void QuitDialogManagerImpl::Destroy() {
    // An empty weak reference alone could also mean that the dispatcher was never an engine
    // object, so the flag tells the two cases apart.
    const bool dispatcherGone = _dispatcherIsObject && !_dispatcherObject;
    if (_globalInputManager != nullptr && !dispatcherGone)
        _globalInputManager->RemoveOnBackPressedListeners(this);
    _globalInputManager = nullptr;
    _dialog->Dismiss();
}

bool QuitDialogManagerImpl::OnBackPressed() {
    _dialog->Show();
    return true;
}

}  // namespace QuitDialog
