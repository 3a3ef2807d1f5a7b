/*
 * Splits the dialog into a contract of two interfaces, a presenter that decides and a screen that
 * draws. The screen implements the view and owns the presenter, which points back to it without
 * owning it. Since the presenter reaches the widgets through the view interface alone, another
 * view can stand in for the screen.
 */
#pragma once
// The save-record dialog over the pad screen: the take's cover, length and name; replay, clear
// the name, cancel (the take is deleted) or save with the encoding's progress, then the saved
// screen. While the loader is up the panel takes no input, so nothing reaches the recorder
// while it saves; a failed save keeps the dialog with the take pending.
#include <memory>
#include <string>

#include "engine/core/Liveness.h"
#include "foundation/base/AsyncJob.h"
#include "performances/screens/NameField.h"
#include "performances/screens/PerformanceScreenServices.h"
#include "platform/os/NativeAlertDialog.h"
#include "shell/screens/ScreenBehaviour.h"

namespace StompwellScripts::Performances {

// Names both directions of the dialog's traffic: View is what the presenter may change on screen,
// Presenter is what the screen reports to it. A new widget usually needs a method on each side.
class PendingPerformanceContract {
public:
    class View {
    public:
        virtual ~View() = default;
        virtual void SetImagePackCover(const std::string& coverUrl) = 0;
        virtual void SetTextDuration(const std::string& duration) = 0;
        // Raises the field's change, as a typed edit does.
        virtual void SetInputFieldRecordName(const std::string& displayName) = 0;
        // Reflects the recorder's preview state; the presenter calls it at Show and again at each
        // change while subscribed.
        virtual void SetPreviewIndicator(bool isPlaying) = 0;
        virtual void ShowErrorDuringSaving() = 0;
        virtual void ShowRecordNameNotValid() = 0;
        virtual void HideRecordNameNotValid() = 0;
        // Also takes input away from the panel, which HideLoader gives back.
        virtual void ShowLoader() = 0;
        virtual void HideLoader() = 0;
        virtual void SetLoaderProgressText(const std::string& percent) = 0;
    };
    class Presenter {
    public:
        virtual ~Presenter() = default;
        virtual void Show() = 0;
        virtual void Hide() = 0;
        virtual void OnPreviewPerformanceClicked() = 0;
        virtual void OnInputFieldNameUpdated(const std::string& recordName) = 0;
        virtual void OnResetPerformanceNameClicked() = 0;
        virtual void OnCancelPerformanceClicked() = 0;
        // Gets the field's text at the moment of the click, not the last name the recorder
        // accepted.
        virtual void OnSavePerformanceClicked(const std::string& recordName) = 0;
    };
};

// Holds the dialog's logic and the data that must survive from the save click to its result. It
// acts on the user's input while the recorder has a pending take and ignores it otherwise.
class PendingPerformancePresenter final : public PendingPerformanceContract::Presenter {
public:
    // Seconds between two readings of the saving progress, so about five updates of the loader
    // text a second.
    static constexpr float ProgressWait = 0.2f;
    // The view and the services must outlive the presenter.
    PendingPerformancePresenter(PendingPerformanceContract::View* view,
                                const PerformanceScreenServices& services);
    ~PendingPerformancePresenter() override;

    void Show() override;
    void Hide() override;
    void OnPreviewPerformanceClicked() override;
    void OnInputFieldNameUpdated(const std::string& recordName) override;
    void OnResetPerformanceNameClicked() override;
    void OnCancelPerformanceClicked() override;
    void OnSavePerformanceClicked(const std::string& recordName) override;

private:
    bool Pending() const;
    void StopProgress();
    void OnSaved(bool success);
    engine::Routine Progress(engine::LivenessObserver liveness);

    PendingPerformanceContract::View* _view;
    // A copy of the set made at construction: services exchanged in the original set later are not
    // seen here.
    PerformanceScreenServices _s;
    // Set while a save is being polled, and empty again after StopProgress.
    std::shared_ptr<Orvix::Kit::BaseKit::Async::AsyncJob> _progressJob;
    // Active from Show to Hide; its state tells Show whether it still has to subscribe.
    engine::Subscription _previewSubscription;
    // Id, duration and pack id of the take being saved, written at the save click and read in
    // OnSaved.
    std::string _savedId;
    float _savedDuration = 0;
    std::string _savedPackId;
    // Declared last and therefore destroyed first: observers held by callbacks and by the polling
    // routine see it end before the other members go. Keep new members above it.
    engine::Liveness _liveness;
};

// The view of the dialog. It creates its presenter at the first Show that finds the services, so
// presenter() is null until then.
class PendingPerformanceScreen final : public Screen::ScreenBehaviour,
                                       public PendingPerformanceContract::View {
public:
    // Builds the dialog under the parent, shown on demand.
    static PendingPerformanceScreen* Build(engine::GameObject* parent);

    void Show(Common::ScreenNavigationEnum origin, TransitionOrientation orientation) override;
    void Hide(Common::ScreenNavigationEnum destination, TransitionOrientation orientation) override;
    void AdaptForTablet() override;

    void SetImagePackCover(const std::string& coverUrl) override;
    void SetTextDuration(const std::string& duration) override;
    void SetInputFieldRecordName(const std::string& displayName) override;
    void SetPreviewIndicator(bool isPlaying) override;
    void ShowErrorDuringSaving() override;
    void ShowRecordNameNotValid() override;
    void HideRecordNameNotValid() override;
    void ShowLoader() override;
    void HideLoader() override;
    void SetLoaderProgressText(const std::string& percent) override;

    PendingPerformancePresenter* presenter() const { return _presenter.get(); }
    engine::ui::InputField* nameField() const { return _nameField.Get(); }
    engine::GameObject* invalidNameMessage() const { return _invalidName.Get(); }
    engine::GameObject* loader() const { return _loader.Get(); }
    const std::string& loaderText() const;
    bool PanelTakesInput() const;
    engine::ui::Button* saveButton() const { return _save.Get(); }
    engine::ui::Button* deleteButton() const { return _delete.Get(); }
    engine::ui::Button* previewButton() const { return _preview.Get(); }

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    // Not owned. It is found at the first Show, and the cover is loaded through it.
    PerformanceScreenServices* _services = nullptr;
    std::unique_ptr<PendingPerformancePresenter> _presenter;
    // Weak references, because the widgets belong to the scene and can be destroyed before this
    // component; test each one before use.
    engine::WeakRef<engine::GameObject> _panel;
    engine::WeakRef<engine::ui::CanvasGroup> _panelGroup;
    engine::WeakRef<engine::ui::Image> _cover;
    engine::WeakRef<engine::ui::Text> _time;
    engine::WeakRef<engine::ui::InputField> _nameField;
    engine::WeakRef<engine::GameObject> _invalidName;
    engine::WeakRef<ShakeBehaviour> _shake;
    engine::WeakRef<engine::ui::Image> _previewIcon;
    engine::WeakRef<engine::GameObject> _loader;
    engine::WeakRef<engine::GameObject> _spinner;
    engine::WeakRef<engine::ui::Text> _loaderText;
    engine::WeakRef<engine::ui::Button> _save;
    engine::WeakRef<engine::ui::Button> _delete;
    engine::WeakRef<engine::ui::Button> _preview;
    // Owned here so that the alert lives on after ShowErrorDuringSaving returns.
    std::unique_ptr<Orvix::Platform::Os::NativeAlertDialog> _alert;
    friend struct PendingPerformanceScreenParts;
};

}  // namespace StompwellScripts::Performances
