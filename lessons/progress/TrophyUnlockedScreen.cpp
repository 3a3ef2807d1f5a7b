/*
 * Shows a popup for an unlocked trophy, with a pop animation, sparks, haptics and a sound. Show
 * resolves the trophy, switches on the backdrop and has the presenter fill in texts and pictures
 * before the base screen starts its transition. The effects start only when the visibility event
 * reports the screen as shown, using the trophy data the presenter stored earlier. The main button
 * goes back through the presenter to the screen manager, which hides the popup. Build creates the
 * object tree and the references that Awake checks and adapts to tablets or phones.
 */
#include "lessons/progress/TrophyUnlockedScreen.h"

#include <charconv>
#include <cmath>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteFactory.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/kit/Build.h"
#include "foundation/base/Precondition.h"
#include "lessons/progress/RowsAndBars.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/i18n/TranslatableElement.h"
#include "shell/utils/ui/Palette.h"

namespace StompwellScripts::Progress {

using Orvix::Kit::BaseKit::Utils::Precondition;
using Visibility = Screen::ScreenBehaviour::Visibility;
using namespace engine::ui;
using namespace engine::ui::kit;

// ---------------------------------------------------------------------------------------------
// Presenter

TrophyUnlockedScreenPresenter::TrophyUnlockedScreenPresenter(TrophyUnlockedScreenContract::View* view,
                                                             Lessons::TrophyAssetManager* trophyAssetManager,
                                                             Screen::ScreenManager* screenManager,
                                                             Event::EventManager* eventManager,
                                                             Analytics::AmplitudeSender* amplitudeSender,
                                                             Sample::ISampleManager* sampleManager)
    : _view(view),
      _trophyAssetManager(trophyAssetManager),
      _screenManager(screenManager),
      _eventManager(eventManager),
      _amplitudeSender(amplitudeSender),
      _sampleManager(sampleManager) {
    // The presenter uses these pointers later without testing them, so a missing service has to be
    // caught at construction. It owns none of them, and they must outlive it.
    Precondition::CheckNotNull(_view);
    Precondition::CheckNotNull(_trophyAssetManager);
    Precondition::CheckNotNull(_screenManager);
    Precondition::CheckNotNull(_eventManager);
    Precondition::CheckNotNull(_amplitudeSender);
    Precondition::CheckNotNull(_sampleManager);
}

void TrophyUnlockedScreenPresenter::OnShowing(const TrophyData& trophyData) {
    // Kept as a copy because OnVisibilityChanged comes later and receives no trophy data.
    _currentTrophyData = trophyData;
    const Lessons::Trophy& trophy = trophyData.trophy;
    _view->DisplayTitle(i18n::Text(trophyData.title));
    // The quantity goes into the subtitle only when another trophy follows this one. The last of a
    // series uses its subtitle without an argument, so that text should hold no placeholder.
    _view->DisplayDescription(trophy.NextTrophy()
                                  ? i18n::Text(trophyData.subtitle, trophyData.quantityToUnlock)
                                  : i18n::Text(trophyData.subtitle));
    _view->DisplayTrophy(_trophyAssetManager->GetTrophySprite(trophy.GetTrophyEnum()));
    _view->DisplayTrophyBackground(
        _trophyAssetManager->GetTrophyBackgroundSprite(trophy.GetTrophyRareness()));
    // Sent after the texts and pictures are set, so a lookup that throws for a missing picture
    // leaves no display event behind.
    _eventManager->SendTrophyUnlockScreenDisplayed(trophy.GetAnalyticsName());
    _amplitudeSender->SendTrophyUnlockScreenDisplayed(trophy.GetAnalyticsName());
}

void TrophyUnlockedScreenPresenter::OnVisibilityChanged(Visibility visibility) {
    // The other visibility stages are ignored, so the sound and the animation start once the popup
    // has fully appeared rather than during its transition.
    if (visibility != Visibility::Shown) return;
    _view->LaunchAnimation(_currentTrophyData.quantityToUnlock);
    _sampleManager->PlaySample(Audio::ApplicationSoundOther::TrophyUnlockedPopup);
}

void TrophyUnlockedScreenPresenter::OnMainButtonClicked() {
    // The destination is fixed to the lesson result, whatever origin was passed to Show.
    _screenManager->HideTrophyUnlockedScreen(Common::ScreenNavigationEnum::LessonResult,
                                             Screen::Orientation::NoTransition);
}

// ---------------------------------------------------------------------------------------------
// View

void TrophyUnlockedScreenBehaviour::Awake() {
    // Only the references checked here are required. The button, the two layouts, the header, the
    // button label and the rocket container may be null and are tested where they are used.
    const Refs& r = _refs;
    Precondition::CheckNotNull(r.trophyImage);
    Precondition::CheckNotNull(r.trophyBackgroundImage);
    Precondition::CheckNotNull(r.trophyName);
    Precondition::CheckNotNull(r.trophyDescription);
    Precondition::CheckNotNull(r.animator);
    Precondition::CheckNotNull(r.buttonImage);
    Precondition::CheckNotNull(r.buttonSprite_4_3.get());
    Precondition::CheckNotNull(r.buttonSprite.get());
    Precondition::CheckNotNull(r.backgroundCanvas);
    _screenName = Common::ScreenNavigationEnum::TrophyUnlockedScreen;
    // Without installed services every pointer in the copy is null, and the presenter's checks
    // below then meet those nulls. The haptics manager and the trophy repository are not among its
    // arguments: both may be null and are tested at their use.
    const ProgressServices s = ProgressServices::Ready() ? ProgressServices::Get() : ProgressServices{};
    _hapticsManager = s.hapticsManager;
    _trophyRepository = s.trophyRepository;
    ScreenBehaviour::Awake();
    _presenter = std::make_unique<TrophyUnlockedScreenPresenter>(
        this, s.trophyAssetManager, s.screenManager, s.eventManager, s.amplitudeSender, s.sampleManager);
    // Subscribed after the presenter exists, because the handler calls it without a null test.
    _visibilitySubscription =
        ScopedVisibilityChanged([this](const Screen::ScreenVisibilityData& data) { OnOwnVisibility(data); });
    if (r.button) _click = r.button->onClick.Scoped([this] { OnMainButtonCLicked(); });

    // The device class is read once here. A later change would leave sizes, fonts and the button
    // picture as they are.
    const bool tablet = IsTablet();
    if (r.trophyLayout) r.trophyLayout->preferredHeightValue = tablet ? TrophyHeight_4_3 : TrophyHeight;
    if (r.gaugeLayout) r.gaugeLayout->preferredWidthValue = tablet ? GaugeWidth_4_3 : GaugeWidth16;
    r.buttonImage->SetSprite(tablet ? r.buttonSprite_4_3 : r.buttonSprite);
    r.trophyName->SetFontSize(tablet ? TrophyNameFontSize_4_3 : TrophyNameFontSize);
    r.trophyDescription->SetFontSize(tablet ? TrophyDescriptionFontSize_4_3 : TrophyDescriptionFontSize);
    for (engine::ui::Text* text : {r.header, r.buttonLabel})
        if (text) text->SetFontSize(tablet ? HeaderFontSize_4_3 : HeaderFontSize);
}

void TrophyUnlockedScreenBehaviour::OnDestroy() {
    // The visibility and click handlers capture this object, so they are released before it goes
    // away, and the haptic routine is stopped with them.
    _visibilitySubscription.Reset();
    _click.Reset();
    _haptics.Stop();
}

void TrophyUnlockedScreenBehaviour::OnOwnVisibility(const Screen::ScreenVisibilityData& data) {
    // The event also reports other screens; without this test their changes would start or stop
    // this popup's effects.
    if (data.screen != _screenName) return;
    if (data.visibility == Visibility::Hiding) {
        // The rockets stop as soon as hiding begins, so no sparks are left over the screen that
        // appears next.
        for (engine::fx::ParticleSystem* rocket : _refs.rockets) rocket->Stop(true);
        if (_refs.rocketContainer) _refs.rocketContainer->SetActive(false);
    }
    _presenter->OnVisibilityChanged(data.visibility);
}

void TrophyUnlockedScreenBehaviour::Show(const std::string& trophy, Common::ScreenNavigationEnum origin,
                                         TransitionOrientation orientation) {
    int value = 0;
    // The whole string must be a number. "12a" parses as 12 but stops before its end and is
    // refused; an empty string, a leading space or a value too large for int is refused too. After
    // the error is logged the popup stays as it was.
    const auto parsed = std::from_chars(trophy.data(), trophy.data() + trophy.size(), value);
    if (parsed.ec != std::errc() || parsed.ptr != trophy.data() + trophy.size() ||
        !Lessons::TrophyUtils::IsDefined(value) || _trophyRepository == nullptr) {
        engine::Log::Error("[TrophyUnlockedScreen] no trophy " + trophy + " to show");
        return;
    }
    Show(_trophyRepository->GetTrophyData(static_cast<Lessons::TrophyEnum>(value)), origin, orientation);
}

void TrophyUnlockedScreenBehaviour::Show(const TrophyData& trophyData, Common::ScreenNavigationEnum origin,
                                         TransitionOrientation orientation) {
    // The backdrop is inactive from Build on, so it is switched on here, and the contents are
    // filled in before the base class begins to show the screen. Otherwise the previous trophy
    // could be seen during the transition.
    _refs.backgroundCanvas->SetActive(true);
    _shownAt = engine::Time::unscaledTime();
    _presenter->OnShowing(trophyData);
    ScreenBehaviour::Show(origin, orientation);
}

void TrophyUnlockedScreenBehaviour::OnMainButtonCLicked() {
    // Guards against a tap meant for the screen before, made just as the popup opens. Unscaled
    // time keeps the delay the same when game time is slowed or paused. It counts from the call to
    // Show, so the transition is part of it.
    if (engine::Time::unscaledTime() - _shownAt < PressesIgnoredFor) return;
    _presenter->OnMainButtonClicked();
}

void TrophyUnlockedScreenBehaviour::Hide(Common::ScreenNavigationEnum destination,
                                         TransitionOrientation orientation) {
    // The backdrop goes at once, before the base class starts its own hiding.
    _refs.backgroundCanvas->SetActive(false);
    ScreenBehaviour::Hide(destination, orientation);
}

void TrophyUnlockedScreenBehaviour::DisplayTrophy(Lessons::TrophySprite sprite) {
    _refs.trophyImage->SetSprite(std::move(sprite));
}

void TrophyUnlockedScreenBehaviour::DisplayTrophyBackground(Lessons::TrophySprite sprite) {
    _refs.trophyBackgroundImage->SetSprite(std::move(sprite));
}

void TrophyUnlockedScreenBehaviour::DisplayTitle(const std::string& title) {
    _refs.trophyName->SetText(title);
}

void TrophyUnlockedScreenBehaviour::DisplayDescription(const std::string& description) {
    _refs.trophyDescription->SetText(description);
}

// The quantity is not used: the animation is the same for every trophy.
void TrophyUnlockedScreenBehaviour::LaunchAnimation(int) {
    // Ends a routine still running from an earlier showing, so that two of them do not set the
    // haptic level in turns.
    _haptics.Stop();
    _haptics = StartRoutine(HapticRoutine());
    // OnOwnVisibility deactivates the container when hiding, so it is activated again before the
    // particle systems are played.
    if (_refs.rocketContainer) _refs.rocketContainer->SetActive(true);
    _refs.animator->SetTrigger(AnimatorTrigger);
    for (engine::fx::ParticleSystem* rocket : _refs.rockets) rocket->Play();
}

engine::Routine TrophyUnlockedScreenBehaviour::HapticRoutine() {
    // Held in a local for the life of the coroutine. Null means no haptics are wanted, and the
    // routine ends before its first wait.
    Haptics::HapticsManager* haptics = _hapticsManager;
    if (haptics == nullptr) co_return;
    haptics->ContinuousHaptic(0.4f, 0.4f, 10, platform::os::HapticType::Failure, this);
    // Counted in whole tenths, so exactly ten settings from 1.0 down to 0.1 come before the stop.
    for (int tenths = 10; tenths > 0; --tenths) {
        // The first pass runs straight after the start call, so its level of 1.0 replaces the
        // starting 0.4 at once. Ten waits of 0.2 seconds put the stop about two seconds after the
        // start.
        const float level = static_cast<float>(tenths) / 10.0f;
        haptics->UpdateContinuousHaptic(level, level);
        co_await engine::WaitForSeconds(0.2);
    }
    haptics->StopContinuousHaptic();
}

// ---------------------------------------------------------------------------------------------
// Template

namespace {

// The trophy grows in from nothing past its size and settles, on the "start" trigger.
std::shared_ptr<engine::anim::AnimatorController> PopController() {
    using engine::anim::AnimationClip;
    using engine::anim::AnimationCurve;
    using engine::anim::AnimatorCondition;
    auto controller = std::make_shared<engine::anim::AnimatorController>();
    controller->name = "TrophyPop";
    auto rest = std::make_shared<AnimationClip>("Rest");
    // Rest holds the scale at 1, so the trophy has its normal size whenever no pop is playing.
    rest->SetCurve("", "localScale.x", AnimationCurve::Constant(0, 0.1f, 1));
    rest->SetCurve("", "localScale.y", AnimationCurve::Constant(0, 0.1f, 1));
    auto pop = std::make_shared<AnimationClip>("Pop");
    // Pairs of time in seconds and scale: from 0 up to 1.15 at 0.35, back to 0.95 at 0.55, then 1
    // at 0.7. Ending at 1 matches Rest, so the change of state causes no jump.
    const AnimationCurve scale{{0, 0}, {0.35f, 1.15f}, {0.55f, 0.95f}, {0.7f, 1}};
    pop->SetCurve("", "localScale.x", scale);
    pop->SetCurve("", "localScale.y", scale);
    controller->AddState("Rest", rest);
    controller->AddState("Pop", pop);
    controller->AddParameter(TrophyUnlockedScreenBehaviour::AnimatorTrigger,
                             engine::anim::AnimatorControllerParameter::Type::Trigger);
    // The transition may start from either state, Pop included, so a new trigger during a pop
    // restarts it from zero.
    controller
        ->AddAnyStateTransition("Pop", {AnimatorCondition{AnimatorCondition::Mode::If,
                                                          TrophyUnlockedScreenBehaviour::AnimatorTrigger}})
        .canTransitionToSelf = true;
    // Has no condition and waits for exit time 1.0, so Pop plays through once before Rest takes
    // over.
    controller->AddTransition("Pop", "Rest", {}, true, 1.0f);
    controller->defaultState = "Rest";
    return controller;
}

}  // namespace

TrophyUnlockedScreenBehaviour* TrophyUnlockedScreenBehaviour::Build(engine::GameObject* parent) {
    Screen::ScreenSkeleton s = Screen::ScreenSkeleton::Build(TemplateName, parent, 150);
    RectTransform* content = &RectTransform::Of(*s.content);
    Refs refs;
    RectTransform* backdrop = Span("Background", content, {0, 0}, {1, 1});
    refs.backgroundCanvas = &backdrop->gameObject();
    // Stays hidden until Show activates it; Hide returns it to this state.
    refs.backgroundCanvas->SetActive(false);
    Picture(
        backdrop->gameObject(),
        engine::render::MakeUiSprite(engine::render::SpriteFactory::Gradient(4, 256, {0.16f, 0.12f, 0.34f, 1},
                                                                             {0.04f, 0.03f, 0.09f, 1}, true),
                                     "trophy_popup_backdrop"),
        Color::white(), true);

    RectTransform* column = Span("Column", content, {0, 0}, {1, 1}, {-120, -300});
    auto* layout = column->gameObject().AddComponent<VerticalLayoutGroup>();
    layout->childAlignment = TextAnchor::MiddleCenter;
    layout->childForceExpandHeight = false;
    layout->childForceExpandWidth = false;
    layout->spacing = 40;

    refs.header = i18n::Translated(Label(Row("Header", column, 110)->gameObject(), HeaderFontSize,
                                         Palette::Lavender, TextAnchor::MiddleCenter, true),
                                   "trophy_popup_header");
    // Row sets a height only. The column does not force its children to expand, so the width has
    // to be given here.
    refs.header->rectTransform().gameObject().GetComponent<LayoutElement>()->preferredWidthValue = 1000;

    // The trophy on its hexagon, with the rockets behind it.
    RectTransform* trophy = Row("Trophy", column, TrophyHeight);
    refs.trophyLayout = trophy->gameObject().GetComponent<LayoutElement>();
    // The width stays at the tablet value on both kinds of device; Awake changes only the height.
    // The pictures keep their aspect, so the spare width does not stretch them.
    refs.trophyLayout->preferredWidthValue = TrophyHeight_4_3;
    // Created before the Pop object, because later siblings are drawn on top.
    RectTransform* rockets = Span("Rockets", trophy, {0, 0}, {1, 1});
    refs.rocketContainer = &rockets->gameObject();
    // Three launchers under the trophy, each a looping fan of sparks in its own colour.
    constexpr Color kSparkColours[3] = {
        {1.0f, 0.86f, 0.35f, 1}, {1.0f, 0.45f, 0.75f, 1}, {0.45f, 0.95f, 1.0f, 1}};
    const float launchers[3] = {0.2f, 0.5f, 0.8f};
    for (int i = 0; i < 3; ++i) {
        RectTransform* launcher =
            Span("Rocket", rockets, {launchers[i], 0.1f}, {launchers[i], 0.1f}, {10, 10});
        engine::fx::ParticleSettings sparks;
        sparks.duration = 0.7f;
        sparks.looping = true;
        sparks.burst = 6;
        sparks.rate = 9;
        sparks.maxParticles = 40;
        sparks.lifetimeMin = 0.9f;
        sparks.lifetimeMax = 1.4f;
        sparks.speedMin = 1200;
        sparks.speedMax = 1800;
        // Gives 110, 90 and 70 degrees for the three launchers, so the outer two lean to opposite
        // sides of the middle one.
        sparks.angle = 90.0f + 20.0f * static_cast<float>(1 - i);
        sparks.spread = 50;
        sparks.gravity = 1800;
        sparks.startColor = kSparkColours[i];
        // The same colour with zero alpha, so a spark fades out without changing its hue.
        sparks.endColor = {kSparkColours[i].r, kSparkColours[i].g, kSparkColours[i].b, 0};
        sparks.startSize = 38;
        sparks.endSize = 12;
        sparks.sprite = engine::render::AppSprite("circle");
        // Seeds 1 to 3 keep the launchers from repeating one another's random pattern.
        sparks.seed = static_cast<std::uint32_t>(i + 1);
        refs.rockets.push_back(launcher->gameObject().AddComponent<engine::fx::ParticleSystem>(sparks));
    }
    // The animator scales this object, and the hexagon and the trophy below it follow together.
    // The rockets are its siblings, so their sparks keep their size.
    RectTransform* pop = Span("Pop", trophy, {0, 0}, {1, 1});
    refs.animator = pop->gameObject().AddComponent<engine::anim::Animator>();
    refs.animator->SetController(PopController());
    RectTransform* hexagon = Span("Hexagon", pop, {0, 0}, {1, 1});
    refs.trophyBackgroundImage = Picture(hexagon->gameObject(), "", Color::white());
    refs.trophyBackgroundImage->SetPreserveAspect(true);
    // The trophy covers the middle 72 percent of the hexagon's rect, from 0.14 to 0.86, which
    // leaves the rim visible. Both pictures get their sprites later, when the presenter shows a
    // trophy.
    refs.trophyImage =
        Picture(Span("Image", hexagon, {0.14f, 0.14f}, {0.86f, 0.86f})->gameObject(), "", Color::white());
    refs.trophyImage->SetPreserveAspect(true);

    RectTransform* name = Row("Name", column, 120);
    name->gameObject().GetComponent<LayoutElement>()->preferredWidthValue = 1100;
    refs.trophyName =
        Label(name->gameObject(), TrophyNameFontSize, Color::white(), TextAnchor::MiddleCenter, true);
    RectTransform* description = Row("Description", column, 200);
    description->gameObject().GetComponent<LayoutElement>()->preferredWidthValue = 1000;
    refs.trophyDescription = Label(description->gameObject(), TrophyDescriptionFontSize, Palette::Lavender,
                                   TextAnchor::MiddleCenter);

    // The closing button; the gauge's width sizes it.
    RectTransform* gauge = Row("Gauge", column, 150);
    refs.gaugeLayout = gauge->gameObject().GetComponent<LayoutElement>();
    refs.gaugeLayout->preferredWidthValue = GaugeWidth16;
    // The corner radius is just under half the side: 72 of 150 leaves 6 pixels of straight edge,
    // and 96 of 200 leaves 8. Sliced drawing stretches that middle part and keeps the round ends
    // in shape. Both variants are made here, and Awake picks one.
    refs.buttonSprite = engine::render::MakeUiSprite(engine::render::SpriteFactory::RoundedRect(150, 150, 72),
                                                     "trophy_popup_button");
    refs.buttonSprite_4_3 = engine::render::MakeUiSprite(
        engine::render::SpriteFactory::RoundedRect(200, 200, 96), "trophy_popup_button_4_3");
    refs.buttonImage = Picture(gauge->gameObject(), refs.buttonSprite, Palette::Accent, true);
    refs.buttonImage->SetType(Image::Type::Sliced);
    refs.button = Clickable(gauge->gameObject(), refs.buttonImage);
    refs.buttonLabel = i18n::Translated(Label(Span("Label", gauge, {0, 0}, {1, 1})->gameObject(),
                                              HeaderFontSize, Color::white(), TextAnchor::MiddleCenter, true),
                                        "trophy_popup_button");
    // Every reference must be set by this point, as refs is moved from and Awake relies on the
    // stored copy.
    return s.Finish<TrophyUnlockedScreenBehaviour>(std::move(refs));
}

void TrophyUnlockedScreenBehaviour::RegisterTemplate() {
    // Must run before the popup is requested by its template name. Nothing is built here; the
    // stored function builds a new popup under the given parent on each call.
    engine::Templates::Register(TemplateName,
                                [](engine::GameObject* parent) { return &Build(parent)->gameObject(); });
}

}  // namespace StompwellScripts::Progress
