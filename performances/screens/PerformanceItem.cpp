/*
 * Shows one recorded performance as a row of a recycling list, with playback, seeking, sharing and
 * a way to its edit screen. A presenter receives its data in HandleDataChange, then PrepareView
 * fits a pooled row to the list and attaches it, and AbandonView lets it go. While attached, the
 * row sends clicks to the presenter, which drives the player and writes the state back. The player
 * is shared between rows, so a presenter checks that its own performance is loaded before it shows
 * itself as playing.
 */
#include "performances/screens/PerformanceItem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/kit/Build.h"
#include "pad/content/CoverPlaceholder.h"
#include "performances/screens/PackCover.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/utils/ui/Palette.h"

namespace StompwellScripts::Performances {

namespace {
// In the row's own units: the margin on each side of its panel, and the width its parts need.
constexpr float kRowMargin = 20, kMinRowWidth = 1000;
}  // namespace

using Common::ScreenNavigationEnum;
using Orientation = Screen::ScreenBehaviour::TransitionOrientation;

// ---- presenter --------------------------------------------------------------------------------

// The player and the pooled view may be gone first when the scene goes: the subscription checks
// this presenter's token instead of being removed here, and the view was let go at AbandonView.
PerformanceItemPresenter::~PerformanceItemPresenter() = default;

// A config of another kind, or none, leaves the previous performance and references in place.
void PerformanceItemPresenter::HandleDataChange() {
    auto* config = dynamic_cast<PerformanceItemConfig*>(Config().get());
    if (config == nullptr) return;
    _performance = config->performance;
    _refs = config->referencesPack;
}

// Fits the row before attaching it. A holder without the row view is logged and left unattached,
// so later calls on this presenter find no view and do nothing to it.
void PerformanceItemPresenter::PrepareView(const std::shared_ptr<Orvix::Kit::UIKit::RecyclableEntryConfig>&) {
    engine::GameObject* holder = Holder();
    auto* view = holder ? holder->GetComponent<PerformanceItemViewBehaviour>() : nullptr;
    if (view == nullptr) {
        engine::Log::Error("[PerformanceItem] a pooled holder without its row view");
        return;
    }
    // The row is as wide as the list that holds it (2285 on a tablet).
    if (engine::GameObject* content = holder->parent()) {
        // The row is built with a point anchor, so its size delta is its actual size; the width is
        // replaced and the height kept.
        auto& rect = engine::ui::RectTransform::Of(*holder);
        const float width = engine::ui::RectTransform::Of(*content).rect().width;
        rect.SetSizeDelta({width, rect.sizeDelta().y});
        view->FitWidth(width);
    }
    Attach(view);
}

// The row goes back to its pool and may serve another presenter next, so both links between them
// are cut.
void PerformanceItemPresenter::AbandonView() {
    Detach();
}

// Binds a row and writes all its fields, since a pooled row still shows the performance it held
// before. Detach comes first so that a repeated call drops the old row and subscription; without a
// performance or a player the presenter stays detached.
void PerformanceItemPresenter::Attach(PerformanceItemContract::View* view) {
    Detach();
    if (!_performance || !_refs.player) return;
    _view = view;
    _view->SetPresenter(this);
    _view->SetPerformanceTitle(_performance->GetDisplayName());
    _playerSubscription =
        _refs.player->PlayingStateChanged.Scoped([this, liveness = _liveness.Observe()](bool playing) {
            // The event tells that the player started or stopped, not for which performance. When
            // another row's performance starts, playing is true but IsOwnLoaded is false, so this
            // row goes to its stopped state.
            if (liveness.alive() && _view) SyncPlayingState(IsOwnLoaded() && playing);
        });
    _view->SetPerformanceCreationDate(FormatDate(_performance->GetCreationTimestamp()));
    _view->SetPerformanceDuration(PerformanceUtils::GetTimeFormat(_performance->GetDuration()));
    // Stays empty when the pack is not available, and ShowCover then leaves the placeholder.
    std::string coverId;
    if (_refs.sampleManager && _refs.sampleManager->IsSamplePackAvailable(_performance->GetSamplePackId()))
        coverId = _refs.sampleManager->GetSamplePack(_performance->GetSamplePackId())
                      ->CoverIdFor(Content::Data::CoverSize::Small, Screen::ScreenDevice::Get());
    _view->SetPerformanceCover(coverId, _refs.distantTextureDisplayer);
    _view->SetShareIconForTarget(_refs.deviceTarget == DeviceTarget::Android);
    // The subscription reports later changes only, so a row scrolled back into view during
    // playback takes its state from the player here.
    SyncPlayingState(IsBoundPerformancePlaying());
}

// Unsubscribes, then clears the row's presenter so that its buttons do nothing until the next
// Attach. It can be called with nothing attached, as Attach does at first.
void PerformanceItemPresenter::Detach() {
    _playerSubscription.Reset();
    if (_view) _view->SetPresenter(nullptr);
    _view = nullptr;
}

// Compares the loaded object itself, not its id, so another object with the same data does not
// count as this row's own.
bool PerformanceItemPresenter::IsOwnLoaded() const {
    return _refs.player && _performance && _refs.player->GetLoadedPerformance() == _performance;
}

bool PerformanceItemPresenter::IsBoundPerformancePlaying() const {
    return IsOwnLoaded() && _refs.player->IsPlaying();
}

// Brings icon, slider, labels and time to one state. The player is read only when playing is true,
// which the callers pass only after IsOwnLoaded has found a player; a stopped row goes back to
// time 0.
void PerformanceItemPresenter::SyncPlayingState(bool playing) {
    if (!_view) return;
    _view->SetPlayPauseButtonState(playing);
    _view->SetPerformanceProgressState(playing);
    UpdateProgressAndTime(playing ? _refs.player->GetCurrentTime() : 0.0f);
}

// Time and duration share one unit: 45.9 of 180 sets the bar to 0.255 and passes 45 to the time
// label, as the cast drops the fraction. A duration of 0 gives progress 0 instead of a division by
// zero.
void PerformanceItemPresenter::UpdateProgressAndTime(float time) {
    if (!_view || !_performance) return;
    const int duration = _performance->GetDuration();
    _view->SetPerformanceProgress(duration == 0 ? 0.0f : time / static_cast<float>(duration));
    _view->SetCurrentTime(PerformanceUtils::GetTimeFormat(static_cast<std::int32_t>(time)));
}

void PerformanceItemPresenter::UpdatePerformanceProgressAndTime() {
    if (_refs.player) UpdateProgressAndTime(_refs.player->GetCurrentTime());
}

// A click on the loaded performance toggles it. For another one the player is stopped before the
// load, so that the row that was playing hears of the stop, and then the new performance starts.
void PerformanceItemPresenter::OnPlayPauseButtonClicked() {
    if (!_refs.player || !_performance) return;
    if (IsOwnLoaded()) {
        if (_refs.player->IsPlaying())
            _refs.player->Stop();
        else
            _refs.player->Play();
        return;
    }
    _refs.player->Stop();
    _refs.player->Load(_performance);
    _refs.player->Play();
}

// Turns the slider's share into a time: 0.25 of a duration of 120 seeks to 30. If this performance
// is no longer playing when the drag ends, nothing is sought and the bar is rewritten from the
// player's time.
void PerformanceItemPresenter::OnPerformanceProgressSeek(float progress) {
    if (!_refs.player || !_performance) return;
    if (IsBoundPerformancePlaying()) {
        _refs.player->Seek(static_cast<float>(_performance->GetDuration()) * progress);
        return;
    }
    UpdatePerformanceProgressAndTime();
}

// Playback stops first, so the performance is not still sounding under its edit screen.
void PerformanceItemPresenter::OnMoreActionButtonClicked() {
    if (!_refs.player || !_performance) return;
    _refs.player->Stop();
    _refs.screenManager->ShowEditPerformanceScreen(_performance->GetId(), ScreenNavigationEnum::RecordScreen,
                                                   Orientation::FadeBottom);
}

// Reports the share to both services, one with the performance's id and the other with its pack's,
// then stops playback before handing over the audio file.
void PerformanceItemPresenter::OnShareButtonClicked() {
    if (!_refs.player || !_performance) return;
    _refs.eventManager->SendRecordShared("catalog_my_record", _performance->GetId());
    _refs.amplitudeManager->SendRecordShared(ScreenNavigationEnum::RecordScreen,
                                             _performance->GetSamplePackId());
    _refs.player->Stop();
    PerformanceUtils::SharePerformance(_performance->GetAudioFilePath(), _refs.deviceTarget,
                                       _performance->GetDisplayName());
}

// ---- view -------------------------------------------------------------------------------------

struct PerformanceItemParts {
    // Creates the row's widgets inside the scaled content object. The handlers hold the view and
    // look up its presenter at each click, because a pooled row changes presenters and has none
    // between Detach and Attach.
    static void Build(PerformanceItemViewBehaviour& view, engine::GameObject* row) {
        using namespace Palette;
        using namespace engine::ui::kit;
        using engine::ui::TextAnchor;
        Picture(*row, "rounded_rect", Panel, true);
        engine::GameObject* cover = Place("Cover", row, {0, 0.5f}, {180, 180}, {20, 0});
        view._cover = Picture(*cover, "", Color::white());
        view._cover->SetSprite(Content::Data::CoverPlaceholder());
        const IconButton playPause =
            RoundButton(*Place("PlayPause", cover, {0.5f, 0.5f}, {100, 100}), Accent, "icon_play");
        playPause.button->onClick.Subscribe([&view] {
            if (view._presenter) view._presenter->OnPlayPauseButtonClicked();
        });
        view._playPause = playPause.icon;
        // The name, the times and the progress bar take what the row's width leaves them; the
        // name ends left of the share button (246 to 150 from the right).
        view._title = Label(*Stretch("Title", row, {0, 1}, {1, 1}, {230, -92}, {-262, -22}), 44,
                            Color::white(), TextAnchor::MiddleLeft, true);
        view._title->horizontalOverflow = engine::ui::Text::HorizontalWrapMode::Ellipsis;
        view._date =
            Label(*Place("Date", row, {0, 1}, {300, 50}, {230, -92}), 32, Lavender, TextAnchor::MiddleLeft);
        // The times end left of the share button (246 to 150 from the right), above the progress
        // bar's end.
        view._duration = Label(*Place("Duration", row, {1, 1}, {200, 50}, {-260, -92}), 32, Lavender,
                               TextAnchor::MiddleRight);
        // Takes the same place as the duration label; SetPerformanceProgressState shows one and
        // hides the other, so they do not overlap.
        view._currentTime = Label(*Place("CurrentTime", row, {1, 1}, {200, 50}, {-260, -92}), 32, Accent,
                                  TextAnchor::MiddleRight);
        view._currentTime->gameObject().SetActive(false);
        engine::GameObject* sliderObject = Stretch("Progress", row, {0, 0}, {1, 0}, {230, 24}, {-210, 64});
        Picture(*Stretch("Track", sliderObject, {0, 0.5f}, {1, 0.5f}, {0, -5}, {0, 5}), "rounded_rect_small",
                Field);
        engine::GameObject* fillArea = Stretch("FillArea", sliderObject);
        // Starts with no width; as the slider's fill rectangle it is sized from the slider's
        // value.
        engine::GameObject* fill = Place("Fill", fillArea, {0, 0.5f}, {0, 10});
        Picture(*fill, "rounded_rect_small", Accent);
        auto* slider = sliderObject->AddComponent<engine::ui::Slider>();
        slider->SetFillRect(&engine::ui::RectTransform::Of(*fill));
        // An invisible picture over the slider's whole strip, 40 units high (24 to 64), where the
        // drawn track is 10 high.
        Picture(*sliderObject, "", {0, 0, 0, 0}, true);
        // Seeking is possible only during playback, so SetPerformanceProgressState turns this on
        // and off.
        slider->SetInteractable(false);
        view._slider = sliderObject->AddComponent<Utils::InteractableSlider>();
        PerformanceItemViewBehaviour* self = &view;
        // Seeks once, when the drag ends, and not at each movement. The subscription is kept in
        // the view and dropped in OnDestroy, as the handler holds a plain pointer to it.
        view._slideEnd = view._slider->SlideEnd.Scoped([self] {
            if (self->_presenter && self->_slider && self->_slider->GetSlider())
                self->_presenter->OnPerformanceProgressSeek(self->_slider->GetSlider()->normalizedValue());
        });
        const IconButton share =
            RoundButton(*Place("Share", row, {1, 0.5f}, {96, 96}, {-150, 20}), Accent, "icon_share");
        share.button->onClick.Subscribe([&view] {
            if (view._presenter) view._presenter->OnShareButtonClicked();
        });
        view._shareIcon = share.icon;
        RoundButton(*Place("More", row, {1, 0.5f}, {96, 96}, {-30, 20}), Accent, "icon_menu")
            .button->onClick.Subscribe([&view] {
                if (view._presenter) view._presenter->OnMoreActionButtonClicked();
            });
    }
};

// Makes an outer row in list units and a content object laid out at 1000 by 230 and scaled by k.
// With k = 1.5 the row measures 1500 by 345, and the parts keep their unscaled coordinates.
engine::GameObject* PerformanceItemViewBehaviour::Build(engine::GameObject* parent) {
    // On the upright 4:3 canvas, twice the phone's width, the row and what it holds grow by half,
    // as the tab's empty state does, so that they read as large as on a phone; held in landscape
    // the grown row would not fit the list's height, so it keeps the phone's size.
    const float k = Screen::ScreenDevice::IsTablet() && !Screen::ScreenDevice::IsLandscape() ? 1.5f : 1.0f;
    engine::GameObject* row =
        engine::ui::kit::Place("PerformanceItem", parent, {0.5f, 1}, {1000 * k, 230 * k});
    auto* view = row->AddComponent<PerformanceItemViewBehaviour>();
    engine::GameObject* content = engine::ui::kit::Place("Content", row, {0.5f, 0.5f}, {1000, 230});
    engine::ui::RectTransform::Of(*content).SetLocalScale({k, k, 1});
    PerformanceItemParts::Build(*view, content);
    return row;
}

// Finds the content by the name Build gave it, so the two must match. The scale is divided by,
// hence the return when it is not positive.
void PerformanceItemViewBehaviour::FitWidth(float rowWidth) {
    engine::GameObject* content = gameObject().Find("Content");
    if (!content) return;
    auto& rect = engine::ui::RectTransform::Of(*content);
    const float scale = rect.localScale().x;
    if (scale <= 0) return;
    // The row's width is brought into the content's own units first: 2285 at scale 1.5 gives
    // 1523.3, less 40 for the margins 1483.3. A row of 1020 at scale 1 would give 980 and is
    // raised to 1000, which its parts need.
    rect.SetSizeDelta({std::max(rowWidth / scale - 2 * kRowMargin, kMinRowWidth), rect.sizeDelta().y});
}

// Reaches a presenter only if the row is destroyed while attached; after Detach the pointer is
// null.
void PerformanceItemViewBehaviour::OnDestroy() {
    if (_presenter) _presenter->Destroy();
    _slideEnd.Reset();
}

void PerformanceItemViewBehaviour::SetPerformanceTitle(const std::string& title) {
    if (_title) _title->SetText(title);
}

// A lookup that returns the key itself means the month has no translation, as when month 3 yields
// "date_month_short_3"; an empty name is returned then, so that the raw key does not show up in
// the date.
std::string PerformanceItemPresenter::FormatDate(std::int64_t creationTimestamp) {
    return PerformanceUtils::FormatDate(creationTimestamp, [](int month) {
        const std::string key = "date_month_short_" + std::to_string(month);
        std::string name = i18n::Text(key);
        return name == key ? std::string() : name;
    });
}

void PerformanceItemViewBehaviour::SetPerformanceCreationDate(const std::string& date) {
    if (_date) _date->SetText(date);
}

void PerformanceItemViewBehaviour::SetPerformanceDuration(const std::string& duration) {
    if (_duration) _duration->SetText(duration);
}

void PerformanceItemViewBehaviour::SetPerformanceCover(
    const std::string& coverId, Orvix::Kit::UIKit::DistantTexture::IDistantTextureDisplayer* displayer) {
    ShowCover(displayer, coverId, _cover.Get());
}

void PerformanceItemViewBehaviour::SetPlayPauseButtonState(bool playing) {
    if (_playPause) _playPause->SetSprite(engine::render::AppSprite(playing ? "icon_pause" : "icon_play"));
}

void PerformanceItemViewBehaviour::SetPerformanceProgress(float progress) {
    // Leaves the bar alone while the user drags it, or the half-second update would pull it away
    // from the finger.
    if (!_slider || !_slider->GetSlider() || _slider->IsSliding()) return;
    _slider->GetSlider()->SetNormalizedValue(progress);
}

// Playing makes the slider usable, swaps the duration for the current time and starts the updates.
// A repeated call with true keeps the running routine instead of starting a second one, and false
// stops it.
void PerformanceItemViewBehaviour::SetPerformanceProgressState(bool active) {
    if (!_slider || !_slider->GetSlider()) return;
    _slider->GetSlider()->SetInteractable(active);
    if (_currentTime) _currentTime->gameObject().SetActive(active);
    if (_duration) _duration->gameObject().SetActive(!active);
    if (active && !_progress.IsRunning()) _progress = StartRoutine(Progress());
    if (!active) _progress.Stop();
}

void PerformanceItemViewBehaviour::SetCurrentTime(const std::string& currentTime) {
    if (_currentTime) _currentTime->SetText(currentTime);
}

void PerformanceItemViewBehaviour::SetShareIconForTarget(bool android) {
    if (_shareIcon) _shareIcon->SetSprite(engine::render::AppSprite(android ? "icon_share" : "icon_export"));
}

// Loops until SetPerformanceProgressState stops it. It waits before the first update because
// SyncPlayingState has just written the time, and tests the presenter on each pass, since Detach
// clears it without stopping the routine.
engine::Routine PerformanceItemViewBehaviour::Progress() {
    while (true) {
        co_await engine::WaitForSeconds(0.5);
        if (_presenter) _presenter->UpdatePerformanceProgressAndTime();
    }
}

}  // namespace StompwellScripts::Performances
