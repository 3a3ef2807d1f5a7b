#pragma once
// The deck button of 24-sample packs: it switches the pads between deck A (positions 0 to 11)
// and deck B (12 to 23). It is hidden for 12-sample packs and while a lesson plays. A second,
// self-contained form shows the deck as a letter and lights up with the deck manager's
// highlight status.
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "lessons/engine/LessonManager.h"
#include "pad/sample_manager/ISampleManager.h"
#include "pad/samples/Deck.h"

namespace StompwellScripts {
class ISamplePackManager;
namespace Haptics {
class HapticsManager;
}
}  // namespace StompwellScripts

namespace StompwellScripts::Pad {

class DeckButtonView {
public:
    virtual ~DeckButtonView() = default;
    virtual void ShowButton() = 0;
    virtual void HideButton() = 0;
    virtual void DisplayDeck(Deck::Deck deckToDisplay) = 0;
    virtual void MakeButtonInteractable(bool interactable) = 0;
};

class DeckButtonPresenter {
public:
    static constexpr const char* InvalidSamplePackId = "invalid-sample-pack-id";

    // Every collaborator is required ("Object is null") and outlives the presenter.
    DeckButtonPresenter(DeckButtonView* view, Sample::ISampleManager* sampleManager,
                        Deck::IDeckManager* deckManager, Lessons::LessonManager* lessonManager,
                        ISamplePackManager* samplePackManager);
    ~DeckButtonPresenter();
    DeckButtonPresenter(const DeckButtonPresenter&) = delete;
    DeckButtonPresenter& operator=(const DeckButtonPresenter&) = delete;

    void Start();
    void Destroy();
    void OnDeckButtonClicked();
    // With no id, the current pack's.
    void RefreshButtonState(const std::string& samplePackId = {});
    // Shown and interactable only for a pack of more than 12 pads while no lesson plays.
    void ShouldEnableButton(const std::string& samplePackId);

private:
    DeckButtonView* _view;
    Sample::ISampleManager* _sampleManager;
    Deck::IDeckManager* _deckManager;
    Lessons::LessonManager* _lessonManager;
    ISamplePackManager* _samplePackManager;
    bool _started = false;
    engine::Subscription _packChanged, _lessonStarted, _lessonStopped, _deckChanged;
};

class PadDeckButtonBehavior final : public engine::Behaviour, public DeckButtonView {
public:
    struct Parts {
        engine::ui::Image* deckImage = nullptr;
        engine::ui::Button* deckButton = nullptr;
        std::shared_ptr<engine::ui::Sprite> deckA, deckB, lockedDeck;
    };

    explicit PadDeckButtonBehavior(Parts parts) : _parts(std::move(parts)) {}

    void ShowButton() override;
    void HideButton() override;
    void DisplayDeck(Deck::Deck deckToDisplay) override;
    void MakeButtonInteractable(bool interactable) override;
    // A light haptic impact, then the other deck.
    void OnDeckButtonClicked();

    const Parts& parts() const { return _parts; }
    bool started() const { return _presenter != nullptr; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine StartWhenSceneIsReady();

    Parts _parts;
    std::unique_ptr<DeckButtonPresenter> _presenter;
    Haptics::HapticsManager* _haptics = nullptr;
    engine::Subscription _click;
};

class DeckButtonBehaviour final : public engine::Behaviour {
public:
    static constexpr const char* HighlightedParameter = "Highlighted";

    struct Parts {
        engine::ui::Button* deckButton = nullptr;
        engine::ui::Text* deckText = nullptr;
        engine::ui::Image* highlightImage = nullptr;
        engine::anim::Animator* animator = nullptr;
    };

    explicit DeckButtonBehaviour(Parts parts) : _parts(parts) {}

    void OnDeckButtonClicked();
    void SyncUiForDeck(Deck::Deck deck);
    void SyncUiForDeckStatus(Deck::Status status);
    void SyncUiForSamplePack(const std::string& samplePackId);

    bool started() const { return _started; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine StartWhenSceneIsReady();

    Parts _parts;
    Sample::ISampleManager* _sampleManager = nullptr;
    Deck::IDeckManager* _deckManager = nullptr;
    ISamplePackManager* _samplePackManager = nullptr;
    bool _started = false;
    engine::Subscription _deckChanged, _statusChanged, _packChanged, _click;
};

}  // namespace StompwellScripts::Pad
