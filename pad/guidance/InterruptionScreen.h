#pragma once
// The interruption overlay over the pad grid: a dark layer that leaves the pads of the step
// above it, with the explanation bubble placed in a row of the grid that none of them takes.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "pad/guidance/Interruption.h"
#include "pad/screen/PadGridView.h"
#include "pad/screen/PadView.h"

namespace StompwellScripts::Pad {

class InterruptionScreen final : public engine::Behaviour,
                                 public Lessons::IInterruptionScreen::View,
                                 public Lessons::IInterruptionScreen::Loader {
public:
    static constexpr int TabletFontSize = 120;
    using PadFinder = std::function<std::vector<PadView*>(const std::vector<PadSample*>&)>;
    using LessonManagerProvider = std::function<Lessons::LessonManager*()>;

    struct Parts {
        engine::GameObject* overlay = nullptr;  // the dark layer and the bubble, shown while up
        engine::ui::RectTransform* textContainer = nullptr;
        engine::ui::Text* text = nullptr;
        engine::ui::RectTransform* cloneParent = nullptr;
        engine::ui::Button* backButton = nullptr;  // the pad screen's back button; none: no close icon
    };

    InterruptionScreen(Parts parts, PadFinder findPads, LessonManagerProvider lessonManager)
        : _parts(parts), _findPads(std::move(findPads)), _lessonManager(std::move(lessonManager)) {}

    // Makes the presenter over the pad scene's lesson manager (the scene must be up) and keeps it.
    Lessons::IInterruptionScreen::Presenter* LoadPresenter() override;

    void HighlightPads(const std::vector<PadSample*>& samplesToHighlight) override;
    void SetExplanationText(const std::string& explanation) override;
    void Show(bool showCloseIcon) override;
    void Hide() override;

    bool shown() const { return _parts.overlay && _parts.overlay->activeSelf(); }
    const Parts& parts() const { return _parts; }
    engine::ui::Button* backButtonCopy() const { return _backButtonCopy.Get(); }
    std::size_t maskedPadCount() const { return _maskedPads.size(); }
    // The grid row the bubble was last placed in (−1: above the first row).
    int bubbleRow() const { return _bubbleRow; }

    // The overlay under the parent (the pad screen's content, after the decks).
    static InterruptionScreen* Build(engine::GameObject* parent, PadFinder findPads,
                                     LessonManagerProvider lessonManager, engine::ui::Button* backButton);

protected:
    void Awake() override;

private:
    void FitBubble();

    Parts _parts;
    PadFinder _findPads;
    LessonManagerProvider _lessonManager;
    std::unique_ptr<Lessons::InterruptionPresenter> _presenter;
    std::vector<engine::WeakRef<PadView>> _maskedPads;
    engine::WeakRef<engine::ui::Button> _backButtonCopy;
    int _bubbleRow = 0;
};

}  // namespace StompwellScripts::Pad
