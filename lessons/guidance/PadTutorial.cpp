/*
 * Builds and runs a dimmed overlay whose button plays the current lesson as a demonstration. Build
 * lays the objects out hidden and attaches the screen component, whose Awake makes the presenter
 * and wires both buttons. A click on the start button goes to the presenter, which starts the
 * lesson and then calls back into the view to close the overlay. A tap on the dimming closes it
 * through the same view method, but only while the pads are open.
 */
#include "lessons/guidance/PadTutorial.h"

#include "engine/core/Exception.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/kit/Build.h"
#include "foundation/base/Precondition.h"
#include "shell/i18n/TranslatableElement.h"
#include "shell/screens/ScreenBehaviour.h"
#include "shell/utils/ui/Palette.h"

namespace StompwellScripts::Tutorial {

using Lessons::Feature;
using Orvix::Kit::BaseKit::Utils::Precondition;

PadTutorialPresenter::PadTutorialPresenter(PadTutorialView* view, Lessons::LessonManager* lessonManager)
    : _view(view), _lessonManager(lessonManager) {
    Precondition::CheckNotNull(_view);
    Precondition::CheckNotNull(_lessonManager);
}

void PadTutorialPresenter::StartCurrentLessonInAutoMode() {
    std::shared_ptr<const Lessons::Lesson> lesson = _lessonManager->GetCurrentLesson();
    if (!lesson) {
        engine::Log::Error("[PadTutorialPresenter] no current lesson to play as a demonstration");
    } else {
        _lessonManager->StartLesson(lesson, Common::ScreenNavigationEnum::LessonPad,
                                    Lessons::LessonMode::Demo);
    }
    // Reached with or without a lesson, so a missing one still closes the overlay instead of
    // leaving the dimming up.
    _view->HideStartLessonButton();
}

namespace {
bool UprightTablet() {
    return Screen::ScreenDevice::IsTablet() && !Screen::ScreenDevice::IsLandscape();
}
}  // namespace

void PadTutorialScreen::Awake() {
    // Build gives the group the phone position on every device; a tablet's own position replaces
    // it here, while its size was already settled in Build.
    if (Screen::ScreenDevice::IsTablet() && _parts.autoPlayTransform)
        _parts.autoPlayTransform->SetAnchoredPosition(UprightTablet() ? TabletUprightStartButtonPosition
                                                                      : TabletStartButtonPosition);
    if (_parts.background) _parts.background->onClick.Subscribe([this] { OnBackgroundTapped(); });
    // Without a provider the presenter gets null, which its constructor check rejects.
    _padTutorialPresenter =
        std::make_unique<PadTutorialPresenter>(this, _lessonManager ? _lessonManager() : nullptr);
    if (_parts.startButton)
        _parts.startButton->onClick.Subscribe(
            [this] { _padTutorialPresenter->StartCurrentLessonInAutoMode(); });
}

void PadTutorialScreen::OnEnable() {
    // Hiding switches off the root, so each new showing makes sure the button's group comes up
    // with the dimming.
    if (_parts.startLessonGroup) _parts.startLessonGroup->SetActive(true);
}

void PadTutorialScreen::OnBackgroundTapped() {
    // Over blocked pads the dimming says why they do not answer; it stays with its button.
    if (_padsOpen && _padsOpen()) HideStartLessonButton();
}

void PadTutorialScreen::HideStartLessonButton() {
    // The root holds both the dimming and the button, so they go together, and the object is kept
    // for the next showing.
    gameObject().SetActive(false);
}

PadTutorialScreen* PadTutorialScreen::Build(engine::GameObject* parent, float topInset,
                                            LessonManagerProvider lessonManager, PadsOpen padsOpen) {
    using namespace engine::ui;
    using namespace engine::ui::kit;
    engine::GameObject* root = Stretch("PadTutorial", parent, {0, 0}, {1, 1}, {0, 0}, {0, -topInset});
    root->SetActive(false);
    engine::GameObject* backgroundRect = Stretch("Background", root, {0, 0}, {1, 1});
    Image* dim = Picture(*backgroundRect, "", {0, 0, 0, 0.55f}, true);
    auto* background = backgroundRect->AddComponent<Button>();
    background->SetTargetGraphic(dim);

    // The start button sits at the right edge, just below the lesson bar and its preview control.
    // The 4:3 canvas is twice the phone's width, so upright the button grows by half to read as
    // large as on a phone; on its side the canvas is already drawn large.
    const float k = UprightTablet() ? TabletUprightScale : 1.0f;
    // The scale is 1 or 1.5, so the button measures 720 by 170, or 1080 by 255 on an upright
    // tablet.
    engine::GameObject* group =
        Place("StartLessonGroup", root, {1, 1}, {720 * k, 170 * k}, PhoneStartButtonPosition);
    engine::GameObject* frame = Stretch("Frame", group, {0, 0}, {1, 1}, {-14 * k, -14 * k}, {14 * k, 14 * k});
    Picture(*frame, "rounded_rect", {1, 1, 1, 0.9f}, false);
    engine::GameObject* buttonRect = Stretch("StartButton", group, {0, 0}, {1, 1});
    // Adding 0.5 before the cast rounds to the nearest whole font size: 44 stays 44, and 44 * 1.5
    // gives 66.
    const LabelledButton start =
        RoundedButton(*buttonRect, Palette::Orange, static_cast<int>(44 * k + 0.5f), Color::white(), 24 * k);
    i18n::Translated(start.label, "pad_tutorial_start_lesson");

    Parts parts{group, &RectTransform::Of(*group), background, start.button};
    auto* screen =
        root->AddComponent<PadTutorialScreen>(parts, std::move(lessonManager), std::move(padsOpen));
    return screen;
}

}  // namespace StompwellScripts::Tutorial
