#pragma once
// A page's slides and their pager. SlideManager builds a slide (or one of the page's two fixed
// layers) from its description; ScrollView lays the slides side by side, or stacked for
// cross-fading ones, follows the finger to change slide or scroll a tall one, snaps with an
// ease-out, advances by request or by a slide show, keeps only the slides in view active, and
// reads the sign-in form and the checkboxes of the current slide.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Math.h"
#include "screens_kit/page/PageDescription.h"
#include "screens_kit/supply/DynamicViewSceneManager.h"
#include "screens_kit/view/PageElements.h"

namespace Orvix::Kit::DynamicView {

// The pointer positions the pager follows: while the primary button is held, the pointer and
// then each touch; empty otherwise. Tests set the positions themselves.
class InputManager {
public:
    static std::vector<engine::ui::Vector2> Touches();
    static void SetOverride(std::optional<std::vector<engine::ui::Vector2>> touches);
};

class SlideManager : public engine::Behaviour {
public:
    DynamicViewManager* manager = nullptr;
    const ViewElementsAsset* viewElements = nullptr;
    ElementHost* host = nullptr;

    void Setup(const SlideDescription& slide, ActionsManager& actions, int slideID, bool usesMasking,
               const AccountStates& states);
    void onSlideWillShow();
    void onSlideDidShow();
    void onSlideDidHide();
    void SetMaterialRatio();

    const std::vector<View*>& views() const { return _views; }
    bool isSlidingAnimation() const { return _isSlidingAnimation; }
    bool isScrolling() const { return _isScrolling; }
    float maxYPos() const { return _maxYPos; }

protected:
    void Start() override { SetMaterialRatio(); }

private:
    std::vector<View*> _views;
    bool _isSlidingAnimation = true;
    bool _isScrolling = false;
    float _maxYPos = 1;
    std::shared_ptr<engine::ui::ImageMaterial> _bgMaterial;
};

class ScrollView : public engine::Behaviour {
public:
    float slideThreshold = 0.05f;
    float scrollThreshold = 0.05f;
    float slideAnimationDuration = 0.5f;
    bool inhibitScroll = false;
    DynamicViewManager* manager = nullptr;
    DynamicViewType pageType = DynamicViewType::None;
    // Sends the carousel events of onboarding pages.
    std::function<void(const std::string& name)> sendEvent;
    std::vector<engine::GameObject*> slides;
    engine::Event<int> OnSlideDidShow;

    void Setup();
    void SetUpSlideShow(float slideDuration, bool isLoop);
    void RestartSlideShow();
    void StopSlideShow();
    bool ScrollToNextSlide();
    void SetActiveSlides(const std::vector<bool>& flags);
    // "username" and "password" of the current slide's fields; nullopt where there is none.
    std::map<std::string, std::optional<std::string>> GetFormValues() const;
    std::map<CheckboxView::Type, bool> GetCheckBoxesValues() const;
    void OnViewDidAppear();
    void OnViewDidHide();
    bool IsCustomViewActuallyDisplayed(const CustomView& view) const;
    bool ButtonsDisabled() const { return _buttonsDisabled; }
    int CurrentSlideIdx() const { return _currentSlideIdx; }
    std::size_t SlideCount() const { return _slidesManager.size(); }
    bool isSnapping() const { return _snapping; }

protected:
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Routine InputRoutine();
    engine::Routine FirstSlideNotification();
    engine::Routine ScrollToTargetIdx(float currentIdx, float targetIdx);
    engine::Routine NextSlide();
    engine::Routine BackToFirstSlide();
    engine::Routine SlideShow();
    void StartInput();
    void StopInput();
    // Side by side from scroll position p, stacked over a slide that does not slide.
    void LayOut(float p);
    bool SlidingBetween(int a, int b) const;
    void SendCarouselEvent(int slideIndex);

    std::vector<engine::ui::RectTransform*> _slidesTransform;
    std::vector<engine::ui::CanvasGroup*> _canvasGroups;
    std::vector<SlideManager*> _slidesManager;
    bool _buttonsDisabled = false;
    bool _isCurrentlySliding = false;
    bool _isCurrentlyScrolling = false;
    bool _snapping = false;
    int _idxOfTargetSlide = -1;
    bool _isSlideShow = false;
    bool _isSlideShowLoop = false;
    float _slideDuration = 0;
    int _currentSlideIdx = 0;
    float _dragPosition = 0;
    std::optional<engine::ui::Vector2> _lastPosition;
    engine::RoutineHandle _input;
    engine::RoutineHandle _slideShow;
};

}  // namespace Orvix::Kit::DynamicView
