/*
 * Builds the lesson visuals around the pads and hands pad geometry to the widgets that draw them.
 * BuildPadLessonWidgets equips one pad's content, BuildLayers makes the two shared layers, and
 * PadLessonOverlays ties the marbles and hands to those layers. Both setups read the current pad
 * scale from a deck, and later deck resizes reach both presenters through scoped subscriptions.
 */
#include "pad/screen/PadLessonWidgets.h"

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "pad/lessonwidgets/PadLoader.h"
#include "pad/lessonwidgets/PadTarget.h"
#include "pad/lessonwidgets/TimingFeedbackLabel.h"
#include "pad/lessonwidgets/WidgetShapes.h"

namespace StompwellScripts::Pad {

using engine::ui::RectTransform;

// Null pads are dropped before the labels are requested, so {A, null, B} yields two parents in the
// order A, B.
void PadTimingFeedback::DisplayFeedback(const std::vector<PadView*>& pads,
                                        Lessons::StepAccuracyStatus status) {
    std::vector<RectTransform*> parents;
    parents.reserve(pads.size());
    for (PadView* pad : pads)
        if (pad) parents.push_back(&pad->rectTransform());
    LessonWidgets::TimingFeedbackLabels::Display(parents, status);
}

LessonWidgets::PadStepFeedback::Widgets BuildPadLessonWidgets(RectTransform& content) {
    LessonWidgets::PadStepFeedback::Widgets widgets;
    RectTransform* frame = LessonWidgets::Stretched("SynchronisedPadsFrame", content, -14);
    LessonWidgets::AddFrame(*frame, 0.035f, {0.35f, 0.85f, 1.0f, 1.0f});
    // The frame starts hidden; the returned synchronisedFrame is the handle for turning it on.
    frame->gameObject().SetActive(false);
    widgets.synchronisedFrame = &frame->gameObject();
    widgets.loader = LessonWidgets::PadLoader::Build(content);
    const auto target = LessonWidgets::PadTargetBehaviour::Build(content);
    widgets.target = target.behaviour;
    widgets.targetObject = target.target;
    widgets.cursorObject = target.cursor;
    return widgets;
}

std::pair<RectTransform*, RectTransform*> PadLessonOverlays::BuildLayers(RectTransform& gridDecksContainer) {
    // A braced initialiser evaluates left to right, so the marble layer is created before the
    // hands layer.
    return {LessonWidgets::Stretched("Marbles", gridDecksContainer),
            LessonWidgets::Stretched("TutorialHands", gridDecksContainer)};
}

PadLessonOverlays::PadLessonOverlays(Lessons::LessonManager& lessonManager, RectTransform& marbleLayer,
                                     RectTransform& handsLayer, std::vector<PadGridView*> decks)
    : _marbleLayer(&marbleLayer), _marbles(lessonManager), _hands(lessonManager, handsLayer) {
    for (PadGridView* deck : decks) {
        if (!deck) continue;
        // The subscription is stored beside its deck because dropping it would end the callback,
        // which captures this.
        _decks.emplace_back(deck, deck->ResizedPad.Scoped([this](float ratio) {
            _marbles.HandlePadResize(ratio);
            _hands.HandlePadResize(ratio);
        }));
    }
}

// Takes the scale of the first deck that still exists, or 1 when none is left, so setup works
// without decks.
float PadLessonOverlays::PadScale() const {
    for (const auto& [deck, resized] : _decks)
        if (PadGridView* d = deck.Get()) return d->ReadCurrentPadScale();
    return 1.0f;
}

// Does nothing once the layer is destroyed. Pads without a model are left out, since a marble
// target needs both the sample and its transform.
void PadLessonOverlays::SetupMarble(const std::vector<PadView*>& drumPads) {
    RectTransform* layer = _marbleLayer.Get();
    if (!layer) return;
    std::vector<LessonWidgets::MarblePresenter::DrumPad> pads;
    for (PadView* pad : drumPads)
        if (pad && pad->GetModel()) pads.push_back({pad->GetModel(), &pad->rectTransform()});
    _marbles.Setup(layer, pads, PadScale());
}

void PadLessonOverlays::SetupPadTutorialHands(
    const PadScreenView& view, const std::vector<PadSample*>& melodySamples,
    const std::vector<PadSample*>& rhythmSamples,
    const std::vector<std::shared_ptr<Lessons::LessonStep>>& lessonSteps) {
    auto lookup = [&view](const PadSample* sample) -> RectTransform* {
        try {
            PadView* pad = view.GetPadForSample(sample);
            return pad ? &pad->rectTransform() : nullptr;
        } catch (const std::out_of_range&) {
            return nullptr;  // a sample the pack lacks: the hand stays at its rest
        }
    };
    _hands.Setup(melodySamples, rhythmSamples, lessonSteps, lookup, PadScale());
}

}  // namespace StompwellScripts::Pad
