#pragma once
// The screen after a pack's last lesson is passed: a timed celebration of the completed pack
// (title, cover, name, lesson count, ticks, fireworks, sounds, vibrations), then a snapping
// carousel of other packs to learn next. The focused pack previews; the main button or a cover
// tap starts its first lesson at once; the back button returns to the catalogue. The screen is
// destroyed once hidden, so each completion builds a fresh one.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/CatalogueServices.h"
#include "catalogue/SamplePackItem.h"
#include "engine/anim/Tween.h"
#include "engine/core/Liveness.h"
#include "engine/core/Routine.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "foundation/ui/RecyclerViewBehaviour.h"
#include "pad/content/SamplePackManager.h"
#include "shell/screens/ScreenManager.h"

namespace StompwellScripts::Catalogue {

namespace SamplePackSuggestionContract {

class View {
public:
    virtual ~View() = default;
    virtual void LoadCover(const std::string& coverId) = 0;
    virtual void SetSampleName(const std::string& samplePackName) = 0;
    virtual void SetLessonCount(int lessonCount) = 0;
    virtual void SetSuggestedPacks(const std::vector<SamplePackPtr>& suggestedPacks) = 0;
    virtual void LaunchAnimation() = 0;
    virtual Common::ScreenNavigationEnum GetScreenName() const = 0;
};

class Presenter {
public:
    virtual ~Presenter() = default;
    virtual void HandleBackToCatalog() = 0;
    virtual void OnVisibilityChange(const Screen::ScreenVisibilityData& visibilityData) = 0;
    virtual void OnViewShown() = 0;
    virtual void OnFocusChanged(const SamplePackPtr& samplePack) = 0;
    virtual void OnItemClicked(const SamplePackPtr& samplePackClicked) = 0;
    virtual void OnItemFocused(const SamplePackPtr& samplePack) = 0;
};

}  // namespace SamplePackSuggestionContract

class SamplePackSuggestionPresenter final : public SamplePackSuggestionContract::Presenter {
public:
    static constexpr const char* PopularCategory = "catalog_category_popular";

    // Every service is required ("Object is null"), the completed pack first.
    SamplePackSuggestionPresenter(SamplePackPtr completePack, SamplePackSuggestionContract::View* view,
                                  CatalogueServices& services, ISamplePackManager* samplePackManager);

    void HandleBackToCatalog() override;
    void OnVisibilityChange(const Screen::ScreenVisibilityData& visibilityData) override;
    void OnViewShown() override;
    void OnFocusChanged(const SamplePackPtr& samplePack) override;
    void OnItemClicked(const SamplePackPtr& samplePackClicked) override;
    void OnItemFocused(const SamplePackPtr&) override {}

    // The popular packs not completed (the completed pack left out), in the category's order;
    // when none is left, the packs of the first category holding the completed pack, those not
    // completed first, else all its others.
    std::vector<SamplePackPtr> ChooseSuggestions(const Content::Data::SamplePack& completePack) const;
    void LoadSamplePack(const Content::Data::SamplePack& samplePack);
    void StartSamplePack(const Content::Data::SamplePack& samplePack);

private:
    SamplePackPtr _completePack;
    SamplePackSuggestionContract::View* _view;
    CatalogueServices& _services;
    ISamplePackManager* _samplePackManager;
    engine::Liveness _liveness;

public:
    ~SamplePackSuggestionPresenter() override { _liveness.End(); }
};

class SamplePackSuggestionBehaviour final : public Screen::SamplePackSuggestionScreenBase,
                                            public SamplePackSuggestionContract::View {
public:
    struct Parts {
        engine::ui::Button* mainButton = nullptr;
        engine::ui::Button* backButton = nullptr;
        engine::ui::Image* cover = nullptr;
        engine::ui::Text* sampleNameLabel = nullptr;
        engine::ui::Text* lessonCountLabel = nullptr;
        Orvix::Kit::UIKit::RecyclerViewBehaviour* recycler = nullptr;
        // The reveal's pieces: each comes in by a short tween when its step is due.
        engine::ui::CanvasGroup* title = nullptr;
        engine::ui::CanvasGroup* coverGroup = nullptr;
        engine::ui::CanvasGroup* sampleName = nullptr;
        engine::ui::CanvasGroup* lessonCount = nullptr;
        engine::ui::CanvasGroup* tickBack = nullptr;
        engine::ui::CanvasGroup* tick = nullptr;
        engine::ui::RectTransform* coverFlare = nullptr;
        engine::ui::RectTransform* topGroup = nullptr;
        engine::ui::CanvasGroup* scrollGroup = nullptr;
        engine::ui::CanvasGroup* bottomGroup = nullptr;
        std::vector<engine::fx::ParticleSystem*> fireworks;
    };
    // One step of the reveal: at its frame, what comes in and what sounds.
    struct RevealStep {
        int frame;
        const char* animation;
        std::optional<Audio::ApplicationSoundOther> sound;
    };
    static const std::vector<RevealStep>& Reveal();
    static constexpr float CarouselDelay = 3.0f;

    explicit SamplePackSuggestionBehaviour(Parts parts) : _parts(std::move(parts)) {}

    using ScreenBehaviour::Show;
    void Show(const std::string& completePackId, Common::ScreenNavigationEnum origin,
              TransitionOrientation orientation) override;
    void SetCanvasCamera(Screen::UiCamera* camera) override;

    void LoadCover(const std::string& coverId) override;
    void SetSampleName(const std::string& samplePackName) override;
    void SetLessonCount(int lessonCount) override;
    void SetSuggestedPacks(const std::vector<SamplePackPtr>& suggestedPacks) override;
    void LaunchAnimation() override;
    Common::ScreenNavigationEnum GetScreenName() const override {
        return Common::ScreenNavigationEnum::SuggestionPack;
    }

    void HandleMainButtonClick();
    void HandleBackCatalogClick();
    void HandleFocusEntryChange(const Orvix::Kit::UIKit::RecyclerEntryPtr& entry);
    void OnItemFocused(const SamplePackPtr& pack);
    void OnItemClicked(const SamplePackPtr& pack);

    SamplePackSuggestionPresenter* presenter() const { return _presenter.get(); }
    const Parts& parts() const { return _parts; }
    const std::optional<std::string>& focusedItem() const { return _focusedItem; }
    // The animations played so far, in order.
    const std::vector<std::string>& played() const { return _played; }
    std::size_t itemCount() const { return _items.size(); }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine StepAt(float seconds, RevealStep step);
    engine::Routine Vibrations();
    engine::Routine DisplayCarouselLater();
    void PlayAnimation(const std::string& name);
    void HandleNewFocus(const SamplePackPtr& pack);
    SamplePackListItemPresenter* ItemFor(const std::string& id) const;

    Parts _parts;
    std::unique_ptr<SamplePackSuggestionPresenter> _presenter;
    SamplePackPtr _completePack;
    Orvix::Kit::UIKit::RecyclerView* _recyclerView = nullptr;
    std::vector<engine::RoutineHandle> _animationSteps;
    std::map<std::string, std::shared_ptr<SamplePackListItemPresenter>> _items;
    std::vector<std::string> _order;
    std::optional<std::string> _focusedItem;
    std::shared_ptr<const SamplePackItemReferences> _references;
    std::vector<std::string> _played;
    engine::Subscription _focusSubscription;
    engine::Subscription _visibilitySubscription;
    engine::Subscription _clicks[2];
    bool _hapticRunning = false;
    engine::Liveness _liveness;
};

engine::GameObject* BuildSamplePackSuggestionScreen(engine::GameObject* parent, bool tablet);
// Puts the screen in place of its placeholder templates (phone and tablet).
void RegisterSuggestionTemplates();

}  // namespace StompwellScripts::Catalogue
