#pragma once
// The mini player: a bar over the catalogue with the title and cover of the current pack. It
// follows pack changes, and a tap takes the user back to the pad screen after the interstitial
// decision, whatever it was.
#include <memory>
#include <string>

#include "catalogue/CatalogueServices.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace StompwellScripts::PadPlayer {

namespace PadPlayerContract {
class View {
public:
    virtual ~View() = default;
    virtual void SetUpPadPlayer(const std::string& title, const std::string& imageUrl) = 0;
};
class Presenter {
public:
    virtual ~Presenter() = default;
    virtual void OnStart() = 0;
    virtual void OnDestroy() = 0;
    virtual void OnPadPlayerClicked() = 0;
};
}  // namespace PadPlayerContract

class PadPlayerPresenter final : public PadPlayerContract::Presenter {
public:
    PadPlayerPresenter(Screen::ScreenManager* screenManager, Sample::ISampleManager* sampleManager,
                       Ads::IInterstitialManager* interstitialManager, PadPlayerContract::View* view);
    ~PadPlayerPresenter() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnPadPlayerClicked() override;

private:
    void SetupPadPlayer(const std::string& samplePackId);

    Screen::ScreenManager* _screenManager;
    Sample::ISampleManager* _sampleManager;
    Ads::IInterstitialManager* _interstitialManager;
    PadPlayerContract::View* _view;
    engine::Subscription _packSubscription;
};

class PadPlayerBehaviour final : public engine::Behaviour, public PadPlayerContract::View {
public:
    struct Parts {
        engine::ui::Button* padPlayerButton = nullptr;
        engine::ui::Text* title = nullptr;
        engine::ui::Image* cover = nullptr;
    };
    explicit PadPlayerBehaviour(Parts parts) : _parts(parts) {}

    void SetUpPadPlayer(const std::string& title, const std::string& imageUrl) override;
    void OnTap();
    PadPlayerPresenter* presenter() const { return _presenter.get(); }
    const Parts& parts() const { return _parts; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine StartWhenReady();

    Parts _parts;
    std::unique_ptr<PadPlayerPresenter> _presenter;
    Catalogue::CatalogueServices* _services = nullptr;
    engine::Subscription _click;
    std::string _shownCover;
};

// The bar's template: cover, "Now playing" caption, title and play icon.
engine::GameObject* BuildPadPlayer(engine::GameObject* parent);
inline constexpr float PadPlayerHeight = 170;

}  // namespace StompwellScripts::PadPlayer
