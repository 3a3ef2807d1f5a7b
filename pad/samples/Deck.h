/*
 * Maps pad positions to decks and keeps the current deck and a status behind an interface whose
 * two events report them. Both setters store the value before raising the event, so a handler that
 * calls the getter already reads the new one.
 */
#pragma once
// The two pad decks: positions 0 to 11 are deck A, 12 to 23 deck B.
#include "engine/core/Event.h"

namespace StompwellScripts::Sample {
class PadSample;
}

namespace StompwellScripts::Deck {

enum class Deck { DeckA = 0, DeckB = 1 };
enum class Status { Idle = 0, Highlighted = 1 };

class IDeckManager {
public:
    virtual ~IDeckManager() = default;
    engine::Event<Deck> DeckChanged;
    engine::Event<Status> StatusChanged;
    virtual Deck GetCurrentDeck() const = 0;
    virtual void SetCurrentDeck(Deck deck) = 0;
    virtual Status GetStatus() const = 0;
    virtual void SetStatus(Status status) = 0;
};

class DeckManager final : public IDeckManager {
public:
    static constexpr int NUMBER_SAMPLES_PER_DECK = 12;

    // There is no range check: 11 gives deck A and 12 deck B, but -1 also gives A and 24 gives B.
    static Deck GetDeckForPosition(int position) { return position > 11 ? Deck::DeckB : Deck::DeckA; }
    static Deck GetSampleDeck(const Sample::PadSample& padSample);

    Deck GetCurrentDeck() const override { return _deck; }
    // Raises DeckChanged on every call, also when the deck stays the same.
    void SetCurrentDeck(Deck deck) override {
        _deck = deck;
        DeckChanged.Raise(deck);
    }
    Status GetStatus() const override { return _status; }
    void SetStatus(Status status) override {
        // Setting Highlighted twice in a row raises StatusChanged once.
        if (status == _status) return;
        _status = status;
        StatusChanged.Raise(status);
    }

private:
    Deck _deck = Deck::DeckA;
    Status _status = Status::Idle;
};

}  // namespace StompwellScripts::Deck
