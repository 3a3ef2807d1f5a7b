#pragma once
// The quit confirmation: the back-key listener of last resort.
#include <memory>

#include "engine/core/Object.h"
#include "platform/os/NativeAlertDialog.h"
#include "shell/screens/GlobalInputManager.h"

namespace QuitDialog {

class QuitDialogManager {
public:
    virtual ~QuitDialogManager() = default;
    virtual void Destroy() = 0;
};

class QuitDialogManagerImpl : public QuitDialogManager, public GlobalInput::OnBackPressedListener {
public:
    static constexpr const char* kTitle = "Stompwell";
    static constexpr const char* kMessage = "You are about to quit the game";

    explicit QuitDialogManagerImpl(GlobalInput::GlobalInputManager& globalInputManager);
    ~QuitDialogManagerImpl() override;

    void Destroy() override;
    bool OnBackPressed() override;

    Orvix::Platform::Os::NativeAlertDialog& dialog() { return *_dialog; }

private:
    GlobalInput::GlobalInputManager* _globalInputManager;
    // Set when the dispatcher is a scene component, so a dispatcher destroyed first is not touched.
    engine::WeakRef<engine::Object> _dispatcherObject;
    bool _dispatcherIsObject = false;
    std::unique_ptr<Orvix::Platform::Os::NativeAlertDialog> _dialog;
};

}  // namespace QuitDialog
