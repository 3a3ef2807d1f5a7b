/*
 * Sizes the layout's cells to the grid's rectangle and keeps the map from samples to pads. On
 * waking, the grid hands itself to each pad; a press reported to it is turned into an event
 * carrying the sample and the pads. Setting a deck rebuilds the map, so lookups hold for the
 * latest deck only.
 */
#include "pad/screen/PadGridView.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/Exception.h"
#include "shell/screens/ScreenBehaviour.h"

namespace StompwellScripts::Pad {

using Orvix::Kit::BaseKit::ScreenRatio;

// A null layout is accepted: the spacing then takes its default and ResizeCells does nothing.
PadGridView::PadGridView(engine::ui::GridLayoutGroup* gridLayout, std::vector<PadView*> pads)
    : _gridLayout(gridLayout),
      _pads(std::move(pads)),
      _configuredSpacing(gridLayout ? gridLayout->spacing : engine::ui::Vector2{}) {
    if (static_cast<int>(_pads.size()) != NB_PADS)
        throw engine::ArgumentException("Expected " + std::to_string(NB_PADS) +
                                        " PadViewController. Got: " + std::to_string(_pads.size()));
}

void PadGridView::Awake() {
    for (PadView* pad : _pads) pad->SetGrid(this);
    ResizeCells();
}

// Size changes are ignored while disabled, and the flag starts out true, so this has no effect
// before the first OnEnable.
void PadGridView::OnRectTransformDimensionsChange() {
    if (!_disabledScreen) ResizeCells();
}

void PadGridView::ResizeCells() {
    if (!_gridLayout) return;
    const engine::ui::Vector2 size = rectTransform().size();
    // From the configured spacing each time, so a window resized from 4:3 back to a phone shape
    // gets its own spacing back.
    engine::ui::Vector2 spacing = _configuredSpacing;
    const auto* device = Screen::ScreenDevice::Get();
    if (device && device->GetScreenRatio() == ScreenRatio::ratio_4_3) spacing = _tabletSpacing;
    // Margins count as gaps, so there are five down and four across; the smaller result fits both
    // ways. A 1165 by 1600 rectangle with spacing 10 gives min(387.5, 375) = 375, a scale ratio of
    // 1.
    const float cell = std::min((size.y - (NB_ROWS + 1) * spacing.y) / NB_ROWS,
                                (size.x - (PADS_PER_ROW + 1) * spacing.x) / PADS_PER_ROW);
    _gridLayout->spacing = spacing;
    _padScaleRatio = cell / PAD_REFERENCE_SIZE;
    // Handlers run before cellSize is set: they can read the new spacing and ratio, but still the
    // old cell size.
    ResizedPad.Raise(_padScaleRatio);
    _gridLayout->cellSize = {cell, cell};
}

void PadGridView::SetTabletSpacing(engine::ui::Vector2 spacing) {
    _tabletSpacing = spacing;
    if (!_disabledScreen) ResizeCells();
}

void PadGridView::SetSamples(const std::vector<PadSample*>& samplesDeck) {
    if (samplesDeck.size() != 12 && samplesDeck.size() != 24)
        throw engine::ArgumentException("Expected " + std::to_string(NB_PADS) +
                                        " samples. Got: " + std::to_string(samplesDeck.size()));
    _indexedPads.clear();
    for (int i = 0; i < NB_PADS; ++i) {
        PadSample* sample = samplesDeck[static_cast<std::size_t>(i)];
        // Positions of a second deck fold onto the same pads: position 14 goes to pad 2.
        PadView* pad = _pads[static_cast<std::size_t>(sample->Position % NB_PADS)];
        pad->SetModel(sample);
        // The same sample given twice throws here, after the old map was cleared and the pads so
        // far got their models.
        if (!_indexedPads.emplace(sample, pad).second)
            throw engine::ArgumentException("An item with the same key has already been added. Key: " +
                                            sample->FileName());
    }
}

// The first pad decides the sample, and an empty list makes at() throw. A pad without a sample
// raises nothing.
void PadGridView::OnPadClicked(const std::vector<PadView*>& pads) {
    const ISample* sample = pads.at(0)->SampleToPlay();
    if (sample && !PadPressed.Empty()) PadPressed.Raise(sample, pads);
}

PadView* PadGridView::GetPadForSample(const PadSample* padSample) const {
    auto it = _indexedPads.find(padSample);
    if (it == _indexedPads.end())
        throw std::out_of_range("The given key '" +
                                (padSample ? padSample->FileName() : std::string("null")) +
                                "' was not present in the dictionary.");
    return it->second;
}

}  // namespace StompwellScripts::Pad
