#pragma once
// The approach cursor of a drum pad: a square frame that shrinks from the pad's edge onto the
// pad's target square and meets it at the step's time, pausing at its stop value.
#include <limits>
#include <optional>

#include "engine/ui/UIBehaviour.h"
#include "pad/lessonwidgets/PadLoader.h"

namespace StompwellScripts::LessonWidgets {

class PadTarget {
public:
    virtual ~PadTarget() = default;
    virtual void Reset() = 0;
    // 0 or less ends the approach at once.
    virtual void Animate(float duration) = 0;
    virtual void SetMaxProgress(float progress) = 0;
    virtual void HandlePadResize(float scaleRatio) = 0;
    virtual void Freeze(LoaderFreezeState state) = 0;
    virtual void Copy(const PadTarget& original) = 0;
    virtual std::optional<float> ReadRunningSpeed() const = 0;
    virtual float ReadProgress() const = 0;
};

class PadTargetBehaviour final : public engine::ui::UIBehaviour, public PadTarget {
public:
    static constexpr float MinCursorPadding = 0.116f;
    static constexpr float MaxCursorPadding = 0.361f;

    // The target square and the cursor over the whole parent, both hidden; the behaviour sits
    // on the cursor.
    struct Built {
        PadTargetBehaviour* behaviour = nullptr;
        engine::GameObject* target = nullptr;
        engine::GameObject* cursor = nullptr;
    };
    static Built Build(engine::ui::RectTransform& parent);

    PadTargetBehaviour(engine::ui::RectTransform* cursor, engine::ui::RectTransform* target)
        : _cursor(cursor), _target(target) {}

    void Reset() override;
    void Animate(float duration) override;
    void SetMaxProgress(float progress) override { _stopValue = progress; }
    void HandlePadResize(float scaleRatio) override;
    void Freeze(LoaderFreezeState state) override;
    void Copy(const PadTarget& original) override;
    std::optional<float> ReadRunningSpeed() const override { return _runningSpeed; }
    float ReadProgress() const override { return _progress; }
    float stopValue() const { return _stopValue; }
    engine::ui::RectTransform* cursor() const { return _cursor; }

    engine::Component* CloneOnto(engine::GameObject&) const override { return nullptr; }

protected:
    void Update() override;

private:
    void Place(float progress);
    void End();

    engine::ui::RectTransform* _cursor;
    engine::ui::RectTransform* _target;
    float _progress = 0.0f;
    std::optional<float> _runningSpeed;
    float _stopValue = std::numeric_limits<float>::max();
};

}  // namespace StompwellScripts::LessonWidgets
