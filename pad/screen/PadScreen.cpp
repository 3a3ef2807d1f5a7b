/*
 * Builds the pad screen's object tree in code and then acts as the view its presenter works
 * through. The build step assembles two decks of pads, the lesson layers over them, the navigation
 * bar and the loader, and hands them to the screen as its parts. Once the scene services are
 * ready, deck presses, bar clicks and visibility changes are wired to the presenter, which holds
 * the decisions; the view methods only place, switch, zoom, block or colour what was built. The
 * screen owns the presenter and the lesson objects lent to it, so teardown shuts the presenter
 * down while those objects still exist.
 */
#include "pad/screen/PadScreen.h"

#include <tuple>

#include "pad/controls/ControlsBuild.h"
#include "pad/screen/PadSprites.h"

#include "engine/core/Exception.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Layout.h"
#include "foundation/base/Precondition.h"
#include "foundation/ui/SafeAreaContainer.h"
#include "pad/scene/PadSceneServices.h"
#include "services/ads/AdsBannerUiResizer.h"
#include "services/ads/AdsManager.h"

namespace StompwellScripts::Pad {

using engine::ui::Color;
using engine::ui::RectTransform;
using engine::ui::Vector2;
using Orvix::Kit::BaseKit::Utils::Precondition;
using PadScene::PadSceneServices;

namespace {

// Anchors at the parent's corners with zero offsets make the rect fill its parent and follow every
// later change of the parent's size.
RectTransform* Stretched(const std::string& name, RectTransform* parent) {
    RectTransform* rect = engine::ui::CreateRect(name, parent);
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetOffsetMin({0, 0});
    rect->SetOffsetMax({0, 0});
    return rect;
}

// The raycast flag decides whether the image takes the pointer; layers that are only decoration
// pass false so that presses reach what lies under them.
engine::ui::Image* StretchedImage(const std::string& name, RectTransform* parent, const std::string& sprite,
                                  Color color, bool raycast) {
    auto* image = Stretched(name, parent)->gameObject().AddComponent<engine::ui::Image>();
    image->SetSprite(engine::render::AppSprite(sprite));
    image->SetType(engine::ui::Image::Type::Sliced);
    image->SetColor(color);
    image->SetRaycastTarget(raycast);
    return image;
}

// Gathers the pad's layers into a Parts value first, because PadView receives them all at once in
// its constructor, by move.
PadView* BuildPad(int index, RectTransform* deck) {
    RectTransform* rect = engine::ui::CreateRect("Pad" + std::to_string(index), deck);
    engine::GameObject& object = rect->gameObject();
    PadView::Parts parts;
    parts.canvasGroup = object.AddComponent<engine::ui::CanvasGroup>();
    parts.canvas = object.AddComponent<engine::ui::Canvas>();
    RectTransform* content = Stretched("Content", rect);
    parts.content = &content->gameObject();
    // The face takes the pointer; the flash, outline and error layers only draw over it.
    // The face's colour is in its picture (each group has its own), so it is drawn untinted.
    parts.background = StretchedImage("Background", content, "rounded_rect", PadView::EnableColor, true);
    // Replaces the sprite the helper has just set. It has to happen before faceSprite is read back
    // from this image below, or the pad would remember the plain rounded rectangle as its face.
    parts.background->SetSprite(NeutralPadSprite());
    parts.effect = StretchedImage("Effect", content, "rounded_rect", PadView::ResetColor, false);
    parts.outline = StretchedImage("Outline", content, "ring", PadView::ResetColor, false);
    // Alpha 0 keeps the error layer invisible at first, while its red is already in place.
    parts.error = StretchedImage("Error", content, "rounded_rect", {1, 0.1f, 0.4f, 0}, false);
    // The lesson widgets are built when this callback is called, not along with the pad. It holds
    // the content weakly, so a call after the content has been destroyed returns an empty set of
    // widgets instead of touching a dead object.
    parts.lessonWidgets = [content = engine::WeakRef<RectTransform>(content)] {
        RectTransform* on = content.Get();
        return on ? BuildPadLessonWidgets(*on) : LessonWidgets::PadStepFeedback::Widgets{};
    };
    parts.disableSprite = engine::render::AppSprite("rounded_rect_small");
    parts.faceSprite = parts.background->sprite();
    return object.AddComponent<PadView>(std::move(parts));
}

// The pads are created as children of the deck in index order, and the same order goes to
// PadGridView. The column count is PADS_PER_ROW, so changing it alters the rows on screen but not
// the indices.
PadGridView* BuildDeck(const std::string& name, RectTransform* container) {
    RectTransform* rect = Stretched(name, container);
    auto* layout = rect->gameObject().AddComponent<engine::ui::GridLayoutGroup>();
    layout->spacing = {40, 40};
    layout->constraint = engine::ui::GridLayoutGroup::Constraint::FixedColumnCount;
    layout->constraintCount = PadGridView::PADS_PER_ROW;
    layout->childAlignment = engine::ui::TextAnchor::MiddleCenter;
    std::vector<PadView*> pads;
    for (int i = 0; i < PadGridView::NB_PADS; ++i) pads.push_back(BuildPad(i, rect));
    return rect->gameObject().AddComponent<PadGridView>(layout, std::move(pads));
}

}  // namespace

// Assembles the whole screen under an inactive root and activates it as the last step, after the
// screen has received its canvas and animator. New parts belong before that activation.
PadScreen* PadScreen::Build(engine::GameObject* parent) {
    RectTransform* root = &RectTransform::Of(*engine::ui::CreateUIObject("PadScreen", parent));
    root->SetAnchors({0, 0}, {1, 1});
    root->SetOffsetMin({0, 0});
    root->SetOffsetMax({0, 0});
    root->gameObject().SetActive(false);
    Parts parts;
    parts.background =
        StretchedImage("Background", root, "gradient_vertical", {0.05f, 0.06f, 0.1f, 1}, false);
    // The decks keep clear of the banner: its room is taken from the bottom of this area.
    RectTransform* bannerArea = Stretched("BannerSafeArea", root);
    auto* safeArea = bannerArea->gameObject().AddComponent<Orvix::Kit::UIKit::SafeArea::SafeAreaContainer>();
    bannerArea->gameObject().AddComponent<Ads::AdsBannerUiResizer>();
    parts.gridDecksContainer = Stretched("GridDecksContainer", bannerArea);
    parts.deckA = BuildDeck("DeckA", parts.gridDecksContainer);
    parts.deckB = BuildDeck("DeckB", parts.gridDecksContainer);
    // Both layers live in the same container as the decks, so moving the container's edges for a
    // lesson or for free play moves them along.
    std::tie(parts.marbleLayer, parts.handsLayer) = PadLessonOverlays::BuildLayers(*parts.gridDecksContainer);
    parts.clickInterceptor = Pad::Controls::BuildClickInterceptor(root);
    const Pad::Controls::NavBarObjects bar = Pad::Controls::BuildNavBar(root);
    parts.navBar = bar.navBar;
    parts.deckButton = bar.deckButton;
    const Pad::Controls::OpaqueLoader loader = Pad::Controls::BuildOpaqueLoader(root);
    parts.opaqueLoaderContainer = loader.container;
    parts.opaqueLoaderAnimator = loader.animator;
    // Hidden until the screen manager shows it. The scaler takes effect when the screen is a
    // root canvas (as in the app) and switches to the tablet reference on 4:3 screens.
    auto* canvas = root->gameObject().AddComponent<engine::ui::Canvas>();
    canvas->SetEnabled(false);
    auto* scaler = root->gameObject().AddComponent<engine::ui::CanvasScaler>();
    scaler->uiScaleMode = engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->SetReferenceResolution({1242, 2208});
    // The safe area was created before the scaler existed, so it is given the scaler afterwards.
    safeArea->SetCanvasScaler(scaler);
    // Before the screen, so that the screen's first deck switch finds the decks in place.
    parts.tabletAdapter =
        root->gameObject().AddComponent<PadScreenTabletAdapter>(PadScreenTabletAdapter::Parts{
            .gridContainer = parts.gridDecksContainer,
            .deckAContainer = &parts.deckA->rectTransform(),
            .deckBContainer = &parts.deckB->rectTransform(),
            .marbleContainer = parts.marbleLayer,
            .handsContainer = parts.handsLayer,
            .deckAGrid = parts.deckA,
            .deckBGrid = parts.deckB,
        });
    // The screen takes its parts by value, so whatever is written to the local parts after this
    // line never reaches it.
    auto* screen = root->gameObject().AddComponent<PadScreen>(parts);
    screen->SetInternalCanvas(canvas);
    // The screen's transitions end its shows and hides (its pads stay in place meanwhile).
    auto* transitions = root->gameObject().AddComponent<engine::anim::Animator>();
    transitions->SetController(Screen::ScreenTransitions::Controller());
    screen->SetInternalAnimator(transitions);
    root->gameObject().SetActive(true);
    return screen;
}

PadScreen::PadScreen(Parts parts) : _parts(parts) {}

// Covers a screen that goes away without OnDestroy; after OnDestroy the call finds nothing left to
// do.
PadScreen::~PadScreen() {
    Unsubscribe();
}

// The tablet flag must be read before the grid container is placed, since the placement picks its
// margins from it. Showing deck A here leaves exactly one deck active from the start.
void PadScreen::Awake() {
    _screenName = Common::ScreenNavigationEnum::FreePad;
    Screen::PadScreenBase::Awake();
    _isTablet = Screen::ScreenDevice::IsTablet();
    ShowDeck(Deck::Deck::DeckA);
    PlaceGridContainerForFreePad();
}

void PadScreen::Start() {
    StartRoutine(StartRoutineBody());
}

// Checks once per frame until the scene services are ready, because the rest of the start reads
// them to create the presenter. Until then the decks and the bar are not connected to anything.
engine::Routine PadScreen::StartRoutineBody() {
    while (!PadSceneServices::Ready()) co_await engine::WaitForNextFrame{};
    FinishStart();
}

// Second half of the start, run once the services exist. The presenter is initialised before any
// event is connected, so no press or click can reach it earlier through these subscriptions.
void PadScreen::FinishStart() {
    Precondition::CheckNotNull(_parts.gridDecksContainer);
    _isTablet = Screen::ScreenDevice::IsTablet();
    GetPresenter();
    // Remembered so that turning the green screen off can restore the built colour.
    if (_parts.background) _defaultColor = _parts.background->color();
    // The visibility subscription is made only further down, so the presenter is told the current
    // state here and hears of later changes through the event.
    _presenter->Initialize(GetCurrentVisibility());
    // Shared by both decks. The flag is tested at each press, so BlockClick takes effect at once
    // without any resubscribing.
    auto forward = [this](const ISample* sample, const std::vector<PadView*>& pads) {
        if (!_clicksBlocked) _presenter->OnPadPressed(sample, pads);
    };
    _deckASubscription = _parts.deckA->PadPressed.Scoped(forward);
    _deckBSubscription = _parts.deckB->PadPressed.Scoped(forward);
    _visibilitySubscription = ScopedVisibilityChanged(
        [this](const Screen::ScreenVisibilityData& data) { _presenter->OnViewStateChanged(data); });
    if (PadNavBarBehavior* bar = _parts.navBar) {
        // The catalogue button reports FreePad as its origin whatever _screenName holds, whereas
        // the lessons button passes on the origin it receives from the bar.
        _catalogueClick = bar->CatalogueClickListener.Scoped(
            [this] { _presenter->OnCatalogueButtonClicked(Common::ScreenNavigationEnum::FreePad); });
        _stopLessonClick =
            bar->StopLessonClickListener.Scoped([this] { _presenter->OnStopLessonButtonClicked(); });
        _lessonClick = bar->LessonClickListener.Scoped(
            [this](Screen::Orientation transition, Common::ScreenNavigationEnum origin) {
                _presenter->OnLessonsButtonClicked(transition, origin);
            });
        _startPreviewClick =
            bar->StartPreviewClickListener.Scoped([this] { _presenter->OnStartPreviewClicked(); });
        _stopPreviewClick =
            bar->StopPreviewClickListener.Scoped([this] { _presenter->OnStopPreviewClicked(); });
        _retryClick = bar->RetryClickListener.Scoped([this] { _presenter->OnRetryClicked(); });
    }
    LoadGuidanceOverlays();
    // Set last, because Unsubscribe does nothing until this flag is true.
    _started = true;
}

// Creates the presenter on first use. Show and FinishStart both come through here, so whichever
// runs first creates it and the other gets the same one.
PadPresenter& PadScreen::GetPresenter() {
    if (!_presenter) _presenter = std::make_unique<PadPresenter>(PresenterCollaborators());
    return *_presenter;
}

// Collects the scene's services and the screen's own helpers. The timing feedback and the overlays
// are owned by the screen and passed as raw pointers, so they must stay alive as long as the
// presenter uses them. The overlays need both the marble layer and the hands layer.
PadPresenter::Collaborators PadScreen::PresenterCollaborators() {
    const PadSceneServices& scene = PadSceneServices::Get();
    if (!_timingFeedback) _timingFeedback = std::make_unique<PadTimingFeedback>();
    if (!_lessonOverlays && _parts.marbleLayer && _parts.handsLayer)
        _lessonOverlays =
            std::make_unique<PadLessonOverlays>(*scene.lessonManager, *_parts.marbleLayer, *_parts.handsLayer,
                                                std::vector<PadGridView*>{_parts.deckA, _parts.deckB});
    PadPresenter::Collaborators c;
    c.view = this;
    c.sampleManager = scene.sampleManager;
    c.eventManager = scene.eventManager;
    c.amplitudeSender = scene.amplitudeSender;
    c.lessonManager = scene.lessonManager;
    c.timingFeedback = _timingFeedback.get();
    c.lessonOverlays = _lessonOverlays.get();
    c.interstitialManager = scene.interstitialManager;
    c.featureDiscoveryManager = scene.featureDiscoveryManager;
    c.deckManager = scene.deckManager;
    c.screenManager = scene.screenManager;
    c.globalInputManager = scene.globalInputManager;
    c.bannerManager = scene.bannerManager;
    // The presenter's timed steps run as routines of this screen.
    c.routineHost = this;
    c.pushScreenDisplayManager = scene.pushScreenDisplayManager;
    c.samplePackManager = scene.samplePackManager;
    c.adminPanel = scene.adminPanel;
    c.ratingManager = scene.ratingManager;
    c.statistics = scene.statistics;
    c.defaultSamplePackId = scene.defaultSamplePackId;
    return c;
}

// The presenter is shut down first, while the overlays it points to still exist; only then are
// they released.
void PadScreen::OnDestroy() {
    if (_presenter) _presenter->Destroy();
    _lessonOverlays.reset();
    Unsubscribe();
}

// Runs its body at most once per start: the flag is cleared on entry, so the second call, from the
// destructor after OnDestroy, returns at once.
void PadScreen::Unsubscribe() {
    if (!_started) return;
    _started = false;
    _deckASubscription.Reset();
    _deckBSubscription.Reset();
    _catalogueClick.Reset();
    _stopLessonClick.Reset();
    _lessonClick.Reset();
    _startPreviewClick.Reset();
    _stopPreviewClick.Reset();
    _retryClick.Reset();
    _visibilitySubscription.Reset();
}

void PadScreen::Show(Common::ScreenNavigationEnum origin, Screen::PadScreenArrivedFromDetail originDetail,
                     Screen::Orientation orientation, bool isRetry) {
    // Comes before the base class shows anything. For a retry with no current lesson it throws,
    // and then neither the origin is stored nor the show begun.
    GetPresenter().SetModel(isRetry);
    // The cast carries the number across unchanged, so both enums must keep the same values for
    // the same origins.
    _originDetailEnum = static_cast<Event::EventEnums::PadScreenArrivedFromDetail>(originDetail);
    Screen::PadScreenBase::Show(origin, originDetail, orientation, isRetry);
}

// Positions run on across the decks: 0 to NB_PADS - 1 belong to deck A, and NB_PADS is the first
// that goes to deck B. The sample must not be null, as its position is read straight away.
PadView* PadScreen::GetPadForSample(const PadSample* padSample) const {
    return (padSample->Position < PadGridView::NB_PADS ? _parts.deckA : _parts.deckB)
        ->GetPadForSample(padSample);
}

// The result has one entry per sample in the same order, so callers can match the two lists by
// index. Nothing is filtered out here.
std::vector<PadView*> PadScreen::GetPadsForSamples(const std::vector<PadSample*>& padSamples) const {
    std::vector<PadView*> pads;
    pads.reserve(padSamples.size());
    for (const PadSample* sample : padSamples) pads.push_back(GetPadForSample(sample));
    return pads;
}

// Deck A receives the whole list and deck B a copy of what follows the first NB_PADS entries. The
// size test also keeps the start of that copy inside the list; with NB_PADS samples or fewer, deck
// B is not touched.
void PadScreen::SetSamples(const std::vector<PadSample*>& samples) {
    _parts.deckA->SetSamples(samples);
    if (samples.size() > static_cast<std::size_t>(PadGridView::NB_PADS))
        _parts.deckB->SetSamples(
            std::vector<PadSample*>(samples.begin() + PadGridView::NB_PADS, samples.end()));
}

void PadScreen::ShowDeck(Deck::Deck deck) {
    // The switch shows one deck in the container at a time.
    _deckSwitchState = deck == Deck::Deck::DeckB ? "SwitchToDeckB" : "SwitchToDeckA";
    _parts.deckA->gameObject().SetActive(deck != Deck::Deck::DeckB);
    _parts.deckB->gameObject().SetActive(deck == Deck::Deck::DeckB);
    if (_parts.tabletAdapter) _parts.tabletAdapter->ShowDeck(deck);
}

// Accepts only the two names this screen can go by, and throws before changing anything for any
// other.
void PadScreen::SetScreenName(Common::ScreenNavigationEnum name) {
    if (name != Common::ScreenNavigationEnum::FreePad && name != Common::ScreenNavigationEnum::LessonPad)
        throw engine::ArgumentOutOfRangeException("must be freepad or lessonPad", "name");
    _screenName = name;
}

// Offsets are measured from the stretched edges, so a negative top offset pushes the container
// down below the bar. Tablets get the same extra margin at top and bottom; on phones only the top
// moves and the bottom stays as it was. The horizontal offsets are kept in both cases.
void PadScreen::PlaceGridContainerForLesson() {
    RectTransform* grid = _parts.gridDecksContainer;
    if (_isTablet) {
        grid->SetOffsetMax({grid->offsetMax().x, -(NavBarHeight + GridContainerLessonVerticalOffsetTablet)});
        grid->SetOffsetMin({grid->offsetMin().x, GridContainerLessonVerticalOffsetTablet});
    } else {
        grid->SetOffsetMax({grid->offsetMax().x, -(NavBarHeight + GridContainerLessonVerticalOffset)});
    }
}

// Writes the same edges as the lesson placement, so each fully replaces the other when the screen
// switches. On tablets the margin is 40 under the bar and 40 at the bottom; on phones the
// container starts 30 units higher than the bar's full height.
void PadScreen::PlaceGridContainerForFreePad() {
    RectTransform* grid = _parts.gridDecksContainer;
    if (_isTablet) {
        grid->SetOffsetMax({grid->offsetMax().x, -(NavBarHeight + 40)});
        grid->SetOffsetMin({grid->offsetMin().x, 40});
    } else {
        grid->SetOffsetMax({grid->offsetMax().x, -(NavBarHeight - 30)});
    }
}

// The step is a change of scale per second, negative to shrink. With a duration of 0.25 it is four
// times the distance between 1 and DEZOOM_AMOUNT. The duration is a divisor and must not be zero.
void PadScreen::ZoomOut(float duration) {
    _zoomState = PadZoomState::Transitioning;
    _zoomStep = -(1.0f - DEZOOM_AMOUNT) / duration;
}

// Starts from the current scale but uses the speed for the full distance, so turning back halfway
// through a zoom out takes about half the duration.
void PadScreen::ZoomIn(float duration) {
    _zoomState = PadZoomState::Transitioning;
    _zoomStep = (1.0f - DEZOOM_AMOUNT) / duration;
}

// Jumps to an end state and, by replacing the state, ends any zoom in progress. Asking for
// Transitioning throws before the scale or the state has changed.
void PadScreen::ForceZoomState(PadZoomState state) {
    switch (state) {
        case PadZoomState::Standard:
            _zoomScale = 1.0f;
            break;
        case PadZoomState::Dezoomed:
            _zoomScale = DEZOOM_AMOUNT;
            break;
        case PadZoomState::Transitioning:
            throw engine::ArgumentException("Why would you forcibly set a transition state? Baaaka");
    }
    ApplyZoomScale();
    _zoomState = state;
}

// Moves the scale only during a transition and clamps it at the end it passes. The comparisons are
// strict, so landing exactly on a limit ends the transition one frame later. A zoom in that starts
// at scale 1 overshoots on its first advancing frame, is set back to 1 and settles as Standard.
void PadScreen::Update() {
    if (_zoomState != PadZoomState::Transitioning) return;
    _zoomScale += _zoomStep * engine::Time::deltaTime();
    if (_zoomScale < DEZOOM_AMOUNT) {
        _zoomScale = DEZOOM_AMOUNT;
        _zoomState = PadZoomState::Dezoomed;
    } else if (_zoomScale > 1.0f) {
        _zoomScale = 1.0f;
        _zoomState = PadZoomState::Standard;
    }
    ApplyZoomScale();
}

void PadScreen::ApplyZoomScale() {
    // The marbles and the hands scale with the decks, so they stay over their pads.
    for (RectTransform* rect : {&_parts.deckA->rectTransform(), &_parts.deckB->rectTransform(),
                                _parts.marbleLayer, _parts.handsLayer})
        if (rect) rect->SetLocalScale({_zoomScale, _zoomScale, 1});
}

// Blocks twice: the flag drops deck presses in the forwarding callback, and the interceptor object
// is switched on along with it.
void PadScreen::BlockClick(bool blocked) {
    _clicksBlocked = blocked;
    if (_parts.clickInterceptor) _parts.clickInterceptor->SetActive(blocked);
}

void PadScreen::AnimatePreviewButton() {
    if (_parts.navBar) _parts.navBar->AnimatePreviewButton();
}

// The animator is switched together with its container, so it does not stay enabled while the
// loader is hidden.
void PadScreen::enableOpaqueLoader(bool enable) {
    if (_parts.opaqueLoaderContainer) _parts.opaqueLoaderContainer->SetActive(enable);
    if (_parts.opaqueLoaderAnimator) _parts.opaqueLoaderAnimator->SetEnabled(enable);
}

void PadScreen::EnableNavigationBar(bool enable) {
    if (_parts.navBar) _parts.navBar->EnablePadNavBar(enable);
}

// Returns null when the screen has no navigation bar, so callers must check.
engine::ui::Button* PadScreen::GetLessonButtonReference() const {
    return _parts.navBar ? _parts.navBar->parts().lessonsButton : nullptr;
}

engine::ui::Button* PadScreen::GetCatalogButtonReference() const {
    return _parts.navBar ? _parts.navBar->parts().catalogueButton : nullptr;
}

// Hiding the green screen restores the colour saved in FinishStart.
void PadScreen::SetGreenScreenVisibility(bool visible) {
    if (_parts.background) _parts.background->SetColor(visible ? GreenScreenColor : _defaultColor);
}

}  // namespace StompwellScripts::Pad
