/*
 * Finds a pad sample's deck by handing its position to GetDeckForPosition.
 */
#include "pad/samples/Deck.h"

#include "pad/samples/PadSample.h"

namespace StompwellScripts::Deck {

Deck DeckManager::GetSampleDeck(const Sample::PadSample& padSample) {
    return GetDeckForPosition(padSample.Position);
}

}  // namespace StompwellScripts::Deck
