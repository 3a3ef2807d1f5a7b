#pragma once
// One deck: 12 pads, 3 across and 4 down, sized to fill the grid's rectangle with square cells.
// Holds which sample sits on which pad and passes every press on.
#include <map>
#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UIBehaviour.h"
#include "pad/screen/PadView.h"

namespace StompwellScripts::Pad {

class PadGridView final : public engine::ui::UIBehaviour {
public:
    static constexpr int PADS_PER_ROW = 3;
    static constexpr int NB_ROWS = 4;
    static constexpr int NB_PADS = 12;
    static constexpr float PAD_REFERENCE_SIZE = 375.0f;
    static constexpr float TABLET_SPACING = 37.0f;

    // Raised at each resize with the pad scale ratio.
    engine::Event<float> ResizedPad;
    engine::Event<const ISample*, std::vector<PadView*>> PadPressed;

    // The pads in index order; throws engine::ArgumentException unless there are 12.
    PadGridView(engine::ui::GridLayoutGroup* gridLayout, std::vector<PadView*> pads);

    // Takes 12 or 24 samples and puts the first 12 on their pads (position modulo 12).
    void SetSamples(const std::vector<PadSample*>& samplesDeck);
    void OnPadClicked(const std::vector<PadView*>& pads);
    // Throws std::out_of_range for a sample this grid does not hold.
    PadView* GetPadForSample(const PadSample* padSample) const;
    float ReadCurrentPadScale() const { return _padScaleRatio; }
    const std::vector<PadView*>& pads() const { return _pads; }
    void ResizeCells();
    // The spacing used on 4:3 screens; the tablet layout of the pad screen sets its own, which
    // every later resize keeps.
    void SetTabletSpacing(engine::ui::Vector2 spacing);

    engine::Component* CloneOnto(engine::GameObject&) const override { return nullptr; }

protected:
    void Awake() override;
    void OnEnable() override { _disabledScreen = false; }
    void OnDisable() override { _disabledScreen = true; }
    void OnRectTransformDimensionsChange() override;

private:
    engine::ui::GridLayoutGroup* _gridLayout;
    std::vector<PadView*> _pads;
    engine::ui::Vector2 _configuredSpacing;
    engine::ui::Vector2 _tabletSpacing{TABLET_SPACING, TABLET_SPACING};
    std::map<const PadSample*, PadView*> _indexedPads;
    float _padScaleRatio = 1.0f;
    bool _disabledScreen = true;
};

}  // namespace StompwellScripts::Pad
