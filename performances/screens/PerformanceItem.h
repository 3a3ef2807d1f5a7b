#pragma once
// One row of the saved performances list: name, date, length and pack cover; play and stop
// with one button, the position on a slider that seeks when a drag ends, share, and the actions
// menu. Every row shares the one performance player, so at most one row plays.
#include <memory>
#include <string>

#include "engine/core/Liveness.h"
#include "foundation/ui/RecyclerView.h"
#include "performances/screens/PerformanceScreenServices.h"
#include "shell/utils/ui/UiUtils.h"

namespace StompwellScripts::Performances {

struct PerformanceReferencesPack {
    PerformancePlayer* player = nullptr;
    Screen::ScreenManager* screenManager = nullptr;
    DeviceTarget deviceTarget = DeviceTarget::Android;
    Event::EventManager* eventManager = nullptr;
    Analytics::AmplitudeSender* amplitudeManager = nullptr;
    Orvix::Kit::UIKit::DistantTexture::IDistantTextureDisplayer* distantTextureDisplayer = nullptr;
    Sample::ISampleManager* sampleManager = nullptr;
};

struct PerformanceItemConfig final : Orvix::Kit::UIKit::RecyclableEntryConfig {
    PerformanceItemConfig(PerformancePtr p, PerformanceReferencesPack r)
        : performance(std::move(p)), referencesPack(r) {}
    PerformancePtr performance;
    PerformanceReferencesPack referencesPack;
};

class PerformanceItemContract {
public:
    class Presenter;
    class View {
    public:
        virtual ~View() = default;
        virtual void SetPresenter(Presenter* presenter) = 0;
        virtual void SetPerformanceTitle(const std::string& title) = 0;
        virtual void SetPerformanceCreationDate(const std::string& date) = 0;
        virtual void SetPerformanceDuration(const std::string& duration) = 0;
        virtual void SetPerformanceCover(
            const std::string& coverId,
            Orvix::Kit::UIKit::DistantTexture::IDistantTextureDisplayer* displayer) = 0;
        virtual void SetPlayPauseButtonState(bool playing) = 0;
        // Nothing while the user drags the slider.
        virtual void SetPerformanceProgress(float progress) = 0;
        virtual void SetPerformanceProgressState(bool active) = 0;
        virtual void SetCurrentTime(const std::string& currentTime) = 0;
        virtual void SetShareIconForTarget(bool android) = 0;
    };
    class Presenter {
    public:
        virtual ~Presenter() = default;
        virtual void OnShareButtonClicked() = 0;
        virtual void OnMoreActionButtonClicked() = 0;
        virtual void OnPlayPauseButtonClicked() = 0;
        virtual void OnPerformanceProgressSeek(float progress) = 0;
        virtual void UpdatePerformanceProgressAndTime() = 0;
        virtual void Destroy() = 0;
    };
};

class PerformanceItemPresenter final : public Orvix::Kit::UIKit::RecyclableEntry,
                                       public PerformanceItemContract::Presenter {
public:
    ~PerformanceItemPresenter() override;
    void OnShareButtonClicked() override;
    void OnMoreActionButtonClicked() override;
    void OnPlayPauseButtonClicked() override;
    void OnPerformanceProgressSeek(float progress) override;
    void UpdatePerformanceProgressAndTime() override;
    void Destroy() override {}

    // Tests attach a view of their own in place of a pooled holder.
    void Attach(PerformanceItemContract::View* view);
    void Detach();
    const PerformancePtr& performance() const { return _performance; }

    // "dd" and the month's short name in the interface's language ("date_month_short_1" to
    // "_12"), from the UTC day; "dd mmm." in English before any language is loaded.
    static std::string FormatDate(std::int64_t creationTimestamp);

protected:
    void HandleDataChange() override;
    void PrepareView(const std::shared_ptr<Orvix::Kit::UIKit::RecyclableEntryConfig>& data) override;
    void AbandonView() override;
    void HandleVisibilityChange() override {}

private:
    bool IsOwnLoaded() const;
    bool IsBoundPerformancePlaying() const;
    void SyncPlayingState(bool playing);
    void UpdateProgressAndTime(float time);

    PerformanceItemContract::View* _view = nullptr;
    PerformancePtr _performance;
    PerformanceReferencesPack _refs;
    engine::Subscription _playerSubscription;
    engine::Liveness _liveness;
};

// The pooled row view: builds its parts and forwards its buttons and the slider's drag end.
class PerformanceItemViewBehaviour final : public engine::Behaviour, public PerformanceItemContract::View {
public:
    static engine::GameObject* Build(engine::GameObject* parent);
    // Spans the row's panel over the given width, a margin left on each side, at the scale it
    // was built with.
    void FitWidth(float rowWidth);

    void SetPresenter(PerformanceItemContract::Presenter* presenter) override { _presenter = presenter; }
    void SetPerformanceTitle(const std::string& title) override;
    void SetPerformanceCreationDate(const std::string& date) override;
    void SetPerformanceDuration(const std::string& duration) override;
    void SetPerformanceCover(const std::string& coverId,
                             Orvix::Kit::UIKit::DistantTexture::IDistantTextureDisplayer* displayer) override;
    void SetPlayPauseButtonState(bool playing) override;
    void SetPerformanceProgress(float progress) override;
    void SetPerformanceProgressState(bool active) override;
    void SetCurrentTime(const std::string& currentTime) override;
    void SetShareIconForTarget(bool android) override;

    PerformanceItemContract::Presenter* presenter() const { return _presenter; }
    Utils::InteractableSlider* slider() const { return _slider.Get(); }

protected:
    void OnDestroy() override;

private:
    friend struct PerformanceItemParts;
    engine::Routine Progress();

    PerformanceItemContract::Presenter* _presenter = nullptr;
    engine::WeakRef<engine::ui::Text> _title;
    engine::WeakRef<engine::ui::Text> _date;
    engine::WeakRef<engine::ui::Text> _currentTime;
    engine::WeakRef<engine::ui::Text> _duration;
    engine::WeakRef<engine::ui::Image> _cover;
    engine::WeakRef<engine::ui::Image> _playPause;
    engine::WeakRef<engine::ui::Image> _shareIcon;
    engine::WeakRef<Utils::InteractableSlider> _slider;
    engine::RoutineHandle _progress;
    engine::Subscription _slideEnd;
};

}  // namespace StompwellScripts::Performances
