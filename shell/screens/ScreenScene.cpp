/*
 * Builds the screen framework bottom up: templates first, then the scene objects, then the manager
 * that refers to them, and last the quit dialog on top of the back-key dispatcher. Objects whose
 * components depend on each other are put together inactive and activated at the end. The returned
 * struct holds plain pointers to scene objects and owns just the quit dialog.
 */
#include "shell/screens/ScreenScene.h"

#include "engine/core/Exception.h"
#include "engine/core/Templates.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace StompwellScripts::Screen {

using namespace engine::ui;

namespace {

PadScreenBase* BuildPadPlaceholder(engine::GameObject* parent) {
    ScreenSkeleton s = ScreenSkeleton::Build("PadScreen", parent, 0, true);
    Image* background = s.content->AddComponent<Image>();
    background->SetColor({0.05f, 0.05f, 0.07f, 1});
    engine::GameObject* label = CreateUIObject("Name", s.content);
    RectTransform& rect = RectTransform::Of(*label);
    // A band across the full width from 45% to 55% of the height; the zero size delta makes the
    // label fill it exactly.
    rect.SetAnchors({0, 0.45f}, {1, 0.55f});
    rect.SetSizeDelta({0, 0});
    Text* text = label->AddComponent<Text>();
    text->SetText("PadScreen");
    text->SetFontSize(56);
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetColor(Color::white());
    text->SetRaycastTarget(false);
    return s.Finish<PadScreenBase>();
}

BottomTabBar* BuildBottomBar(engine::GameObject* parent) {
    if (engine::Templates::Has(ScreenTemplateNames::BottomBar)) {
        engine::GameObject* made = engine::Templates::Instantiate(ScreenTemplateNames::BottomBar, parent);
        // The true also finds a bar on an inactive child. A template without a bar ends in the
        // exception below, so callers never get null from here.
        if (BottomTabBar* bar = made != nullptr ? made->GetComponentInChildren<BottomTabBar>(true) : nullptr)
            return bar;
        throw engine::Exception(std::string("The template ") + ScreenTemplateNames::BottomBar +
                                " holds no bar");
    }
    engine::GameObject* object = CreateUIObject("BottomTabBar", parent);
    object->SetActive(false);
    RectTransform& rect = RectTransform::Of(*object);
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetSizeDelta({0, 0});
    Canvas* canvas = object->AddComponent<Canvas>();
    canvas->SetOverrideSorting(true);
    canvas->SetSortingOrder(BottomTabBar::SortingOrder);
    // The object becomes active at the end, but the bar stays unseen until SetVisible(true)
    // enables this canvas.
    canvas->SetEnabled(false);
    engine::GameObject* strip = CreateUIObject("Strip", object);
    RectTransform& stripRect = RectTransform::Of(*strip);
    stripRect.SetAnchors({0, 0}, {1, 0.07f});
    stripRect.SetSizeDelta({0, 0});
    strip->AddComponent<Image>()->SetColor({0.1f, 0.1f, 0.12f, 1});
    BottomTabBar* bar = object->AddComponent<BottomTabBar>();
    bar->SetCanvas(canvas);
    object->SetActive(true);
    return bar;
}

}  // namespace

ScreenScene ScreenScene::Build(engine::GameObject* sceneRoot, PadScreenBase* padScreen) {
    // Goes first, since objects are made from templates by name from here on.
    PlaceholderScreens::RegisterMissing();
    ScreenScene s;
    s.root = sceneRoot;
    s.camera = engine::GameObject::Create("ScreenCamera", sceneRoot)->AddComponent<UiCamera>();
    // An event system that is already current is reused, and a new one is made only when there is
    // none.
    s.eventSystem = EventSystem::current();
    if (s.eventSystem == nullptr)
        s.eventSystem = engine::GameObject::Create("EventSystem", sceneRoot)->AddComponent<EventSystem>();
    s.globalInput = engine::GameObject::Create("GlobalInputManager", sceneRoot)
                        ->AddComponent<GlobalInput::GlobalInputManagerImpl>();
    s.toast = Toasts::ToastManagerBehavior::Build(sceneRoot);
    s.loadingScreen = Common::LoadingScreen::Build(sceneRoot);
    s.bottomBar = BuildBottomBar(sceneRoot);
    s.padScreen = padScreen != nullptr ? padScreen : BuildPadPlaceholder(sceneRoot);

    engine::GameObject* holder = engine::GameObject::Create("ScreenManager", sceneRoot);
    // Keeps Awake from running on empty references before Wire.
    holder->SetActive(false);
    s.screenManager = holder->AddComponent<ScreenManagerBehavior>();
    ScreenManagerBehavior::References refs;
    refs.screenCamera = s.camera;
    refs.loadingScreen = s.loadingScreen;
    refs.padScreen = s.padScreen;
    refs.bottomBar = s.bottomBar;
    s.screenManager->Wire(refs);
    holder->SetActive(true);

    s.quitDialog = std::make_unique<QuitDialog::QuitDialogManagerImpl>(*s.globalInput);
    return s;
}

void ScreenScene::Destroy() {
    // A default-made or moved-from ScreenScene holds no dialog, hence the test.
    if (quitDialog) quitDialog->Destroy();
}

}  // namespace StompwellScripts::Screen
