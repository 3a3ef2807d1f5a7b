/*
 * Measures how long frames really take while its screen is shown, and displays the average rate in
 * a colour that tells how near it is to the target. When the screen becomes shown, the presenter
 * starts a measuring routine on the job executor; the routine hands over each frame's duration,
 * and the resulting rate goes back to the screen through the view interface. The presenter lives
 * from the screen's Awake to its OnDestroy, so the executor must be obtainable by Awake. A
 * separate component throws a test error after a fixed number of updates.
 */
#include "shell/devtools/FpsCounter.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "platform/sdk/Sdks.h"

namespace StompwellScripts::DevTools {

using Orvix::Kit::BaseKit::Async::AsyncJob;
using Visibility = Screen::ScreenBehaviour::Visibility;

constexpr const char* kCrashTestMessage = "test exception please ignore";

FPSCounterPresenter::FPSCounterPresenter(FPSCounterScreenContract::View* view,
                                         Orvix::Kit::BaseKit::Async::AsyncJobExecutor* executor,
                                         int targetFrameRate)
    : _fpsCounter(view), _asyncJobExecutor(executor), _targetFrameRate(targetFrameRate) {
    // The collected rates are not cleared on either change, so a screen shown again goes on
    // averaging with the frames measured before it was hidden.
    _visibilityHandler =
        _fpsCounter->ScopedVisibilityChanged([this](const Screen::ScreenVisibilityData& data) {
            if (data.visibility == Visibility::Shown) {
                _fpsMeasurementJob = std::make_shared<AsyncJob>(Measure(), [](bool) {});
                _asyncJobExecutor->Execute(_fpsMeasurementJob);
            } else if (data.visibility == Visibility::Hidden && _fpsMeasurementJob) {
                _asyncJobExecutor->Cancel(_fpsMeasurementJob);
            }
        });
}

FPSCounterPresenter::~FPSCounterPresenter() {
    // The subscription goes first, so no visibility change can start another job during
    // destruction; the cancel then stops the routine, which uses this object at each frame.
    _visibilityHandler.Reset();
    if (_fpsMeasurementJob) _asyncJobExecutor->Cancel(_fpsMeasurementJob);
}

engine::Routine FPSCounterPresenter::Measure() {
    // Has no end of its own: it runs until its job is cancelled.
    for (;;) {
        co_await engine::WaitForEndOfFrame{};
        HandleFrame(engine::Time::unscaledDeltaTime());
    }
}

void FPSCounterPresenter::HandleFrame(float seconds) {
    if (!(seconds > 0)) return;  // a frame without measurable time says nothing about the rate
    _lastPeriodFramerate.push_back(1.0f / seconds);
    // The 20th rate fills the window and the oldest is dropped at once, so 19 remain and each
    // later measured frame gives a new average.
    if (_lastPeriodFramerate.size() < static_cast<std::size_t>(NbFrameToComputeFps)) return;
    _lastPeriodFramerate.pop_front();
    float sum = 0;
    for (float rate : _lastPeriodFramerate) sum += rate;
    // The fraction is cut off twice: a sum of 730.6 becomes 730, and 730 / 19 gives 38.
    const int rate = static_cast<int>(std::trunc(sum)) / static_cast<int>(_lastPeriodFramerate.size());
    _fpsCounter->UpdateCounter(rate, ColourFor(rate, _targetFrameRate));
}

engine::ui::Color FPSCounterPresenter::ColourFor(int rate, int targetFrameRate) {
    // With a target of 60 the limits are 15, 30 and 45; a rate exactly on a limit gets the better
    // tier.
    const auto r = static_cast<float>(rate), t = static_cast<float>(targetFrameRate);
    if (r < 0.25f * t) return Tier4FpsColor;
    if (r < 0.5f * t) return Tier3FpsColor;
    if (r < 0.75f * t) return Tier2FpsColor;
    return Tier1FpsColor;
}

FPSCounterScreenBehaviour::FPSCounterScreenBehaviour(engine::ui::Text* counter, ExecutorProvider executor)
    : _counter(counter), _executor(std::move(executor)) {
    _screenName = Common::ScreenNavigationEnum::FPSCounter;
}

void FPSCounterScreenBehaviour::Awake() {
    ScreenBehaviour::Awake();
    // Asked for only now, so the template can be registered before there is an executor.
    auto* executor = _executor ? _executor() : nullptr;
    if (executor == nullptr) throw std::invalid_argument("FPSCounterScreenBehaviour: no job executor");
    _presenter =
        std::make_unique<FPSCounterPresenter>(this, executor, engine::Engine::Current().targetFrameRate);
}

void FPSCounterScreenBehaviour::OnDestroy() {
    _presenter.reset();
}

void FPSCounterScreenBehaviour::UpdateCounter(int rate, engine::ui::Color colour) {
    _counter->SetColor(colour);
    _counter->SetText(std::to_string(rate));
}

FPSCounterScreenBehaviour* FPSCounterScreenBehaviour::Build(engine::GameObject* parent,
                                                            ExecutorProvider executor) {
    using namespace engine::ui;
    Screen::ScreenSkeleton s = Screen::ScreenSkeleton::Build(TemplateName, parent, 9000);
    RectTransform* badge = CreateRect("Badge", &RectTransform::Of(*s.content));
    badge->SetAnchors({0, 1}, {0, 1});
    badge->SetPivot({0, 1});
    badge->SetSizeDelta({220, 110});
    badge->SetAnchoredPosition({30, -30});
    auto* back = badge->gameObject().AddComponent<Image>();
    back->SetColor({0, 0, 0, 0.55f});
    back->SetRaycastTarget(false);
    RectTransform* label = CreateRect("Counter", badge);
    label->SetAnchors({0, 0}, {1, 1});
    label->SetSizeDelta({0, 0});
    auto* counter = label->gameObject().AddComponent<Text>();
    counter->SetFontSize(64);
    counter->SetFontStyle(FontStyle::Bold);
    counter->SetAlignment(TextAnchor::MiddleCenter);
    counter->SetRaycastTarget(false);
    return s.Finish<FPSCounterScreenBehaviour>(counter, std::move(executor));
}

void FPSCounterScreenBehaviour::RegisterTemplate(ExecutorProvider executor) {
    engine::Templates::Register(TemplateName, [executor](engine::GameObject* parent) {
        return &Build(parent, executor)->gameObject();
    });
}

void CrashTester::Update() {
    // Start sets 500, so 500 updates count down to 0 and the 501st throws. The counter is set
    // again before the throw, which leaves the method; otherwise the following updates would throw
    // too.
    if (updatesBeforeException <= 0) {
        updatesBeforeException = 500;
        // What the crash reporter would catch on a device; the engine logs the error and goes on.
        platform::sdk::CrashReporting::Shared().LogException(kCrashTestMessage, false);
        throw std::runtime_error(kCrashTestMessage);
    }
    --updatesBeforeException;
}

}  // namespace StompwellScripts::DevTools
