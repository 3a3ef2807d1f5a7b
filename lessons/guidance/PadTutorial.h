#pragma once
// The pad screen's first-time guidance around a lesson: which hint a lesson step teaches, and
// the overlay with the start button that plays the current lesson as a demonstration.
#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "lessons/engine/Lesson.h"
#include "lessons/services/FeatureDiscoveryManager.h"
#include "lessons/services/LessonManager.h"

namespace StompwellScripts::Tutorial {

class PadTutorialView {
public:
    virtual ~PadTutorialView() = default;
    virtual void HideStartLessonButton() = 0;
};

class PadTutorialPresenter {
public:
    // The hint a step teaches: one drum pad is rhythm, one other pad melody, several pads are
    // played together. A step without samples throws engine::ArgumentException ("samples can't
    // be empty"); callers skip the hint for such steps.
    static Lessons::Feature GetFeatureForLesson(const Lessons::LessonStep& step, bool isDemo);

    // Both must be given and outlive the presenter.
    PadTutorialPresenter(PadTutorialView* view, Lessons::LessonManager* lessonManager);

    // The start button: the current lesson again, as a Demo started from the pad screen. With
    // no lesson current it only logs.
    void StartCurrentLessonInAutoMode();

private:
    PadTutorialView* _view;
    Lessons::LessonManager* _lessonManager;
};

// The overlay on the pad screen that offers the start button. The pad screen shows and hides
// the whole overlay; a tap beside the button hides only the button.
class PadTutorialScreen final : public engine::Behaviour, public PadTutorialView {
public:
    static constexpr engine::ui::Vector2 TabletStartButtonPosition{-1100, -4};

    struct Parts {
        engine::GameObject* startLessonGroup = nullptr;
        engine::ui::RectTransform* autoPlayTransform = nullptr;
        engine::ui::Button* background = nullptr;
        engine::ui::Button* startButton = nullptr;
    };

    using LessonManagerProvider = std::function<Lessons::LessonManager*()>;

    // The lesson manager is asked for when the overlay is first shown, with the pad scene up.
    PadTutorialScreen(Parts parts, LessonManagerProvider lessonManager)
        : _parts(parts), _lessonManager(std::move(lessonManager)) {}

    void HideStartLessonButton() override;
    PadTutorialPresenter* presenter() const { return _padTutorialPresenter.get(); }
    const Parts& parts() const { return _parts; }

    // The overlay under the parent (the pad screen's content), hidden until the pad screen
    // shows it: a dimming background and the start button at the right edge.
    static PadTutorialScreen* Build(engine::GameObject* parent, LessonManagerProvider lessonManager);

protected:
    void Awake() override;

private:
    Parts _parts;
    LessonManagerProvider _lessonManager;
    std::unique_ptr<PadTutorialPresenter> _padTutorialPresenter;
};

}  // namespace StompwellScripts::Tutorial
