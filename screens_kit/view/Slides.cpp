/*
 * Turns slide descriptions into elements and moves a pager between the slides. SlideManager places
 * its elements within the slide and passes show and hide notices on to them; ScrollView keeps the
 * slides in three parallel vectors and drives them with routines. One input routine follows the
 * finger from frame to frame, while NextSlide and BackToFirstSlide stop it, move, and start it
 * again. Every move ends in ScrollToTargetIdx, which compares its target with _currentSlideIdx to
 * decide who is notified, so callers change that index only after it returns. The slide show is a
 * timer that ScrollToTargetIdx stops and restarts around each move.
 */
#include "screens_kit/view/Slides.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"
#include "screens_kit/animation/KitEasing.h"
#include "screens_kit/view/ActionsManager.h"

namespace Orvix::Kit::DynamicView {

namespace ui = engine::ui;

namespace {

const engine::Logger kLog("DynamicView");

// An absent value means real input is read; an empty list is an override too, and reads as no
// finger on the screen.
std::optional<std::vector<ui::Vector2>>& TouchOverride() {
    static std::optional<std::vector<ui::Vector2>> touches;
    return touches;
}

// Opacity of a cross-fading slide at a distance x (0 to 1) from the middle of the move: out over
// the first half, in over the second.
float FadeAlpha(float x) {
    // At 0.1 the slide has opacity 0.8, and from 0.5 on it has none, so two slides whose distances
    // add up to 1 are never visible together.
    return std::clamp((0.5f - x) / 0.5f, 0.0f, 1.0f);
}

float ScreenWidth() {
    return static_cast<float>(ui::Screen::width());
}
float ScreenHeight() {
    return static_cast<float>(ui::Screen::height());
}

}  // namespace

// The button check comes first, so touches are reported only while the primary button is held. The
// pager follows the first position alone, which is then the pointer.
std::vector<ui::Vector2> InputManager::Touches() {
    if (TouchOverride()) return *TouchOverride();
    std::vector<ui::Vector2> touches;
    if (!ui::Input::GetMouseButton(0)) return touches;
    touches.push_back(ui::Input::mousePosition());
    for (int i = 0; i < ui::Input::touchCount(); ++i) touches.push_back(ui::Input::GetTouch(i).position);
    return touches;
}

// The override is static and outlives the caller; passing nullopt brings real input back.
void InputManager::SetOverride(std::optional<std::vector<ui::Vector2>> touches) {
    TouchOverride() = std::move(touches);
}

// ---- SlideManager -------------------------------------------------------------------------

void SlideManager::Setup(const SlideDescription& slide, ActionsManager& actions, int slideID,
                         bool usesMasking, const AccountStates& states) {
    if (auto* mask = gameObject().GetComponent<ui::RectMask2D>()) mask->SetEnabled(usesMasking);
    // The two layers lie over the pager: they draw no background of their own.
    if (auto* image = gameObject().GetComponent<ui::Image>(); image && usesMasking) {
        _bgMaterial = std::make_shared<ui::ImageMaterial>();
        _bgMaterial->fit = ui::ImageMaterial::Fit::Fill;
        if (slide.backgroundImage && !slide.backgroundImage->empty()) {
            // The tint turns white only if the picture was found; otherwise the material keeps its
            // own tint.
            if ((_bgMaterial->mainTex = AssetsHelper::GetImageByName(*slide.backgroundImage)))
                _bgMaterial->tint = ui::Color::white();
        }
        const Color c = BackgroundColor(slide.backgroundColor);
        image->SetColor({c.r, c.g, c.b, c.a});
        image->SetMaterial(_bgMaterial);
        // The rectangle may still have no height here, in which case nothing is set; Start makes
        // the same call again.
        SetMaterialRatio();
    }
    _isScrolling = slide.scrollable;
    // Height in pager heights: 1 fills the pager, 1.5 reaches half a pager below it.
    _maxYPos = static_cast<float>(SlideHeight(slide, states));
    ui::RectTransform& rect = ui::RectTransform::Of(gameObject());
    const float H = _maxYPos;
    for (const ViewDescription& view : slide.views) {
        if (!IsDisplayed(view.viewParameters, states)) continue;
        View* element = CreateElement(view.type, rect);
        if (!element) continue;
        const auto& p = view.viewParameters;
        const float x = static_cast<float>(p.position[0]), y = static_cast<float>(p.position[1]);
        const float w = static_cast<float>(p.size[0]), h = static_cast<float>(p.size[1]);
        ui::RectTransform& r = element->rectTransform();
        // The description measures y down from the top in pager heights, while anchors run up from
        // the bottom as fractions of this slide, hence the flip and the division by H. With H 2, y
        // 0.5 and h 0.2 the element spans 0.65 to 0.75. x needs no division, as a slide is one
        // pager wide.
        r.SetAnchors({x, 1 - h / H - y / H}, {x + w, 1 - y / H});
        element->manager = manager;
        element->host = host;
        element->actionsManager = &actions;
        // viewElements is dereferenced here, so it must be set before a slide with views is set
        // up. An element that refuses its description is destroyed and stays out of _views, so
        // notices and form reading reach accepted elements only.
        if (element->Setup(view, *viewElements, slideID))
            _views.push_back(element);
        else
            engine::GameObject::Destroy(&element->gameObject());
    }
    // The flag describes the move between this slide and the next one, so the pager asks the
    // earlier slide of a pair. An absent transition slides; any value other than "slide"
    // cross-fades.
    _isSlidingAnimation = !slide.transition || *slide.transition == "slide";
}

void SlideManager::onSlideWillShow() {
    for (View* v : _views) v->OnViewWillShow();
}
void SlideManager::onSlideDidShow() {
    for (View* v : _views) v->OnViewDidShow();
}
void SlideManager::onSlideDidHide() {
    for (View* v : _views) v->OnViewDidHide();
}

// Width over height, so 1080 by 1920 gives 0.5625. A slide without a material is left alone, and a
// height of zero is passed over to avoid the division.
void SlideManager::SetMaterialRatio() {
    if (!_bgMaterial) return;
    const ui::Vector2 size = ui::RectTransform::Of(gameObject()).size();
    if (size.y > 0) _bgMaterial->aspectRatio = size.x / size.y;
}

// ---- ScrollView ---------------------------------------------------------------------------

void ScrollView::Setup() {
    // Cleared together so that Setup can run again: one index must name the same slide in all
    // three vectors.
    _slidesTransform.clear();
    _canvasGroups.clear();
    _slidesManager.clear();
    for (engine::GameObject* slide : slides) {
        auto* rect = slide->GetComponent<ui::RectTransform>();
        auto* group = slide->GetComponent<ui::CanvasGroup>();
        auto* slideManager = slide->GetComponent<SlideManager>();
        // The whole entry is dropped, which keeps the vectors aligned. Slide indexes therefore
        // count accepted slides, not entries of the slides member.
        if (!rect || !group || !slideManager) {
            kLog.Error("slide " + slide->name() + " lacks a rectangle or a canvas group and is skipped");
            continue;
        }
        _slidesTransform.push_back(rect);
        _canvasGroups.push_back(group);
        _slidesManager.push_back(slideManager);
    }
    _buttonsDisabled = false;
    // A loop that is already running is kept, so a repeated Setup does not leave two loops moving
    // the same slides.
    if (!_input.IsRunning()) StartInput();
    StartRoutine(FirstSlideNotification());
    if (pageType == DynamicViewType::SubscriptionOnboarding && sendEvent)
        sendEvent("010_intro_subscribed_carousel_display_slide");
    else if (pageType == DynamicViewType::Onboarding && sendEvent)
        sendEvent("010_intro_carousel_display_slide");
    for (std::size_t i = 0; i < _slidesTransform.size(); ++i) {
        // The slide hangs from the pager's top: with a height of 1.5 its bottom anchor is -0.5,
        // below the visible area.
        const float top = 1, bottom = 1 - _slidesManager[i]->maxYPos();
        _slidesTransform[i]->SetAnchors({0, bottom}, {1, top});
        _slidesTransform[i]->SetOffsetMin({0, 0});
        _slidesTransform[i]->SetOffsetMax({0, 0});
        // This slide shares its predecessor's column, so it must start transparent or it would
        // cover it.
        if (i > 0 && !_slidesManager[i - 1]->isSlidingAnimation()) _canvasGroups[i]->SetAlpha(0);
    }
    // LayOut replaces the horizontal anchors and keeps the vertical ones, which is why those are
    // set first.
    LayOut(0);
    _currentSlideIdx = 0;
}

engine::Routine ScrollView::FirstSlideNotification() {
    auto ready = [this] { return !_slidesManager.empty(); };
    co_await engine::WaitUntil(ready);
    _slidesManager[0]->onSlideWillShow();
    _slidesManager[0]->onSlideDidShow();
    OnSlideDidShow.Raise(0);
}

void ScrollView::LayOut(float p) {
    // A slide over a cross-fading predecessor shares its column; p counts slides, so it is
    // turned into the column the pager stands at.
    std::vector<float> columns(_slidesTransform.size());
    // If slide 0 slides and slide 1 cross-fades, three slides get the columns 0, 1 and 1.
    float c = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0 && !_slidesManager[i - 1]->isSlidingAnimation())
            columns[i] = columns[i - 1];
        else
            columns[i] = c++;
    }
    // Without slides, last would be -1 and the clamps below would have their limits reversed,
    // which std::clamp does not allow.
    if (columns.empty()) return;
    const int last = static_cast<int>(columns.size()) - 1;
    const int lo = std::clamp(static_cast<int>(std::floor(p)), 0, last);
    const int hi = std::clamp(lo + 1, 0, last);
    // With columns 0, 1 and 1, p 0.25 gives column 0.25, while p 1.5 gives 1: the pager stands
    // still between two stacked slides.
    const float column = columns[lo] + (p - static_cast<float>(lo)) * (columns[hi] - columns[lo]);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        ui::RectTransform& r = *_slidesTransform[i];
        r.SetAnchors({columns[i] - column, r.anchorMin().y}, {columns[i] + 1 - column, r.anchorMax().y});
        r.SetOffsetMin({0, 0});
        r.SetOffsetMax({0, 0});
    }
}

// The earlier slide owns the transition, so both directions give the same answer: 1 to 2 and 2 to
// 1 ask slide 1. For slides further apart, the one just before the higher index decides.
bool ScrollView::SlidingBetween(int a, int b) const {
    const int before = std::max(a, b) - 1;
    return before < 0 || _slidesManager[before]->isSlidingAnimation();
}

// The number is the slide's position counted from 1, between two zeros: index 1 on an onboarding
// page sends "020_intro_carousel_display_slide". Other page types send nothing.
void ScrollView::SendCarouselEvent(int slideIndex) {
    if (!sendEvent) return;
    const std::string n = std::to_string(slideIndex + 1);
    if (pageType == DynamicViewType::Onboarding) sendEvent("0" + n + "0_intro_carousel_display_slide");
    if (pageType == DynamicViewType::SubscriptionOnboarding)
        sendEvent("0" + n + "0_intro_subscribed_carousel_display_slide");
}

// The old handle is overwritten without being stopped, so callers first make sure that no loop
// runs: Setup asks IsRunning, the others call StopInput.
void ScrollView::StartInput() {
    _input = StartRoutine(InputRoutine());
}
void ScrollView::StopInput() {
    _input.Stop();
    _input = {};
}

engine::Routine ScrollView::InputRoutine() {
    while (true) {
        // Waiting at the top lets every continue below give up the frame; without it the loop
        // would never yield.
        co_await engine::WaitForNextFrame{};
        if (inhibitScroll) continue;
        const auto touches = InputManager::Touches();
        const int count = static_cast<int>(_slidesManager.size());
        if (touches.empty()) {
            _lastPosition.reset();
            if (_isCurrentlySliding) {
                // A drag has to cover more than 0.3 of a slide to count. From slide 1, a release
                // at 1.4 goes on to 2 and one at 1.25 returns to 1.
                const bool counts = std::abs(_dragPosition) > 0.3f;
                const int target = _idxOfTargetSlide;
                co_await ScrollToTargetIdx(static_cast<float>(_currentSlideIdx) + _dragPosition,
                                           static_cast<float>(counts ? target : _currentSlideIdx));
                if (counts) _currentSlideIdx = target;
                _dragPosition = 0;
                _isCurrentlySliding = false;
                _isCurrentlyScrolling = false;
            } else {
                _isCurrentlyScrolling = false;
            }
            continue;
        }
        const ui::Vector2 position = touches.front();
        if (!_lastPosition) {
            _lastPosition = position;
            continue;
        }
        const ui::Vector2 moved{position.x - _lastPosition->x, position.y - _lastPosition->y};
        if (!_isCurrentlySliding && !_isCurrentlyScrolling) {
            // Until a direction is chosen _lastPosition stays at the first contact, so slow
            // movement adds up. At a width of 1080 the default threshold is 54 pixels. Sideways is
            // tested first and wins a diagonal move; once chosen, the direction holds until
            // release.
            if (std::abs(moved.x) > slideThreshold * ScreenWidth()) {
                const int target = moved.x > 0 ? _currentSlideIdx - 1 : _currentSlideIdx + 1;
                if (target >= 0 && target < count) {
                    std::vector<bool> flags(count, false);
                    flags[_currentSlideIdx] = flags[target] = true;
                    SetActiveSlides(flags);
                    _isCurrentlySliding = true;
                    _idxOfTargetSlide = target;
                    _slidesManager[target]->onSlideWillShow();
                }
            } else if (std::abs(moved.y) > scrollThreshold * ScreenHeight() &&
                       _slidesManager[_currentSlideIdx]->isScrolling()) {
                _isCurrentlyScrolling = true;
            }
            if (!_isCurrentlySliding && !_isCurrentlyScrolling) continue;
        }
        _lastPosition = position;
        if (_isCurrentlyScrolling) {
            if (!_slidesManager[_currentSlideIdx]->isScrolling()) continue;
            const float d = moved.y / ScreenHeight();
            ui::RectTransform& r = *_slidesTransform[_currentSlideIdx];
            float top = r.anchorMax().y, bottom = r.anchorMin().y;
            const float s = top - bottom;
            // The slide moves as a whole and stops at its ends: its top never drops below the
            // pager's top, nor does its bottom rise above the pager's bottom. At height 1.5,
            // starting from -0.5 to 1, a d of 0.2 gives -0.3 to 1.2, and 0.6 stops at 0 to 1.5.
            if (d < 0) {
                top = std::max(1.0f, top + d);
                bottom = top - s;
            } else {
                bottom = std::min(0.0f, bottom + d);
                top = bottom + s;
            }
            r.SetAnchors({r.anchorMin().x, bottom}, {r.anchorMax().x, top});
            continue;
        }
        const float old = _dragPosition;
        // Moving the finger left raises drag: 108 pixels of 1080 add 0.1. The clamp keeps it
        // between the current slide and the chosen target, so reversing the finger stops at the
        // current slide instead of pulling in its other neighbour.
        float drag = old - moved.x / ScreenWidth();
        drag = _idxOfTargetSlide < _currentSlideIdx ? std::clamp(drag, -1.0f, 0.0f)
                                                    : std::clamp(drag, 0.0f, 1.0f);
        _dragPosition = drag;
        if (SlidingBetween(_currentSlideIdx, _idxOfTargetSlide)) {
            LayOut(static_cast<float>(_currentSlideIdx) + drag);
        } else {
            _canvasGroups[_currentSlideIdx]->SetAlpha(FadeAlpha(std::abs(drag)));
            _canvasGroups[_idxOfTargetSlide]->SetAlpha(FadeAlpha(1 - std::abs(drag)));
        }
    }
}

engine::Routine ScrollView::ScrollToTargetIdx(float currentIdx, float targetIdx) {
    const int t = static_cast<int>(targetIdx);
    _snapping = true;
    StopSlideShow();
    // Time is proportional to the distance left: from 0.3 to 1 takes 0.35 seconds at the default
    // setting.
    const float duration = slideAnimationDuration * std::abs(currentIdx - targetIdx);
    // The pair comes from the members and not from targetIdx: when a short drag snaps back,
    // targetIdx is the current slide, yet the other slide still has to fade out.
    const int from = _currentSlideIdx, to = _idxOfTargetSlide;
    float elapsed = 0;
    while (elapsed < duration) {
        co_await engine::WaitForNextFrame{};
        elapsed += engine::Time::deltaTime();
        const float p = EasingUtils::LerpScroll(currentIdx, targetIdx, elapsed / duration);
        if (SlidingBetween(from, to)) {
            LayOut(p);
        } else {
            for (int i : {from, to})
                if (i >= 0 && i < static_cast<int>(_canvasGroups.size()))
                    _canvasGroups[i]->SetAlpha(FadeAlpha(std::abs(p - static_cast<float>(i))));
        }
    }
    // With no time to spend the loop never ran, so the slides are put in place directly.
    if (duration <= 0) LayOut(targetIdx);
    // A snap back to the current slide raises nothing. Otherwise the old slide is told first, then
    // the new one, then the listeners.
    if (t != _currentSlideIdx) {
        _slidesManager[_currentSlideIdx]->onSlideDidHide();
        _slidesManager[t]->onSlideDidShow();
        OnSlideDidShow.Raise(t);
        SendCarouselEvent(t);
    }
    std::vector<bool> flags(_slidesManager.size(), false);
    flags[t] = true;
    SetActiveSlides(flags);
    _canvasGroups[t]->SetAlpha(1);
    _snapping = false;
    if (_isSlideShow) RestartSlideShow();
}

bool ScrollView::ScrollToNextSlide() {
    if (_currentSlideIdx + 1 >= static_cast<int>(_slidesManager.size())) {
        StopSlideShow();
        return false;
    }
    // The move gets its own routine because NextSlide stops the slide show, which may be the very
    // routine calling here.
    StartRoutine(NextSlide());
    return true;
}

engine::Routine ScrollView::NextSlide() {
    StopSlideShow();
    const int target = _currentSlideIdx + 1;
    if (target >= static_cast<int>(_slidesManager.size())) co_return;
    _idxOfTargetSlide = target;
    std::vector<bool> flags(_slidesManager.size(), false);
    flags[_currentSlideIdx] = flags[target] = true;
    SetActiveSlides(flags);
    _buttonsDisabled = true;
    _slidesManager[target]->onSlideWillShow();
    StopInput();
    co_await ScrollToTargetIdx(static_cast<float>(_currentSlideIdx), static_cast<float>(target));
    _buttonsDisabled = false;
    _currentSlideIdx = target;
    StartInput();
}

engine::Routine ScrollView::BackToFirstSlide() {
    _slidesManager[0]->onSlideWillShow();
    StopInput();
    _idxOfTargetSlide = 0;
    _buttonsDisabled = true;
    std::vector<bool> flags(_slidesManager.size(), false);
    // The pager passes over every slide between the current one and the first, so all of them must
    // be active during the move.
    for (int i = 0; i <= _currentSlideIdx; ++i) flags[i] = true;
    SetActiveSlides(flags);
    co_await ScrollToTargetIdx(static_cast<float>(_currentSlideIdx), 0);
    _currentSlideIdx = 0;
    StartInput();
    _buttonsDisabled = false;
}

engine::Routine ScrollView::SlideShow() {
    auto dragging = [this] { return _isCurrentlySliding; };
    co_await engine::WaitWhile(dragging);
    float elapsed = 0;
    while (elapsed < _slideDuration) {
        co_await engine::WaitForNextFrame{};
        elapsed += engine::Time::deltaTime();
    }
    // The routine times one slide only; the next round begins when ScrollToTargetIdx restarts it.
    // On the last slide it goes back to the first if looping, and otherwise the show ends.
    if (!ScrollToNextSlide() && _isSlideShowLoop) StartRoutine(BackToFirstSlide());
}

void ScrollView::SetUpSlideShow(float slideDuration, bool isLoop) {
    _isSlideShow = true;
    _isSlideShowLoop = isLoop;
    _slideDuration = slideDuration;
    RestartSlideShow();
}

void ScrollView::RestartSlideShow() {
    _slideShow.Stop();
    if (_isSlideShow) _slideShow = StartRoutine(SlideShow());
}

// _isSlideShow stays set, so the show resumes after the next move.
void ScrollView::StopSlideShow() {
    _slideShow.Stop();
}

void ScrollView::SetActiveSlides(const std::vector<bool>& flags) {
    if (flags.size() != _slidesManager.size()) throw std::logic_error("Inconsistent slide count");
    for (std::size_t i = 0; i < flags.size(); ++i) _slidesManager[i]->gameObject().SetActive(flags[i]);
}

std::map<std::string, std::optional<std::string>> ScrollView::GetFormValues() const {
    std::map<std::string, std::optional<std::string>> values{{"username", std::nullopt},
                                                             {"password", std::nullopt}};
    if (_currentSlideIdx < 0 || _currentSlideIdx >= static_cast<int>(_slidesManager.size())) return values;
    for (View* view : _slidesManager[_currentSlideIdx]->views()) {
        auto* field = dynamic_cast<TextFieldView*>(view);
        if (!field) continue;
        // Any style other than password counts as the username, and the first field of each kind
        // wins.
        auto& slot = values[field->fieldStyle() == TextFieldView::Style::Password ? "password" : "username"];
        if (!slot) slot = field->field().text();
    }
    return values;
}

std::map<CheckboxView::Type, bool> ScrollView::GetCheckBoxesValues() const {
    std::map<CheckboxView::Type, bool> values;
    if (_currentSlideIdx < 0 || _currentSlideIdx >= static_cast<int>(_slidesManager.size())) return values;
    // try_emplace keeps the first box of a type; later ones with the same type are ignored.
    for (View* view : _slidesManager[_currentSlideIdx]->views())
        if (auto* box = dynamic_cast<CheckboxView*>(view)) values.try_emplace(box->type(), box->GetValue());
    return values;
}

void ScrollView::OnViewDidAppear() {
    if (_currentSlideIdx < 0 || _currentSlideIdx >= static_cast<int>(_slidesManager.size())) return;
    _slidesManager[_currentSlideIdx]->onSlideDidShow();
    OnSlideDidShow.Raise(_currentSlideIdx);
}

void ScrollView::OnViewDidHide() {
    const int count = static_cast<int>(_slidesManager.size());
    if (_currentSlideIdx < 0) {
        kLog.Error("Tried to slide into negative slide " + std::to_string(_currentSlideIdx) +
                   " (slideCount " + std::to_string(count) + ")");
    } else if (_currentSlideIdx >= count) {
        kLog.Error("Tried to slide past last slide " + std::to_string(_currentSlideIdx) + " (slideCount " +
                   std::to_string(count) + ")");
    } else {
        _slidesManager[_currentSlideIdx]->onSlideDidHide();
    }
}

// Compares addresses within the current slide only, so a view on another slide or on a fixed layer
// gives false.
bool ScrollView::IsCustomViewActuallyDisplayed(const CustomView& view) const {
    if (_currentSlideIdx < 0 || _currentSlideIdx >= static_cast<int>(_slidesManager.size())) return false;
    const auto& views = _slidesManager[_currentSlideIdx]->views();
    return std::find(views.begin(), views.end(), &view) != views.end();
}

void ScrollView::OnDisable() {
    StopInput();
}
void ScrollView::OnDestroy() {
    _input.Stop();
}

}  // namespace Orvix::Kit::DynamicView
