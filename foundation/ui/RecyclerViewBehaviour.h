#pragma once
// The scene component that turns a scroll view into a recycler view: it holds the settings,
// builds the presenter, reports scrolling, drags and frame ticks to it and answers its
// questions. Screens take the RecyclerView from LetMeTalkToYourManager().
#include <memory>
#include <optional>

#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ScrollRect.h"
#include "foundation/ui/RecyclerViewPresenter.h"

namespace Orvix::Kit::UIKit {

class RecyclerViewBehaviour final : public engine::Behaviour,
                                    public engine::ui::Cloneable,
                                    public RecyclerViewContract::View,
                                    public engine::ui::IBeginDragHandler,
                                    public engine::ui::IEndDragHandler {
public:
    struct Settings {
        Axis _direction = Axis::Horizontal;
        int _margin = 0;
        int _startMargin = 0;
        int _endMargin = 0;
        bool _sideMargins = false;
        bool _magnetism = false;
        int _maxElementsPerEntryGroup = 1;
        engine::ui::ScrollRect* _scrollRect = nullptr;
        engine::ui::RectMask2D* _mask = nullptr;
        MagnetismConfig _magnetismConfig;
    };

    // Settings come with the component, as a scene gives them before it is created.
    RecyclerViewBehaviour();
    explicit RecyclerViewBehaviour(Settings settings) : settings_(settings) {}

    // The presenter, made now when the component has not made it yet.
    RecyclerView& LetMeTalkToYourManager();
    RecyclerViewPresenter* presenter() const { return _presenter.get(); }
    // The last content position reported to the presenter.
    float previousPosition() const { return _previousPosition; }
    const Settings& settings() const { return settings_; }
    // For scenes that set the component up while its object is still inactive.
    Settings& editableSettings() { return settings_; }

    float GetRecyclerOffset() override;
    float ReadScrollVelocity() override;
    void CutScrollInertia() override;
    void DisableMasking() override;
    Vector2 GetRecyclerSize() override;
    engine::ui::RectTransform* GetVisibleRoot() override;
    engine::Behaviour* GetHostBehaviour() override { return this; }

    void OnBeginDrag(engine::ui::PointerEventData& data) override;
    void OnEndDrag(engine::ui::PointerEventData& data) override;

    // A copy gets the settings and its own presenter; entries are not copied.
    engine::Component* CloneOnto(engine::GameObject& target) const override;
    void RemapReferences(const engine::ui::CloneMap& map) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void MakePresenter();
    void MeasureOffset();
    void OnScrollValueChanged();
    int mainAxis() const { return settings_._direction == Axis::Vertical ? 1 : 0; }

    Settings settings_;
    std::unique_ptr<RecyclerViewPresenter> _presenter;
    std::optional<float> _positionOffset;
    float _previousPosition = 0;
    engine::Subscription scrollSubscription_;
};

}  // namespace Orvix::Kit::UIKit
