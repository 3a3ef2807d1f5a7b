#pragma once
// The catalogue screen: the catalogue tab and the records tab above the bottom tab bar, with
// the mini player of the current pack. Its presenter switches between the four tabs (the
// Progression and Settings tabs are screens of their own) and follows the screen's own
// visibility: pads and the bottom advert fall silent while it comes up, the pad screen is
// hidden once it is fully shown, and playback stops when it goes.
#include <memory>

#include "catalogue/CatalogueServices.h"
#include "catalogue/RecordsTab.h"
#include "catalogue/TabBehaviour.h"
#include "engine/core/Routine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "foundation/ui/AsymmetricSafeArea.h"
#include "shell/screens/ScreenBehaviour.h"
#include "shell/screens/ScreenManager.h"
#include "shell/utils/ui/Palette.h"

namespace StompwellScripts::Catalogue {

using Tab = Screen::BottomTabBar::Tab;

class CatalogueTabView;

class CatalogView {
public:
    virtual ~CatalogView() = default;
    virtual void SelectTab(Tab selectedTab) = 0;
    virtual void SetTabVisibility(Tab tab, bool visible) = 0;
};

class CataloguePresenter {
public:
    // Every collaborator is required but the haptics (none in tests).
    CataloguePresenter(CatalogView* view, CatalogueServices& services);
    void OnViewVisibilityChanged(const Screen::ScreenVisibilityData& visibilityData);
    void OnTabClicked(Tab tabClicked);
    void Destroy() {}

private:
    CatalogView* _view;
    CatalogueServices& _services;
};

class CatalogueScreen final : public Screen::ScreenBehaviour, public CatalogView {
public:
    struct Parts {
        CatalogueTabView* catalogueTabView = nullptr;
        RecordsTabView* recordsTabView = nullptr;
        Utils::AsymmetricSafeArea* safeArea = nullptr;
    };
    explicit CatalogueScreen(Parts parts) : _parts(parts) {}
    ~CatalogueScreen() override;

    void SelectTab(Tab selectedTab) override;
    void SetTabVisibility(Tab tab, bool visible) override;
    CataloguePresenter* presenter() const { return _presenter.get(); }
    const Parts& parts() const { return _parts; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine StartWhenReady();
    void Unsubscribe();

    Parts _parts;
    engine::WeakRef<Screen::BottomTabBar> _bottomTabBar;
    std::unique_ptr<CataloguePresenter> _presenter;
    engine::Subscription _visibilitySubscription;
    engine::Subscription _tabSubscription;
};

// The bottom bar with its four tabs: the selected tab's icon, label colour and focus mark,
// the click sound on a move to another tab, and the Progression badge while trophies are unseen.
class BottomTabBarView final : public Screen::BottomTabBar {
public:
    struct TabParts {
        engine::ui::Button* button = nullptr;
        engine::GameObject* iconOn = nullptr;
        engine::GameObject* iconOff = nullptr;
        engine::ui::Image* focus = nullptr;
        engine::ui::Text* label = nullptr;
    };
    struct Parts {
        TabParts tabs[4];
        engine::ui::Image* progressNotificationIcon = nullptr;
        engine::ui::CanvasScaler* scaler = nullptr;
    };
    static constexpr engine::ui::Color ActiveTabColor{1, 1, 1, 1};
    static constexpr engine::ui::Color InactiveTabColor = Palette::Lavender;

    explicit BottomTabBarView(Parts parts) : _parts(parts) {}
    ~BottomTabBarView() override;

    void SetSelectedTab(Tab selectedTab) override;
    void SetTabVisibility(Tab tab, bool visible) override;
    void OnTabClicked(Tab tabClicked);
    void OnCatalogueTabClicked() { OnTabClicked(Tab::Catalogue); }
    void OnRecordsTabClicked() { OnTabClicked(Tab::Records); }
    void OnMoreTabClicked() { OnTabClicked(Tab::Progression); }
    void OnSettingsTabClicked() { OnTabClicked(Tab::Settings); }
    void SyncProgressNotificationIcon();
    const Parts& parts() const { return _parts; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine StartWhenReady();
    void Release();

    Parts _parts;
    TrophyBadgeSource* _trophyManager = nullptr;
    Sample::ISampleManager* _sampleManager = nullptr;
    engine::Subscription _seenSubscription;
    std::vector<engine::Subscription> _clicks;
};

// The catalogue screen's template and the bar's, under the parent.
engine::GameObject* BuildCatalogueScreen(engine::GameObject* parent);
engine::GameObject* BuildBottomTabBar(engine::GameObject* parent);
inline constexpr float BottomTabBarHeight = 190;
// How much the bar, and the room screens leave for it, grow on 4:3 screens.
float BottomTabBarGrowth();

}  // namespace StompwellScripts::Catalogue
