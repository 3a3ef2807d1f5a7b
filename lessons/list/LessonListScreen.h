#pragma once
// The lessons of the current pack in one vertical recycled list: the pack header first, then a
// row per lesson. A tap on an unlocked row starts that lesson on the pad screen; the back button
// (and the back key while the list is shown) returns to the pad screen in free play.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Liveness.h"
#include "engine/core/Routine.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "foundation/ui/RecyclerViewBehaviour.h"
#include "lessons/list/LessonListItems.h"
#include "lessons/ui/LessonScreenServices.h"
#include "shell/screens/ScreenManager.h"

namespace StompwellScripts::Lessons {

using Common::ScreenNavigationEnum;
using Screen::ScreenBehaviour;
using PadScreenArrivedFromDetail = Event::EventEnums::PadScreenArrivedFromDetail;

class LessonListView {
public:
    virtual ~LessonListView() = default;
    virtual void PrepareDetails(const std::shared_ptr<const Content::Data::SamplePack>& samplePack,
                                const LessonList& lessons) = 0;
    virtual void PrepareLessons(const LessonList& lessons) = 0;
    virtual void DisplayList(const std::string& samplePackId, bool cancelAutoCenter) = 0;
    // The hint over the pack header's video; it marks the feature discovered when it closes.
    virtual void ShowVideoTooltip(Feature feature, const std::string& key) = 0;
    virtual void HideVideoTooltip() = 0;
    virtual PadScreenArrivedFromDetail GetOriginDetail() const = 0;
};

class LessonListPresenter final : public GlobalInput::OnBackPressedListener {
public:
    static constexpr const char* VideoTooltipKey = "first_xp_video_description";

    // Every service the list uses must be set ("Object is null").
    LessonListPresenter(LessonListView* view, LessonScreenServices& services);

    void SetupScreen();
    bool ShouldShowVideo() const;
    // The video tooltip, while the default pack's video is still to be discovered.
    void ManageTutorialTooltips();
    void ShowVideoTooltip(Feature feature, const std::string& key) { _view->ShowVideoTooltip(feature, key); }
    void HideVideoTooltip() { _view->HideVideoTooltip(); }
    void OnViewVisibilityChanged(const Screen::ScreenVisibilityData& data);
    bool OnBackPressed() override;
    void OnBackClicked();
    void OnLessonClicked(const LessonPtr& lesson);
    // A locked lesson does not start: a toast names the lesson to pass first.
    void OnLockedLessonClicked(const LessonPtr& lesson);
    void LaunchLesson(const LessonPtr& lesson);
    void Destroy();

    const std::shared_ptr<const Content::Data::SamplePack>& samplePack() const { return _samplePack; }

private:
    LessonListView* _view;
    LessonScreenServices& _services;
    std::shared_ptr<const Content::Data::SamplePack> _samplePack;
};

class LessonListScreen final : public Screen::LessonListScreenBase, public LessonListView {
public:
    static constexpr float ListWidthOnTablet = 1716;
    static constexpr float DelayBeforeEmptying = 0.25f;
    static constexpr float TopBarHeight = 200;
    // Below the last row: room for the advert banner over the screen's bottom (up to 280 units,
    // on 4:3 screens) and a gap, so the list scrolls its end clear of it.
    static constexpr float ListEndMargin = 340;

    struct Parts {
        Orvix::Kit::UIKit::RecyclerViewBehaviour* recycler = nullptr;
        engine::ui::Button* backButton = nullptr;
        engine::ui::RectTransform* list = nullptr;
        engine::ui::ScrollRect* scroll = nullptr;
        Tutorial::VideoTooltipView* videoTooltip = nullptr;
    };
    explicit LessonListScreen(Parts parts) : _parts(parts) {}

    void Show(ScreenNavigationEnum origin, Screen::PadScreenArrivedFromDetail originDetail,
              TransitionOrientation orientation) override;
    void Show(ScreenNavigationEnum origin, TransitionOrientation orientation) override;
    void Hide(ScreenNavigationEnum destination, TransitionOrientation orientation) override;
    void AdaptForTablet() override;

    void PrepareDetails(const std::shared_ptr<const Content::Data::SamplePack>& samplePack,
                        const LessonList& lessons) override;
    void PrepareLessons(const LessonList& lessons) override;
    void DisplayList(const std::string& samplePackId, bool cancelAutoCenter) override;
    void ShowVideoTooltip(Feature feature, const std::string& key) override;
    void HideVideoTooltip() override;
    PadScreenArrivedFromDetail GetOriginDetail() const override { return _originDetail; }
    // The button of the first row's view; null while that row has no view.
    engine::ui::Button* Get1stLessonButtonReference() const;

    void OnBackClicked();
    void OnLessonClickedAction(const LessonPtr& lesson);

    LessonListPresenter* presenter() const { return _presenter.get(); }
    Orvix::Kit::UIKit::RecyclerView* recycler() const { return _recyclerView; }
    SamplePackDetailsPresenter* header() const { return _header.get(); }
    const std::vector<std::shared_ptr<LessonListItemPresenter>>& rows() const { return _rows; }
    const Parts& parts() const { return _parts; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void CheckReady();
    engine::Routine EmptyLater();

    Parts _parts;
    std::unique_ptr<LessonListPresenter> _presenter;
    Orvix::Kit::UIKit::RecyclerView* _recyclerView = nullptr;
    std::shared_ptr<SamplePackDetailsPresenter> _header;
    std::vector<std::shared_ptr<LessonListItemPresenter>> _rows;
    engine::RoutineHandle _pendingHide;
    PadScreenArrivedFromDetail _originDetail = PadScreenArrivedFromDetail::Unspecified;
    engine::Subscription _visibility;
    engine::Subscription _backClick;
    engine::Subscription _tooltipVisibility;
    engine::Liveness _liveness;
    bool _started = false;
    bool _showAsked = false;
};

engine::GameObject* BuildLessonListScreen(engine::GameObject* parent);
// Puts the list in place of its placeholder template.
void RegisterLessonListTemplate();

}  // namespace StompwellScripts::Lessons
