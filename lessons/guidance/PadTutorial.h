#pragma once
// The pad screen's first-time guidance around a lesson: which hint a lesson step teaches, and
// the overlay with the start button that plays the current lesson as a demonstration.
#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "lessons/engine/Guidance.h"
#include "lessons/engine/Lesson.h"
#include "lessons/engine/LessonManager.h"

namespace StompwellScripts::Tutorial {

class PadTutorialView {
public:
    virtual ~PadTutorialView() = default;
    virtual void HideStartLessonButton() = 0;
};

class PadTutorialPresenter {
public:
    // Both must be given and outlive the presenter.
    PadTutorialPresenter(PadTutorialView* view, Lessons::LessonManager* lessonManager);

    // The start button: the current lesson again, as a Demo started from the pad screen. With
    // no lesson current it only logs.
    void StartCurrentLessonInAutoMode();

private:
    PadTutorialView* _view;
    Lessons::LessonManager* _lessonManager;
};

// The overlay on the pad screen that offers the start button. The dimming and the button always
// show and go together: the pad screen shows and hides the whole overlay, and a tap beside the
// button closes it only while the pads under it are open, so a dimmed screen always keeps its
// way on.
class PadTutorialScreen final : public engine::Behaviour, public PadTutorialView {
public:
    // Both from the top right corner of the area below the navigation bar.
    static constexpr engine::ui::Vector2 PhoneStartButtonPosition{-60, -30};
    // On a 4:3 window held on its side the button stands low enough for its frame, 14 units
    // round it, to clear the bar's lower edge.
    static constexpr engine::ui::Vector2 TabletStartButtonPosition{-1100, -30};
    // Held upright, the 4:3 button grows by half round the same middle and stands lower, so its
    // frame clears the preview button at the bar's lower edge.
    static constexpr engine::ui::Vector2 TabletUprightStartButtonPosition{-920, -50};
    static constexpr float TabletUprightScale = 1.5f;

    struct Parts {
        engine::GameObject* startLessonGroup = nullptr;
        engine::ui::RectTransform* autoPlayTransform = nullptr;
        engine::ui::Button* background = nullptr;
        engine::ui::Button* startButton = nullptr;
    };

    using LessonManagerProvider = std::function<Lessons::LessonManager*()>;
    // Whether a press on a pad under the overlay would play it.
    using PadsOpen = std::function<bool()>;

    // The lesson manager is asked for when the overlay is first shown, with the pad scene up.
    PadTutorialScreen(Parts parts, LessonManagerProvider lessonManager, PadsOpen padsOpen)
        : _parts(parts), _lessonManager(std::move(lessonManager)), _padsOpen(std::move(padsOpen)) {}

    // Closes the whole overlay: a dimming without its button would leave no way on.
    void HideStartLessonButton() override;
    PadTutorialPresenter* presenter() const { return _padTutorialPresenter.get(); }
    const Parts& parts() const { return _parts; }

    // The overlay under the parent (the pad screen's content), hidden until the pad screen
    // shows it: a dimming over the area below the navigation bar (topInset high) and the start
    // button at its right edge. The caller keeps the bar above it, reachable.
    static PadTutorialScreen* Build(engine::GameObject* parent, float topInset,
                                    LessonManagerProvider lessonManager, PadsOpen padsOpen);

protected:
    void Awake() override;
    void OnEnable() override;

private:
    void OnBackgroundTapped();

    Parts _parts;
    LessonManagerProvider _lessonManager;
    PadsOpen _padsOpen;
    std::unique_ptr<PadTutorialPresenter> _padTutorialPresenter;
};

}  // namespace StompwellScripts::Tutorial
