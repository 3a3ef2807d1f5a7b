#pragma once
// Development tools: the frame-rate counter, a small screen showing the average frame rate of
// the last 19 frames, coloured by how close it is to the target; and the crash tester, which
// raises a test error every 501 frames so that the crash reporting can be checked.
#include <deque>
#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"
#include "foundation/base/AsyncJobExecutor.h"
#include "shell/screens/ScreenBehaviour.h"

namespace StompwellScripts::DevTools {

struct FPSCounterScreenContract {
    class View {
    public:
        virtual ~View() = default;
        virtual void UpdateCounter(int rate, engine::ui::Color colour) = 0;
        virtual engine::Subscription ScopedVisibilityChanged(
            Screen::ScreenBehaviour::VisibilityHandler handler) = 0;
    };
};

class FPSCounterPresenter {
public:
    static constexpr engine::ui::Color Tier1FpsColor{32 / 255.0f, 1.0f, 32 / 255.0f, 1.0f};
    static constexpr engine::ui::Color Tier2FpsColor{1.0f, 253 / 255.0f, 20 / 255.0f, 1.0f};
    static constexpr engine::ui::Color Tier3FpsColor{1.0f, 143 / 255.0f, 29 / 255.0f, 1.0f};
    static constexpr engine::ui::Color Tier4FpsColor{1.0f, 0.0f, 0.0f, 1.0f};
    static constexpr int NbFrameToComputeFps = 20;

    // Measures while the view is shown, on the executor, the frames' real durations.
    FPSCounterPresenter(FPSCounterScreenContract::View* view,
                        Orvix::Kit::BaseKit::Async::AsyncJobExecutor* executor, int targetFrameRate);
    ~FPSCounterPresenter();
    FPSCounterPresenter(const FPSCounterPresenter&) = delete;
    FPSCounterPresenter& operator=(const FPSCounterPresenter&) = delete;

    // One measured frame of `seconds` real time.
    void HandleFrame(float seconds);
    static engine::ui::Color ColourFor(int rate, int targetFrameRate);

private:
    engine::Routine Measure();

    FPSCounterScreenContract::View* _fpsCounter;
    Orvix::Kit::BaseKit::Async::AsyncJobExecutor* _asyncJobExecutor;
    int _targetFrameRate;
    std::shared_ptr<Orvix::Kit::BaseKit::Async::AsyncJob> _fpsMeasurementJob;
    std::deque<float> _lastPeriodFramerate;
    engine::Subscription _visibilityHandler;
};

class FPSCounterScreenBehaviour final : public Screen::ScreenBehaviour,
                                        public FPSCounterScreenContract::View {
public:
    static constexpr const char* TemplateName = "FPSCounterScreen";
    using ExecutorProvider = std::function<Orvix::Kit::BaseKit::Async::AsyncJobExecutor*()>;

    FPSCounterScreenBehaviour(engine::ui::Text* counter, ExecutorProvider executor);

    void UpdateCounter(int rate, engine::ui::Color colour) override;
    engine::Subscription ScopedVisibilityChanged(VisibilityHandler handler) override {
        return ScreenBehaviour::ScopedVisibilityChanged(std::move(handler));
    }
    engine::ui::Text* counter() const { return _counter; }

    // The screen's tree: the rate in the top-left corner, over everything else.
    static FPSCounterScreenBehaviour* Build(engine::GameObject* parent, ExecutorProvider executor);
    static void RegisterTemplate(ExecutorProvider executor);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::ui::Text* _counter;
    ExecutorProvider _executor;
    std::unique_ptr<FPSCounterPresenter> _presenter;
};

class CrashTester final : public engine::Behaviour {
public:
    int updatesBeforeException = 0;

protected:
    void Start() override { updatesBeforeException = 500; }
    void Update() override;
};

}  // namespace StompwellScripts::DevTools
