#pragma once
// The word that rises over a pad after a press in a lesson (Perfect, Good, Early, Late, Miss):
// drawn in its status's two-colour gradient, it rises 70 units along its easing, fades out over
// the second half of its life and then goes out of sight until a later press takes it again.
#include <vector>

#include "engine/ui/Text.h"
#include "engine/ui/UIBehaviour.h"
#include "lessons/engine/LessonScore.h"

namespace StompwellScripts::LessonWidgets {

using Lessons::StepAccuracyStatus;

struct TimingFeedbackStyle {
    const char* textKey;
    engine::ui::Color gradientStart;
    engine::ui::Color gradientEnd;
    float duration;
    float (*easing)(float);
};

// Throws engine::ArgumentException ("Unknown Step Accuracy ...") for a value outside the five.
const TimingFeedbackStyle& StyleOf(StepAccuracyStatus status);

class TimingFeedbackLabel final : public engine::ui::UIBehaviour {
public:
    static constexpr engine::ui::Vector2 BasePosition{0, -50};
    static constexpr engine::ui::Vector2 FinalPosition{0, 20};

    // A label as the last child of the parent, set up with the status: one whose life ended, or a
    // new one. Throws engine::ArgumentException for a status outside the five.
    static TimingFeedbackLabel* Spawn(engine::ui::RectTransform& parent, StepAccuracyStatus status);

    void Setup(StepAccuracyStatus status);
    StepAccuracyStatus status() const { return _status; }
    // 0..1 while it runs.
    float progress() const { return _progress; }
    engine::ui::Text* label() const { return _label; }
    const std::vector<engine::ui::Text*>& outline() const { return _outline; }

    engine::Component* CloneOnto(engine::GameObject&) const override { return nullptr; }

protected:
    void Update() override;

private:
    void Apply();

    engine::ui::Text* _label = nullptr;
    // The same word in a dark shade around it, so that it reads over the pad and its flash.
    std::vector<engine::ui::Text*> _outline;
    StepAccuracyStatus _status = StepAccuracyStatus::Good;
    float _speed = 0.0f;
    float _progress = 0.0f;
    float (*_easing)(float) = nullptr;
};

// Shows one label per parent, in order; neither cancels a label already rising there.
class TimingFeedbackLabels {
public:
    static void Display(const std::vector<engine::ui::RectTransform*>& parents, StepAccuracyStatus status);
};

}  // namespace StompwellScripts::LessonWidgets
