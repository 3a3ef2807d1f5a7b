/*
 * Shows the current pack in a bar and opens the pad screen when the bar is tapped. BuildPadPlayer
 * lays out the bar and hands its parts to the behaviour, which waits for the catalogue services
 * before it creates the presenter. The presenter reads the current pack once, then follows its
 * change event, and sends title and cover id back through the view. A tap runs the other way, from
 * the behaviour to the presenter and on to the interstitial manager, whose callback changes the
 * screens.
 */
#include "catalogue/PadPlayer.h"

#include "catalogue/CatalogueScreen.h"

#include "engine/core/Log.h"
#include "engine/ui/kit/Build.h"
#include "foundation/base/Precondition.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/screens/ScreenBehaviour.h"
#include "shell/utils/ui/Palette.h"

namespace StompwellScripts::PadPlayer {

using Common::ScreenNavigationEnum;
using engine::ui::RectTransform;
using Orvix::Kit::BaseKit::Utils::Precondition;
using Screen::Orientation;

PadPlayerPresenter::PadPlayerPresenter(Screen::ScreenManager* screenManager,
                                       Sample::ISampleManager* sampleManager,
                                       Ads::IInterstitialManager* interstitialManager,
                                       PadPlayerContract::View* view)
    : _screenManager(screenManager),
      _sampleManager(sampleManager),
      _interstitialManager(interstitialManager),
      _view(view) {
    Precondition::CheckNotNull(_screenManager);
    Precondition::CheckNotNull(_sampleManager);
    Precondition::CheckNotNull(_interstitialManager);
    Precondition::CheckNotNull(_view);
}

// Ends the subscription even if the view never called OnDestroy, because its handler captures this
// presenter.
PadPlayerPresenter::~PadPlayerPresenter() {
    OnDestroy();
}

void PadPlayerPresenter::OnStart() {
    SetupPadPlayer(_sampleManager->GetCurrentSamplePackId());
    // The first fill comes from the direct call above, as the event only reports later changes.
    // The check keeps a second OnStart from replacing a live subscription.
    if (!_packSubscription.active())
        _packSubscription = _sampleManager->CurrentSamplePackIdChangedEvent.Scoped(
            [this](const std::string& id) { SetupPadPlayer(id); });
}

// Reached from the behaviour's OnDestroy and again from the destructor, so it has to stay
// repeatable.
void PadPlayerPresenter::OnDestroy() {
    _packSubscription.Reset();
}

void PadPlayerPresenter::SetupPadPlayer(const std::string& samplePackId) {
    // Checked before GetSamplePack because its result is dereferenced below. Two empty strings
    // clear the title and make the view fall back to the placeholder cover.
    if (!_sampleManager->IsSamplePackAvailable(samplePackId)) {
        engine::Log::Warning("[PadPlayer] no catalogue pack " + samplePackId + " to show");
        _view->SetUpPadPlayer("", "");
        return;
    }
    const Catalogue::SamplePackPtr pack = _sampleManager->GetSamplePack(samplePackId);
    _view->SetUpPadPlayer(pack->Title,
                          pack->CoverIdFor(Content::Data::CoverSize::Small, Screen::ScreenDevice::Get()));
}

// Leaves the current pack and lesson as they are and only moves between screens. The callback
// captures the screen manager rather than this presenter, so it does not depend on the bar still
// existing.
void PadPlayerPresenter::OnPadPlayerClicked() {
    Screen::ScreenManager* screens = _screenManager;
    _interstitialManager->ShowInterstitialIfAppropriate(
        Common::ButtonNavigationEnum::CatalogButtonPad, [screens](bool) {
            screens->ShowDefaultViewPadScreen(ScreenNavigationEnum::CatalogueScreen,
                                              static_cast<Screen::PadScreenArrivedFromDetail>(
                                                  Event::EventEnums::PadScreenArrivedFromDetail::Catalog),
                                              Orientation::Bottom);
            screens->HideCatalogueScreen(ScreenNavigationEnum::LessonList, Orientation::HideDelayed);
            screens->HideNavigationBottomBar();
        });
}

void PadPlayerBehaviour::Start() {
    StartRoutine(StartWhenReady());
}

engine::Routine PadPlayerBehaviour::StartWhenReady() {
    while (!Catalogue::CatalogueServices::Ready()) co_await engine::WaitForNextFrame{};
    // Set before the presenter exists and before OnStart: OnStart calls SetUpPadPlayer at once,
    // which skips the cover while _services is null.
    _services = &Catalogue::CatalogueServices::Get();
    _presenter = std::make_unique<PadPlayerPresenter>(_services->screenManager, _services->sampleManager,
                                                      _services->interstitialManager, this);
    if (_parts.padPlayerButton) _click = _parts.padPlayerButton->onClick.Scoped([this] { OnTap(); });
    _presenter->OnStart();
}

void PadPlayerBehaviour::OnDestroy() {
    // The presenter is still null if the bar is destroyed while the routine waits for the
    // services.
    if (_presenter) _presenter->OnDestroy();
    _click.Reset();
}

void PadPlayerBehaviour::SetUpPadPlayer(const std::string& title, const std::string& imageUrl) {
    if (_parts.title) _parts.title->SetText(title);
    if (!_parts.cover || !_services) return;
    const Catalogue::Sprite& placeholder = _services->coverPlaceholder;
    // An empty id means there is no cover to request, so the placeholder is set directly.
    if (imageUrl.empty() || !_services->textureDisplayer) {
        _parts.cover->SetSprite(placeholder);
        return;
    }
    _services->textureDisplayer->DisplayOrvixFileTexture(imageUrl, _parts.cover, placeholder, nullptr);
}

void PadPlayerBehaviour::OnTap() {
    // The presenter is created after _services is set, so this one check covers both pointers.
    if (!_presenter) return;
    // Haptics are optional here, unlike the three managers the presenter's constructor insists on.
    if (_services->hapticsManager) _services->hapticsManager->Haptic(platform::os::HapticType::LightImpact);
    _presenter->OnPadPlayerClicked();
    _services->sampleManager->PlaySample(Audio::ApplicationSoundUI::PlayerOpen);
}

engine::GameObject* BuildPadPlayer(engine::GameObject* parent) {
    using namespace Palette;
    using namespace engine::ui::kit;
    // On the upright 4:3 canvas, twice the phone's width, the bar and what it holds grow by half
    // with the tab bar under it so that they read as large as on a phone.
    const float k = StompwellScripts::Catalogue::BottomTabBarGrowth();
    // Adding 0.5 before the cut rounds to the nearest whole size: with a growth of 1.5, 30 becomes
    // 45.5 and then 45.
    auto pt = [k](int size) { return static_cast<int>(static_cast<float>(size) * k + 0.5f); };
    engine::GameObject* bar = engine::ui::CreateUIObject("PadPlayer", parent);
    RectTransform& rect = RectTransform::Of(*bar);
    // Spans the parent's width and sits on its bottom edge; the zero in the size delta adds no
    // width, so only the height is scaled.
    rect.SetAnchors({0, 0}, {1, 0});
    rect.SetPivot({0.5f, 0});
    rect.SetSizeDelta({0, PadPlayerHeight * k});
    PadPlayerBehaviour::Parts p;
    engine::GameObject* card = Stretch("Card", bar, 14 * k);
    auto* background = Picture(*card, "rounded_rect", Panel, true);
    // The card's background is the button's graphic, so the whole card answers a tap, not just the
    // play icon.
    p.padPlayerButton = Clickable(*card, background);

    engine::GameObject* cover = Place("Cover", card, {0, 0.5f}, {118 * k, 118 * k}, {16 * k, 0});
    p.cover = Picture(*cover, "", Color::white());
    p.cover->SetPreserveAspect(true);

    engine::GameObject* caption = Place("Caption", card, {0, 0.5f}, {760 * k, 44 * k}, {160 * k, 28 * k});
    Label(*caption, pt(30), Lavender, engine::ui::TextAnchor::MiddleLeft)
        ->SetText(i18n::Text("pad_player_now_playing"));
    // Caption and title meet without overlapping: at a growth of 1, the caption is 44 high around
    // y = 28 and reaches down to 6, while the title is 60 high around -24 and reaches up to 6.
    engine::GameObject* title = Place("Title", card, {0, 0.5f}, {760 * k, 60 * k}, {160 * k, -24 * k});
    p.title = Label(*title, pt(44), Color::white(), engine::ui::TextAnchor::MiddleLeft, true);

    engine::GameObject* icon = Place("Open", card, {1, 0.5f}, {90 * k, 90 * k}, {-30 * k, 0});
    Picture(*icon, "circle", Accent);
    engine::GameObject* glyph = Stretch("Icon", icon, 24 * k);
    Picture(*glyph, "icon_play", Color::white());

    // Added last, once p holds the button, cover and title the behaviour works through.
    bar->AddComponent<PadPlayerBehaviour>(p);
    return bar;
}

}  // namespace StompwellScripts::PadPlayer
