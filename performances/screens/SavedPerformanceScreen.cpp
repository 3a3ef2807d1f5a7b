/*
 * Drives the dialogs around a saved recording: preview and share, rename, the actions menu and
 * deletion. Presenters hold the logic and reach their screen at most through a view interface or
 * callbacks. The screens derive from BoundScreen, which makes the presenter from the scene's
 * services, passes it the performance id and then shows it. The id has to be bound before Show, or
 * the saved, rename and delete presenters throw. A failed rename or deletion keeps its dialog open
 * with a message; success hides it through the screen manager. Template names lead to the builders
 * at the end.
 */
#include "performances/screens/SavedPerformanceScreen.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/kit/Build.h"
#include "foundation/base/Precondition.h"
#include "pad/content/CoverPlaceholder.h"
#include "performances/screens/NameField.h"
#include "performances/screens/PackCover.h"
#include "performances/screens/PendingPerformanceScreen.h"
#include "performances/screens/TabletDialog.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/navigation/ButtonNavigationEnum.h"
#include "shell/screens/PlaceholderScreen.h"
#include "shell/utils/ui/Palette.h"

namespace StompwellScripts::Performances {

using Common::ScreenNavigationEnum;
using Orvix::Kit::BaseKit::Utils::Precondition;
using Orientation = Screen::ScreenBehaviour::TransitionOrientation;

namespace {

// Turns a missing record into an exception with the caller's message, so a presenter that binds
// through here holds a real performance afterwards.
PerformancePtr Listed(const PerformanceScreenServices& s, const std::string& id, const std::string& message) {
    PerformancePtr performance = s.repository->GetPerformanceById(id);
    if (!performance) throw engine::Exception(message);
    return performance;
}

// Guards the handlers that read the performance: a screen shown or clicked before a successful
// bind throws here instead of following a null pointer.
void RequireBound(const PerformancePtr& performance) {
    if (!performance) throw engine::Exception("You have not bound performance!");
}

std::string CoverOf(const PerformanceScreenServices& s, const Performance& performance) {
    return s.sampleManager->GetSamplePack(performance.GetSamplePackId())
        ->CoverIdFor(Content::Data::CoverSize::Small, Screen::ScreenDevice::Get());
}

}  // namespace

// ---- saved-record screen ---------------------------------------------------------------------

SavedPerformancePresenter::SavedPerformancePresenter(SavedPerformanceContract::View* view,
                                                     const PerformanceScreenServices& services)
    : _view(view), _s(services) {
    // The texture displayer is not in this list because it may be null: the cover then keeps its
    // placeholder. The presenter itself never touches it, only the view does.
    Precondition::CheckNotNull("SavedPerformancePresenter", _view, _s.screenManager, _s.repository, _s.player,
                               _s.eventManager, _s.amplitudeSender, _s.interstitialManager, _s.sampleManager);
}

// The player may be gone first when the scene goes: the subscription checks this presenter's
// token instead of being removed here.
SavedPerformancePresenter::~SavedPerformancePresenter() = default;

void SavedPerformancePresenter::BindPerformance(const std::string& performanceId) {
    // An unknown id throws before the assignment, so the performance bound earlier stays in place.
    _performance = Listed(_s, performanceId, "Performance not found with this id : " + performanceId);
}

// Fills the view, loads the player and then listens to it. The order matters on the first show:
// what Load raises comes before the subscription exists, and the final call puts the icon on play
// whatever happened in between.
void SavedPerformancePresenter::Show() {
    RequireBound(_performance);
    _view->SetImagePackCover(CoverOf(_s, *_performance));
    _view->SetTextDuration(PerformanceUtils::GetTimeFormat(_performance->GetDuration()));
    _view->SetPerformanceName(_performance->GetDisplayName());
    _s.player->Load(_performance);
    // A second Show without a Hide keeps the running subscription, so the indicator is not updated
    // twice for one change.
    if (!_playerSubscription.active())
        _playerSubscription =
            _s.player->PlayingStateChanged.Scoped([this, liveness = _liveness.Observe()](bool playing) {
                if (!liveness.alive()) return;
                // Only about this performance, once loaded: the early true of a load is not shown.
                PerformancePtr loaded = _s.player->GetLoadedPerformance();
                // The player is shared with other screens, so its events may concern another
                // recording. Ids are compared rather than pointers, so two objects for the same
                // record still match.
                if (loaded && _performance && loaded->GetId() == _performance->GetId())
                    _view->SetPreviewIndicator(playing);
            });
    _view->SetPreviewIndicator(false);
}

// Drops only the subscription; the next Show makes a new one. Stopping playback is left to the
// close and share handlers.
void SavedPerformancePresenter::Hide() {
    if (!_playerSubscription.active()) return;
    _playerSubscription.Reset();
}

// The icon is not touched here. It changes when the player reports its new state through
// PlayingStateChanged, so the two cannot disagree if a call has no effect.
void SavedPerformancePresenter::OnPreviewPerformanceClicked() {
    if (_s.player->IsPlaying())
        _s.player->Pause();
    else
        _s.player->Play();
}

void SavedPerformancePresenter::OnCloseClicked() {
    // Stopped before the advert is asked for, so the recording does not play under it.
    _s.player->Stop();
    engine::LivenessObserver liveness = _liveness.Observe();
    // The screen is hidden in the callback, which ignores its flag: the dialog closes whether or
    // not an advert was shown. The callback may come after the scene has gone, so it checks the
    // presenter's token before using any member.
    _s.interstitialManager->ShowInterstitialIfAppropriate(
        Common::ButtonNavigationEnum::SavedPerformanceQuit, [this, liveness](bool) {
            if (!liveness.alive()) return;
            _s.screenManager->HideSavedPerformanceScreen(ScreenNavigationEnum::FreePad,
                                                         Orientation::FadeBottom);
        });
}

void SavedPerformancePresenter::OnSharePerformanceClicked() {
    RequireBound(_performance);
    // Playback ends before the share is opened. Both events are sent before it too, so they count
    // the request and not its outcome; one carries the performance's id, the other the id of its
    // sample pack.
    _s.player->Stop();
    _s.eventManager->SendRecordShared("pop_up", _performance->GetId());
    _s.amplitudeSender->SendRecordShared(ScreenNavigationEnum::SavedPerformanceScreen,
                                         _performance->GetSamplePackId());
    PerformanceUtils::SharePerformance(_performance->GetAudioFilePath(), _s.deviceTarget,
                                       _performance->GetDisplayName());
}

// ---- rename ----------------------------------------------------------------------------------

RenamePerformancePresenter::RenamePerformancePresenter(RenamePerformanceContract::View* view,
                                                       const PerformanceScreenServices& services)
    : _view(view), _s(services) {
    Precondition::CheckNotNull("RenamePerformancePresenter", _view, _s.screenManager, _s.repository,
                               _s.player, _s.eventManager, _s.sampleManager);
}

// Cover, duration and player are set up at the bind, unlike on the saved screen, which does this
// in Show. The view must therefore already be built when the id arrives.
void RenamePerformancePresenter::BindPerformance(const std::string& performanceId) {
    _performance = Listed(_s, performanceId, "Performance not found with this id : " + performanceId);
    _s.player->Load(_performance);
    _view->SetCover(CoverOf(_s, *_performance));
    _view->SetDuration(PerformanceUtils::GetTimeFormat(_performance->GetDuration()));
}

// The stored name is written back into the field at each show, so text typed and then cancelled
// does not return. The message is hidden after that, so one raised by the change of text, or left
// from an earlier show, does not stay.
void RenamePerformancePresenter::Show() {
    RequireBound(_performance);
    _view->SetInputFieldRecordName(_performance->GetDisplayName());
    _view->HideRecordNameNotValid();
    _view->HandlePreviewState(false);
}

// Runs for each change the input field reports and only shows or hides the message. It does not
// block the save button, which is why OnSaveClicked checks the name again.
void RenamePerformancePresenter::OnInputFieldNameUpdated(const std::string& recordName) {
    if (PerformanceUtils::IsValidDisplayName(recordName))
        _view->HideRecordNameNotValid();
    else
        _view->ShowRecordNameNotValid();
}

void RenamePerformancePresenter::OnResetPerformanceNameClicked() {
    _view->SetInputFieldRecordName("");
}

// Stops rather than pauses, and sets the icon itself after each call: this presenter has no
// subscription to the player.
void RenamePerformancePresenter::TogglePreview() {
    if (_s.player->IsPlaying()) {
        _s.player->Stop();
        _view->HandlePreviewState(false);
    } else {
        _s.player->Play();
        _view->HandlePreviewState(true);
    }
}

void RenamePerformancePresenter::OnCancelClicked() {
    _s.screenManager->HideRenamePerformanceScreen(ScreenNavigationEnum::RecordScreen,
                                                  Orientation::FadeBottom);
}

// Goes from the cheapest check to the lasting change: the name is validated, the repository
// renames, and only then is the event sent and the screen hidden. Either failure returns early, so
// the typed text stays in the field for another try.
void RenamePerformancePresenter::OnSaveClicked(const std::string& recordName) {
    RequireBound(_performance);
    if (!PerformanceUtils::IsValidDisplayName(recordName)) {
        _view->ShowRecordNameNotValid();
        return;
    }
    // The repository reports failure by returning false. Sending the event before this point would
    // count renames that never happened.
    if (!_s.repository->RenamePerformance(_performance, recordName)) {
        _view->ShowRenameFailed();
        return;
    }
    _s.eventManager->SendRecordRenamed(_performance->GetId());
    _s.screenManager->HideRenamePerformanceScreen(ScreenNavigationEnum::RecordScreen,
                                                  Orientation::FadeBottom);
}

// ---- actions menu and delete -----------------------------------------------------------------

EditPerformancePresenter::EditPerformancePresenter(const PerformanceScreenServices& services) : _s(services) {
    Precondition::CheckNotNull("EditPerformancePresenter", _s.repository, _s.screenManager);
}

// An unknown id does not throw here, unlike in the other presenters. It leaves the performance
// null, replacing an earlier one, and then rename and delete do nothing while cancel still closes
// the menu.
void EditPerformancePresenter::Bind(const std::string& performanceId) {
    _performance = _s.repository->GetPerformanceById(performanceId);
}

void EditPerformancePresenter::OnRenameButtonClicked() {
    if (!_performance) return;
    // The menu is hidden first and the next dialog shown after it, so the two are not open
    // together. Only the id is handed on; the rename presenter looks the record up again for
    // itself.
    _s.screenManager->HideEditPerformanceScreen(ScreenNavigationEnum::RenamePerformance,
                                                Orientation::FadeBottom);
    _s.screenManager->ShowRenamePerformanceScreen(_performance->GetId(), ScreenNavigationEnum::RecordScreen,
                                                  Orientation::FadeBottom);
}

void EditPerformancePresenter::OnDeleteButtonClicked() {
    if (!_performance) return;
    // Same order as for rename: the menu goes, then the confirmation comes. Nothing is deleted
    // until the delete dialog's own button is pressed.
    _s.screenManager->HideEditPerformanceScreen(ScreenNavigationEnum::DeletePerformance,
                                                Orientation::FadeBottom);
    _s.screenManager->ShowDeletePerformanceScreen(
        _performance->GetId(), ScreenNavigationEnum::DeletePerformance, Orientation::FadeBottom);
}

void EditPerformancePresenter::OnCancelButtonClicked() {
    _s.screenManager->HideEditPerformanceScreen(ScreenNavigationEnum::RecordScreen, Orientation::FadeBottom);
}

DeletePerformancePresenter::DeletePerformancePresenter(NameView view, FailureView deleteFailed,
                                                       const PerformanceScreenServices& services)
    : _view(std::move(view)), _deleteFailed(std::move(deleteFailed)), _s(services) {
    // The members are checked and not the parameters, which have been moved from by now and may be
    // empty.
    Precondition::CheckNotNull("DeletePerformancePresenter", _view, _deleteFailed, _s.screenManager,
                               _s.repository);
}

void DeletePerformancePresenter::BindPerformance(const std::string& performanceId) {
    _performance = Listed(_s, performanceId, "Performance not found");
}

// Hands over the name at each show. The screen's callback also uses this call to hide a failure
// message left from the last time.
void DeletePerformancePresenter::Show() {
    RequireBound(_performance);
    _view(_performance->GetDisplayName());
}

void DeletePerformancePresenter::OnDeleteClicked() {
    RequireBound(_performance);
    // On failure the dialog stays open with its message, and since the performance is still bound
    // the user can press delete again.
    if (!_s.repository->DeletePerformance(_performance)) {
        _deleteFailed();
        return;
    }
    _s.screenManager->HideDeletePerformanceScreen(ScreenNavigationEnum::EditPerformance,
                                                  Orientation::FadeBottom);
}

void DeletePerformancePresenter::OnCloseClicked() {
    _s.screenManager->HideDeletePerformanceScreen(ScreenNavigationEnum::RecordScreen,
                                                  Orientation::FadeBottom);
}

// ---- views -----------------------------------------------------------------------------------

namespace {

using namespace Palette;
using namespace engine::ui::kit;
using engine::ui::TextAnchor;
using engine::ui::Vector2;

// A performance screen whose presenter is made at its first show, from the scene's services.
template <class Presenter>
class BoundScreen : public Screen::PerformanceScreenBase {
public:
    explicit BoundScreen(ScreenNavigationEnum id) { _screenName = id; }
    Presenter* presenter() const { return _presenter.get(); }

    // The id usually has to arrive before Show, so binding makes the presenter as well if there is
    // none yet. Without services it returns quietly and the id is not kept.
    void BindPerformanceId(const std::string& id) override {
        if (!EnsurePresenter()) return;
        // Chosen at compile time by what the presenter offers: BindPerformance for saved, rename
        // and delete, Bind for the actions menu.
        if constexpr (requires(Presenter & p) { p.BindPerformance(id); })
            _presenter->BindPerformance(id);
        else
            _presenter->Bind(id);
    }
    void Show(ScreenNavigationEnum origin, TransitionOrientation orientation) override {
        if (!EnsurePresenter()) return;
        // The base class shows the screen before the presenter fills it. If the presenter throws
        // because nothing is bound, the base part has therefore already run.
        ScreenBehaviour::Show(origin, orientation);
        // The actions menu's presenter has no Show, and for it this line compiles to nothing.
        if constexpr (requires(Presenter & p) { p.Show(); }) _presenter->Show();
    }

protected:
    // Makes the presenter once and keeps it for later shows. A failed attempt stores nothing, so
    // the next bind or show looks for the services again.
    bool EnsurePresenter() {
        if (_presenter) return true;
        _services = PerformanceScreenServices::Find();
        if (_services == nullptr) {
            engine::Log::Error("[PerformanceScreens] no performance services: the screen stays empty");
            return false;
        }
        // _services is set before this call because the views read the texture displayer from it
        // as soon as the presenter sends them a cover.
        _presenter = MakePresenter(*_services);
        return true;
    }
    virtual std::unique_ptr<Presenter> MakePresenter(const PerformanceScreenServices& services) = 0;
    // Destroying the presenter also ends its liveness token, so player events and advert callbacks
    // that come later return early.
    void OnDestroy() override { _presenter.reset(); }
    // Wraps a presenter call for a button. Build runs before a presenter exists, so the pointer is
    // read at the click and not captured; a click with no presenter does nothing.
    template <class F>
    std::function<void()> Call(F f) {
        return [this, f] {
            if (_presenter) f(*_presenter);
        };
    }
    PerformanceScreenServices* _services = nullptr;
    std::unique_ptr<Presenter> _presenter;
};

// The dialogs' buttons on the object: a rounded one with the key's text, a round one with an icon
// (returned); clicks call the action.
void DialogButton(engine::GameObject* object, const char* key, Color color, std::function<void()> action) {
    const LabelledButton button = RoundedButton(*object, color, 44, Color::white());
    button.label->SetText(i18n::Text(key));
    button.button->onClick.Subscribe(std::move(action));
}

// The icon is returned so that a screen can swap its picture later, as the preview buttons do
// between play and pause.
engine::ui::Image* DialogIcon(engine::GameObject* object, const std::string& sprite,
                              std::function<void()> action) {
    const IconButton button = RoundButton(*object, Accent, sprite);
    button.button->onClick.Subscribe(std::move(action));
    return button.icon;
}

// Lays a scrim over the content and centres the panel on it. The title takes the top 150 of the
// panel, a gap of 40 and a height of 110, so callers start their own parts below that: the covers
// at 180 and 170, the delete dialog's name at 190.
engine::GameObject* DialogPanel(engine::GameObject* content, Vector2 size, const std::string& title) {
    Picture(*content, "", Scrim, true);
    engine::GameObject* panel = Place("Panel", content, {0.5f, 0.5f}, size);
    Picture(*panel, "rounded_rect", Panel, true);
    // Wide enough for the French titles at this size; a longer one ends with an ellipsis.
    engine::ui::Text* label = Label(*Place("Title", panel, {0.5f, 1}, {size.x - 80, 110}, {0, -40}), 54,
                                    Color::white(), TextAnchor::MiddleCenter, true);
    label->SetText(title);
    label->horizontalOverflow = engine::ui::Text::HorizontalWrapMode::Ellipsis;
    return panel;
}

class SavedScreen final : public BoundScreen<SavedPerformancePresenter>,
                          public SavedPerformanceContract::View {
public:
    SavedScreen() : BoundScreen(ScreenNavigationEnum::SavedPerformanceScreen) {}
    // Offsets run down from the panel's top edge, so each depends on the part above. The cover
    // starts at 180 and is 420 high, ending at 600; the name fills 630 to 720 and the time 725 to
    // 795. The share button stands on the bottom edge, its top at 1180 - 70 - 150 = 960.
    engine::GameObject* Build(engine::GameObject* content) {
        engine::GameObject* panel = DialogPanel(content, {940, 1180}, i18n::Text("saved_record_title"));
        DialogIcon(Place("Close", panel, {1, 1}, {110, 110}, {-30, -30}), "icon_close",
                   Call([](SavedPerformancePresenter& p) { p.OnCloseClicked(); }));
        engine::GameObject* cover = Place("Cover", panel, {0.5f, 1}, {420, 420}, {0, -180});
        _cover = Picture(*cover, "", Color::white());
        _cover->SetSprite(Content::Data::CoverPlaceholder());
        _preview = DialogIcon(Place("Preview", cover, {0.5f, 0.5f}, {160, 160}), "icon_play",
                              Call([](SavedPerformancePresenter& p) { p.OnPreviewPerformanceClicked(); }));
        _name = Label(*Place("Name", panel, {0.5f, 1}, {860, 90}, {0, -630}), 52, Color::white(),
                      TextAnchor::MiddleCenter, true);
        _name->horizontalOverflow = engine::ui::Text::HorizontalWrapMode::Ellipsis;
        _time = Label(*Place("Time", panel, {0.5f, 1}, {600, 70}, {0, -725}), 42, Lavender);
        // Stands in until the presenter's Show sends the real duration.
        _time->SetText("00:00");
        DialogButton(Place("Share", panel, {0.5f, 0}, {620, 150}, {0, 70}), "record_share", Accent,
                     Call([](SavedPerformancePresenter& p) { p.OnSharePerformanceClicked(); }));
        return panel;
    }
    void Hide(ScreenNavigationEnum destination, TransitionOrientation orientation) override {
        // The base hides first, then the presenter stops listening to the player. With no
        // presenter, as when no services were found, there is nothing to release.
        ScreenBehaviour::Hide(destination, orientation);
        if (_presenter) _presenter->Hide();
    }
    void SetImagePackCover(const std::string& coverUrl) override {
        ShowCover(_services ? _services->textureDisplayer : nullptr, coverUrl, _cover.Get());
    }
    void SetTextDuration(const std::string& duration) override {
        if (_time) _time->SetText(duration);
    }
    void SetPerformanceName(const std::string& displayName) override {
        if (_name) _name->SetText(displayName);
    }
    void SetPreviewIndicator(bool isPlaying) override {
        // The icon shows what a tap will do next: pause while playing, play otherwise.
        if (_preview) _preview->SetSprite(engine::render::AppSprite(isPlaying ? "icon_pause" : "icon_play"));
    }

protected:
    std::unique_ptr<SavedPerformancePresenter> MakePresenter(const PerformanceScreenServices& s) override {
        // The presenter keeps this screen as a plain pointer. That holds because the screen owns
        // the presenter and resets it in OnDestroy.
        return std::make_unique<SavedPerformancePresenter>(this, s);
    }

private:
    // Weak references to parts of the object tree: the setters test them first, so a call after a
    // part is destroyed does nothing.
    engine::WeakRef<engine::ui::Image> _cover;
    engine::WeakRef<engine::ui::Image> _preview;
    engine::WeakRef<engine::ui::Text> _name;
    engine::WeakRef<engine::ui::Text> _time;
};

class RenameScreen final : public BoundScreen<RenamePerformancePresenter>,
                           public RenamePerformanceContract::View {
public:
    RenameScreen() : BoundScreen(ScreenNavigationEnum::RenamePerformance) {}
    // Parts stack down from the top: cover 170 to 510, time 530 to 600, field 630 to 760, message
    // 770 to 920. The two buttons reach up to 1180 - 60 - 150 = 970, which leaves 50 under the
    // message; a taller message would run into them.
    engine::GameObject* Build(engine::GameObject* content) {
        engine::GameObject* panel = DialogPanel(content, {940, 1180}, i18n::Text("rename_record_title"));
        engine::GameObject* cover = Place("Cover", panel, {0.5f, 1}, {340, 340}, {0, -170});
        _cover = Picture(*cover, "", Color::white());
        _cover->SetSprite(Content::Data::CoverPlaceholder());
        _preview = DialogIcon(Place("Preview", cover, {0.5f, 0.5f}, {140, 140}), "icon_play",
                              Call([](RenamePerformancePresenter& p) { p.TogglePreview(); }));
        _time = Label(*Place("Time", panel, {0.5f, 1}, {600, 70}, {0, -530}), 42, Lavender);
        _time->SetText("00:00");
        _field = NameField(panel, {0.5f, 1}, {820, 130}, {0, -630});
        // The field can report a change before a presenter has been made, so the pointer is tested
        // at each event.
        _field->onValueChanged.Subscribe([this](const std::string& text) {
            if (_presenter) _presenter->OnInputFieldNameUpdated(text);
        });
        // A child of the field, so it moves with it, placed in the strip that NameField keeps free
        // of text.
        DialogIcon(Place("ClearName", &_field->gameObject(), {1, 0.5f}, {90, 90}, {-20, 0}), "icon_close",
                   Call([](RenamePerformancePresenter& p) { p.OnResetPerformanceNameClicked(); }));
        // As large as the time above it, three lines for the longest French message.
        engine::GameObject* invalid = Place("InvalidName", panel, {0.5f, 1}, {860, 150}, {0, -770});
        _invalidText = Label(*invalid, 40, Danger);
        _invalidText->SetText(i18n::Text("record_name_invalid"));
        // The shake sits on the message object itself, so only the message moves and not the
        // panel.
        _shake = invalid->AddComponent<ShakeBehaviour>();
        _invalid = invalid;
        invalid->SetActive(false);
        DialogButton(Place("Cancel", panel, {0, 0}, {400, 150}, {50, 60}), "record_cancel", Field,
                     Call([](RenamePerformancePresenter& p) { p.OnCancelClicked(); }));
        DialogButton(Place("Save", panel, {1, 0}, {400, 150}, {-50, 60}), "record_save", Accent, [this] {
            // Reads the field at the click, so the presenter gets the text as it stands then.
            if (_presenter && _field) _presenter->OnSaveClicked(_field->text());
        });
        return panel;
    }
    void SetCover(const std::string& coverUrl) override {
        ShowCover(_services ? _services->textureDisplayer : nullptr, coverUrl, _cover.Get());
    }
    void SetDuration(const std::string& duration) override {
        if (_time) _time->SetText(duration);
    }
    void SetInputFieldRecordName(const std::string& displayName) override {
        if (_field) _field->SetText(displayName);
    }
    void ShowRecordNameNotValid() override { ShowMessage("record_name_invalid"); }
    void HideRecordNameNotValid() override {
        if (_invalid) _invalid->SetActive(false);
    }
    void HandlePreviewState(bool playing) override {
        if (_preview) _preview->SetSprite(engine::render::AppSprite(playing ? "icon_pause" : "icon_play"));
    }
    void ShowRenameFailed() override { ShowMessage("record_rename_failed"); }

protected:
    // The keyboard comes up as the screen shows.
    void OnScreenShown() override {
        if (_field) _field->ActivateInputField();
    }
    std::unique_ptr<RenamePerformancePresenter> MakePresenter(const PerformanceScreenServices& s) override {
        return std::make_unique<RenamePerformancePresenter>(this, s);
    }

private:
    engine::WeakRef<engine::ui::Image> _cover;
    engine::WeakRef<engine::ui::Image> _preview;
    engine::WeakRef<engine::ui::Text> _time;
    engine::WeakRef<engine::ui::InputField> _field;
    // Both failures, an invalid name and a failed rename, share one label, so the text is set each
    // time before it is shown.
    void ShowMessage(const char* key) {
        if (!_invalid) return;
        if (_invalidText) _invalidText->SetText(i18n::Text(key));
        // Made active before the shake starts, because the shake's routine runs on this same
        // object.
        _invalid->SetActive(true);
        if (_shake) _shake->Shake();
    }

    engine::WeakRef<engine::GameObject> _invalid;
    engine::WeakRef<engine::ui::Text> _invalidText;
    engine::WeakRef<ShakeBehaviour> _shake;
};

class EditScreen final : public BoundScreen<EditPerformancePresenter> {
public:
    EditScreen() : BoundScreen(ScreenNavigationEnum::EditPerformance) {}
    // Buttons are 150 high and follow at steps of 190, a gap of 40: they start at 40, 230 and 420.
    // The last ends at 570 in a sheet of 620, so a fourth needs a taller sheet.
    engine::GameObject* Build(engine::GameObject* content) {
        Picture(*content, "", Scrim, true);
        engine::GameObject* sheet = Place("Sheet", content, {0.5f, 0}, {1000, 620}, {0, 40});
        Picture(*sheet, "rounded_rect", Panel, true);
        DialogButton(Place("Rename", sheet, {0.5f, 1}, {880, 150}, {0, -40}), "record_rename", Accent,
                     Call([](EditPerformancePresenter& p) { p.OnRenameButtonClicked(); }));
        DialogButton(Place("Delete", sheet, {0.5f, 1}, {880, 150}, {0, -230}), "record_delete", Danger,
                     Call([](EditPerformancePresenter& p) { p.OnDeleteButtonClicked(); }));
        DialogButton(Place("Cancel", sheet, {0.5f, 1}, {880, 150}, {0, -420}), "record_cancel", Field,
                     Call([](EditPerformancePresenter& p) { p.OnCancelButtonClicked(); }));
        return sheet;
    }

protected:
    std::unique_ptr<EditPerformancePresenter> MakePresenter(const PerformanceScreenServices& s) override {
        return std::make_unique<EditPerformancePresenter>(s);
    }
};

class DeleteScreen final : public BoundScreen<DeletePerformancePresenter> {
public:
    DeleteScreen() : BoundScreen(ScreenNavigationEnum::DeletePerformance) {}
    // The failure message has its own object, hidden until a deletion fails. It spans 300 to 420
    // from the top, and the buttons begin at 640 - 60 - 150 = 430, just under it.
    engine::GameObject* Build(engine::GameObject* content) {
        engine::GameObject* panel = DialogPanel(content, {940, 640}, i18n::Text("delete_record_title"));
        _name = Label(*Place("Name", panel, {0.5f, 1}, {860, 120}, {0, -190}), 48, Lavender);
        _name->horizontalOverflow = engine::ui::Text::HorizontalWrapMode::Ellipsis;
        engine::GameObject* failed = Place("DeleteFailed", panel, {0.5f, 1}, {860, 120}, {0, -300});
        Label(*failed, 40, Danger)->SetText(i18n::Text("record_delete_failed"));
        _failed = failed;
        failed->SetActive(false);
        DialogButton(Place("Cancel", panel, {0, 0}, {400, 150}, {50, 60}), "record_cancel", Field,
                     Call([](DeletePerformancePresenter& p) { p.OnCloseClicked(); }));
        DialogButton(Place("Delete", panel, {1, 0}, {400, 150}, {-50, 60}), "record_delete", Danger,
                     Call([](DeletePerformancePresenter& p) { p.OnDeleteClicked(); }));
        return panel;
    }

protected:
    std::unique_ptr<DeletePerformancePresenter> MakePresenter(const PerformanceScreenServices& s) override {
        // This screen implements no view interface; two callbacks take its place. They capture the
        // screen, which outlives them because it owns the presenter that holds them.
        return std::make_unique<DeletePerformancePresenter>(
            [this](const std::string& name) {
                if (_name) _name->SetText(name);
                // The name arrives at each show, which makes this the place to clear a failure
                // from an earlier one.
                if (_failed) _failed->SetActive(false);
            },
            [this] {
                if (_failed) _failed->SetActive(true);
            },
            s);
    }

private:
    engine::WeakRef<engine::ui::Text> _name;
    engine::WeakRef<engine::GameObject> _failed;
};

template <class T>
Screen::ScreenBehaviour* BuildScreen(const std::string& name, engine::GameObject* parent) {
    Screen::ScreenSkeleton s = Screen::ScreenSkeleton::Build(name, parent, 200);
    engine::GameObject* content = s.content;
    // The screen component is made before its content, since Build stores parts in it and
    // subscribes callbacks that capture it.
    T* screen = s.Finish<T>();
    // Build returns the panel or sheet, not the content, so only that is handed over for tablets
    // and not the scrim behind it.
    GrowForTablet(screen->Build(content));
    return screen;
}

}  // namespace

// Picks the screen class by template name. The pending screen has its own builder; the other four
// share BuildScreen. An unknown name throws, so a typing error shows at once instead of giving an
// empty screen.
Screen::ScreenBehaviour* BuildPerformanceScreen(const std::string& templateName, engine::GameObject* parent) {
    using N = Screen::ScreenTemplateNames;
    if (templateName == N::PendingPerformance) return PendingPerformanceScreen::Build(parent);
    if (templateName == N::SavedPerformance) return BuildScreen<SavedScreen>(templateName, parent);
    if (templateName == N::RenamePerformance) return BuildScreen<RenameScreen>(templateName, parent);
    if (templateName == N::EditPerformance) return BuildScreen<EditScreen>(templateName, parent);
    if (templateName == N::DeletePerformance) return BuildScreen<DeleteScreen>(templateName, parent);
    throw engine::Exception("Unknown performance screen " + templateName);
}

void RegisterPerformanceTemplates() {
    using N = Screen::ScreenTemplateNames;
    // A name added to this list also needs a branch in BuildPerformanceScreen; without one,
    // registration passes and the exception comes only when the template is first built.
    for (const char* name : {N::PendingPerformance, N::SavedPerformance, N::RenamePerformance,
                             N::EditPerformance, N::DeletePerformance}) {
        const std::string templateName = name;
        // The name is captured by value because the builder runs long after this loop has ended.
        engine::Templates::Register(templateName, [templateName](engine::GameObject* parent) {
            return &BuildPerformanceScreen(templateName, parent)->gameObject();
        });
    }
}

}  // namespace StompwellScripts::Performances
