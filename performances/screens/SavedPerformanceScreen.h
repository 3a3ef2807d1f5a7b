#pragma once
// The screens about one saved performance: the saved-record screen after a save (play, pause,
// share, close with a possible advert), the actions menu of a row (rename, delete, cancel), the
// rename screen and the delete confirmation.
#include <memory>
#include <string>

#include "engine/core/Liveness.h"
#include "performances/screens/PerformanceScreenServices.h"
#include "shell/screens/ScreenManager.h"

namespace StompwellScripts::Performances {

class SavedPerformanceContract {
public:
    class View {
    public:
        virtual ~View() = default;
        virtual void SetImagePackCover(const std::string& coverUrl) = 0;
        virtual void SetTextDuration(const std::string& duration) = 0;
        virtual void SetPerformanceName(const std::string& displayName) = 0;
        virtual void SetPreviewIndicator(bool isPlaying) = 0;
    };
};

class SavedPerformancePresenter {
public:
    SavedPerformancePresenter(SavedPerformanceContract::View* view,
                              const PerformanceScreenServices& services);
    ~SavedPerformancePresenter();
    // Throws "Performance not found with this id : " + id for an unlisted one.
    void BindPerformance(const std::string& performanceId);
    // Throws "You have not bound performance!" before a bind.
    void Show();
    void Hide();
    void OnPreviewPerformanceClicked();
    void OnCloseClicked();
    void OnSharePerformanceClicked();

private:
    SavedPerformanceContract::View* _view;
    PerformanceScreenServices _s;
    PerformancePtr _performance;
    engine::Subscription _playerSubscription;
    engine::Liveness _liveness;
};

class RenamePerformanceContract {
public:
    class View {
    public:
        virtual ~View() = default;
        virtual void SetCover(const std::string& coverUrl) = 0;
        virtual void SetDuration(const std::string& duration) = 0;
        virtual void SetInputFieldRecordName(const std::string& displayName) = 0;
        virtual void ShowRecordNameNotValid() = 0;
        virtual void HideRecordNameNotValid() = 0;
        virtual void HandlePreviewState(bool playing) = 0;
        // A valid name the storage refused to write: said in place of the invalid-name message.
        virtual void ShowRenameFailed() = 0;
    };
};

class RenamePerformancePresenter {
public:
    RenamePerformancePresenter(RenamePerformanceContract::View* view,
                               const PerformanceScreenServices& services);
    void BindPerformance(const std::string& performanceId);
    void Show();
    void OnInputFieldNameUpdated(const std::string& recordName);
    void OnResetPerformanceNameClicked();
    void TogglePreview();
    void OnCancelClicked();
    void OnSaveClicked(const std::string& recordName);

private:
    RenamePerformanceContract::View* _view;
    PerformanceScreenServices _s;
    PerformancePtr _performance;
};

// The actions menu and the delete confirmation act on the bound performance only.
class EditPerformancePresenter {
public:
    explicit EditPerformancePresenter(const PerformanceScreenServices& services);
    void Bind(const std::string& performanceId);
    void OnRenameButtonClicked();
    void OnDeleteButtonClicked();
    void OnCancelButtonClicked();

private:
    PerformanceScreenServices _s;
    PerformancePtr _performance;
};

class DeletePerformancePresenter {
public:
    using NameView = std::function<void(const std::string& name)>;
    // Told when the storage refused the delete; the confirmation then stays open.
    using FailureView = std::function<void()>;
    DeletePerformancePresenter(NameView view, FailureView deleteFailed,
                               const PerformanceScreenServices& services);
    // Throws "Performance not found" for an unlisted one.
    void BindPerformance(const std::string& performanceId);
    void Show();
    void OnDeleteClicked();
    void OnCloseClicked();

private:
    NameView _view;
    FailureView _deleteFailed;
    PerformanceScreenServices _s;
    PerformancePtr _performance;
};

// Screens over those presenters, made from their templates by the screen manager.
class SavedPerformanceScreen;
class RenamePerformanceScreen;
class EditPerformanceScreen;
class DeletePerformanceScreen;

// Registers the dialog and the four screens under the screen manager's template names.
void RegisterPerformanceTemplates();
// For tests and renders: one screen tree under the parent.
Screen::ScreenBehaviour* BuildPerformanceScreen(const std::string& templateName, engine::GameObject* parent);

}  // namespace StompwellScripts::Performances
