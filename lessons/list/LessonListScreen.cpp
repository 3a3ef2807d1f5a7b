/*
 * Shows the lessons of the current sample pack as a recycled list under a pack header, and leads
 * from there back to the pads or into a lesson. The presenter decides what to show and handles
 * visibility changes and taps; the screen is its view, owning the recycler, the header and the row
 * entries. Filling starts only once the start routine has finished and a show has been asked for,
 * then runs header, rows, display, tooltip in that order, because later steps rely on the header
 * being entry 0. Taps travel from a row's config through the screen to the presenter, which calls
 * the screen and lesson managers. Hiding leaves the entries in place for a delay before they are
 * detached, and a new show cancels that.
 */
#include "lessons/list/LessonListScreen.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/ui/kit/Build.h"
#include "foundation/base/Precondition.h"
#include "lessons/ui/Scores.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/screens/PlaceholderScreen.h"
#include "shell/utils/ui/Palette.h"

namespace StompwellScripts::Lessons {

using engine::ui::RectTransform;
using Orvix::Kit::BaseKit::Utils::Precondition;
using Orvix::Kit::UIKit::EntryType;
using Orvix::Kit::UIKit::HolderTemplate;
using Orientation = ScreenBehaviour::TransitionOrientation;
using Visibility = ScreenBehaviour::Visibility;

// ---- presenter

LessonListPresenter::LessonListPresenter(LessonListView* view, LessonScreenServices& services)
    : _view(view), _services(services) {
    // These services are used without a null test later on. The toast manager is not among them,
    // since OnLockedLessonClicked tests it itself.
    Precondition::CheckNotNull(_view);
    Precondition::CheckNotNull(_services.sampleManager);
    Precondition::CheckNotNull(_services.lessonManager);
    Precondition::CheckNotNull(_services.screenManager);
    Precondition::CheckNotNull(_services.eventManager);
    Precondition::CheckNotNull(_services.amplitudeSender);
    Precondition::CheckNotNull(_services.globalInputManager);
    Precondition::CheckNotNull(_services.featureDiscoveryManager);
    Precondition::CheckNotNull(_services.interstitialManager);
    Precondition::CheckNotNull(_services.bannerManager);
    Precondition::CheckNotNull(_services.previewManager);
    Precondition::CheckNotNull(_services.samplePackManager);
}

// The pack is fetched before its lessons, so when only GetLessons throws, the pack is already set
// and lessons still points to the empty list: the header appears with a total of 0.
void LessonListPresenter::SetupScreen() {
    const std::string packId = _services.sampleManager->GetCurrentSamplePackId();
    static const LessonList kNoLessons;
    const LessonList* lessons = &kNoLessons;
    try {
        _samplePack = _services.sampleManager->GetSamplePack(packId);
        lessons = &_services.samplePackManager->GetLessons(packId);
    } catch (const std::exception& e) {
        // A pack whose data is gone still shows its header, with no rows.
        engine::Log::Error(std::string("[LessonListPresenter] no lessons for pack ") + packId + ": " +
                           e.what());
    }
    if (!_samplePack) return;
    if (lessons->empty())
        engine::Log::Warning("[LessonListPresenter] the pack " + packId + " has no lessons");
    // The list must stay at the top when the video tooltip is about to appear, since the video is
    // in the header and centring on a later lesson would scroll it away.
    const bool cancelAutoCenter = ShouldShowVideo();
    // The order matters: PrepareDetails empties the recycler and adds the header, PrepareLessons
    // appends the rows after it, and DisplayList scrolls by an index that counts the header.
    _view->PrepareDetails(_samplePack, *lessons);
    _view->PrepareLessons(*lessons);
    _view->DisplayList(packId, cancelAutoCenter);
}

// Runs after SetupScreen, which sets the pack tested here and creates the header that the tooltip
// follows.
void LessonListPresenter::ManageTutorialTooltips() {
    if (ShouldShowVideo()) ShowVideoTooltip(Feature::PlayVideo, VideoTooltipKey);
}

// True only while the default pack is open and its video is still to be discovered. PrepareDetails
// chooses the video header from the pack ids alone, so that header remains after discovery while
// the tooltip no longer opens.
bool LessonListPresenter::ShouldShowVideo() const {
    return _samplePack && _samplePack->Id == _services.defaultSamplePackId &&
           _services.defaultSamplePackId == "Devevuz" &&
           _services.featureDiscoveryManager->GetDiscoveryState(Feature::PlayVideo) ==
               DiscoveryState::ToDiscover;
}

// Each known visibility returns from its own case, so the throw at the end is reached only by a
// value outside the four.
void LessonListPresenter::OnViewVisibilityChanged(const Screen::ScreenVisibilityData& data) {
    const std::string packId = _samplePack ? _samplePack->Id : std::string();
    switch (data.visibility) {
        case Visibility::Showing:
            _services.bannerManager->Show();
            return;
        case Visibility::Shown:
            _services.amplitudeSender->SendSamplePackDetailDisplayed(_view->GetOriginDetail(), packId);
            _services.eventManager->SendSamplePackDetailDisplayed(_view->GetOriginDetail(), packId);
            // Back presses are listened for from Shown until Hiding, so presses during the
            // transitions do not reach this screen.
            _services.globalInputManager->AddOnBackPressedListeners(
                this, GlobalInput::GlobalInputManager::Priority::NavigationBack);
            _services.amplitudeSender->SendLessonListOpened();
            return;
        case Visibility::Hiding:
            _services.previewManager->StopPreview();
            _services.globalInputManager->RemoveOnBackPressedListeners(this);
            return;
        case Visibility::Hidden:
            _services.amplitudeSender->SendSamplePackDetailDismiss(data.destination, packId);
            _services.eventManager->SendSamplePackDetailDismiss(data.destination, packId);
            // With the pack cleared, ShouldShowVideo is false until the next SetupScreen loads
            // one.
            _samplePack = nullptr;
            return;
    }
    throw engine::ArgumentOutOfRangeException("visibility is out of range", "visibility");
}

// The system's back press comes straight to the presenter, so it gives no haptic, unlike the
// on-screen button, which goes through LessonListScreen::OnBackClicked.
bool LessonListPresenter::OnBackPressed() {
    OnBackClicked();
    return true;
}

void LessonListPresenter::OnBackClicked() {
    _services.sampleManager->PlaySample(Audio::ApplicationSoundUI::PlayerClose);
    HideVideoTooltip();
    _services.screenManager->ShowPadScreen(ScreenNavigationEnum::LessonList,
                                           static_cast<int>(PadScreenArrivedFromDetail::LessonList),
                                           Orientation::Left, false);
    _services.screenManager->HideLessonsScreen(ScreenNavigationEnum::FreePad, Orientation::Right);
}

// The very first lesson start skips the interstitial and is marked as discovered before launching,
// so the next tap takes the other path.
void LessonListPresenter::OnLessonClicked(const LessonPtr& lesson) {
    if (!lesson) return;
    FeatureDiscoveryManager& discovery = *_services.featureDiscoveryManager;
    if (discovery.GetDiscoveryState(Feature::StartLesson) == DiscoveryState::ToDiscover) {
        discovery.MarkFeatureAsDiscovered(Feature::StartLesson);
        LaunchLesson(lesson);
        return;
    }
    // The launch waits for the callback and ignores its flag, so the lesson starts whatever the
    // interstitial reports. The lambda holds its own shared pointer, which keeps the lesson alive
    // even if the row is recycled meanwhile.
    _services.interstitialManager->ShowInterstitialIfAppropriate(
        Common::ButtonNavigationEnum::LessonListLessonSelected,
        [this, lesson](bool) { LaunchLesson(lesson); });
}

void LessonListPresenter::OnLockedLessonClicked(const LessonPtr& lesson) {
    if (!lesson || !_services.toastManager || i18n::LocalizationManager::LoadedLanguage().empty()) return;
    // LessonIndex counts from 0, so it equals the previous lesson's number counted from 1: for
    // index 3, the fourth lesson, "{0}" becomes "3". A text without the placeholder is shown
    // unchanged.
    std::string text = i18n::LocalizationManager::GetLocalizedValue("lesson_locked_toast");
    // The lesson before it, numbered from 1.
    if (auto at = text.find("{0}"); at != std::string::npos)
        text.replace(at, 3, std::to_string(lesson->LessonIndex));
    // Low on the screen: at the top it would hide the back button for its four seconds.
    _services.toastManager->ShowBottomToast(text);
}

// Reached directly for the first start and from the interstitial callback otherwise. The pad
// screen is requested and this list dismissed before the lesson starts.
void LessonListPresenter::LaunchLesson(const LessonPtr& lesson) {
    _services.screenManager->ShowPadScreen(ScreenNavigationEnum::LessonList,
                                           static_cast<int>(PadScreenArrivedFromDetail::LessonList),
                                           Orientation::NoTransition, false);
    _services.screenManager->HideLessonsScreen(ScreenNavigationEnum::LessonPad, Orientation::Right);
    _services.lessonManager->StartLesson(lesson, ScreenNavigationEnum::LessonList, std::nullopt);
}

// Covers a screen destroyed while still shown, when Hiding has not removed the listener.
void LessonListPresenter::Destroy() {
    _services.globalInputManager->RemoveOnBackPressedListeners(this);
}

// ---- view

void LessonListScreen::Awake() {
    _screenName = ScreenNavigationEnum::LessonList;
    ScreenBehaviour::Awake();
    // The recycler is the one part the screen cannot work without; the back button, tooltip,
    // scroll and list are each tested before use.
    Precondition::CheckNotNull(_parts.recycler);
    if (_parts.backButton) _backClick = _parts.backButton->onClick.Scoped([this] { OnBackClicked(); });
    // The list holds still under the tooltip.
    if (_parts.videoTooltip)
        _tooltipVisibility = _parts.videoTooltip->OnVideoTooltipVisibilityChange.Scoped([this](bool visible) {
            if (_parts.scroll) _parts.scroll->vertical = !visible;
        });
}

void LessonListScreen::Start() {
    // The screen is passed as a parameter, not captured: a coroutine's parameters are copied into
    // its frame, while a lambda's captures die with the temporary closure at the first suspension.
    StartRoutine([](LessonListScreen* self) -> engine::Routine {
        while (!LessonScreenServices::Ready()) co_await engine::WaitForNextFrame{};
        self->_presenter = std::make_unique<LessonListPresenter>(self, LessonScreenServices::Get());
        self->_visibility = self->ScopedVisibilityChanged([self](const Screen::ScreenVisibilityData& data) {
            self->_presenter->OnViewVisibilityChanged(data);
        });
        // The list measures its window once: the screen made this frame is laid out first.
        engine::ui::Canvas::ForceUpdateCanvases();
        // Stays null until the services are ready, which is why hiding and destruction test it
        // before detaching entries.
        self->_recyclerView = &self->_parts.recycler->LetMeTalkToYourManager();
        const bool tablet = self->IsTablet();
        // Each entry kind gets its own template, so a pooled plain header is not reused for the
        // video one. The tablet flag is read once here and fixed for all views built later.
        self->_recyclerView->Configure(std::vector<std::pair<EntryType, HolderTemplate>>{
            {EntryType::Of<SamplePackDetailsPresenter>(),
             HolderTemplate::Built(
                 [tablet](engine::GameObject* p) { return BuildPackHeader(p, false, tablet); })},
            {EntryType::Of<SamplePackDetailsVideoPresenter>(),
             HolderTemplate::Built(
                 [tablet](engine::GameObject* p) { return BuildPackHeader(p, true, tablet); })},
            {EntryType::Of<LessonListItemPresenter>(),
             HolderTemplate::Built([tablet](engine::GameObject* p) { return BuildLessonRow(p, tablet); })},
        });
        // Set only after the recycler is configured, because from here on CheckReady may add
        // entries to it.
        self->_started = true;
        // A show that came before the start: its first visibility changes went unheard.
        if (self->GetCurrentVisibility() == Visibility::Shown)
            self->_presenter->OnViewVisibilityChanged({ScreenNavigationEnum::None, ScreenNavigationEnum::None,
                                                       ScreenNavigationEnum::LessonList, Visibility::Shown});
        self->CheckReady();
    }(this));
}

// Liveness ends first, so a row callback that fires during or after the teardown does nothing. The
// entries are then detached from the recycler before the screen drops its own references to them.
void LessonListScreen::OnDestroy() {
    _liveness.End();
    if (_recyclerView) _recyclerView->DetachAllEntries();
    _rows.clear();
    _header.reset();
    if (_presenter) {
        _presenter->Destroy();
        _visibility.Reset();
    }
    _backClick.Reset();
    _tooltipVisibility.Reset();
}

// Called from both the start routine and Show; whichever comes second does the filling. Neither
// flag is cleared here, so a later Show refills the list at once with the current pack and scores.
void LessonListScreen::CheckReady() {
    if (!_started || !_showAsked) return;
    _presenter->SetupScreen();
    _presenter->ManageTutorialTooltips();
}

void LessonListScreen::Show(ScreenNavigationEnum origin, Screen::PadScreenArrivedFromDetail originDetail,
                            TransitionOrientation orientation) {
    // Without this, the emptying scheduled by a recent Hide would detach the entries of the list
    // now being shown.
    _pendingHide.Stop();
    // Stored before the base Show, since the presenter asks for the origin detail when the screen
    // becomes Shown.
    _originDetail = static_cast<PadScreenArrivedFromDetail>(originDetail);
    ScreenBehaviour::Show(origin, orientation);
    _showAsked = true;
    CheckReady();
}

void LessonListScreen::Show(ScreenNavigationEnum origin, TransitionOrientation orientation) {
    Show(origin, static_cast<int>(PadScreenArrivedFromDetail::Unspecified), orientation);
}

void LessonListScreen::Hide(ScreenNavigationEnum destination, TransitionOrientation orientation) {
    ScreenBehaviour::Hide(destination, orientation);
    // Keeps a single emptying pending, with its delay counted from the latest Hide.
    _pendingHide.Stop();
    _pendingHide = StartRoutine(EmptyLater());
}

// The delay keeps the rows visible while the screen leaves. The recycler may still be null if the
// screen was hidden before its start routine finished.
engine::Routine LessonListScreen::EmptyLater() {
    co_await engine::WaitForSeconds{DelayBeforeEmptying};
    if (_recyclerView) _recyclerView->DetachAllEntries();
    _rows.clear();
    _header.reset();
}

void LessonListScreen::AdaptForTablet() {
    ScreenBehaviour::AdaptForTablet();
    if (!_parts.list) return;
    // Centred with a fixed width, stretched in height. In a parent 1000 high with a bar of 100,
    // the size delta of -100 gives a height of 900, and the top pivot at -100 puts the upper edge
    // just under the bar and the lower edge at the parent's bottom.
    _parts.list->SetAnchors({0.5f, 0}, {0.5f, 1});
    _parts.list->SetPivot({0.5f, 1});
    // Under the top bar, which the template keeps at the screen's top.
    _parts.list->SetSizeDelta({ListWidthOnTablet, -TopBarHeight});
    _parts.list->SetAnchoredPosition({0, -TopBarHeight});
}

// Must come before PrepareLessons: it detaches every earlier entry, rows included, and makes the
// header entry 0.
void LessonListScreen::PrepareDetails(const std::shared_ptr<const Content::Data::SamplePack>& samplePack,
                                      const LessonList& lessons) {
    LessonScreenServices& services = LessonScreenServices::Get();
    _recyclerView->DetachAllEntries();
    _rows.clear();
    int stars = 0, completed = 0;
    for (const auto& lesson : lessons) {
        // Stars follow the best score and completion is asked separately, so a lesson can add
        // stars without counting as completed.
        stars += StarsOf(services.lessonManager->GetBestScore(lesson->Id));
        if (services.lessonManager->IsLessonComplete(lesson->Id)) ++completed;
    }
    auto config = std::make_shared<SamplePackDetailsConfig>();
    config->SamplePack = samplePack;
    // The field named for unlocked lessons carries the number of completed ones.
    config->UnlockedLessonsCount = completed;
    config->TotalLessonsCount = static_cast<int>(lessons.size());
    config->UnlockedStarsCount = stars;
    config->TotalStarsCount = static_cast<int>(lessons.size()) * LessonConstants::NumberOfMaxStarsPerLesson;
    config->References = {services.coverPlaceholder, services.textureDisplayer, services.previewManager};
    const bool video = services.defaultSamplePackId == "Devevuz" && samplePack->Id == "Devevuz";
    const EntryType kind = video ? EntryType::Of<SamplePackDetailsVideoPresenter>()
                                 : EntryType::Of<SamplePackDetailsPresenter>();
    // The cast holds for both kinds, as the video presenter derives from the plain one.
    _header = std::dynamic_pointer_cast<SamplePackDetailsPresenter>(_recyclerView->AddEntry(kind, config));
}

void LessonListScreen::PrepareLessons(const LessonList& lessons) {
    LessonScreenServices& services = LessonScreenServices::Get();
    // The callbacks live in the row configs, which others may hold longer than this screen, so
    // each checks the observer before touching it.
    engine::LivenessObserver liveness = _liveness.Observe();
    auto clicked = [this, liveness](const LessonPtr& lesson) {
        if (liveness.alive()) OnLessonClickedAction(lesson);
    };
    auto locked = [this, liveness](const LessonPtr& lesson) {
        if (liveness.alive() && _presenter) _presenter->OnLockedLessonClicked(lesson);
    };
    std::vector<std::shared_ptr<RecyclableEntryConfig>> configs;
    for (std::size_t i = 0; i < lessons.size(); ++i) {
        auto config = std::make_shared<LessonListItemConfig>();
        config->Lesson = lessons[i];
        config->Position = static_cast<int>(i);
        config->ClickAction = clicked;
        config->LockedClickAction = locked;
        config->ReferencePack = {services.lessonManager, services.samplePackManager,
                                 services.featureDiscoveryManager, services.sampleManager};
        configs.push_back(std::move(config));
    }
    _rows.clear();
    // Rows are kept in lesson order, so the front one is the first lesson, as
    // Get1stLessonButtonReference expects.
    for (const auto& entry :
         _recyclerView->AddMultipleEntries(EntryType::Of<LessonListItemPresenter>(), configs))
        _rows.push_back(std::dynamic_pointer_cast<LessonListItemPresenter>(entry));
}

// A latest lesson of 4 is entry 5, one further because of the header. With 0 or less the list
// stays at the top, where the header and first lesson already are.
void LessonListScreen::DisplayList(const std::string& samplePackId, bool cancelAutoCenter) {
    const int latest = LessonScreenServices::Get().lessonManager->GetLatestPlayableLesson(samplePackId);
    _recyclerView->StartDisplay();
    // Entry 0 is the header.
    if (latest > 0 && !cancelAutoCenter) _recyclerView->CenterOnEntry(latest + 1, true);
}

// The header entry is the tooltip's source of video events, passed as a plain pointer that the
// screen continues to own.
void LessonListScreen::ShowVideoTooltip(Feature feature, const std::string& key) {
    if (!_parts.videoTooltip) return;
    _parts.videoTooltip->Show(feature, _header.get(), key);
}

void LessonListScreen::HideVideoTooltip() {
    if (_parts.videoTooltip) _parts.videoTooltip->Hide();
}

// Null when there are no rows or the first row has no view bound, as when it is scrolled off
// screen.
engine::ui::Button* LessonListScreen::Get1stLessonButtonReference() const {
    if (_rows.empty() || !_rows.front()) return nullptr;
    auto* view = dynamic_cast<LessonListItemViewBehaviour*>(_rows.front()->view());
    return view ? view->parts().launchButton : nullptr;
}

// Ignored until the start routine has created the presenter. Haptics are optional.
void LessonListScreen::OnBackClicked() {
    if (!_presenter) return;
    if (auto* haptics = LessonScreenServices::Get().hapticsManager)
        haptics->Haptic(Haptics::HapticType::LightImpact);
    _presenter->OnBackClicked();
}

void LessonListScreen::OnLessonClickedAction(const LessonPtr& lesson) {
    if (_presenter) _presenter->OnLessonClicked(lesson);
}

engine::GameObject* BuildLessonListScreen(engine::GameObject* parent) {
    using namespace Palette;
    using namespace engine::ui::kit;
    Screen::ScreenSkeleton s = Screen::ScreenSkeleton::Build("LessonListScreen", parent, 40);
    Picture(*s.content, "", Night, true);
    engine::GameObject* top =
        Stretch("TopBar", s.content, {0, 1}, {1, 1}, {0, -LessonListScreen::TopBarHeight}, {0, 0});
    engine::GameObject* back = Place("Back", top, {0, 0.5f}, {120, 120}, {30, 0});
    LessonListScreen::Parts parts;
    parts.backButton = Clickable(*back, Picture(*back, "circle", Alpha(Accent, 0.25f), true));
    Picture(*Stretch("Icon", back, {0, 0}, {1, 1}, {30, 30}, {-30, -30}), "icon_back",
            engine::ui::Color::white());

    engine::GameObject* list =
        Stretch("List", s.content, {0, 0}, {1, 1}, {30, 0}, {-30, -LessonListScreen::TopBarHeight});
    parts.list = &RectTransform::Of(*list);
    engine::GameObject* view = Stretch("RecyclerView", list);
    // The viewport takes the drags over its whole area.
    Picture(*view, "", Alpha(Night, 0), true);
    auto* mask = view->AddComponent<engine::ui::RectMask2D>();
    auto* scroll = view->AddComponent<engine::ui::ScrollRect>();
    scroll->horizontal = false;
    scroll->vertical = true;
    RectTransform* content = engine::ui::CreateRect("Content", &RectTransform::Of(*view));
    // Anchored to the viewport's top edge across its full width, with no height of its own at
    // first.
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0, 1});
    content->SetSizeDelta({0, 0});
    scroll->SetContent(content);
    Orvix::Kit::UIKit::RecyclerViewBehaviour::Settings settings;
    settings._direction = engine::ui::Axis::Vertical;
    settings._margin = 10;
    settings._endMargin = LessonListScreen::ListEndMargin;
    settings._mask = mask;
    settings._scrollRect = scroll;
    parts.recycler = view->AddComponent<Orvix::Kit::UIKit::RecyclerViewBehaviour>(settings);
    parts.scroll = scroll;
    // Over the list, leaving its video strip at the top uncovered.
    parts.videoTooltip = Tutorial::VideoTooltipView::Build(list, [] {
        return LessonScreenServices::Ready() ? LessonScreenServices::Get().featureDiscoveryManager : nullptr;
    });
    return &s.Finish<LessonListScreen>(parts)->gameObject();
}

void RegisterLessonListTemplate() {
    engine::Templates::Register(Screen::ScreenTemplateNames::LessonList,
                                [](engine::GameObject* parent) { return BuildLessonListScreen(parent); });
}

}  // namespace StompwellScripts::Lessons
