/*
 * Runs the save-record dialog as a presenter and a view that call each other through the contract.
 * Widget callbacks go from the view to the presenter, which acts on the recorder in its Pending
 * state and writes the outcome back through the view. Saving is asynchronous: a polling job feeds
 * the loader text while the recorder saves, and OnSaved ends both and moves on to the saved
 * screen. Work that can finish late carries a liveness token, checked before the presenter is
 * touched.
 */
#include "performances/screens/PendingPerformanceScreen.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/kit/Build.h"
#include "foundation/base/Precondition.h"
#include "pad/content/CoverPlaceholder.h"
#include "performances/screens/NameField.h"
#include "performances/screens/PackCover.h"
#include "performances/screens/TabletDialog.h"
#include "platform/os/NativeAlertDialog.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/utils/ui/Palette.h"

namespace StompwellScripts::Performances {

using Common::ScreenNavigationEnum;
using Orvix::Kit::BaseKit::Utils::Precondition;
using Orientation = Screen::ScreenBehaviour::TransitionOrientation;
using State = PerformanceRecorderState;

// ---- presenter --------------------------------------------------------------------------------

PendingPerformancePresenter::PendingPerformancePresenter(PendingPerformanceContract::View* view,
                                                         const PerformanceScreenServices& services)
    : _view(view), _s(services) {
    // The texture displayer is left out of this check on purpose of use: ShowCover accepts a null
    // one and keeps the placeholder.
    Precondition::CheckNotNull("PendingPerformancePresenter", _view, _s.screenManager, _s.recorder, _s.jobs,
                               _s.eventManager, _s.amplitudeSender, _s.sampleManager);
}

// The services may be gone first when the scene goes: the subscription checks this presenter's
// token instead of being removed here.
PendingPerformancePresenter::~PendingPerformancePresenter() = default;

// Guards the user's actions: once a save has moved the recorder to Saving, a late click or name
// change returns at once instead of altering the take.
bool PendingPerformancePresenter::Pending() const {
    return _s.recorder->GetState() == State::Pending;
}

// Fills the view from the recorder's pending take, so a take must be pending before this is
// called. It can run again on a dialog that was shown before, hence the resets of the error line
// and the loader.
void PendingPerformancePresenter::Show() {
    const PendingPerformance& take = _s.recorder->GetPendingPerformance();
    _view->SetImagePackCover(_s.sampleManager->GetSamplePack(take.GetSamplePackId())
                                 ->CoverIdFor(Content::Data::CoverSize::Small, Screen::ScreenDevice::Get()));
    _view->SetTextDuration(_s.recorder->GetTimePendingPerformanceFormat());
    _view->SetInputFieldRecordName(take.GetDisplayName());
    _s.amplitudeSender->SendSaveRecordDisplayed(static_cast<float>(take.GetDuration()));
    // The current state is read directly because the subscription below reports changes, not the
    // state at the time of subscribing.
    _view->SetPreviewIndicator(_s.recorder->IsPlayingPreviewPendingPerformance());
    // Comes after the name is set: setting it raises the field's change, which runs
    // OnInputFieldNameUpdated and could bring the error line up as the dialog opens.
    _view->HideRecordNameNotValid();
    // A second Show without a Hide between keeps the existing subscription, so one change does not
    // update the icon twice.
    if (!_previewSubscription.active())
        _previewSubscription = _s.recorder->OnPendingPerformancePlayerPlayingStateChanged.Scoped(
            [this, liveness = _liveness.Observe()](bool playing) {
                if (liveness.alive()) _view->SetPreviewIndicator(playing);
            });
    // Also makes the panel interactive again, whatever an earlier showing left behind.
    _view->HideLoader();
}

void PendingPerformancePresenter::Hide() {
    if (!_previewSubscription.active()) return;
    _previewSubscription.Reset();
}

void PendingPerformancePresenter::OnPreviewPerformanceClicked() {
    if (!Pending()) return;
    if (_s.recorder->IsPlayingPreviewPendingPerformance())
        _s.recorder->StopPreviewPendingPerformance();
    else
        _s.recorder->StartPreviewPendingPerformance();
}

// Runs at each change of the field, typed or set by code. The recorder decides whether the name is
// valid by accepting or refusing the rename, so the error line follows the text as it is edited.
void PendingPerformancePresenter::OnInputFieldNameUpdated(const std::string& recordName) {
    if (!Pending()) return;
    if (_s.recorder->RenamePendingPerformance(recordName))
        _view->HideRecordNameNotValid();
    else
        _view->ShowRecordNameNotValid();
}

// Does not rename the take itself: the emptied field raises its change, and
// OnInputFieldNameUpdated puts the empty name to the recorder like a typed one.
void PendingPerformancePresenter::OnResetPerformanceNameClicked() {
    if (!Pending()) return;
    _view->SetInputFieldRecordName("");
}

// Order matters: the event needs the take's id and duration, so it is sent before the take is
// deleted, and the preview is stopped while there is still a take to play.
void PendingPerformancePresenter::OnCancelPerformanceClicked() {
    if (!Pending()) return;
    const PendingPerformance& take = _s.recorder->GetPendingPerformance();
    _s.amplitudeSender->SendRecordCancelled();
    _s.eventManager->SendRecordDismissPopup("cancel", take.GetId(), static_cast<float>(take.GetDuration()));
    _s.recorder->StopPreviewPendingPerformance();
    _s.recorder->DeletePendingPerformance();
    _s.screenManager->HidePendingPerformanceScreen(ScreenNavigationEnum::FreePad, Orientation::FadeBottom);
}

// Renames once more with the text handed over at the click, so an invalid name ends here with the
// error line and no save. Otherwise the preview stops, the save starts, and the loader stays up
// until OnSaved.
void PendingPerformancePresenter::OnSavePerformanceClicked(const std::string& recordName) {
    if (!Pending()) return;
    if (!_s.recorder->RenamePendingPerformance(recordName)) {
        _view->ShowRecordNameNotValid();
        return;
    }
    _view->HideRecordNameNotValid();
    _s.recorder->StopPreviewPendingPerformance();
    const PendingPerformance& take = _s.recorder->GetPendingPerformance();
    // Kept as copies because OnSaved runs later and needs them for its events and for opening the
    // saved screen, without going back to the pending take.
    _savedId = take.GetId();
    _savedDuration = static_cast<float>(take.GetDuration());
    _savedPackId = take.GetSamplePackId();
    // The save can finish after the dialog is destroyed; the callback holds its own copy of the
    // token and leaves the presenter alone once it is dead.
    engine::LivenessObserver liveness = _liveness.Observe();
    const bool started = _s.recorder->SavePendingPerformance([this, liveness](bool success) {
        if (liveness.alive()) OnSaved(success);
    });
    if (started) {
        _view->ShowLoader();
        // Cancels the job of an earlier save before the member is overwritten, so two jobs do not
        // write the loader text in turn.
        StopProgress();
        _progressJob = std::make_shared<Orvix::Kit::BaseKit::Async::AsyncJob>(Progress(_liveness.Observe()),
                                                                              [](bool) {});
        _s.jobs->Execute(_progressJob);
        return;
    }
    // The save did not start: the panel is given back to the user and the take can be saved again
    // or cancelled.
    _view->HideLoader();
    StopProgress();
    _view->ShowErrorDuringSaving();
}

// Empties the member before cancelling, so a call that comes back here during Cancel finds nothing
// to do, while the local pointer keeps the job alive until Cancel returns. Without a job it does
// nothing.
void PendingPerformancePresenter::StopProgress() {
    if (!_progressJob) return;
    auto job = std::move(_progressJob);
    _progressJob = nullptr;
    _s.jobs->Cancel(job);
}

// Polls the recorder until it leaves Saving. The token is a parameter so that the coroutine keeps
// its own copy, and it is tested first in the loop condition: after each wait the presenter may be
// gone, and its members must not be read then.
engine::Routine PendingPerformancePresenter::Progress(engine::LivenessObserver liveness) {
    while (liveness.alive() && _s.recorder->GetState() == State::Saving) {
        const float progress = _s.recorder->GetSavingProgress();
        // Ends the polling but not the save: the loader stays up with this text until OnSaved
        // hides it.
        if (progress >= 1.0f) {
            _view->SetLoaderProgressText("100% Loaded");
            co_return;
        }
        // The cast drops the fraction, so 0.456 shows as 45% and 0.999 as 99%; 100% is left to the
        // branch above.
        _view->SetLoaderProgressText(std::to_string(static_cast<int>(progress * 100)) + "% Loaded");
        co_await engine::WaitForSeconds(ProgressWait);
    }
}

// The loader goes down first in either outcome, so that the panel takes input again if the dialog
// stays. The "save" event is sent for a failed save too, with the id and duration kept at the
// click.
void PendingPerformancePresenter::OnSaved(bool success) {
    _view->HideLoader();
    StopProgress();
    _s.eventManager->SendRecordDismissPopup("save", _savedId, _savedDuration);
    if (!success) {
        // The take stays pending: Save again or Cancel.
        _view->ShowErrorDuringSaving();
        return;
    }
    // The dialog is hidden towards the pad before the saved screen is shown, both without a
    // transition, so the second screen takes over directly. The id comes from the copy made at the
    // click.
    _s.screenManager->HidePendingPerformanceScreen(ScreenNavigationEnum::FreePad, Orientation::NoTransition);
    _s.amplitudeSender->SendRecordSaved(_savedPackId);
    _s.screenManager->ShowSavedPerformanceScreen(_savedId, ScreenNavigationEnum::PendingPerformanceScreen,
                                                 Orientation::NoTransition);
}

// ---- view -------------------------------------------------------------------------------------

struct PendingPerformanceScreenParts {
    // Creates the widgets and stores them in the screen's weak references. The handlers capture
    // the screen by reference and test its presenter, because the buttons exist before the first
    // Show creates one.
    static void Build(PendingPerformanceScreen& screen, engine::GameObject* content) {
        using namespace Palette;
        using namespace engine::ui::kit;
        using engine::ui::TextAnchor;
        Picture(*content, "", Scrim, true);
        // Tall enough for the name's error line above the buttons, no more.
        engine::GameObject* panel = Place("Panel", content, {0.5f, 1}, {940, 1160}, {0, -320});
        Picture(*panel, "rounded_rect", Panel, true);
        screen._panel = panel;
        // One group over the whole panel lets ShowLoader and HideLoader switch the input of the
        // buttons and the field together.
        screen._panelGroup = panel->AddComponent<engine::ui::CanvasGroup>();
        engine::ui::Text* title = Label(*Place("Title", panel, {0.5f, 1}, {860, 110}, {0, -40}), 54,
                                        Color::white(), TextAnchor::MiddleCenter, true);
        title->SetText(i18n::Text("save_record_title"));
        title->horizontalOverflow = engine::ui::Text::HorizontalWrapMode::Ellipsis;
        engine::GameObject* cover = Place("Cover", panel, {0.5f, 1}, {380, 380}, {0, -170});
        screen._cover = Picture(*cover, "", Color::white());
        screen._cover->SetSprite(Content::Data::CoverPlaceholder());
        const IconButton preview =
            RoundButton(*Place("Preview", cover, {0.5f, 0.5f}, {150, 150}), Accent, "icon_play");
        preview.button->onClick.Subscribe([&screen] {
            if (screen._presenter) screen._presenter->OnPreviewPerformanceClicked();
        });
        screen._preview = preview.button;
        screen._previewIcon = preview.icon;
        screen._time = Label(*Place("Time", panel, {0.5f, 1}, {600, 70}, {0, -570}), 44, Lavender);
        screen._time->SetText("00:00");
        engine::ui::InputField* field = NameField(panel, {0.5f, 1}, {820, 130}, {0, -680});
        screen._nameField = field;
        field->onValueChanged.Subscribe([&screen](const std::string& text) {
            if (screen._presenter) screen._presenter->OnInputFieldNameUpdated(text);
        });
        // A child of the field, held 20 units in from its right edge, so it moves and scales with
        // the field.
        RoundButton(*Place("ClearName", &field->gameObject(), {1, 0.5f}, {90, 90}, {-20, 0}), Accent,
                    "icon_close")
            .button->onClick.Subscribe([&screen] {
                if (screen._presenter) screen._presenter->OnResetPerformanceNameClicked();
            });
        // The field ends 810 below the panel's top (680 + 130). This line takes 820 to 940, and
        // the buttons begin at 950 (1160 - 60 - 150), so a taller message or field needs a taller
        // panel.
        engine::GameObject* invalid = Place("InvalidName", panel, {0.5f, 1}, {860, 120}, {0, -820});
        Label(*invalid, 40, Danger)->SetText(i18n::Text("record_name_invalid"));
        screen._shake = invalid->AddComponent<ShakeBehaviour>();
        screen._invalidName = invalid;
        invalid->SetActive(false);
        // With the panel 940 wide, this button spans 50 to 450 and the save button 490 to 890,
        // which leaves 40 between them.
        const LabelledButton remove =
            RoundedButton(*Place("Delete", panel, {0, 0}, {400, 150}, {50, 60}), Field, 44, Color::white());
        remove.label->SetText(i18n::Text("record_delete"));
        remove.button->onClick.Subscribe([&screen] {
            if (screen._presenter) screen._presenter->OnCancelPerformanceClicked();
        });
        screen._delete = remove.button;
        const LabelledButton save =
            RoundedButton(*Place("Save", panel, {1, 0}, {400, 150}, {-50, 60}), Accent, 44, Color::white());
        save.label->SetText(i18n::Text("record_save"));
        save.button->onClick.Subscribe([&screen] {
            if (screen._presenter && screen._nameField)
                screen._presenter->OnSavePerformanceClicked(screen._nameField->text());
        });
        screen._save = save.button;
        // Built after the other parts and stretched over the whole panel. As a child of the panel
        // it also follows the panel's place and size on a tablet.
        engine::GameObject* loader = Stretch("Loader", panel);
        Picture(*loader, "rounded_rect", {0.06f, 0.05f, 0.12f, 0.94f}, true);
        engine::GameObject* spinner = Place("Spinner", loader, {0.5f, 0.5f}, {200, 200}, {0, 80});
        Picture(*spinner, "ring", Accent);
        // The dot sits at the top edge of the ring and is its child, so turning the spinner in
        // Update makes it circle.
        Picture(*Place("Dot", spinner, {0.5f, 1}, {44, 44}), "circle", Color::white());
        screen._spinner = spinner;
        screen._loaderText = Label(*Place("Progress", loader, {0.5f, 0.5f}, {800, 100}, {0, -120}), 52,
                                   Color::white(), TextAnchor::MiddleCenter, true);
        screen._loaderText->SetText("0% Loaded");
        screen._loader = loader;
        loader->SetActive(false);
    }
};

// The parts are built after Finish because they are stored in the screen component that Finish
// returns. Awake has therefore already run with empty references.
PendingPerformanceScreen* PendingPerformanceScreen::Build(engine::GameObject* parent) {
    Screen::ScreenSkeleton s = Screen::ScreenSkeleton::Build("PendingPerformanceScreen", parent, 200);
    engine::GameObject* content = s.content;
    PendingPerformanceScreen* screen = s.Finish<PendingPerformanceScreen>();
    PendingPerformanceScreenParts::Build(*screen, content);
    // The base adapted the canvas as the screen woke, before its panel was there.
    screen->CheckResolutionForTablet();
    return screen;
}

void PendingPerformanceScreen::Awake() {
    // Set ahead of the base call, so that the base finds the name in place when it wakes.
    _screenName = ScreenNavigationEnum::PendingPerformanceScreen;
    ScreenBehaviour::Awake();
}

// Destroying the presenter ends its token, so a save or preview callback that arrives afterwards
// does nothing, and handlers of remaining widgets find no presenter.
void PendingPerformanceScreen::OnDestroy() {
    _presenter.reset();
}

// Takes the angle from the clock instead of adding a step per frame, so the speed is one turn a
// second at any frame rate: at 2.25 s the angle is -810 degrees, a quarter turn past two full
// ones.
void PendingPerformanceScreen::Update() {
    if (_loader && _loader->activeSelf() && _spinner)
        engine::ui::RectTransform::Of(*_spinner).SetLocalRotation(-360.0f *
                                                                  static_cast<float>(engine::Time::time()));
}

// Creates the presenter at the first showing and keeps it for later ones. Without services it
// returns before the base call, so nothing appears, and the next Show looks for them again. The
// base shows the screen before the presenter fills it.
void PendingPerformanceScreen::Show(ScreenNavigationEnum origin, TransitionOrientation orientation) {
    if (!_presenter) {
        _services = PerformanceScreenServices::Find();
        if (_services == nullptr) {
            engine::Log::Error("[PendingPerformanceScreen] no performance services: the dialog is not shown");
            return;
        }
        _presenter = std::make_unique<PendingPerformancePresenter>(this, *_services);
    }
    ScreenBehaviour::Show(origin, orientation);
    _presenter->Show();
}

// The presenter is absent if the screen is hidden before it was ever shown with services.
void PendingPerformanceScreen::Hide(ScreenNavigationEnum destination, TransitionOrientation orientation) {
    ScreenBehaviour::Hide(destination, orientation);
    if (_presenter) _presenter->Hide();
}

// Can run before the panel exists, while the screen wakes, so it needs the panel test; Build runs
// the check again once the panel is there. On a growing layout the panel hangs 1200 below the top
// instead of 320.
void PendingPerformanceScreen::AdaptForTablet() {
    ScreenBehaviour::AdaptForTablet();
    if (!_panel || !GrowsForTablet()) return;
    engine::ui::RectTransform::Of(*_panel).SetAnchoredPosition({0, -1200});
    GrowForTablet(_panel.Get());
}

// Despite its name the parameter is the cover id from CoverIdFor, which ShowCover passes to the
// displayer.
void PendingPerformanceScreen::SetImagePackCover(const std::string& coverUrl) {
    ShowCover(_services ? _services->textureDisplayer : nullptr, coverUrl, _cover.Get());
}

void PendingPerformanceScreen::SetTextDuration(const std::string& duration) {
    if (_time) _time->SetText(duration);
}

void PendingPerformanceScreen::SetInputFieldRecordName(const std::string& displayName) {
    if (_nameField) _nameField->SetText(displayName);
}

// The icon shows what a click would do: pause while the preview plays, play while it does not.
void PendingPerformanceScreen::SetPreviewIndicator(bool isPlaying) {
    if (_previewIcon)
        _previewIcon->SetSprite(engine::render::AppSprite(isPlaying ? "icon_pause" : "icon_play"));
}

void PendingPerformanceScreen::ShowErrorDuringSaving() {
    // Held in a member so that the dialog outlives this call; a later failure replaces it.
    _alert = std::make_unique<Orvix::Platform::Os::NativeAlertDialog>(
        i18n::Text("record_save_error_title"), i18n::Text("record_save_error_message"));
    _alert->AddAction(i18n::Text("record_save_error_ok"), nullptr);
    _alert->Show();
}

// Switches the message on before shaking it, since the shake component sits on that same object.
// Each further refused name shakes it again.
void PendingPerformanceScreen::ShowRecordNameNotValid() {
    if (!_invalidName) return;
    _invalidName->SetActive(true);
    if (_shake) _shake->Shake();
}

void PendingPerformanceScreen::HideRecordNameNotValid() {
    if (_invalidName) _invalidName->SetActive(false);
}

// Must be paired with HideLoader: until then the panel group refuses input, the delete button
// included.
void PendingPerformanceScreen::ShowLoader() {
    if (_loader) _loader->SetActive(true);
    if (_panelGroup) _panelGroup->interactable = false;
}

void PendingPerformanceScreen::HideLoader() {
    if (_loader) _loader->SetActive(false);
    if (_panelGroup) _panelGroup->interactable = true;
}

void PendingPerformanceScreen::SetLoaderProgressText(const std::string& percent) {
    if (_loaderText) _loaderText->SetText(percent);
}

// Returns a reference, so a missing label needs a string that outlives the call; the static empty
// one serves for that.
const std::string& PendingPerformanceScreen::loaderText() const {
    static const std::string none;
    return _loaderText ? _loaderText->text() : none;
}

bool PendingPerformanceScreen::PanelTakesInput() const {
    return _panel && engine::ui::CanvasGroup::AllowsInteraction(*_panel);
}

}  // namespace StompwellScripts::Performances
