#pragma once
// The countdown ring of a melody pad: a radial gauge that fills up to the moment of the pad's
// next step, a tolerance arc at its end, a handle that travels with the fill and a central word
// ("wait", then "tap" once the fill enters the tolerance). It fills by itself once per frame and
// never beyond its stop value, which the pad moves as the lesson waits for a press.
#include <limits>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIBehaviour.h"

namespace StompwellScripts::LessonWidgets {

enum class LoaderFreezeState { None = 0, FreezeOnGood = 1, FreezeOnPerfect = 2 };

class PadLoader final : public engine::ui::UIBehaviour {
public:
    static constexpr const char* START_KEY = "lesson_loader_start";
    static constexpr const char* WAIT_KEY = "lesson_loader_wait";
    static constexpr const char* TAP_KEY = "lesson_loader_tap";
    static constexpr engine::ui::Color LightColor{1, 1, 1, 1};
    static constexpr engine::ui::Color DarkColorText{0.15f, 0.15f, 0.15f, 1};
    static constexpr engine::ui::Color DarkColorLoader{0.15f, 0.15f, 0.15f, 0.5f};

    struct Parts {
        engine::ui::Image* loader = nullptr;
        engine::ui::Image* toleranceCircle = nullptr;
        engine::ui::RectTransform* toleranceStart = nullptr;
        engine::ui::Text* centralLabel = nullptr;
        engine::ui::Image* innerCircle = nullptr;
        engine::ui::RectTransform* handle = nullptr;
    };

    // The gauge over the whole parent, hidden.
    static PadLoader* Build(engine::ui::RectTransform& parent);
    explicit PadLoader(Parts parts) : _parts(parts) {}

    void Show();
    void Hide();
    bool IsVisible() const;
    // The first step of a lesson draws the full start state; any other run fills from 0 over
    // the duration with the tolerance share at its end. A duration of 0 has no tolerance and
    // completes on the next frame.
    void Fill(float duration, float toleranceDuration, bool firstLessonStep);
    // Advances the fill as if that many seconds had passed, past the stop value.
    void SubtractDuration(float seconds);
    // Scales the ring's insets and markers and the word with the pad; the word never goes below
    // a readable size unless it must shrink to fit inside the ring.
    void HandlePadResize(float scaleRatio);
    void Freeze(LoaderFreezeState state);
    void Resume() { _frozen = false; }
    void SetMaxFill(float maxFill) { _stopValue = maxFill; }
    void SetFrozen(bool frozen) { _frozen = frozen; }

    float fill() const;
    float tolerance() const { return _tolerance; }
    bool running() const { return _running; }
    bool frozen() const { return _frozen; }
    bool reachedTolerance() const { return _reachedTolerance; }
    float stopValue() const { return _stopValue; }
    float speed() const { return _animSpeed; }
    const std::string& centralText() const;
    const Parts& parts() const { return _parts; }

    engine::Component* CloneOnto(engine::GameObject&) const override { return nullptr; }

protected:
    void Update() override;
    void OnRectTransformDimensionsChange() override;

private:
    void Reset();
    void SetTolerance(float tolerance);
    void SetFill(float value);
    void UpdateGauge();
    void SetCentralText(const char* key, engine::ui::Color color);
    void SetHandleVisible(bool visible);
    void FitLabel();

    Parts _parts;
    float _animSpeed = 0.0f;
    float _tolerance = 0.0f;
    bool _running = false;
    bool _frozen = false;
    bool _reachedTolerance = false;
    float _stopValue = std::numeric_limits<float>::max();
    int _labelFontSize = 44;
};

}  // namespace StompwellScripts::LessonWidgets
