/*
 * Draws the overlay: marks the chosen pads, places the explanation bubble by the free rows and,
 * when asked, shows a working copy of the back button. The presenter calls SetExplanationText,
 * HighlightPads and Show in that order, and later Hide. The marked pads and the button copy are
 * remembered between these calls so that Hide can undo both.
 */
#include "pad/guidance/InterruptionScreen.h"

#include <algorithm>
#include <array>

#include "engine/core/GameObject.h"
#include "engine/ui/Clone.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/kit/Build.h"
#include "shell/screens/ScreenBehaviour.h"

namespace StompwellScripts::Pad {

using namespace engine::ui;

using namespace engine::ui::kit;

namespace {
constexpr float kBubbleHeight = 230;
constexpr float kTextInset = 16;
}  // namespace

void InterruptionScreen::Awake() {
    if (Screen::ScreenDevice::IsTablet() && _parts.text) _parts.text->SetFontSize(TabletFontSize);
}

Lessons::IInterruptionScreen::Presenter* InterruptionScreen::LoadPresenter() {
    // The lesson manager is looked up only when the presenter is made; a null one fails the
    // presenter's constructor check.
    if (!_presenter)
        _presenter = std::make_unique<Lessons::InterruptionPresenter>(
            this, _lessonManager ? _lessonManager() : nullptr);
    return _presenter.get();
}

void InterruptionScreen::HighlightPads(const std::vector<PadSample*>& samplesToHighlight) {
    const std::vector<PadView*> pads = _findPads ? _findPads(samplesToHighlight) : std::vector<PadView*>{};
    if (pads.empty()) {
        Lessons::ReportNonFatal("Called InterruptionScreen.HighlightPads with 0 pads.");
        return;
    }
    std::array<bool, 4> available{true, true, true, true};
    int availableCount = 4;
    for (PadView* pad : pads) {
        pad->SetInterruption(true);
        _maskedPads.emplace_back(pad);
        const PadSample* sample = pad->GetModel();
        // Twelve positions fill four rows of three, so position 16 gives 16 % 12 = 4, then 4 / 3 =
        // row 1. A pad without a sample counts as position 0.
        const auto row = static_cast<std::size_t>(((sample ? sample->Position : 0) % 12) / 3);
        // Several pads in one row lower the count once, which keeps it equal to the number of free
        // rows, as the row choice requires.
        if (available[row]) {
            available[row] = false;
            --availableCount;
        }
    }
    _bubbleRow = Lessons::ChooseInterruptionBubbleRow(available, availableCount);
    PadGridView* grid = pads.front()->grid();
    if (!grid || grid->pads().size() < 4 || !_parts.textContainer) return;
    // Pads 0 and 3 begin the first two rows, so their signed difference is one row's step. With
    // first 300 and step -100, row 2 lands at 100 and row -1 at 400.
    const float first = RectTransform::Of(grid->pads()[0]->gameObject()).position().y;
    const float rowStep = RectTransform::Of(grid->pads()[3]->gameObject()).position().y - first;
    const Vector2 at = _parts.textContainer->position();
    _parts.textContainer->SetPosition({at.x, first + static_cast<float>(_bubbleRow) * rowStep});
}

void InterruptionScreen::SetExplanationText(const std::string& explanation) {
    if (!_parts.text) return;
    _parts.text->SetText(explanation);
    FitBubble();
}

// The tablet font needs more lines than the phone bubble holds; the bubble grows to its text.
void InterruptionScreen::FitBubble() {
    if (!_parts.textContainer) return;
    // The inset counts for top and bottom, like the label's offsets in Build: a text 180 high
    // needs 212 and keeps the 230 minimum, one 250 high gives 282.
    const float needed = _parts.text->preferredHeight() + 2 * kTextInset;
    const Vector2 size = _parts.textContainer->sizeDelta();
    _parts.textContainer->SetSizeDelta({size.x, std::max(kBubbleHeight, needed)});
}

void InterruptionScreen::Show(bool showCloseIcon) {
    if (_parts.overlay) _parts.overlay->SetActive(true);
    Button* back = _parts.backButton;
    if (!showCloseIcon || !back || !_parts.cloneParent) return;
    if (RectTransform* backParent = RectTransform::Of(back->gameObject()).parent())
        _parts.cloneParent->SetPosition(backParent->position());
    engine::GameObject* copy = Instantiate(back->gameObject(), &_parts.cloneParent->gameObject(), true);
    copy->SetActive(true);
    auto* button = copy->GetComponent<Button>();
    if (!button) button = copy->AddComponent<Button>();
    // Goes through the presenter, not this screen's own Hide, so that the lesson subscriptions end
    // and Setup can run again.
    button->onClick.Subscribe([this] {
        if (_presenter) _presenter->Hide();
    });
    _backButtonCopy = button;
}

void InterruptionScreen::Hide() {
    // The references are weak, so a pad destroyed while the overlay was up is skipped.
    for (engine::WeakRef<PadView>& pad : _maskedPads)
        if (PadView* p = pad.Get()) p->SetInterruption(false);
    _maskedPads.clear();
    if (Button* copy = _backButtonCopy.Get()) engine::GameObject::Destroy(&copy->gameObject());
    _backButtonCopy.Reset();
    if (_parts.overlay) _parts.overlay->SetActive(false);
}

InterruptionScreen* InterruptionScreen::Build(engine::GameObject* parent, PadFinder findPads,
                                              LessonManagerProvider lessonManager, Button* backButton) {
    engine::GameObject* root = Stretch("InterruptionScreen", parent, {0, 0}, {1, 1});
    engine::GameObject* overlay = Stretch("Overlay", root, {0, 0}, {1, 1});
    Picture(*overlay, "", {0, 0, 0, 0.78f}, true);

    engine::GameObject* bubble =
        Span("TextContainer", overlay, {0.06f, 0.5f}, {0.94f, 0.5f}, {0, kBubbleHeight});
    Picture(*bubble, "rounded_rect", Color::white(), false);
    Text* text = Label(*Stretch("Text", bubble, {0, 0}, {1, 1}, {40, kTextInset}, {-40, -kTextInset}), 54,
                       {0.10f, 0.10f, 0.14f, 1}, TextAnchor::MiddleCenter, false);
    engine::GameObject* cloneParent = Stretch("CloneParent", overlay, {0, 1}, {0, 1});
    // The root stays active with the component on it; Show and Hide switch the overlay alone.
    overlay->SetActive(false);

    Parts parts{overlay, &RectTransform::Of(*bubble), text, &RectTransform::Of(*cloneParent), backButton};
    return root->AddComponent<InterruptionScreen>(parts, std::move(findPads), std::move(lessonManager));
}

}  // namespace StompwellScripts::Pad
