#include "pad/screen/PadScreenTabletAdapter.h"

#include "shell/screens/ScreenBehaviour.h"

namespace StompwellScripts::Pad {

using engine::ui::RectTransform;

namespace {

// A column of the container's full height, of the deck's width, centred `x` from its anchor edge.
void PlaceColumn(RectTransform* rect, float anchorX, float x) {
    if (!rect) return;
    rect->SetAnchors({anchorX, 0}, {anchorX, 1});
    rect->SetPivot({0.5f, 0.5f});
    rect->SetSizeDelta({PadScreenTabletAdapter::DeckWidth, 0});
    rect->SetAnchoredPosition({x, 0});
}

}  // namespace

bool PadScreenTabletAdapter::IsTablet() {
    return Screen::ScreenDevice::IsTablet();
}

void PadScreenTabletAdapter::Adapt() {
    if (_adapted || !IsTablet()) return;
    _adapted = true;
    if (RectTransform* grid = _parts.gridContainer) {
        // Its top and bottom offsets stay as the pad screen's layouts set them.
        const float bottom = grid->offsetMin().y, top = grid->offsetMax().y;
        grid->SetAnchors({0.5f, grid->anchorMin().y}, {0.5f, grid->anchorMax().y});
        grid->SetOffsetMin({-GridContainerWidth / 2, bottom});
        grid->SetOffsetMax({GridContainerWidth / 2, top});
    }
    PlaceColumn(_parts.deckAContainer, 0, DeckOffset);
    PlaceColumn(_parts.deckBContainer, 1, -DeckOffset);
    PlaceColumn(_parts.marbleContainer, 0, DeckOffset);
    PlaceColumn(_parts.handsContainer, 0, DeckOffset);
    // The grids size their cells with this spacing from now on, rather than their own 4:3 one.
    for (PadGridView* grid : {_parts.deckAGrid, _parts.deckBGrid})
        if (grid) grid->SetTabletSpacing({DeckSpacing, DeckSpacing});
    ShowDeck(Deck::Deck::DeckA);
}

void PadScreenTabletAdapter::ShowDeck(Deck::Deck deck) {
    RectTransform* grid = _parts.gridContainer;
    if (!_adapted || !grid) return;
    // Deck A is the container's left half: the container moves right by half a deck's width.
    const float x = deck == Deck::Deck::DeckB ? -DeckOffset : DeckOffset;
    grid->SetAnchoredPosition({x, grid->anchoredPosition().y});
}

}  // namespace StompwellScripts::Pad
