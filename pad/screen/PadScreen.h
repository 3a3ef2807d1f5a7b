#pragma once
// The screen the user plays on: two decks of 12 pads (deck A for positions 0 to 11, deck B for
// 12 to 23). It owns the layout, creates its presenter once the pad scene is ready, hands it
// every press and visibility change and carries out its requests.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "lessons/engine/Guidance.h"
#include "pad/controls/ControlsBuild.h"
#include "pad/controls/DeckButton.h"
#include "pad/controls/PadNavBar.h"
#include "pad/screen/PadGridView.h"
#include "pad/screen/PadLessonWidgets.h"
#include "pad/screen/PadPresenter.h"
#include "pad/screen/PadScreenTabletAdapter.h"
#include "pad/screen/PadScreenView.h"
#include "shell/screens/ScreenManager.h"

namespace StompwellScripts::Pad {

class PadScreen final : public Screen::PadScreenBase, public PadScreenView {
public:
    static constexpr float DEZOOM_AMOUNT = 0.77f;
    static constexpr float ZOOM_TRANSITIONS_DURATION = 0.25f;
    static constexpr engine::ui::Color GreenScreenColor{1.0f, 63 / 255.0f, 228 / 255.0f, 1.0f};
    static constexpr float NavBarHeight = Controls::kNavBarHeight;
    static constexpr float GridContainerLessonVerticalOffset = -30.0f;
    static constexpr float GridContainerLessonVerticalOffsetTablet = 40.0f;

    // The screen's scene objects, made by Build.
    struct Parts {
        engine::ui::Image* background = nullptr;
        engine::ui::RectTransform* gridDecksContainer = nullptr;
        PadGridView* deckA = nullptr;
        PadGridView* deckB = nullptr;
        // Above the decks: where the marbles hop and the tutorial hands move.
        engine::ui::RectTransform* marbleLayer = nullptr;
        engine::ui::RectTransform* handsLayer = nullptr;
        PadNavBarBehavior* navBar = nullptr;
        PadDeckButtonBehavior* deckButton = nullptr;
        // While active, takes every touch that reaches it: the pads are under it, the
        // navigation bar above.
        engine::GameObject* clickInterceptor = nullptr;
        engine::GameObject* opaqueLoaderContainer = nullptr;
        engine::anim::Animator* opaqueLoaderAnimator = nullptr;
        // Lays the decks side by side on 4:3 screens and slides between them.
        PadScreenTabletAdapter* tabletAdapter = nullptr;
    };

    explicit PadScreen(Parts parts);
    ~PadScreen() override;

    // Builds the whole pad screen under the parent (a canvas, or an object under one): the
    // background, the deck container filling the area below the navigation bar, both decks, the
    // click interceptor, the navigation bar and the opaque loader.
    static PadScreen* Build(engine::GameObject* parent);

    // PadScreenView
    PadView* GetPadForSample(const PadSample* padSample) const override;
    std::vector<PadView*> GetPadsForSamples(const std::vector<PadSample*>& padSamples) const override;
    void SetSamples(const std::vector<PadSample*>& samples) override;
    void ShowDeck(Deck::Deck deck) override;
    Event::EventEnums::PadScreenArrivedFromDetail GetOriginDetail() const override {
        return _originDetailEnum;
    }
    void SetScreenName(Common::ScreenNavigationEnum name) override;
    void PlaceGridContainerForLesson() override;
    void PlaceGridContainerForFreePad() override;

    void Show(Common::ScreenNavigationEnum origin, Screen::PadScreenArrivedFromDetail originDetail,
              Screen::Orientation orientation, bool isRetry) override;
    using Screen::PadScreenBase::Show;
    void SetGreenScreenVisibility(bool visible) override;

    // Zoom of the decks: animated over the duration, or set at once (not to Transitioning,
    // which throws engine::ArgumentException).
    void ZoomOut(float duration) override;
    void ZoomIn(float duration) override;
    void ForceZoomState(PadZoomState state) override;
    // While blocked, a press on either grid reaches nobody.
    void BlockClick(bool blocked) override;
    bool clicksBlocked() const { return _clicksBlocked; }
    PadZoomState CurrentZoomState() const { return _zoomState; }
    void AnimatePreviewButton() override;
    void enableOpaqueLoader(bool enable);
    void EnableNavigationBar(bool enable);
    engine::ui::Button* GetLessonButtonReference() const override;
    engine::ui::Button* GetCatalogButtonReference() const override;
    float zoomScale() const { return _zoomScale; }

    PadPresenter& GetPresenter();
    // What the screen's presenter is built with: this screen, its feedback labels and the pad
    // scene's services (the scene must be initialised).
    PadPresenter::Collaborators PresenterCollaborators();
    bool started() const { return _started; }
    const Parts& parts() const { return _parts; }
    // The marbles and the tutorial hands; nullptr before the presenter is made.
    PadLessonOverlays* lessonOverlays() const { return _lessonOverlays.get(); }
    // The deck-switch state last played: "SwitchToDeckA" or "SwitchToDeckB".
    const std::string& deckSwitchState() const { return _deckSwitchState; }

    // The first-time guidance over the pads, given once after Build: the overlay that points at
    // the preview and the interruption overlay. Without them the guidance is only logged.
    void SetGuidanceOverlays(engine::GameObject* autoModeTutorial,
                             Lessons::IInterruptionScreen::Loader* interruption);
    void SetAutoModeTutorialVisibility(bool visible) override;
    void DisplayLessonManualTutorial(const std::vector<PadSample*>& padSamples,
                                     const std::string& text) override;
    engine::GameObject* autoModeTutorial() const { return _autoModeTutorial.Get(); }
    Lessons::IInterruptionScreen::Presenter* interruptionPresenter() const { return _interruptionPresenter; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;

private:
    void LoadGuidanceOverlays();
    engine::WeakRef<engine::GameObject> _autoModeTutorial;
    Lessons::IInterruptionScreen::Loader* _interruptionLoader = nullptr;
    Lessons::IInterruptionScreen::Presenter* _interruptionPresenter = nullptr;

    void ApplyZoomScale();
    engine::Routine StartRoutineBody();
    void FinishStart();
    void Unsubscribe();

    Parts _parts;
    std::unique_ptr<TimingFeedbackManager> _timingFeedback;
    std::unique_ptr<PadLessonOverlays> _lessonOverlays;
    std::unique_ptr<PadPresenter> _presenter;
    Event::EventEnums::PadScreenArrivedFromDetail _originDetailEnum =
        Event::EventEnums::PadScreenArrivedFromDetail{};
    engine::ui::Color _defaultColor = engine::ui::Color::white();
    std::string _deckSwitchState;
    bool _isTablet = false;
    bool _clicksBlocked = false;
    PadZoomState _zoomState = PadZoomState::Standard;
    float _zoomScale = 1.0f;
    float _zoomStep = 0.0f;
    bool _started = false;
    engine::Subscription _deckASubscription, _deckBSubscription, _visibilitySubscription;
    engine::Subscription _catalogueClick, _lessonClick, _stopLessonClick, _startPreviewClick,
        _stopPreviewClick, _retryClick;
};

}  // namespace StompwellScripts::Pad
