#pragma once
// The pad screen on 4:3 screens: the two decks stand side by side in a grid container twice the
// tablet canvas' width, deck A on the left, with the marbles and the tutorial hands over deck A;
// the deck switch slides the container so that the chosen deck fills the screen. It tells the
// whole app whether it runs on such a screen.
#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"
#include "pad/samples/Deck.h"
#include "pad/screen/PadGridView.h"

namespace StompwellScripts::Pad {

class PadScreenTabletAdapter final : public engine::Behaviour {
public:
    static constexpr float GridContainerWidth = 4968;
    static constexpr float DeckWidth = 2484;
    static constexpr float DeckOffset = 1242;
    static constexpr float DeckSpacing = 56;

    struct Parts {
        engine::ui::RectTransform* gridContainer = nullptr;
        engine::ui::RectTransform* deckAContainer = nullptr;
        engine::ui::RectTransform* deckBContainer = nullptr;
        engine::ui::RectTransform* marbleContainer = nullptr;
        engine::ui::RectTransform* handsContainer = nullptr;
        PadGridView* deckAGrid = nullptr;
        PadGridView* deckBGrid = nullptr;
    };

    explicit PadScreenTabletAdapter(Parts parts) : _parts(parts) {}

    // True when the device's screen ratio is 4:3.
    static bool IsTablet();

    // Lays the decks out side by side once, on a 4:3 screen only; run when the adapter is created.
    void Adapt();
    bool adapted() const { return _adapted; }
    // Slides the container so that the deck fills the screen; nothing before Adapt took effect.
    void ShowDeck(Deck::Deck deck);

protected:
    void Awake() override { Adapt(); }

private:
    Parts _parts;
    bool _adapted = false;
};

}  // namespace StompwellScripts::Pad
