/*
 * Runs the progress screen: a statistics tab and a trophy tab, each fed by managers through
 * presenters that know their views only as interfaces. The behaviours create their presenters in
 * Awake or OnEnable from ProgressServices, and pass clicks and visibility changes to them.
 * Presenters read the managers, push values back into the views and subscribe to manager events to
 * stay current. Those subscriptions and the click handlers hold raw pointers, so the OnDestroy
 * methods release them before the presenters are freed. The highlighted card and the current tab
 * are kept in the presenters, not in the views.
 */
#include "lessons/progress/ProgressScreen.h"

#include <cmath>

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "foundation/base/Precondition.h"
#include "lessons/engine/Lesson.h"
#include "shell/i18n/LocalizationManager.h"

namespace StompwellScripts::Progress {

using Lessons::Trophy;
using Lessons::TrophyData;
using Lessons::TrophyRarenessEnum;
using Orvix::Kit::BaseKit::Utils::Precondition;

namespace {
// Passes the pointer through after the null check, so a constructor can check a service right in
// its initialiser list, before its body uses it.
template <class T>
T* Checked(T* service) {
    Precondition::CheckNotNull(service);
    return service;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Screen presenter

ProgressScreenPresenter::ProgressScreenPresenter(ProgressScreenContract::View* view,
                                                 Event::EventManager* eventManager,
                                                 Analytics::AmplitudeSender* amplitudeSender,
                                                 Lessons::TrophyManager* trophyManager)
    : _view(Checked(view)),
      _eventManager(Checked(eventManager)),
      _amplitudeSender(Checked(amplitudeSender)),
      _trophyManager(Checked(trophyManager)) {
    // The view is called while the presenter is still being built, so its tabs, labels and icon
    // must be in place by now. This first display is also reported to both event senders.
    ShowStatTab();
    SyncNotificationIcon();
    // The icon was set once by hand just above; from here on it follows the manager's event.
    _seenSubscription = _trophyManager->OnUserSeenChange.Scoped([this] { SyncNotificationIcon(); });
}

// Can be called more than once: without an active subscription there is nothing to release.
void ProgressScreenPresenter::Destroy() {
    if (!_seenSubscription.active()) return;
    _seenSubscription.Reset();
}

void ProgressScreenPresenter::ShowStatTab() {
    _currentTab = ProgressTabEnum::StatTab;
    _view->ShowStatTab();
    SendTabEvents();
}

void ProgressScreenPresenter::ShowTrophyTab() {
    _currentTab = ProgressTabEnum::TrophyTab;
    // Opening the trophy tab counts as having seen the new trophies. The icon is not touched here,
    // since it follows the manager through OnUserSeenChange.
    _trophyManager->NotifyThatUserSeenChange();
    _view->ShowTrophyTab();
    SendTabEvents();
}

void ProgressScreenPresenter::SendTabEvents() {
    _eventManager->SendProgressTabDisplay(_currentTab);
    _amplitudeSender->SendProgressTabDisplay(_currentTab);
}

void ProgressScreenPresenter::SyncNotificationIcon() {
    // The icon means there is something new, hence the negation: it shows while the user has not
    // yet seen the change.
    _view->ToggleNotificationIcon(!_trophyManager->HasUserSeenChange());
}

void ProgressScreenPresenter::OnTrophyTabClick() {
    // A click on the tab already open is ignored, so it neither marks trophies as seen again nor
    // sends a second display event.
    if (_currentTab != ProgressTabEnum::TrophyTab) ShowTrophyTab();
}

void ProgressScreenPresenter::OnStatTabClick() {
    if (_currentTab != ProgressTabEnum::StatTab) ShowStatTab();
}

void ProgressScreenPresenter::OnViewVisibilityChanged(Visibility visibility) {
    // Coming back to the screen returns to the statistics tab, whichever tab was open before.
    // There is no check of the current tab here, so the display is reported for each Shown.
    if (visibility == Visibility::Shown) ShowStatTab();
}

// ---------------------------------------------------------------------------------------------
// Statistics tab presenter

const std::map<StatisticCard, std::string>& StatTabPresenter::CardTooltips() {
    // Built on the first call and shared afterwards. A card without an entry, such as None, has no
    // tip, and OnCardCLicked ignores it.
    static const std::map<StatisticCard, std::string> tips = {
        {StatisticCard::Stars, "statistic_screen_stars_description"},
        {StatisticCard::SamplePacks, "statistic_screen_pack_description"},
        {StatisticCard::Vinyls, "statistic_screen_vinyls_description"},
        {StatisticCard::Accuracy, "statistic_screen_accuracy_description"}};
    return tips;
}

// Gives the whole percentages from lower up to, but not including, upper, which belongs to the
// next tier. For 0.5 and 0.75 that is ceil(50) = 50 and ceil(75) - 1 = 74, so "50-74%". A bound
// between whole percentages works too: an upper of 0.755 gives ceil(75.5) - 1 = 75.
std::string StatTabPresenter::TierRangeText(float lower, float upper) {
    const int from = static_cast<int>(std::ceil(lower * 100.0f));
    const int to = static_cast<int>(std::ceil(upper * 100.0f)) - 1;
    return std::to_string(from) + "-" + std::to_string(to) + "%";
}

StatTabPresenter::StatTabPresenter(StatTabContract::View* view, Lessons::StatisticsManager* statisticsManager)
    : _view(Checked(view)), _statisticsManager(Checked(statisticsManager)) {}

// Fills the view once before subscribing, so the tab does not wait for the next update to show
// numbers. The active check keeps a repeated Start from subscribing again.
void StatTabPresenter::Start() {
    UpdateStatistics();
    if (!_statisticsSubscription.active())
        _statisticsSubscription =
            _statisticsManager->OnStatisticsUpdate.Scoped([this] { UpdateStatistics(); });
    using C = Lessons::LessonConstants;
    // The tier texts come from constants, so they are set here once and are not part of
    // UpdateStatistics. Each tier ends where the next begins, which keeps the ranges from
    // overlapping.
    _view->SetBronzeTooltipText(TierRangeText(C::MinimumBronzeScore, C::MinimumSilverScore));
    _view->SetSilverTooltipText(TierRangeText(C::MinimumSilverScore, C::MinimumGoldScore));
    _view->SetGoldTooltipText(TierRangeText(C::MinimumGoldScore, C::MinimumPlatinumScore));
    _view->SetPlatinumTooltipText("100%");
}

void StatTabPresenter::Destroy() {
    if (!_statisticsSubscription.active()) return;
    _statisticsSubscription.Reset();
}

// Pushes the full set of figures on each update instead of working out what changed. The
// percentages go over as fractions, which the view clamps.
void StatTabPresenter::UpdateStatistics() {
    const Lessons::StatisticsManager& s = *_statisticsManager;
    _view->DisplayStars(s.GetTotalStarsUnlocked(), s.GetTotalStars());
    _view->DisplaySamplePacks(s.GetSamplePackFinished(), s.GetTotalSamplePacks());
    _view->DisplayBronzeUnlocked(s.GetTotalBronzeVinyl());
    _view->DisplaySilverUnlocked(s.GetTotalSilverVinyl());
    _view->DisplayGoldUnlocked(s.GetTotalGoldVinyl());
    _view->DisplayPlatinumUnlocked(s.GetTotalPlatinumVinyl());
    _view->DisplayMissPercent(s.GetMissPercent());
    _view->DisplayEarlyPercent(s.GetEarlyPercent());
    _view->DisplayLatePercent(s.GetLatePercent());
    _view->DisplayGoodPercent(s.GetGoodPercent());
    _view->DisplayPerfectPercent(s.GetPerfectPercent());
}

// Works as a toggle over the whole tab: while a card is highlighted, a click on any card only
// clears the highlight, and the next click opens a tip. The tip's own dismissal comes back through
// here as well, and so ends in the first branch.
void StatTabPresenter::OnCardCLicked(StatisticCard card) {
    if (_currentlyHighLightedCard != StatisticCard::None) {
        _currentlyHighLightedCard = StatisticCard::None;
        _view->ToggleVinylTooltip(false);
        return;
    }
    const auto tip = CardTooltips().find(card);
    if (tip == CardTooltips().end()) return;
    // The card is recorded before the view is called, so a callback from the tip, even an
    // immediate one, finds it highlighted and clears it.
    _currentlyHighLightedCard = card;
    if (card == StatisticCard::Vinyls) _view->ToggleVinylTooltip(true);
    _view->HighlightCard(card, tip->second);
}

// ---------------------------------------------------------------------------------------------
// Trophy card presenter

TrophyPresenter::TrophyPresenter(TrophyTypeEnum type, TrophyContract::View* view,
                                 Lessons::StatisticsManager* statisticsManager,
                                 Lessons::TrophyRepository* trophyRepository,
                                 Lessons::TrophyAssetManager* trophyAssetManager,
                                 Lessons::TrophyManager* trophyManager)
    : _type(type),
      _view(Checked(view)),
      _statisticsManager(Checked(statisticsManager)),
      _trophyRepository(Checked(trophyRepository)),
      _trophyAssetManager(Checked(trophyAssetManager)),
      _trophyManager(Checked(trophyManager)) {
    // Subscribing draws nothing yet; the card gets its first content when its behaviour calls
    // CheckForChanges. Both events lead to the same refresh, since a trophy's progress depends on
    // the counts as well as on what is unlocked.
    _trophiesSubscription = _trophyManager->TrophiesChanged.Scoped([this] { CheckForChanges(); });
    _statisticsSubscription = _statisticsManager->OnStatisticsUpdate.Scoped([this] { CheckForChanges(); });
}

void TrophyPresenter::Destroy() {
    _trophiesSubscription.Reset();
    _statisticsSubscription.Reset();
}

// Reads the counts afresh and hands SetUp the one that matches this card's kind. None leaves the
// view untouched, and a value outside the enum falls through the switch to the exception.
void TrophyPresenter::CheckForChanges() {
    _nbOfLessons = _statisticsManager->GetTotalLessonSucceed();
    _nbOfPacks = _statisticsManager->GetSamplePackFinished();
    _nbOfStars = _statisticsManager->GetTotalStarsUnlocked();
    _nbOfMaxScore = _statisticsManager->GetTotalPlatinumVinyl();
    switch (_type) {
        case TrophyTypeEnum::None:
            return;
        case TrophyTypeEnum::Lessons:
            return SetUp(_type, _nbOfLessons);
        case TrophyTypeEnum::Stars:
            return SetUp(_type, _nbOfStars);
        case TrophyTypeEnum::SamplePacks:
            return SetUp(_type, _nbOfPacks);
        case TrophyTypeEnum::Score:
            return SetUp(_type, _nbOfMaxScore);
    }
    throw engine::ArgumentOutOfRangeException(
        "no trophy card for kind " + std::to_string(static_cast<int>(_type)), "_type");
}

// With a trophy unlocked, the card shows the best one at full opacity and measures progress toward
// the next. With none, it shows the bronze one at half opacity with bronze's own target: 4 out of
// 10 needed reads "4 / 10".
void TrophyPresenter::SetUp(TrophyTypeEnum kind, int quantity) {
    if (const std::optional<Trophy> best = _trophyManager->GetBestUnlockedTrophy(kind)) {
        const TrophyData& data = _trophyRepository->GetTrophyData(*best);
        _view->SetTitle(i18n::Text(data.title));
        _view->SetSprites(_trophyAssetManager->GetTrophySprite(best->GetTrophyEnum()),
                          _trophyAssetManager->GetTrophyBackgroundSprite(best->GetTrophyRareness()), false);
        if (const std::optional<Trophy> next = best->NextTrophy()) {
            // The title and subtitle wording belong to the trophy already won, but the number put
            // into the subtitle and the gauge is the next trophy's target.
            const int toUnlock = _trophyRepository->GetTrophyData(*next).quantityToUnlock;
            _view->SetSubtitle(i18n::Text(data.subtitle, toUnlock));
            _view->SetGauge(quantity, toUnlock);
        } else {
            _view->SetSubtitle(i18n::Text(data.subtitle));
            // There is no next trophy to aim for, so the quantity is its own target and the bar is
            // full: 120 reads "120 / 120".
            _view->SetGauge(quantity, quantity);
        }
        return;
    }
    const Trophy bronze(kind, TrophyRarenessEnum::Bronze);
    const TrophyData& data = _trophyRepository->GetTrophyData(bronze);
    _view->SetTitle(i18n::Text(data.title));
    _view->SetSubtitle(i18n::Text(data.subtitle, data.quantityToUnlock));
    _view->SetSprites(_trophyAssetManager->GetTrophySprite(bronze.GetTrophyEnum()),
                      _trophyAssetManager->GetTrophyBackgroundSprite(TrophyRarenessEnum::Bronze), true);
    _view->SetGauge(quantity, data.quantityToUnlock);
}

// ---------------------------------------------------------------------------------------------
// Trophy card and tab views

void TrophyBehaviour::OnEnable() {
    // The presenter is made on the first enable and kept for later ones. It copies the card's type
    // then, so the type has to be set beforehand. The flag is set after construction, so a
    // constructor that throws leaves it false.
    if (!_presenterCreated) {
        const ProgressServices s = ProgressServices::Ready() ? ProgressServices::Get() : ProgressServices{};
        _presenter = std::make_unique<TrophyPresenter>(_type, this, s.statisticsManager, s.trophyRepository,
                                                       s.trophyAssetManager, s.trophyManager);
        _presenterCreated = true;
    }
    // Runs on each enable, so a card that is shown again starts from the current counts.
    _presenter->CheckForChanges();
}

void TrophyBehaviour::OnDestroy() {
    if (_presenter) _presenter->Destroy();
}

void TrophyBehaviour::SetTitle(const std::string& title) {
    _refs.title->SetText(title);
}

void TrophyBehaviour::SetSubtitle(const std::string& subtitle) {
    _refs.subtitle->SetText(subtitle);
}

void TrophyBehaviour::SetSprites(Lessons::TrophySprite itemSprite, Lessons::TrophySprite backgroundSprite,
                                 bool halfOpacity) {
    _refs.hexagon->SetSprite(std::move(backgroundSprite));
    _refs.hexagonContent->SetSprite(std::move(itemSprite));
    const float alpha = halfOpacity ? 0.5f : 1.0f;
    Utils::Extensions::SetAlpha(*_refs.hexagon, alpha);
    Utils::Extensions::SetAlpha(*_refs.hexagonContent, alpha);
}

void TrophyBehaviour::SetGauge(int nbItems, int quantityToUnlock) {
    _refs.gauge->SetText(std::to_string(nbItems) + " / <color=#9695FF>" + std::to_string(quantityToUnlock) +
                         "</color>");
    // The maximum goes in before the value, so that the value is set against the new range and not
    // the previous trophy's.
    _refs.progression->SetMaxValue(static_cast<float>(quantityToUnlock));
    _refs.progression->SetValue(static_cast<float>(nbItems));
}

void TrophyTabBehaviour::Awake() {
    // The kinds are single bits: card 0 gets 1 << TrophyTypeBitOffset, and each following card the
    // next bit up. The order of _cards therefore decides which trophy a card shows.
    for (std::size_t i = 0; i < _cards.size(); ++i)
        _cards[i]->SetType(static_cast<TrophyTypeEnum>(
            1 << (static_cast<int>(i) + Lessons::TrophyConst::TrophyTypeBitOffset)));
    if (Screen::ScreenDevice::IsTablet() && _grid != nullptr) {
        _grid->padding.left = static_cast<int>(TabletMargin);
        _grid->padding.right = static_cast<int>(TabletMargin);
    }
}

// ---------------------------------------------------------------------------------------------
// Statistics tab view

void StatTabBehaviour::Awake() {
    // Checks the references the presenter will write through before it is created, so a wiring
    // mistake shows up here and not at some later update.
    const Refs& r = _refs;
    Precondition::CheckNotNull(r.starsUnlocked);
    Precondition::CheckNotNull(r.totalStars);
    Precondition::CheckNotNull(r.packsFinished);
    Precondition::CheckNotNull(r.totalPacks);
    for (auto* text : r.vinylCounts) Precondition::CheckNotNull(text);
    for (auto* bar : r.bars) Precondition::CheckNotNull(bar);
    for (auto* tooltip : r.vinylTooltips) Precondition::CheckNotNull(tooltip);
    Precondition::CheckNotNull(r.scrollRect);
    Precondition::CheckNotNull(r.mainLayout);
    const ProgressServices s = ProgressServices::Ready() ? ProgressServices::Get() : ProgressServices{};
    _tutorialDisplayer = s.tutorialDisplayer;
    // A missing displayer is logged and tolerated: the cards can still be clicked, and the code
    // that uses it checks for null.
    if (!_tutorialDisplayer)
        engine::Log::Error("[StatTabBehaviour] no tutorial displayer; the cards show no tooltip");
    _presenter = std::make_unique<StatTabPresenter>(this, s.statisticsManager);
    // Button i stands for cards[i]. HighlightCard goes the other way with the enum value minus
    // one, so this order and the enum's must stay the same.
    const StatisticCard cards[4] = {StatisticCard::Stars, StatisticCard::SamplePacks, StatisticCard::Vinyls,
                                    StatisticCard::Accuracy};
    for (int i = 0; i < 4; ++i) {
        engine::ui::Button* button = _refs.cardButtons[static_cast<std::size_t>(i)];
        // A tab without one of the buttons still works; that card just cannot be clicked.
        if (button == nullptr) continue;
        const StatisticCard card = cards[i];
        StatTabPresenter* presenter = _presenter.get();
        _clicks.push_back(button->onClick.Scoped([presenter, card] { presenter->OnCardCLicked(card); }));
    }
    const int padding =
        static_cast<int>(Screen::ScreenDevice::IsTablet() ? ScreenPadding_4_3 : ScreenPaddingStandard);
    _refs.mainLayout->padding.left = padding;
    _refs.mainLayout->padding.right = padding;
}

void StatTabBehaviour::Start() {
    _presenter->Start();
}

// The highlight is checked first because the displayer may be showing a tip that is not this
// tab's, and Dismiss would close that one.
void StatTabBehaviour::OnDisable() {
    // The displayer is the app's: a card's tooltip goes with the tab, and never calls back into
    // a tab that is gone.
    if (_presenter && _presenter->highlightedCard() != StatisticCard::None && _tutorialDisplayer)
        _tutorialDisplayer->Dismiss();
}

void StatTabBehaviour::OnDestroy() {
    // The click handlers hold the presenter as a raw pointer, so they go first and no click can
    // reach it during or after its teardown.
    _clicks.clear();
    if (_presenter) _presenter->Destroy();
}

void StatTabBehaviour::Show() {
    TabBehaviour::Show();
    // The layouts are rebuilt after the base Show, so that they are measured with the tab already
    // shown and with the current texts.
    if (_refs.packsLayout) engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(*_refs.packsLayout);
    if (_refs.starsLayout) engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(*_refs.starsLayout);
}

void StatTabBehaviour::DisplayStars(int starsUnlocked, int totalStars) {
    _refs.starsUnlocked->SetText(std::to_string(starsUnlocked));
    _refs.totalStars->SetText(" / " + std::to_string(totalStars));
    // The two labels sit in one row, and going from 9 to 10 stars widens the first. Rebuilding at
    // once moves the total along with it instead of leaving that to a later layout pass.
    if (_refs.starsLayout) engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(*_refs.starsLayout);
}

void StatTabBehaviour::DisplaySamplePacks(int samplePackFinished, int totalSamplePacks) {
    _refs.packsFinished->SetText(std::to_string(samplePackFinished));
    _refs.totalPacks->SetText(" / " + std::to_string(totalSamplePacks));
    if (_refs.packsLayout) engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(*_refs.packsLayout);
}

void StatTabBehaviour::DisplayBronzeUnlocked(int count) {
    _refs.vinylCounts[Bronze]->SetText(std::to_string(count));
}
void StatTabBehaviour::DisplaySilverUnlocked(int count) {
    _refs.vinylCounts[Silver]->SetText(std::to_string(count));
}
void StatTabBehaviour::DisplayGoldUnlocked(int count) {
    _refs.vinylCounts[Gold]->SetText(std::to_string(count));
}
void StatTabBehaviour::DisplayPlatinumUnlocked(int count) {
    _refs.vinylCounts[Platinum]->SetText(std::to_string(count));
}

namespace {
// Keeps a bar's value within 0 to 1: -0.1 becomes 0 and 1.2 becomes 1. NaN fails both comparisons
// and is returned as it came.
float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
}  // namespace

void StatTabBehaviour::DisplayMissPercent(float fraction) {
    _refs.bars[Missed]->SetValue(Clamp01(fraction));
}
void StatTabBehaviour::DisplayEarlyPercent(float fraction) {
    _refs.bars[Early]->SetValue(Clamp01(fraction));
}
void StatTabBehaviour::DisplayLatePercent(float fraction) {
    _refs.bars[Late]->SetValue(Clamp01(fraction));
}
void StatTabBehaviour::DisplayGoodPercent(float fraction) {
    _refs.bars[Good]->SetValue(Clamp01(fraction));
}
void StatTabBehaviour::DisplayPerfectPercent(float fraction) {
    _refs.bars[Perfect]->SetValue(Clamp01(fraction));
}

// Picks the side of the card for the tip and the scroll position that goes with it, scrolls there,
// and then asks the displayer for the tip. Without a displayer the scrolling still happens.
void StatTabBehaviour::HighlightCard(StatisticCard card, const std::string& tipContent) {
    using Tutorial::TutorialTipAlignment;
    const bool tablet = Screen::ScreenDevice::IsTablet();
    TutorialTipAlignment alignment = TutorialTipAlignment::BottomMiddle;
    float arrowOffset = 0;
    engine::ui::Vector2 scroll{1, 1};
    switch (card) {
        case StatisticCard::Stars:
            break;
        case StatisticCard::SamplePacks:
            alignment = tablet ? TutorialTipAlignment::BottomMiddle : TutorialTipAlignment::BottomRight;
            // On a phone this tip is aligned to the card's right, and the arrow is shifted by -80
            // from its usual place. On a tablet it is centred and needs no shift.
            arrowOffset = tablet ? 0.0f : -80.0f;
            break;
        case StatisticCard::Vinyls:
            alignment = TutorialTipAlignment::TopMiddle;
            break;
        case StatisticCard::Accuracy:
            alignment = TutorialTipAlignment::TopMiddle;
            // Accuracy uses the opposite end of the scroll range from the other cards.
            scroll = {0, 0};
            break;
        case StatisticCard::None:
            return;
    }
    // None has already returned, so the lowest card value, 1, maps to index 0.
    const int index = static_cast<int>(card) - 1;
    engine::ui::Button* button = _refs.cardButtons[static_cast<std::size_t>(index)];
    // Scrolling comes before the tip is displayed, so the displayer is handed a button that is
    // already in its final place.
    _refs.scrollRect->SetNormalizedPosition(scroll);
    if (!_tutorialDisplayer) return;
    StatTabPresenter* presenter = _presenter.get();
    _tutorialDisplayer->DisplayTutorial(Tutorial::TutorialDisplayer::TutorialConfig(
                                            button, tipContent, alignment, std::nullopt, 75, arrowOffset),
                                        false, true,
                                        [presenter, card](bool) { presenter->OnCardCLicked(card); });
}

void StatTabBehaviour::UnHighlightCards() {
    ToggleVinylTooltip(false);
    if (_tutorialDisplayer) _tutorialDisplayer->Dismiss();
}

void StatTabBehaviour::ToggleVinylTooltip(bool state) {
    // The tier tooltips are switched together; their texts were set beforehand, in the presenter's
    // Start.
    for (engine::GameObject* tooltip : _refs.vinylTooltips) tooltip->SetActive(state);
}

void StatTabBehaviour::SetBronzeTooltipText(const std::string& text) {
    _refs.vinylTooltipTexts[Bronze]->SetText(text);
}
void StatTabBehaviour::SetSilverTooltipText(const std::string& text) {
    _refs.vinylTooltipTexts[Silver]->SetText(text);
}
void StatTabBehaviour::SetGoldTooltipText(const std::string& text) {
    _refs.vinylTooltipTexts[Gold]->SetText(text);
}
void StatTabBehaviour::SetPlatinumTooltipText(const std::string& text) {
    _refs.vinylTooltipTexts[Platinum]->SetText(text);
}

// ---------------------------------------------------------------------------------------------
// Screen view

void ProgressScreenBehaviour::Awake() {
    // The base Awake runs first. The presenter's constructor then calls straight back into
    // ShowStatTab and ToggleNotificationIcon, so _refs must be filled before this point.
    ScreenBehaviour::Awake();
    const ProgressServices s = ProgressServices::Ready() ? ProgressServices::Get() : ProgressServices{};
    _presenter =
        std::make_unique<ProgressScreenPresenter>(this, s.eventManager, s.amplitudeSender, s.trophyManager);
    ProgressScreenPresenter* presenter = _presenter.get();
    // The lambda holds the presenter as a raw pointer, which is why OnDestroy resets this
    // subscription before anything else.
    _visibilitySubscription = ScopedVisibilityChanged([presenter](const Screen::ScreenVisibilityData& data) {
        presenter->OnViewVisibilityChanged(data.visibility);
    });
    if (auto* b = _refs.statTabButton) _clicks.push_back(b->onClick.Scoped([this] { OnStatTabClick(); }));
    if (auto* b = _refs.trophyTabButton) _clicks.push_back(b->onClick.Scoped([this] { OnTrophyTabClick(); }));
}

void ProgressScreenBehaviour::OnDestroy() {
    _visibilitySubscription.Reset();
    _clicks.clear();
    if (_presenter) _presenter->Destroy();
}

// Brings the labels and both tabs up to date before the base class starts showing the screen, so
// the sizes are settled when it appears. Parts that are not set are skipped.
void ProgressScreenBehaviour::Show(Common::ScreenNavigationEnum origin, TransitionOrientation orientation) {
    for (engine::ui::Graphic* g : {static_cast<engine::ui::Graphic*>(_refs.statLabel),
                                   static_cast<engine::ui::Graphic*>(_refs.trophyLabel)})
        if (g) engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(g->rectTransform());
    if (_refs.trophyTab)
        engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(
            engine::ui::RectTransform::Of(_refs.trophyTab->gameObject()));
    if (_refs.statTab)
        engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(
            engine::ui::RectTransform::Of(_refs.statTab->gameObject()));
    ScreenBehaviour::Show(origin, orientation);
}

// Sets both tabs, both labels and both highlights in one go, so the result does not depend on
// which tab was open before. ShowTrophyTab is its mirror image, and a part added to one needs its
// counterpart in the other.
void ProgressScreenBehaviour::ShowStatTab() {
    _refs.statTab->Show();
    _refs.trophyTab->Hide();
    _refs.statLabel->SetColor(SelectedColor);
    _refs.trophyLabel->SetColor(UnselectedColor);
    _refs.statHighlight->gameObject().SetActive(true);
    _refs.trophyHighlight->gameObject().SetActive(false);
}

void ProgressScreenBehaviour::ShowTrophyTab() {
    _refs.trophyTab->Show();
    _refs.statTab->Hide();
    _refs.trophyLabel->SetColor(SelectedColor);
    _refs.statLabel->SetColor(UnselectedColor);
    _refs.trophyHighlight->gameObject().SetActive(true);
    _refs.statHighlight->gameObject().SetActive(false);
}

void ProgressScreenBehaviour::ToggleNotificationIcon(bool displayState) {
    _refs.notificationIcon->gameObject().SetActive(displayState);
}

// Registers a factory under TemplateName; nothing is built until the template is used. The
// registration has to run before the screen is first asked for by that name.
void ProgressScreenBehaviour::RegisterTemplate() {
    engine::Templates::Register(TemplateName,
                                [](engine::GameObject* parent) { return &Build(parent)->gameObject(); });
}

}  // namespace StompwellScripts::Progress
