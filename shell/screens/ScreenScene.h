#pragma once
// The screen framework as a scene hosts it: camera, event system, back-key dispatcher, quit
// dialog, toast, loading screen, bottom bar, pad screen and the screen manager over them, built
// under one root. The pad scene's composition root builds it once; tests build it the same way.
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "shell/screens/GlobalInputManager.h"
#include "shell/screens/LoadingScreen.h"
#include "shell/screens/QuitDialogManager.h"
#include "shell/screens/ScreenManager.h"
#include "shell/screens/ToastManager.h"

namespace StompwellScripts::Screen {

struct ScreenScene {
    engine::GameObject* root = nullptr;
    UiCamera* camera = nullptr;
    engine::ui::EventSystem* eventSystem = nullptr;
    GlobalInput::GlobalInputManagerImpl* globalInput = nullptr;
    Toasts::ToastManagerBehavior* toast = nullptr;
    Common::LoadingScreen* loadingScreen = nullptr;
    BottomTabBar* bottomBar = nullptr;
    PadScreenBase* padScreen = nullptr;
    ScreenManagerBehavior* screenManager = nullptr;
    std::unique_ptr<QuitDialog::QuitDialogManagerImpl> quitDialog;

    // Registers the placeholder templates still missing and builds everything. Without a pad
    // screen a placeholder one (shown from the start) stands in.
    static ScreenScene Build(engine::GameObject* sceneRoot, PadScreenBase* padScreen = nullptr);

    // Unregisters the quit dialog from the dispatcher (the scene is going away).
    void Destroy();
};

}  // namespace StompwellScripts::Screen
