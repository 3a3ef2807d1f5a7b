/*
 * Sets out the progress screen as view contracts with matching presenters, plus the behaviours
 * that put those views on real interface elements. A behaviour owns its presenter through a
 * unique_ptr, while the presenter keeps a plain pointer back, typed as the contract's View, so it
 * can only ask for what the contract offers. The trophies tab is the exception: it holds cards and
 * a grid, and the presenters sit in the cards. The template builds the element tree first and
 * passes pointers into it to each behaviour's constructor, so the elements exist before the
 * behaviour does.
 */
#pragma once
// The progress screen behind the bottom bar's Progression tab: a statistics tab (stars, finished
// packs, vinyls by tier, hit-accuracy bars, a tooltip per card) and a trophies tab (one card per
// trophy kind with its best tier and a gauge toward the next). A dot on the trophies button
// shows while newly unlocked trophies have not been seen. Every part is a view and presenter
// pair; presenters take their subscriptions off when their view is destroyed.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "lessons/progress/ProgressServices.h"
#include "services/events/EventEnums.h"
#include "shell/screens/ScreenBehaviour.h"
#include "shell/screens/TabBehaviour.h"
#include "shell/utils/ui/Palette.h"
#include "shell/utils/ui/UiUtils.h"

namespace StompwellScripts::Progress {

using Event::ProgressTabEnum;
using Lessons::TrophyTypeEnum;
using Visibility = Screen::ScreenBehaviour::Visibility;

// None means no card is highlighted, and it has no button. The other values run one ahead of
// StatTabBehaviour::Refs::cardButtons, which keeps the same order: SamplePacks is 2 and its button
// is cardButtons[1]. A reordering here has to be matched there and in the template that fills the
// array.
enum class StatisticCard { None = 0, Stars = 1, SamplePacks = 2, Vinyls = 3, Accuracy = 4 };

struct ProgressScreenContract {
    class View {
    public:
        virtual ~View() = default;
        virtual void ShowTrophyTab() = 0;
        virtual void ShowStatTab() = 0;
        virtual void ToggleNotificationIcon(bool displayState) = 0;
    };
    class Presenter {
    public:
        virtual ~Presenter() = default;
        virtual void OnTrophyTabClick() = 0;
        virtual void OnStatTabClick() = 0;
        virtual void OnViewVisibilityChanged(Visibility visibility) = 0;
    };
};

struct StatTabContract {
    class View {
    public:
        virtual ~View() = default;
        virtual void DisplayStars(int starsUnlocked, int totalStars) = 0;
        virtual void DisplaySamplePacks(int samplePackFinished, int totalSamplePacks) = 0;
        virtual void DisplayBronzeUnlocked(int count) = 0;
        virtual void DisplaySilverUnlocked(int count) = 0;
        virtual void DisplayGoldUnlocked(int count) = 0;
        virtual void DisplayPlatinumUnlocked(int count) = 0;
        // The five hit shares are passed as fractions, although the method names say percent.
        virtual void DisplayMissPercent(float fraction) = 0;
        virtual void DisplayEarlyPercent(float fraction) = 0;
        virtual void DisplayLatePercent(float fraction) = 0;
        virtual void DisplayGoodPercent(float fraction) = 0;
        virtual void DisplayPerfectPercent(float fraction) = 0;
        virtual void HighlightCard(StatisticCard card, const std::string& tipContent) = 0;
        virtual void UnHighlightCards() = 0;
        virtual void ToggleVinylTooltip(bool state) = 0;
        virtual void SetBronzeTooltipText(const std::string& text) = 0;
        virtual void SetSilverTooltipText(const std::string& text) = 0;
        virtual void SetGoldTooltipText(const std::string& text) = 0;
        virtual void SetPlatinumTooltipText(const std::string& text) = 0;
    };
    class Presenter {
    public:
        virtual ~Presenter() = default;
        virtual void OnCardCLicked(StatisticCard card) = 0;
        virtual void Start() = 0;
    };
};

struct TrophyContract {
    class View {
    public:
        virtual ~View() = default;
        virtual void SetTitle(const std::string& title) = 0;
        virtual void SetSubtitle(const std::string& subtitle) = 0;
        virtual void SetSprites(Lessons::TrophySprite itemSprite, Lessons::TrophySprite backgroundSprite,
                                bool halfOpacity) = 0;
        // Both numbers are passed instead of a ratio, since the card has a text as well as a
        // slider to fill from them.
        virtual void SetGauge(int nbItems, int quantityToUnlock) = 0;
    };
    class Presenter {
    public:
        virtual ~Presenter() = default;
        virtual void CheckForChanges() = 0;
    };
};

// ---------------------------------------------------------------------------------------------
// Presenters

class ProgressScreenPresenter final : public ProgressScreenContract::Presenter {
public:
    // Each collaborator is checked not null (engine::Exception "Object is null").
    ProgressScreenPresenter(ProgressScreenContract::View* view, Event::EventManager* eventManager,
                            Analytics::AmplitudeSender* amplitudeSender,
                            Lessons::TrophyManager* trophyManager);
    // Destroy is public and also runs here, so after an explicit call it runs a second time and
    // has to tolerate that. It is not virtual, so the destructor reaches exactly this class's
    // method.
    ~ProgressScreenPresenter() override { Destroy(); }

    void OnTrophyTabClick() override;
    void OnStatTabClick() override;
    void OnViewVisibilityChanged(Visibility visibility) override;
    void Destroy();
    ProgressTabEnum currentTab() const { return _currentTab; }

private:
    void ShowStatTab();
    void ShowTrophyTab();
    void SendTabEvents();
    void SyncNotificationIcon();

    // None of these four pointers is owned. The view owns this presenter and so outlives it, but
    // the three services must be kept alive by whoever passed them in.
    ProgressScreenContract::View* _view;
    Event::EventManager* _eventManager;
    Analytics::AmplitudeSender* _amplitudeSender;
    Lessons::TrophyManager* _trophyManager;
    ProgressTabEnum _currentTab = ProgressTabEnum::StatTab;
    engine::Subscription _seenSubscription;
};

class StatTabPresenter final : public StatTabContract::Presenter {
public:
    static const std::map<StatisticCard, std::string>& CardTooltips();
    // "51-74%" from the tier's lower and upper score bounds.
    static std::string TierRangeText(float lower, float upper);

    StatTabPresenter(StatTabContract::View* view, Lessons::StatisticsManager* statisticsManager);
    ~StatTabPresenter() override { Destroy(); }

    void OnCardCLicked(StatisticCard card) override;
    void Start() override;
    void Destroy();
    StatisticCard highlightedCard() const { return _currentlyHighLightedCard; }

private:
    void UpdateStatistics();

    StatTabContract::View* _view;
    Lessons::StatisticsManager* _statisticsManager;
    // Starts as None, so highlightedCard() reports no card before the first highlight.
    StatisticCard _currentlyHighLightedCard = StatisticCard::None;
    engine::Subscription _statisticsSubscription;
};

class TrophyPresenter final : public TrophyContract::Presenter {
public:
    // The kind is copied in here and has no setter, so a card that must show another kind needs a
    // new presenter.
    TrophyPresenter(TrophyTypeEnum type, TrophyContract::View* view,
                    Lessons::StatisticsManager* statisticsManager,
                    Lessons::TrophyRepository* trophyRepository,
                    Lessons::TrophyAssetManager* trophyAssetManager, Lessons::TrophyManager* trophyManager);
    ~TrophyPresenter() override { Destroy(); }

    // Throws engine::ArgumentOutOfRangeException for a kind outside the four (None draws nothing).
    void CheckForChanges() override;
    void Destroy();

private:
    void SetUp(TrophyTypeEnum kind, int quantity);

    TrophyTypeEnum _type;
    TrophyContract::View* _view;
    Lessons::StatisticsManager* _statisticsManager;
    Lessons::TrophyRepository* _trophyRepository;
    Lessons::TrophyAssetManager* _trophyAssetManager;
    Lessons::TrophyManager* _trophyManager;
    int _nbOfStars = 0, _nbOfLessons = 0, _nbOfPacks = 0, _nbOfMaxScore = 0;
    // Trophies and statistics each have their own subscription. Both must be off before the view
    // goes, because a later callback would work through a dangling _view.
    engine::Subscription _trophiesSubscription;
    engine::Subscription _statisticsSubscription;
};

// ---------------------------------------------------------------------------------------------
// Views

// One trophy kind's card: its hexagon and trophy, title, subtitle, gauge text and slider.
class TrophyBehaviour final : public engine::Behaviour, public TrophyContract::View {
public:
    // Non-owning pointers into the card's tree, null until BuildTrophyCard fills them. The
    // behaviour keeps its own copy of the struct, so a pointer set in the builder's copy after
    // construction would not reach it.
    struct Refs {
        engine::ui::Image* hexagon = nullptr;
        engine::ui::Image* hexagonContent = nullptr;
        engine::ui::Text* title = nullptr;
        engine::ui::Text* subtitle = nullptr;
        engine::ui::Text* gauge = nullptr;
        engine::ui::Slider* progression = nullptr;
    };
    explicit TrophyBehaviour(Refs refs) : _refs(refs) {}

    // Only stores the kind. A presenter takes its kind when it is constructed, so this has to be
    // called before the card's presenter is made, or the presenter keeps the earlier one.
    void SetType(TrophyTypeEnum type) { _type = type; }
    TrophyTypeEnum type() const { return _type; }
    void SetTitle(const std::string& title) override;
    void SetSubtitle(const std::string& subtitle) override;
    void SetSprites(Lessons::TrophySprite itemSprite, Lessons::TrophySprite backgroundSprite,
                    bool halfOpacity) override;
    void SetGauge(int nbItems, int quantityToUnlock) override;
    const Refs& refs() const { return _refs; }

protected:
    void OnEnable() override;
    void OnDestroy() override;

private:
    Refs _refs;
    std::unique_ptr<TrophyPresenter> _presenter;
    TrophyTypeEnum _type = TrophyTypeEnum::None;
    bool _presenterCreated = false;
};

// The cards stand in the order of Lessons::TrophyUtils::AllTypes(), because the template makes
// them in that loop. They arrive with their type still None, so the position in the vector is what
// ties a card to its kind.
class TrophyTabBehaviour final : public Screen::TabBehaviour {
public:
    // Side margin of the card grid on tablets. It is used as it stands, not multiplied by the
    // template's scale; other devices get 60.
    static constexpr float TabletMargin = 120;
    TrophyTabBehaviour(std::vector<TrophyBehaviour*> cards, engine::ui::GridLayoutGroup* grid)
        : _cards(std::move(cards)), _grid(grid) {}
    const std::vector<TrophyBehaviour*>& cards() const { return _cards; }

protected:
    void Awake() override;

private:
    std::vector<TrophyBehaviour*> _cards;
    engine::ui::GridLayoutGroup* _grid;
};

class StatTabBehaviour final : public Screen::TabBehaviour, public StatTabContract::View {
public:
    // The same two values as the trophies grid's side margins, 60 and 120. The template sets only
    // top and bottom padding on the statistics column and hands the layout over as mainLayout, so
    // side padding is left to this class.
    static constexpr float ScreenPaddingStandard = 60;
    static constexpr float ScreenPadding_4_3 = 120;
    // Unscoped, so a value works directly as an array index: vinylCounts[Gold] is slot 2, which
    // the template fills from kVinylKeys[2]. Bar pairs with bars in the same way, so the order of
    // both enums is tied to the template's tables.
    enum Tier { Bronze, Silver, Gold, Platinum };
    enum Bar { Perfect, Good, Early, Late, Missed };

    struct Refs {
        std::array<engine::ui::Button*, 4> cardButtons{};  // stars, packs, vinyls, accuracy
        engine::ui::Text* starsUnlocked = nullptr;
        engine::ui::Text* totalStars = nullptr;
        engine::ui::Text* packsFinished = nullptr;
        engine::ui::Text* totalPacks = nullptr;
        std::array<engine::ui::Text*, 4> vinylCounts{};
        std::array<engine::GameObject*, 4> vinylTooltips{};
        std::array<engine::ui::Text*, 4> vinylTooltipTexts{};
        std::array<Utils::SliderController*, 5> bars{};
        engine::ui::ScrollRect* scrollRect = nullptr;
        engine::ui::VerticalLayoutGroup* mainLayout = nullptr;
        engine::ui::RectTransform* packsLayout = nullptr;
        engine::ui::RectTransform* starsLayout = nullptr;
    };
    // The card tooltips show through the services' tutorial displayer.
    explicit StatTabBehaviour(Refs refs) : _refs(refs) {}

    void Show() override;
    void DisplayStars(int starsUnlocked, int totalStars) override;
    void DisplaySamplePacks(int samplePackFinished, int totalSamplePacks) override;
    void DisplayBronzeUnlocked(int count) override;
    void DisplaySilverUnlocked(int count) override;
    void DisplayGoldUnlocked(int count) override;
    void DisplayPlatinumUnlocked(int count) override;
    void DisplayMissPercent(float fraction) override;
    void DisplayEarlyPercent(float fraction) override;
    void DisplayLatePercent(float fraction) override;
    void DisplayGoodPercent(float fraction) override;
    void DisplayPerfectPercent(float fraction) override;
    void HighlightCard(StatisticCard card, const std::string& tipContent) override;
    void UnHighlightCards() override;
    void ToggleVinylTooltip(bool state) override;
    void SetBronzeTooltipText(const std::string& text) override;
    void SetSilverTooltipText(const std::string& text) override;
    void SetGoldTooltipText(const std::string& text) override;
    void SetPlatinumTooltipText(const std::string& text) override;

    const Refs& refs() const { return _refs; }
    StatTabPresenter* presenter() const { return _presenter.get(); }
    Tutorial::TutorialDisplayer* tutorialDisplayer() const { return _tutorialDisplayer; }

protected:
    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Refs _refs;
    Tutorial::TutorialDisplayer* _tutorialDisplayer = nullptr;
    std::unique_ptr<StatTabPresenter> _presenter;
    std::vector<engine::Subscription> _clicks;
};

class ProgressScreenBehaviour final : public Screen::ScreenBehaviour, public ProgressScreenContract::View {
public:
    static constexpr const char* TemplateName = "ProgressScreen";
    // The template creates both tab labels in UnselectedColor, so neither tab looks selected until
    // one of them is shown.
    static constexpr engine::ui::Color SelectedColor{1, 1, 1, 1};
    static constexpr engine::ui::Color UnselectedColor = Palette::Lavender;

    struct Refs {
        TrophyTabBehaviour* trophyTab = nullptr;
        StatTabBehaviour* statTab = nullptr;
        engine::ui::Button* statTabButton = nullptr;
        engine::ui::Button* trophyTabButton = nullptr;
        engine::ui::Text* statLabel = nullptr;
        engine::ui::Text* trophyLabel = nullptr;
        engine::ui::Image* statHighlight = nullptr;
        engine::ui::Image* trophyHighlight = nullptr;
        engine::ui::Image* notificationIcon = nullptr;
    };
    // _screenName is inherited, so it cannot go in the initializer list and is assigned in the
    // body. The screen therefore has its name from construction on, before Awake or Show can run.
    explicit ProgressScreenBehaviour(Refs refs) : _refs(refs) {
        _screenName = Common::ScreenNavigationEnum::ProgressScreen;
    }

    void Show(Common::ScreenNavigationEnum origin, TransitionOrientation orientation) override;
    void ShowTrophyTab() override;
    void ShowStatTab() override;
    void ToggleNotificationIcon(bool displayState) override;
    // Dereferences the presenter without a check, so this and OnStatTabClick may only be called
    // while the presenter exists.
    void OnTrophyTabClick() { _presenter->OnTrophyTabClick(); }
    void OnStatTabClick() { _presenter->OnStatTabClick(); }

    const Refs& refs() const { return _refs; }
    ProgressScreenPresenter* presenter() const { return _presenter.get(); }

    // The screen's tree under the parent, hidden until shown.
    static ProgressScreenBehaviour* Build(engine::GameObject* parent);
    static void RegisterTemplate();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Refs _refs;
    // Members are destroyed in reverse order, so _clicks and _visibilitySubscription go before the
    // presenter. Keep them declared after it, so that no subscription outlasts the object its
    // callback may lead to.
    std::unique_ptr<ProgressScreenPresenter> _presenter;
    engine::Subscription _visibilitySubscription;
    std::vector<engine::Subscription> _clicks;
};

}  // namespace StompwellScripts::Progress
