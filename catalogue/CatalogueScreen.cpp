/*
 * Builds the catalogue screen and the bottom tab bar and drives the switch between tabs. A tap
 * goes from a bar button through the bar's TabClicked event to the screen's subscription and on to
 * the presenter, which reports it, stops playback, asks the screen manager for the right screens
 * and finally calls SelectTab on the screen; that updates the bar and swaps the tab views. Screen
 * and bar both wait, frame by frame, until the catalogue services are ready, so before that a tap
 * has no presenter to act on it. The presenter exists from then until Unsubscribe.
 */
#include "catalogue/CatalogueScreen.h"

#include "catalogue/CatalogueTab.h"
#include "catalogue/PadPlayer.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/kit/Build.h"
#include "foundation/base/Precondition.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/utils/ui/Palette.h"

namespace StompwellScripts::Catalogue {

using Common::ScreenNavigationEnum;
using engine::ui::RectTransform;
using Orvix::Kit::BaseKit::Utils::Precondition;
using Screen::Orientation;
using Visibility = Screen::ScreenBehaviour::Visibility;

// ---- presenter

CataloguePresenter::CataloguePresenter(CatalogView* view, CatalogueServices& services)
    : _view(view), _services(services) {
    // Whatever the handlers below use without a test is checked once here, so a missing service
    // fails at construction and not at the first tap. The haptics manager is not among them;
    // OnTabClicked tests it instead.
    Precondition::CheckNotNull(_view);
    Precondition::CheckNotNull(_services.eventManager);
    Precondition::CheckNotNull(_services.amplitudeSender);
    Precondition::CheckNotNull(_services.screenManager);
    Precondition::CheckNotNull(_services.previewManager);
    Precondition::CheckNotNull(_services.performancePlayer);
    Precondition::CheckNotNull(_services.bannerManager);
    Precondition::CheckNotNull(_services.sampleManager);
}

void CataloguePresenter::OnViewVisibilityChanged(const Screen::ScreenVisibilityData& data) {
    switch (data.visibility) {
        case Visibility::Showing:
            // Done at Showing, so earlier samples and the ad banner are gone before the catalogue
            // is fully in view.
            _services.sampleManager->StopAllSamples();
            _services.bannerManager->Hide();
            return;
        case Visibility::Shown:
            // Waits for Shown so that the pad screen is not taken away while the catalogue is
            // still coming in over it. From any other origin there is no pad screen to hide.
            if (data.origin == ScreenNavigationEnum::FreePad ||
                data.origin == ScreenNavigationEnum::LessonPad)
                _services.screenManager->HidePadScreen(ScreenNavigationEnum::CatalogueScreen,
                                                       Orientation::Bottom);
            return;
        case Visibility::Hiding:
            // Stops both kinds of playback as the screen starts to leave, so neither goes on over
            // the next screen; Hidden then has nothing left to do.
            _services.performancePlayer->Stop();
            _services.previewManager->StopPreview();
            return;
        case Visibility::Hidden:
            return;
    }
    // Every case returns, so only a value outside the four listed gets here. Without a default
    // label, compilers can warn when a new enumerator is not handled.
    throw engine::ArgumentOutOfRangeException("visibility is out of range", "visibility");
}

void CataloguePresenter::OnTabClicked(Tab tabClicked) {
    const char* target = nullptr;
    // This first switch also validates: an unknown tab leaves target null and throws before any
    // haptic, tracking event or screen change has happened.
    switch (tabClicked) {
        case Tab::Catalogue:
            target = "catalog";
            break;
        case Tab::Records:
            target = "my_records";
            break;
        case Tab::Progression:
            target = "progress";
            break;
        case Tab::Settings:
            target = "settings";
            break;
    }
    if (!target) throw engine::ArgumentOutOfRangeException("tabClicked is out of range", "tabClicked");
    if (_services.hapticsManager) _services.hapticsManager->Haptic(platform::os::HapticType::LightImpact);
    // Sent for every accepted tap, without comparing with the current tab: tapping Catalogue while
    // it is open reports "catalog" again.
    _services.eventManager->SendBottomBarClicked(target);
    _services.amplitudeSender->SendTapBarSwitch(tabClicked);

    Screen::ScreenManager& screens = *_services.screenManager;
    const auto none = Orientation::NoTransition;
    switch (tabClicked) {
        case Tab::Catalogue:
            // The two tabs that live on this screen each stop one player: Catalogue the
            // performance player, Records the preview. Progression and Settings leave the screen
            // and stop both.
            _services.performancePlayer->Stop();
            screens.HideSamplePackListScreen(ScreenNavigationEnum::CatalogueScreen, Orientation::Right);
            screens.HideProgressScreen(ScreenNavigationEnum::CatalogueScreen, none);
            screens.HideSettingsScreen(ScreenNavigationEnum::CatalogueScreen, none);
            screens.ShowCatalogueScreen(ScreenNavigationEnum::CatalogueScreen, none);
            break;
        case Tab::Records:
            _services.previewManager->StopPreview();
            screens.HideSamplePackListScreen(ScreenNavigationEnum::CatalogueScreen, Orientation::Right);
            screens.HideProgressScreen(ScreenNavigationEnum::RecordScreen, none);
            screens.HideSettingsScreen(ScreenNavigationEnum::RecordScreen, none);
            // Records is not a screen of its own here: the catalogue screen is shown for it too,
            // and SelectTab below puts the records view in place of the catalogue view.
            screens.ShowCatalogueScreen(ScreenNavigationEnum::CatalogueScreen, none);
            break;
        case Tab::Progression:
            _services.previewManager->StopPreview();
            _services.performancePlayer->Stop();
            // Here and for Settings the new screen is shown before the others are hidden, the
            // reverse of the two cases above, where this screen is shown last.
            screens.ShowProgressScreen(ScreenNavigationEnum::CatalogueScreen, none);
            screens.HideCatalogueScreen(ScreenNavigationEnum::ProgressScreen, none);
            screens.HideSettingsScreen(ScreenNavigationEnum::ProgressScreen, none);
            break;
        case Tab::Settings:
            _services.previewManager->StopPreview();
            _services.performancePlayer->Stop();
            screens.ShowSettingsScreen(ScreenNavigationEnum::CatalogueScreen, none);
            screens.HideCatalogueScreen(ScreenNavigationEnum::SettingsScreen, none);
            screens.HideProgressScreen(ScreenNavigationEnum::SettingsScreen, none);
            break;
    }
    // Comes last, so the bar and the tab views change only after the screen calls have gone
    // through; an exception in one of those leaves the old tab marked.
    _view->SelectTab(tabClicked);
}

// ---- screen

CatalogueScreen::~CatalogueScreen() {
    // Covers destruction without a prior OnDestroy. After OnDestroy it does nothing, because the
    // presenter is already null.
    Unsubscribe();
}

void CatalogueScreen::Awake() {
    // Set before the base Awake so that the name is in place for whatever the base does with it.
    _screenName = ScreenNavigationEnum::CatalogueScreen;
    Screen::ScreenBehaviour::Awake();
    // The screen is made on its first show, whose first visibility change follows at once.
    if (CatalogueServices::Ready()) {
        // No frame has to be waited for here, so the subscription can be in place before that
        // change. If the services are not ready, Start begins the wait instead.
        StartRoutine(StartWhenReady());
    }
}

void CatalogueScreen::Start() {
    // The presenter test avoids a second routine when the one from Awake has already finished.
    if (!_presenter) StartRoutine(StartWhenReady());
}

engine::Routine CatalogueScreen::StartWhenReady() {
    while (!CatalogueServices::Ready()) co_await engine::WaitForNextFrame{};
    // Lets only the first of two routines do the set-up. A second one would overwrite the
    // presenter, destroying the old one without its Destroy call.
    if (_presenter) co_return;
    CatalogueServices& services = CatalogueServices::Get();
    _presenter = std::make_unique<CataloguePresenter>(this, services);
    _bottomTabBar = services.screenManager->GetBottomBar();
    _visibilitySubscription = ScopedVisibilityChanged(
        [this](const Screen::ScreenVisibilityData& data) { _presenter->OnViewVisibilityChanged(data); });
    // The bar is held weakly and may be absent; visibility changes are then still handled, but no
    // tab taps arrive.
    if (Screen::BottomTabBar* bar = _bottomTabBar.Get())
        _tabSubscription = bar->TabClicked.Scoped([this](Tab tab) { _presenter->OnTabClicked(tab); });
}

void CatalogueScreen::OnDestroy() {
    Unsubscribe();
}

void CatalogueScreen::Unsubscribe() {
    // The subscriptions are made only after the presenter, so no presenter means nothing to
    // release. This also makes repeated calls harmless.
    if (!_presenter) return;
    // Both handlers use the presenter without a null test, so they must be disconnected before it
    // is reset.
    _visibilitySubscription.Reset();
    _tabSubscription.Reset();
    _presenter->Destroy();
    _presenter.reset();
}

void CatalogueScreen::SelectTab(Tab selectedTab) {
    if (Screen::BottomTabBar* bar = _bottomTabBar.Get()) bar->SetSelectedTab(selectedTab);
    switch (selectedTab) {
        // These tabs have screens of their own, so only the bar changes and the catalogue or
        // records view stays as it was underneath.
        case Tab::Progression:
        case Tab::Settings:
            return;
        case Tab::Records:
            if (_parts.catalogueTabView) _parts.catalogueTabView->Hide();
            // The records view keeps clear of the top inset, while the catalogue view, for which
            // this is turned off, runs up to the top edge.
            if (_parts.safeArea) _parts.safeArea->SetTopEnabled(true);
            if (_parts.recordsTabView) _parts.recordsTabView->Show();
            return;
        case Tab::Catalogue:
            if (_parts.catalogueTabView) _parts.catalogueTabView->Show();
            if (_parts.safeArea) _parts.safeArea->SetTopEnabled(false);
            if (_parts.recordsTabView) _parts.recordsTabView->Hide();
            return;
    }
    throw engine::ArgumentOutOfRangeException("selectedTab is out of range", "selectedTab");
}

void CatalogueScreen::SetTabVisibility(Tab tab, bool visible) {
    if (Screen::BottomTabBar* bar = _bottomTabBar.Get()) bar->SetTabVisibility(tab, visible);
}

// ---- bottom bar

BottomTabBarView::~BottomTabBarView() = default;

void BottomTabBarView::Awake() {
    // The order must match both the parts array and the numeric values of Tab, since
    // SetSelectedTab and SetTabVisibility use the enum value as the index.
    const Tab tabs[4] = {Tab::Catalogue, Tab::Records, Tab::Progression, Tab::Settings};
    for (int i = 0; i < 4; ++i) {
        engine::ui::Button* button = _parts.tabs[i].button;
        if (!button) continue;
        // A copy for the lambda, which outlives this loop. Each subscription is kept in _clicks,
        // and clearing that vector disconnects the buttons.
        const Tab tab = tabs[i];
        _clicks.push_back(button->onClick.Scoped([this, tab] { OnTabClicked(tab); }));
    }
}

void BottomTabBarView::Start() {
    StartRoutine(StartWhenReady());
}

engine::Routine BottomTabBarView::StartWhenReady() {
    while (!CatalogueServices::Ready()) co_await engine::WaitForNextFrame{};
    // On a tablet this replaces the reference resolution of 1242 by 2208 that BuildBottomTabBar
    // set.
    if (Screen::ScreenDevice::IsTablet() && _parts.scaler)
        _parts.scaler->SetReferenceResolution(Screen::TabletUtils::CanvasResolutionReference);
    CatalogueServices& services = CatalogueServices::Get();
    _trophyManager = services.trophies;
    _sampleManager = services.sampleManager;
    // Sets the first state directly rather than through OnTabClicked, so start-up plays no click
    // and raises no event.
    SetSelectedTab(Tab::Catalogue);
    // Called once for the present state, since the subscription below reports only later changes.
    SyncProgressNotificationIcon();
    if (_trophyManager)
        _seenSubscription =
            _trophyManager->OnUserSeenChange.Scoped([this] { SyncProgressNotificationIcon(); });
}

void BottomTabBarView::OnDestroy() {
    Release();
}

void BottomTabBarView::Release() {
    // Disconnected before the pointer is cleared, so no trophy event can arrive in between.
    _seenSubscription.Reset();
    _trophyManager = nullptr;
    _clicks.clear();
}

void BottomTabBarView::SetSelectedTab(Tab selectedTab) {
    for (int i = 0; i < 4; ++i) {
        const bool selected = static_cast<int>(selectedTab) == i;
        TabParts& tab = _parts.tabs[i];
        // A selected tab cannot be pressed again, except the first: a tap on Catalogue while it is
        // active must still reach the presenter, which then hides the pack list. With Records
        // selected (i = 1), only that button is disabled.
        if (tab.button) tab.button->SetInteractable(i == 0 || !selected);
        if (tab.iconOn) tab.iconOn->SetActive(selected);
        if (tab.iconOff) tab.iconOff->SetActive(!selected);
        if (tab.label) tab.label->SetColor(selected ? ActiveTabColor : InactiveTabColor);
        if (tab.focus) tab.focus->SetEnabled(selected);
    }
    _activeTab = selectedTab;
}

void BottomTabBarView::SetTabVisibility(Tab tab, bool visible) {
    const int index = static_cast<int>(tab);
    // Checked before indexing, since the parts array has four entries, 0 to 3.
    if (index < 0 || index > 3) throw engine::ArgumentOutOfRangeException("tab is out of range", "tab");
    // Switches off the whole button object. The other tabs do not spread out, because each is
    // anchored to its own quarter of the strip.
    if (engine::ui::Button* button = _parts.tabs[index].button) button->gameObject().SetActive(visible);
}

void BottomTabBarView::OnTabClicked(Tab tabClicked) {
    // The click sounds only on a real change, and not before StartWhenReady has fetched the sample
    // manager. The event below is raised in either case. _activeTab is left alone here; it changes
    // when SetSelectedTab is called in answer.
    if (tabClicked != _activeTab && _sampleManager)
        _sampleManager->PlaySample(Audio::ApplicationSoundUI::TapBarClick);
    TabClicked.Raise(tabClicked);
}

void BottomTabBarView::SyncProgressNotificationIcon() {
    // Shown only while there is a change the user has not seen; without a trophy manager it stays
    // off.
    if (_parts.progressNotificationIcon)
        _parts.progressNotificationIcon->SetEnabled(_trophyManager && !_trophyManager->HasUserSeenChange());
}

// ---- templates

float BottomTabBarGrowth() {
    // As the pack cards: held in landscape the grown bars would take more than a quarter of the
    // window's height above the lists they serve.
    return SamplePackItemScale();
}

engine::GameObject* BuildBottomTabBar(engine::GameObject* parent) {
    using namespace Palette;
    using namespace engine::ui::kit;
    engine::GameObject* object = engine::ui::CreateUIObject("BottomTabBar", parent);
    // Kept inactive during assembly and activated at the end, so the view does not start before
    // its parts and canvas are in place.
    object->SetActive(false);
    Stretch(*object);
    auto* canvas = object->AddComponent<engine::ui::Canvas>();
    canvas->SetOverrideSorting(true);
    canvas->SetSortingOrder(Screen::BottomTabBar::SortingOrder);
    // The bar is built but not drawn until its canvas is enabled.
    canvas->SetEnabled(false);
    auto* scaler = object->AddComponent<engine::ui::CanvasScaler>();
    scaler->uiScaleMode = engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->SetReferenceResolution({1242, 2208});
    // On the 4:3 canvas, twice the phone's width, the bar and what it holds grow by half so that
    // its labels read as large as on a phone.
    const float k = BottomTabBarGrowth();
    // Scales a font size and rounds to the nearest whole number: 30 at k = 1.5 gives 45, and at k
    // = 1.25 the product 37.5 becomes 38 where plain truncation would give 37.
    auto pt = [k](int size) { return static_cast<int>(static_cast<float>(size) * k + 0.5f); };

    engine::GameObject* strip = engine::ui::CreateUIObject("Strip", object);
    RectTransform& stripRect = RectTransform::Of(*strip);
    // Anchored along the bottom edge with the pivot at the bottom, so a larger k makes the strip
    // grow upwards only.
    stripRect.SetAnchors({0, 0}, {1, 0});
    stripRect.SetPivot({0.5f, 0});
    stripRect.SetSizeDelta({0, BottomTabBarHeight * k});
    Picture(*strip, "", Panel, true);

    BottomTabBarView::Parts parts;
    parts.scaler = scaler;
    const char* icons[4] = {"icon_play", "icon_record", "icon_star", "icon_menu"};
    const char* labels[4] = {"tab_catalogue", "tab_records", "tab_progress", "tab_settings"};
    const char* names[4] = {"Catalogue", "Records", "Progress", "Settings"};
    for (int i = 0; i < 4; ++i) {
        engine::GameObject* tab = engine::ui::CreateUIObject(std::string("Tab") + names[i], strip);
        RectTransform& rect = RectTransform::Of(*tab);
        // Each tab spans a quarter of the strip: i = 1 gives 0.25 to 0.5. The float divisor
        // matters, as 1 / 4 in integers would be 0. The zero offsets below put the edges exactly
        // on the anchors.
        rect.SetAnchors({i / 4.0f, 0}, {(i + 1) / 4.0f, 1});
        rect.SetOffsetMin({0, 0});
        rect.SetOffsetMax({0, 0});
        // Fully transparent, but it gives the button a graphic as large as the tab, so the whole
        // quarter takes taps and not just the icon.
        auto* hit = Picture(*tab, "", Alpha(Panel, 0), true);
        BottomTabBarView::TabParts& p = parts.tabs[i];
        p.button = Clickable(*tab, hit);

        engine::GameObject* focus = Place("Focus", tab, {0.5f, 1}, {120 * k, 10 * k}, {0, 0});
        p.focus = Picture(*focus, "rounded_rect_small", Accent);
        // Both states use the same picture in the same place and differ only in colour;
        // SetSelectedTab keeps one of them active.
        for (bool on : {true, false}) {
            engine::GameObject* icon =
                Place(on ? "IconOn" : "IconOff", tab, {0.5f, 1}, {76 * k, 76 * k}, {0, -30 * k});
            Picture(*icon, icons[i], on ? Color::white() : Lavender);
            (on ? p.iconOn : p.iconOff) = icon;
        }
        engine::GameObject* label = Place("Label", tab, {0.5f, 0}, {300 * k, 50 * k}, {0, 24 * k});
        p.label = Label(*label, pt(30), BottomTabBarView::InactiveTabColor,
                        engine::ui::TextAnchor::MiddleCenter, true);
        p.label->SetText(i18n::Text(labels[i]));
        // Index 2 is the progress tab. Its badge sits right of the centre and below the top edge,
        // beside the icon, and starts disabled until SyncProgressNotificationIcon decides.
        if (i == 2) {
            engine::GameObject* badge = Place("Badge", tab, {0.5f, 1}, {26 * k, 26 * k}, {34 * k, -26 * k});
            parts.progressNotificationIcon = Picture(*badge, "circle", {1, 0.27f, 0.4f, 1});
            parts.progressNotificationIcon->SetEnabled(false);
        }
    }
    object->AddComponent<BottomTabBarView>(parts)->SetCanvas(canvas);
    object->SetActive(true);
    return object;
}

engine::GameObject* BuildCatalogueScreen(engine::GameObject* parent) {
    using namespace Palette;
    using namespace engine::ui::kit;
    Screen::ScreenSkeleton s = Screen::ScreenSkeleton::Build("CatalogueScreen", parent, 50);
    // Placed on the content and not in the safe area, so the background also fills the insets at
    // the screen edges.
    Picture(*s.content, "", Background, true);

    engine::GameObject* safe = Stretch("SafeArea", s.content);
    auto* safeArea =
        safe->AddComponent<Utils::AsymmetricSafeArea>(s.root->GetComponent<engine::ui::CanvasScaler>());
    // Matches the state SelectTab sets for the Catalogue tab, the one the bar selects at start.
    safeArea->SetTopEnabled(false);

    engine::GameObject* tabs = engine::ui::CreateUIObject("Tabs", safe);
    RectTransform& tabsRect = RectTransform::Of(*tabs);
    tabsRect.SetAnchors({0, 0}, {1, 1});
    const float k = BottomTabBarGrowth();
    // Reserves room below the lists for the bar and the pad player. Both heights are scaled by the
    // same k as the bar itself, or on large screens the lists would run underneath it.
    tabsRect.SetOffsetMin({0, (BottomTabBarHeight + PadPlayer::PadPlayerHeight) * k});
    tabsRect.SetOffsetMax({0, 0});

    CatalogueScreen::Parts parts;
    parts.catalogueTabView = BuildCatalogueTab(*tabs);
    parts.recordsTabView = BuildRecordsTab(*tabs);
    parts.safeArea = safeArea;

    engine::GameObject* player = PadPlayer::BuildPadPlayer(safe);
    // Lifts the player by exactly the bar's height, into the space kept free above the bar.
    RectTransform::Of(*player).SetAnchoredPosition({0, BottomTabBarHeight * k});
    return &s.Finish<CatalogueScreen>(parts)->gameObject();
}

}  // namespace StompwellScripts::Catalogue
