/*
 * Declares the navigation interface, the base types through which it reaches the screens of other
 * subsystems, and the behaviour that implements it. Callers see ScreenManager;
 * ScreenManagerBehavior answers with the references it was wired with and with a table of weak
 * references indexed by Slot. The bases add Show overloads that carry a screen's own data beside
 * the plain Show of ScreenBehaviour. Wiring has to come before the manager's object is activated.
 * In general a show names the screen the user comes from and a hide names the one he goes to.
 */
#pragma once
// The navigation service of the pad scene: every screen change goes through it. The pad screen,
// the loading screen and the bottom tab bar are in the scene from the start; every other screen
// is made from its template the first time it is asked for and kept for the life of the scene.
// The visibility changes of every managed screen (but the frame-rate counter) are relayed
// through one event.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/Canvas.h"
#include "foundation/base/DeviceManager.h"
#include "shell/screens/BottomTabBarTab.h"
#include "shell/screens/LoadingScreen.h"
#include "shell/screens/PlaceholderScreen.h"
#include "shell/screens/ScreenBehaviour.h"

namespace StompwellScripts::Screen {

using Orientation = ScreenBehaviour::TransitionOrientation;

// The analytics detail of where the user came from to the pad screen, passed through unchanged.
using PadScreenArrivedFromDetail = int;

// The pad screen as the manager sees it; the pad subsystem's screen derives from it.
class PadScreenBase : public ScreenBehaviour {
public:
    // Set in the constructor, so a screen derived from this one starts out as FreePad without
    // setting the name itself, and so does the bare base used as a placeholder.
    PadScreenBase() { _screenName = ScreenNavigationEnum::FreePad; }
    // Stores both details before the base Show runs, so whatever the base call sets off already
    // reads the new values. An override has to call this version, or originDetail() and isRetry()
    // keep their old answers.
    virtual void Show(ScreenNavigationEnum origin, PadScreenArrivedFromDetail originDetail,
                      Orientation orientation, bool isRetry) {
        _originDetail = originDetail;
        _isRetry = isRetry;
        // The qualified name calls the base's own version without virtual dispatch, so a
        // two-argument Show declared in a derived pad screen is not run from here.
        ScreenBehaviour::Show(origin, orientation);
    }
    using ScreenBehaviour::Show;
    // Belongs to the latest four-argument Show. The plain Show brought in above does not touch it,
    // so after such a show it still describes an earlier visit.
    PadScreenArrivedFromDetail originDetail() const { return _originDetail; }
    bool isRetry() const { return _isRetry; }

private:
    // Private, so a derived screen can change it only by going through the four-argument Show; 0
    // until that has run once.
    PadScreenArrivedFromDetail _originDetail = 0;
    bool _isRetry = false;
};

// A screen about one saved performance, bound to the performance's id before every show.
class PerformanceScreenBase : public ScreenBehaviour {
public:
    // The plain Show has no parameter for the id, which is why the id needs a call of its own.
    // Without it the screen would come up with the id of the show before, or with none.
    virtual void BindPerformanceId(const std::string& performanceId) = 0;
};

// The hand-placing popup as the manager sees it; the lessons' popup derives from it.
class HandPlacingPopupBase : public ScreenBehaviour {
public:
    // Declaring a Show here hides the inherited ones by name, and the using-declaration below
    // brings them back; the other bases do the same. The callback comes by value, so the popup can
    // keep it after the caller has returned. There is no origin to pass in this version.
    virtual void Show(int handAnimationType, std::function<void()> callback, Orientation orientation) = 0;
    using ScreenBehaviour::Show;
};

// The list of packs a genre row opens, shown with the row's ids and title.
class SamplePackListScreenBase : public ScreenBehaviour {
public:
    // The ids and the title come as references that are sure to live only for the call, so a
    // screen that needs them later has to copy them.
    virtual void Show(const std::vector<std::string>& samplePackIds, const std::string& screenTitle,
                      ScreenNavigationEnum origin, Orientation orientation) = 0;
    using ScreenBehaviour::Show;
};

// The lesson list, told where the user came from for its analytics.
class LessonListScreenBase : public ScreenBehaviour {
public:
    // Pure, where the pad screen's counterpart has a body: this base keeps no copy of the detail,
    // so the derived list has to store what it needs.
    virtual void Show(ScreenNavigationEnum origin, PadScreenArrivedFromDetail originDetail,
                      Orientation orientation) = 0;
    using ScreenBehaviour::Show;
};

// The pack-completed suggestion, given the completed pack's id.
class SamplePackSuggestionScreenBase : public ScreenBehaviour {
public:
    // The leading text tells this overload from the plain Show, so a call that starts with an
    // origin goes to the plain one and carries no pack id.
    virtual void Show(const std::string& completePackId, ScreenNavigationEnum origin,
                      Orientation orientation) = 0;
    using ScreenBehaviour::Show;
};

// The trophy-unlocked popup as the manager sees it: shown with the trophy's value as text.
class TrophyUnlockedScreenBase : public ScreenBehaviour {
public:
    virtual void Show(const std::string& trophy, ScreenNavigationEnum origin, Orientation orientation) = 0;
    using ScreenBehaviour::Show;
};

// The bottom tab bar: shown or hidden through its canvas. It tells its listeners which tab was
// clicked and draws the selection it is given; the catalogue's bar draws the tabs themselves.
class BottomTabBar : public engine::Behaviour {
public:
    using Tab = BottomTabBarTab;
    // Over the tab screens (settings at 100), under every popup and dialog (the trophy popup at
    // 150, the records' dialogs at 200), whose backdrops then dim the bar and take its clicks.
    static constexpr int SortingOrder = 120;
    // Nothing in this base raises it; that is left to the derived bar. A click by itself does not
    // change _activeTab here: the selection moves when SetSelectedTab is called.
    engine::Event<Tab> TabClicked;

    // Only records the tab. An override that draws the selection must still set _activeTab, or
    // GetActiveTab goes on answering with the old tab. No event is raised, so a TabClicked
    // listener can call this without setting itself off again.
    virtual void SetSelectedTab(Tab selectedTab) { _activeTab = selectedTab; }
    Tab GetActiveTab() const { return _activeTab; }
    // Does nothing here, as the base has no tabs to show or hide; a bar that draws tabs overrides
    // it.
    virtual void SetTabVisibility(Tab, bool) {}

    // Switches the canvas and not the GameObject, so the bar's components stay active and keep
    // their state while it is hidden. Before SetCanvas, or once the canvas is gone, the call has
    // no effect and is not remembered.
    void SetVisible(bool visible) {
        if (engine::ui::Canvas* canvas = _canvas.Get()) canvas->SetEnabled(visible);
    }
    // A bar without a canvas counts as hidden, so SetVisible(true) before SetCanvas still leaves
    // this false.
    bool IsVisible() const { return _canvas && _canvas->enabled(); }
    void SetCanvas(engine::ui::Canvas* canvas) { _canvas = canvas; }

protected:
    // Catalogue is the answer of GetActiveTab until the first selection is set.
    Tab _activeTab = Tab::Catalogue;

private:
    // Weak because the scene owns the canvas: when it is destroyed the bar finds an empty
    // reference and not a dangling pointer.
    engine::WeakRef<engine::ui::Canvas> _canvas;
};

// Purely abstract, so callers depend neither on the slots nor on the template names. It is not a
// component itself; the implementation inherits it beside engine::Behaviour, and a new member here
// has to be implemented there too.
class ScreenManager {
public:
    virtual ~ScreenManager() = default;

    // The caller has to keep the returned subscription for as long as it wants to be told, since
    // the handler's registration is tied to it.
    virtual engine::Subscription ScopedOnScreenVisibilityChanged(
        ScreenBehaviour::VisibilityHandler handler) = 0;

    // Takes the same four values as PadScreenBase::Show. The retry flag exists for the pad screen
    // alone.
    virtual void ShowPadScreen(ScreenNavigationEnum origin, PadScreenArrivedFromDetail originDetail,
                               Orientation orientation, bool isRetry) = 0;
    virtual void HidePadScreen(ScreenNavigationEnum destination, Orientation orientation) = 0;
    // Hands out the bar itself, so a caller can listen to TabClicked or set the selection without
    // a further method here.
    virtual BottomTabBar* GetBottomBar() = 0;
    // Takes no retry flag and has no hide of its own: the pad screen is one screen, and
    // HidePadScreen is its one hide.
    virtual void ShowDefaultViewPadScreen(ScreenNavigationEnum origin,
                                          PadScreenArrivedFromDetail originDetail,
                                          Orientation orientation) = 0;
    virtual void ShowLessonsScreen(ScreenNavigationEnum origin, PadScreenArrivedFromDetail originDetail,
                                   Orientation orientation) = 0;
    virtual void HideLessonsScreen(ScreenNavigationEnum destination, Orientation orientation) = 0;
    virtual void ShowCatalogueScreen(ScreenNavigationEnum origin, Orientation orientation) = 0;
    virtual void HideCatalogueScreen(ScreenNavigationEnum destination, Orientation orientation) = 0;
    // The bar is no ScreenBehaviour and has no slot, so there is no origin, destination or
    // orientation to give.
    virtual void ShowNavigationBottomBar() = 0;
    virtual void HideNavigationBottomBar() = 0;
    virtual void ShowLoadingScreen(ScreenNavigationEnum origin, Orientation orientation) = 0;
    virtual void HideLoadingScreen(ScreenNavigationEnum destination, Orientation orientation) = 0;
    virtual void ShowSamplePackListScreen(const std::vector<std::string>& samplePacksIdsList,
                                          const std::string& title, ScreenNavigationEnum origin,
                                          Orientation orientation) = 0;
    virtual void HideSamplePackListScreen(ScreenNavigationEnum destination, Orientation orientation) = 0;
    virtual void ShowSamplePackSuggestionScreenWithCelebration(const std::string& completePack,
                                                               ScreenNavigationEnum origin,
                                                               Orientation orientation) = 0;
    // No pack id is passed here, so nothing in this call tells the screen which pack was
    // completed.
    virtual void ShowSamplePackSuggestionScreenWithoutCelebration(ScreenNavigationEnum origin,
                                                                  Orientation orientation) = 0;
    virtual void DestroySamplePackSuggestion() = 0;
    virtual void HideSamplePackSuggestionScreen(ScreenNavigationEnum destination,
                                                Orientation orientation) = 0;
    // Takes no performance id, whereas the saved, edit, rename and delete screens each need one.
    virtual void ShowPendingPerformanceScreen(ScreenNavigationEnum origin, Orientation orientation) = 0;
    virtual void HidePendingPerformanceScreen(ScreenNavigationEnum destination, Orientation orientation) = 0;
    virtual void ShowSavedPerformanceScreen(const std::string& performanceId, ScreenNavigationEnum origin,
                                            Orientation orientation) = 0;
    virtual void HideSavedPerformanceScreen(ScreenNavigationEnum destination, Orientation orientation) = 0;
    // The performance screens take the performance's id until the performance record lands.
    virtual void ShowEditPerformanceScreen(const std::string& performanceToEdit, ScreenNavigationEnum origin,
                                           Orientation orientation) = 0;
    virtual void HideEditPerformanceScreen(ScreenNavigationEnum destination, Orientation orientation) = 0;
    virtual void ShowRenamePerformanceScreen(const std::string& performanceId, ScreenNavigationEnum origin,
                                             Orientation orientation) = 0;
    virtual void HideRenamePerformanceScreen(ScreenNavigationEnum destination, Orientation orientation) = 0;
    virtual void ShowDeletePerformanceScreen(const std::string& performanceToEdit,
                                             ScreenNavigationEnum origin, Orientation orientation) = 0;
    virtual void HideDeletePerformanceScreen(ScreenNavigationEnum destination, Orientation orientation) = 0;
    virtual void ShowFPSCounter(ScreenNavigationEnum origin, Orientation orientation) = 0;
    virtual void HideFPSCounter(ScreenNavigationEnum destination, Orientation orientation) = 0;
    // Mirrors HandPlacingPopupBase::Show, which has no origin either; the hide below does take a
    // destination like the other hides.
    virtual void ShowPopupHandPlacing(int handAnimationType, std::function<void()> callback,
                                      Orientation orientation) = 0;
    virtual void HidePopupHandPlacing(ScreenNavigationEnum destination, Orientation orientation) = 0;
    virtual void ShowProgressScreen(ScreenNavigationEnum origin, Orientation orientation) = 0;
    virtual void HideProgressScreen(ScreenNavigationEnum destination, Orientation orientation) = 0;
    virtual void ShowSettingsScreen(ScreenNavigationEnum origin, Orientation orientation) = 0;
    virtual void HideSettingsScreen(ScreenNavigationEnum destination, Orientation orientation) = 0;
    // The trophy is named by its value ("4097"), which the popup looks up in the trophy table.
    virtual void ShowTrophyUnlockedScreen(const std::string& trophyData, ScreenNavigationEnum origin,
                                          Orientation orientation) = 0;
    virtual void HideTrophyUnlockedScreen(ScreenNavigationEnum destination, Orientation orientation) = 0;
    virtual void ShowIncentiveLessonPopup(ScreenNavigationEnum origin, Orientation orientation) = 0;
    virtual void HideIncentiveLessonPopup(ScreenNavigationEnum destination, Orientation orientation) = 0;
    // What this shows is held as a plain GameObject and not as a ScreenBehaviour, so it has no
    // transition to describe and takes no arguments.
    virtual void DisplayClickScreen() = 0;
    virtual void HideClickScreen() = 0;
};

// Lives on a GameObject through engine::Behaviour, which brings Awake and routines, and serves
// callers through ScreenManager. Screens made from templates are found again by their Slot; the
// pad screen, the loading screen and the bar come from References and have none.
class ScreenManagerBehavior : public engine::Behaviour, public ScreenManager {
public:
    // The editor-set references and template names, all wired before the object is activated.
    struct References {
        // The four pointers are borrowed from the scene and stay null until the builder fills them
        // in. The template names below have defaults, so a builder content with those sets nothing
        // but the pointers.
        UiCamera* screenCamera = nullptr;
        Common::LoadingScreen* loadingScreen = nullptr;
        PadScreenBase* padScreen = nullptr;
        BottomTabBar* bottomBar = nullptr;
        std::string lessonListTemplate = ScreenTemplateNames::LessonList;
        std::string catalogueTemplate = ScreenTemplateNames::Catalogue;
        // The sample list, the suggestion and the incentive popup come in a phone and a tablet
        // layout; the other screens here have one template for both.
        std::string sampleListPhoneTemplate = ScreenTemplateNames::SampleListPhone;
        std::string sampleListTabletTemplate = ScreenTemplateNames::SampleListTablet;
        std::string suggestionPhoneTemplate = ScreenTemplateNames::SuggestionPhone;
        std::string suggestionTabletTemplate = ScreenTemplateNames::SuggestionTablet;
        std::string pendingPerformanceTemplate = ScreenTemplateNames::PendingPerformance;
        std::string editPerformanceTemplate = ScreenTemplateNames::EditPerformance;
        std::string deletePerformanceTemplate = ScreenTemplateNames::DeletePerformance;
        std::string savedPerformanceTemplate = ScreenTemplateNames::SavedPerformance;
        std::string renamePerformanceTemplate = ScreenTemplateNames::RenamePerformance;
        std::string fpsCounterTemplate = ScreenTemplateNames::FpsCounter;
        std::string handPlacingTemplate = ScreenTemplateNames::HandPlacing;
        std::string progressTemplate = ScreenTemplateNames::Progress;
        std::string trophyUnlockedTemplate = ScreenTemplateNames::TrophyUnlocked;
        // The one template in this list without a Slot: what it makes cannot be looked up with
        // GetCreated.
        std::string touchIndicatorTemplate = ScreenTemplateNames::TouchIndicator;
        std::string settingsTemplate = ScreenTemplateNames::Settings;
        std::string incentivePhoneTemplate = ScreenTemplateNames::IncentivePhone;
        std::string incentiveTabletTemplate = ScreenTemplateNames::IncentiveTablet;
    };

    // Replaces the whole set. A second call with a partly filled struct would turn the omitted
    // pointers null and put the omitted template names back to their defaults.
    void Wire(References references) { _refs = std::move(references); }

    engine::Subscription ScopedOnScreenVisibilityChanged(
        ScreenBehaviour::VisibilityHandler handler) override {
        return OnScreenVisibilityChanged.Scoped(std::move(handler));
    }

    void ShowPadScreen(ScreenNavigationEnum origin, PadScreenArrivedFromDetail originDetail,
                       Orientation orientation, bool isRetry) override;
    void HidePadScreen(ScreenNavigationEnum destination, Orientation orientation) override;
    // Null until Wire has supplied a bar, so a caller that may run earlier has to test it.
    BottomTabBar* GetBottomBar() override { return _refs.bottomBar; }
    void ShowDefaultViewPadScreen(ScreenNavigationEnum origin, PadScreenArrivedFromDetail originDetail,
                                  Orientation orientation) override;
    void ShowLessonsScreen(ScreenNavigationEnum origin, PadScreenArrivedFromDetail originDetail,
                           Orientation orientation) override;
    void HideLessonsScreen(ScreenNavigationEnum destination, Orientation orientation) override;
    void ShowCatalogueScreen(ScreenNavigationEnum origin, Orientation orientation) override;
    void HideCatalogueScreen(ScreenNavigationEnum destination, Orientation orientation) override;
    void ShowNavigationBottomBar() override;
    // The pad screen opens under the bar otherwise, which then covers its bottom row.
    void HideNavigationBottomBar() override;
    void ShowLoadingScreen(ScreenNavigationEnum origin, Orientation orientation) override;
    void HideLoadingScreen(ScreenNavigationEnum destination, Orientation orientation) override;
    void ShowSamplePackListScreen(const std::vector<std::string>& samplePacksIdsList,
                                  const std::string& title, ScreenNavigationEnum origin,
                                  Orientation orientation) override;
    void HideSamplePackListScreen(ScreenNavigationEnum destination, Orientation orientation) override;
    void ShowSamplePackSuggestionScreenWithCelebration(const std::string& completePack,
                                                       ScreenNavigationEnum origin,
                                                       Orientation orientation) override;
    void ShowSamplePackSuggestionScreenWithoutCelebration(ScreenNavigationEnum origin,
                                                          Orientation orientation) override;
    void DestroySamplePackSuggestion() override;
    void HideSamplePackSuggestionScreen(ScreenNavigationEnum destination, Orientation orientation) override;
    void ShowPendingPerformanceScreen(ScreenNavigationEnum origin, Orientation orientation) override;
    void HidePendingPerformanceScreen(ScreenNavigationEnum destination, Orientation orientation) override;
    void ShowSavedPerformanceScreen(const std::string& performanceId, ScreenNavigationEnum origin,
                                    Orientation orientation) override;
    void HideSavedPerformanceScreen(ScreenNavigationEnum destination, Orientation orientation) override;
    void ShowEditPerformanceScreen(const std::string& performanceToEdit, ScreenNavigationEnum origin,
                                   Orientation orientation) override;
    void HideEditPerformanceScreen(ScreenNavigationEnum destination, Orientation orientation) override;
    void ShowRenamePerformanceScreen(const std::string& performanceId, ScreenNavigationEnum origin,
                                     Orientation orientation) override;
    void HideRenamePerformanceScreen(ScreenNavigationEnum destination, Orientation orientation) override;
    void ShowDeletePerformanceScreen(const std::string& performanceToEdit, ScreenNavigationEnum origin,
                                     Orientation orientation) override;
    void HideDeletePerformanceScreen(ScreenNavigationEnum destination, Orientation orientation) override;
    void ShowFPSCounter(ScreenNavigationEnum origin, Orientation orientation) override;
    void HideFPSCounter(ScreenNavigationEnum destination, Orientation orientation) override;
    void ShowPopupHandPlacing(int handAnimationType, std::function<void()> callback,
                              Orientation orientation) override;
    void HidePopupHandPlacing(ScreenNavigationEnum destination, Orientation orientation) override;
    void ShowProgressScreen(ScreenNavigationEnum origin, Orientation orientation) override;
    void HideProgressScreen(ScreenNavigationEnum destination, Orientation orientation) override;
    void ShowSettingsScreen(ScreenNavigationEnum origin, Orientation orientation) override;
    void HideSettingsScreen(ScreenNavigationEnum destination, Orientation orientation) override;
    void ShowTrophyUnlockedScreen(const std::string& trophyData, ScreenNavigationEnum origin,
                                  Orientation orientation) override;
    void HideTrophyUnlockedScreen(ScreenNavigationEnum destination, Orientation orientation) override;
    void ShowIncentiveLessonPopup(ScreenNavigationEnum origin, Orientation orientation) override;
    void HideIncentiveLessonPopup(ScreenNavigationEnum destination, Orientation orientation) override;
    void DisplayClickScreen() override;
    void HideClickScreen() override;

    // The created screen of a slot, nullptr while empty (tests and later subsystems look).
    enum class Slot {
        // The values serve as indices into _slots and therefore have to run from 0 without gaps;
        // the order itself carries no meaning in this header.
        LessonList,
        Catalogue,
        SampleList,
        Suggestion,
        PendingPerformance,
        SavedPerformance,
        EditPerformance,
        RenamePerformance,
        DeletePerformance,
        FpsCounter,
        HandPlacing,
        Progress,
        Settings,
        TrophyUnlocked,
        Incentive,
        // Not a slot. Its value, 15 with the entries above, is the length of _slots, so new
        // entries go before it, and it must not be passed to GetCreated, as index 15 lies past the
        // end.
        Count
    };
    // Looks without making anything. Slot::FpsCounter, for example, reads _slots[9]. A screen that
    // was made and later destroyed also reads as nullptr, because the slot holds it weakly.
    ScreenBehaviour* GetCreated(Slot slot) const { return _slots[static_cast<int>(slot)].Get(); }
    engine::GameObject* clickScreen() const { return _clickScreen.Get(); }
    // The callback handed with the last hand-placing request.
    const std::function<void()>& handPlacingCallback() const { return _handPlacingCallback; }

protected:
    // Runs on activation, so the references have to be in place by then.
    void Awake() override;

private:
    enum class Parent { SceneRoot, ManagerParent };
    // Describes how one screen is made: what it hangs under, whether its visibility changes are
    // relayed and whether it gets the screen camera. The short Ensure fills the fields by
    // position, and the two flags have the same type, so swapping them would compile unnoticed.
    struct Creation {
        Parent parent;
        bool relay;
        bool camera;
    };
    // The caller passes the names of both layouts and does not choose between them. The result
    // belongs to the scene, so it is not to be deleted or kept beyond the screen's life.
    ScreenBehaviour* Ensure(Slot slot, const std::string& phoneTemplate, const std::string& tabletTemplate,
                            Creation how);
    // The usual case: under the scene root, relayed and with the camera. Passing a Creation picks
    // the four-parameter overload, so the call cannot come back here. A screen with a single
    // layout leaves the tablet name out.
    ScreenBehaviour* Ensure(Slot slot, const std::string& phoneTemplate,
                            const std::string& tabletTemplate = {}) {
        return Ensure(slot, phoneTemplate, tabletTemplate, Creation{Parent::SceneRoot, true, true});
    }
    void Subscribe(ScreenBehaviour& screen);
    void HideSlot(Slot slot, ScreenNavigationEnum destination, Orientation orientation);
    // Static, as it needs no state of the manager, only the screen and the text it is given.
    static void RecordOn(ScreenBehaviour* screen, const std::string& what);
    // Makes the screen when needed, records what it was given, then shows it.
    void ShowRecorded(Slot slot, const std::string& phoneTemplate, const std::string& what,
                      ScreenNavigationEnum origin, Orientation orientation,
                      const std::string* performanceId = nullptr);
    bool IsTablet() const;
    // Takes the weak reference by value: the routine goes on after its caller has returned, so it
    // needs its own copy, and the object may be gone by the time it resumes.
    engine::Routine DestroyNextFrame(engine::WeakRef<engine::GameObject> object);

    References _refs;
    // Borrowed and read-only, null until it is assigned.
    const Orvix::Kit::BaseKit::Devices::DeviceManager* _deviceManager = nullptr;
    // Weak, as the scene owns the screens. A destroyed screen leaves an empty slot, which looks
    // the same as one never filled.
    engine::WeakRef<ScreenBehaviour> _slots[static_cast<int>(Slot::Count)];
    engine::WeakRef<engine::GameObject> _clickScreen;
    // Empty until the first request. Calling an empty std::function throws, so it has to be tested
    // first.
    std::function<void()> _handPlacingCallback;
    // Declared before _relays on purpose of lifetime: members are destroyed in reverse order, so
    // the relays are let go while this event still exists.
    engine::Event<const ScreenVisibilityData&> OnScreenVisibilityChanged;
    // One relay per screen the manager made or was given; a gone screen's relay does nothing.
    std::vector<engine::Subscription> _relays;
};

}  // namespace StompwellScripts::Screen
