#include "pad/guidance/InterruptionScreen.h"

#include <array>

#include "engine/core/GameObject.h"
#include "engine/ui/Clone.h"
#include "engine/ui/Graphic.h"
#include "lessons/guidance/GuidanceUi.h"
#include "shell/screens/ScreenBehaviour.h"

namespace StompwellScripts::Pad {

using namespace engine::ui;
namespace Ui = Tutorial::Ui;

void InterruptionScreen::Awake() {
    if (Screen::ScreenDevice::IsTablet() && _parts.text) _parts.text->SetFontSize(TabletFontSize);
}

Lessons::IInterruptionScreen::Presenter* InterruptionScreen::LoadPresenter() {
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
        const auto row = static_cast<std::size_t>(((sample ? sample->Position : 0) % 12) / 3);
        if (available[row]) {
            available[row] = false;
            --availableCount;
        }
    }
    _bubbleRow = Lessons::ChooseInterruptionBubbleRow(available, availableCount);
    PadGridView* grid = pads.front()->grid();
    if (!grid || grid->pads().size() < 4 || !_parts.textContainer) return;
    const float first = RectTransform::Of(grid->pads()[0]->gameObject()).position().y;
    const float rowStep = RectTransform::Of(grid->pads()[3]->gameObject()).position().y - first;
    const Vector2 at = _parts.textContainer->position();
    _parts.textContainer->SetPosition({at.x, first + static_cast<float>(_bubbleRow) * rowStep});
}

void InterruptionScreen::SetExplanationText(const std::string& explanation) {
    if (_parts.text) _parts.text->SetText(explanation);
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
    button->onClick.Subscribe([this] {
        if (_presenter) _presenter->Hide();
    });
    _backButtonCopy = button;
}

void InterruptionScreen::Hide() {
    for (engine::WeakRef<PadView>& pad : _maskedPads)
        if (PadView* p = pad.Get()) p->SetInterruption(false);
    _maskedPads.clear();
    if (Button* copy = _backButtonCopy.Get()) engine::GameObject::Destroy(&copy->gameObject());
    _backButtonCopy.Reset();
    if (_parts.overlay) _parts.overlay->SetActive(false);
}

InterruptionScreen* InterruptionScreen::Build(engine::GameObject* parent, PadFinder findPads,
                                              LessonManagerProvider lessonManager, Button* backButton) {
    RectTransform* root = Ui::Rect("InterruptionScreen", parent, {0, 0}, {1, 1});
    RectTransform* overlay = Ui::Rect("Overlay", &root->gameObject(), {0, 0}, {1, 1});
    Ui::AddImage(overlay, {0, 0, 0, 0.78f});

    RectTransform* bubble = Ui::Rect("TextContainer", &overlay->gameObject(), {0.06f, 0.5f}, {0.94f, 0.5f});
    bubble->SetSizeDelta({bubble->sizeDelta().x, 230});
    Ui::AddImage(bubble, Color::white(), "rounded_rect")->SetRaycastTarget(false);
    Text* text = Ui::AddLabel(Ui::Rect("Text", &bubble->gameObject(), {0, 0}, {1, 1}, {40, 16}, {-40, -16}),
                              {}, 54, {0.10f, 0.10f, 0.14f, 1}, TextAnchor::MiddleCenter, FontStyle::Normal);
    RectTransform* cloneParent = Ui::Rect("CloneParent", &overlay->gameObject(), {0, 1}, {0, 1});
    overlay->gameObject().SetActive(false);

    Parts parts{&overlay->gameObject(), bubble, text, cloneParent, backButton};
    return root->gameObject().AddComponent<InterruptionScreen>(parts, std::move(findPads),
                                                               std::move(lessonManager));
}

}  // namespace StompwellScripts::Pad
