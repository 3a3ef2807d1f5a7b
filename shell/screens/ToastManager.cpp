/*
 * Shows short messages on one shared banner whose visibility is driven by an animator flag.
 * Immediate toasts go up at once and replace the text on show, while reminders wait until no
 * display is running. Present fills the banner and numbers the toast; Display then raises the
 * flag, waits and lowers it, and uses the number to tell whether the tap action is still its own.
 * Build makes the whole object tree inactive and activates it once the manager is wired.
 */
#include "shell/screens/ToastManager.h"

#include <algorithm>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "shell/screens/ScreenBehaviour.h"

namespace StompwellScripts::Toasts {

using namespace engine::anim;
using namespace engine::ui;

namespace {

// A tappable banner hangs over the top bars of the screens for seconds: a tap on it reaches a
// control that lies under it, so that the screen's back and close buttons keep working, and
// only the rest of the banner takes the tap for the toast.
class BannerBackground final : public Image {
public:
    bool Raycast(Vector2 screenPoint) const override {
        // RaycastAll below comes back to this same method. The flag makes that inner call answer
        // false, which ends the recursion and leaves the banner out of the list.
        if (_askingBelow || !Image::Raycast(screenPoint)) return false;
        const EventSystem* events = EventSystem::current();
        // Without an event system nothing can be asked about the controls below, so the banner
        // takes the tap.
        if (events == nullptr) return true;
        _askingBelow = true;
        const std::vector<engine::GameObject*> below = events->RaycastAll(screenPoint);
        _askingBelow = false;
        // Only the front-most hit decides; a control further down the list is not looked at.
        return below.empty() || !IsControl(below.front());
    }

private:
    static bool IsControl(engine::GameObject* hit) {
        // Tests presses as well as clicks, so a control that reacts to the press alone also gets
        // its tap.
        return ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit) != nullptr ||
               ExecuteEvents::GetEventHandler<IPointerDownHandler>(hit) != nullptr;
    }

    mutable bool _askingBelow = false;  // the raycast below passes over this banner
};

}  // namespace

void ToastManagerBehavior::Awake() {
    if (!Screen::ScreenDevice::IsTablet()) return;
    if (CanvasScaler* scaler = _toastCanvasScaler.Get())
        scaler->SetReferenceResolution(Screen::TabletUtils::CanvasResolutionReference);
    // On its side the tablet canvas is already drawn large.
    if (!Screen::ScreenDevice::IsLandscape()) Grow(TabletScale);
}

void ToastManagerBehavior::Grow(float scale) {
    // Set before the text is tested, because FitBanner needs the scale too.
    _scale = scale;
    Text* text = _toastText.Get();
    if (!text) return;
    // Adding 0.5 makes the cast round to the nearest size: 52.6 becomes 53, where the bare cast
    // would give 52.
    text->SetFontSize(static_cast<int>(static_cast<float>(TextSize) * scale + 0.5f));
    RectTransform& label = text->rectTransform();
    label.SetOffsetMin({BannerPadding * scale, BannerPadding * scale});
    label.SetOffsetMax({-BannerPadding * scale, -BannerPadding * scale});
}

void ToastManagerBehavior::ShowTappableToast(const std::string& text, std::function<void()> onClick) {
    ShowNow(text, std::move(onClick), false);
}

void ToastManagerBehavior::ShowBottomToast(const std::string& text) {
    // Without an action the banner lets taps through, so a bottom toast cannot be clicked.
    ShowNow(text, nullptr, true);
}

void ToastManagerBehavior::ShowNow(const std::string& text, std::function<void()> onClick, bool atBottom) {
    // A reminder shown before would end this toast's display at its own end.
    StopRoutine(_reminderDisplay);
    // Has to precede Display, which reads the number raised here to recognise its own toast.
    Present(text, std::move(onClick), atBottom);
    // Each toast has its own routine; a later one only replaces the text.
    _displays.push_back(StartRoutine(Display()));
}

void ToastManagerBehavior::ShowReminderToast(const std::string& text, std::function<void()> onClick) {
    StartRoutine(ShowReminderWhenFree(text, std::move(onClick)));
}

// Text and action come by value, as the routine may still be waiting long after the caller's own
// strings are gone.
engine::Routine ToastManagerBehavior::ShowReminderWhenFree(std::string text, std::function<void()> onClick) {
    if (Displaying()) co_await engine::WaitUntil([this] { return !Displaying(); });
    Present(text, std::move(onClick));
    // Kept separately so that ShowNow can stop it, and also listed in _displays so that Displaying
    // counts it.
    _reminderDisplay = StartRoutine(Display());
    _displays.push_back(_reminderDisplay);
}

bool ToastManagerBehavior::Displaying() const {
    return std::any_of(_displays.begin(), _displays.end(),
                       [](const engine::RoutineHandle& display) { return display.IsRunning(); });
}

void ToastManagerBehavior::Present(const std::string& text, std::function<void()> onClick, bool atBottom) {
    // Drops finished displays, which keeps the list from growing with each toast.
    std::erase_if(_displays, [](const engine::RoutineHandle& display) { return !display.IsRunning(); });
    if (Text* t = _toastText.Get()) t->SetText(text);
    _atBottom = atBottom;
    // Measures the new text and reads _atBottom, so both have to be set before it.
    FitBanner();
    // Replaces the action of the toast before, even with an empty one, so a tap never runs the
    // action of a text no longer shown.
    _onClick = std::move(onClick);
    // The banner lets taps through unless this toast takes them.
    if (CanvasGroup* group = _bannerGroup.Get()) group->blocksRaycasts = static_cast<bool>(_onClick);
    if (Image* background = _bannerBackground.Get())
        background->SetRaycastTarget(static_cast<bool>(_onClick));
    ++_shown;
}

void ToastManagerBehavior::OnBannerClicked() {
    // Takes the action out before anything else, so a second tap on the same toast finds nothing
    // to run.
    std::function<void()> onClick = std::exchange(_onClick, nullptr);
    if (!onClick) return;
    if (CanvasGroup* group = _bannerGroup.Get()) group->blocksRaycasts = false;
    if (Image* background = _bannerBackground.Get()) background->SetRaycastTarget(false);
    if (Animator* animator = _toastAnimator.Get()) animator->SetBool(ToastValueDisplay, false);
    // Runs last, because the action may show a toast of its own: its Present then sets the banner
    // up after the reset above and is not undone by it.
    onClick();
}

void ToastManagerBehavior::FitBanner() {
    Text* text = _toastText.Get();
    RectTransform* banner = _bannerRect.Get();
    if (!text || !banner) return;
    // Brings the layout up to date, so that preferredHeight is measured for the new text at the
    // current width.
    Canvas::ForceUpdateCanvases();
    const float height =
        std::max(BannerMinHeight * _scale, text->preferredHeight() + 2 * BannerPadding * _scale);
    if (_atBottom) {
        // The room for the advert is taken as it is; only the gap above it grows with the scale.
        const float bottom = (Screen::ScreenDevice::IsTablet() ? AdvertBannerRoomTablet : AdvertBannerRoom) +
                             BannerTopMargin * _scale;
        banner->SetAnchors({0.06f, 0}, {0.94f, 0});
        banner->SetOffsetMin({banner->offsetMin().x, bottom});
        banner->SetOffsetMax({banner->offsetMax().x, bottom + height});
        return;
    }
    banner->SetAnchors({0.06f, 1}, {0.94f, 1});
    // Offsets count down from the top edge: with a scaled margin of 20 and a height of 100 the
    // banner runs from -120 to -20. The horizontal offsets are kept.
    banner->SetOffsetMin({banner->offsetMin().x, -(BannerTopMargin * _scale + height)});
    banner->SetOffsetMax({banner->offsetMax().x, -BannerTopMargin * _scale});
}

engine::Routine ToastManagerBehavior::Display() {
    // Remembers this toast's number across the wait, during which Present may raise _shown.
    const int shown = _shown;
    if (Animator* animator = _toastAnimator.Get()) animator->SetBool(ToastValueDisplay, true);
    co_await engine::WaitForSeconds(kDisplaySeconds);
    if (Animator* animator = _toastAnimator.Get()) animator->SetBool(ToastValueDisplay, false);
    // If toast 3 ends after toast 4 was presented, 3 differs from 4 and the action of toast 4
    // stays in place.
    if (shown == _shown && _onClick) {
        _onClick = nullptr;
        if (CanvasGroup* group = _bannerGroup.Get()) group->blocksRaycasts = false;
        if (Image* background = _bannerBackground.Get()) background->SetRaycastTarget(false);
    }
}

ToastManagerBehavior* ToastManagerBehavior::Build(engine::GameObject* parent) {
    engine::GameObject* root = CreateUIObject("Toast", parent);
    // Inactive until the end, because Awake reads the scaler and the text that Wire hands over.
    root->SetActive(false);
    RectTransform& rootRect = RectTransform::Of(*root);
    rootRect.SetAnchors({0, 0}, {1, 1});
    rootRect.SetSizeDelta({0, 0});
    Canvas* canvas = root->AddComponent<Canvas>();
    canvas->SetOverrideSorting(true);
    // Above the app's own modal dialogs (the consent dialog sorts at 28000), whose links can
    // answer with a toast, and below the SDK stand-ins' own screens.
    canvas->SetSortingOrder(28500);
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    // The size the layout is measured in unless Awake replaces it on a tablet.
    scaler->SetReferenceResolution({1242, 2208});

    engine::GameObject* banner = CreateUIObject("Banner", root);
    RectTransform& bannerRect = RectTransform::Of(*banner);
    bannerRect.SetAnchors({0.06f, 1}, {0.94f, 1});
    bannerRect.SetOffsetMin({0, -(BannerTopMargin + BannerMinHeight)});
    bannerRect.SetOffsetMax({0, -BannerTopMargin});
    auto* group = banner->AddComponent<CanvasGroup>();
    group->SetAlpha(0);
    group->blocksRaycasts = false;
    Image* background = banner->AddComponent<BannerBackground>();
    background->SetSprite(engine::render::AppSprite("rounded_rect"));
    background->SetType(Image::Type::Sliced);
    background->SetColor({0.13f, 0.13f, 0.16f, 0.92f});
    background->SetRaycastTarget(false);

    engine::GameObject* label = CreateUIObject("Text", banner);
    RectTransform& labelRect = RectTransform::Of(*label);
    labelRect.SetAnchors({0, 0}, {1, 1});
    labelRect.SetOffsetMin({BannerPadding, BannerPadding});
    labelRect.SetOffsetMax({-BannerPadding, -BannerPadding});
    Text* text = label->AddComponent<Text>();
    text->SetFontSize(TextSize);
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetColor(Color::white());
    text->SetRaycastTarget(false);

    // Hidden and Shown hold the banner's alpha; the flag moves between them through short fades.
    auto controller = std::make_shared<AnimatorController>();
    auto clip = [](const std::string& name, float from, float to, float seconds) {
        auto c = std::make_shared<AnimationClip>(name);
        // The path is relative to the animator's object, so it has to match the name of the child
        // made above, or the fades find nothing to move.
        c->SetCurve("Banner", "alpha",
                    from == to ? AnimationCurve::Constant(0, seconds, from)
                               : AnimationCurve::Linear(0, from, seconds, to));
        return c;
    };
    controller->AddState("Hidden", clip("Hidden", 0, 0, 0.1f));
    controller->AddState("FadeIn", clip("FadeIn", 0, 1, 0.2f));
    controller->AddState("Displayed", clip("Displayed", 1, 1, 0.1f));
    controller->AddState("FadeOut", clip("FadeOut", 1, 0, 0.2f));
    controller->AddParameter(ToastValueDisplay, AnimatorControllerParameter::Type::Bool);
    const AnimatorCondition on{AnimatorCondition::Mode::If, ToastValueDisplay, 0};
    const AnimatorCondition off{AnimatorCondition::Mode::IfNot, ToastValueDisplay, 0};
    controller->AddTransition("Hidden", "FadeIn", {on});
    // No condition, just the end of the clip: a flag lowered during the fade-in takes effect once
    // Displayed is reached.
    controller->AddTransition("FadeIn", "Displayed", {}, true, 1.0f);
    controller->AddTransition("Displayed", "FadeOut", {off});
    controller->AddTransition("FadeOut", "Hidden", {}, true, 1.0f);
    // Lets a toast that arrives during the fade-out come up directly, without passing through
    // Hidden first.
    controller->AddTransition("FadeOut", "FadeIn", {on});
    controller->defaultState = "Hidden";
    auto* animator = root->AddComponent<Animator>();
    animator->SetController(controller);

    auto* toast = root->AddComponent<ToastManagerBehavior>();
    toast->Wire(text, animator, scaler);
    toast->_bannerGroup = group;
    toast->_bannerBackground = background;
    toast->_bannerRect = &bannerRect;
    auto* button = banner->AddComponent<Button>();
    button->transition = Selectable::Transition::None;
    // The lambda holds a bare pointer to the toast. The subscription is a member of that same
    // toast, so it goes when the toast goes.
    toast->_bannerClick = button->onClick.Scoped([toast] { toast->OnBannerClicked(); });
    root->SetActive(true);
    return toast;
}

}  // namespace StompwellScripts::Toasts
