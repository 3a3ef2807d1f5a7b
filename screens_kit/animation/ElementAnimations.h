#pragma once
// The animations of a page element: fades, blink, slides in from a screen edge, a double bounce,
// a zoom and a shake, each a frame-resumed routine with its initial delay, cycles and delay
// between cycles. They start once per showing of the element's slide and are stopped, with the
// element's resting values restored, when it is hidden.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "screens_kit/page/PageDescription.h"

namespace Orvix::Kit::DynamicView {

struct Offset {
    float x = 0, y = 0;
    bool operator==(const Offset&) const = default;
};

// Where the element sits, for the start of the slide styles: the screen in pixels, the element's
// anchors as fractions of its slide and the element scale factor.
struct SlideGeometry {
    float screenWidth = 0, screenHeight = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float scaleFactor = 3;
};

// What the routines move. Opacity is the element's group alpha; the border alpha is the alpha of
// its background material's border colour; the offset is applied to both corners; the rotation
// is in degrees about (0, 0, -1).
class AnimationTarget {
public:
    virtual ~AnimationTarget() = default;
    virtual float BaseAlpha() const = 0;
    virtual bool ViewDidShow() const = 0;
    virtual SlideGeometry Geometry() const = 0;
    virtual float BorderAlpha() const = 0;
    virtual void SetBorderAlpha(float alpha) = 0;
    virtual void SetOpacity(float opacity) = 0;
    virtual Offset GetOffset() const = 0;
    virtual void SetOffset(Offset offset) = 0;
    virtual void SetScale(float scale) = 0;
    virtual void SetRotation(float degrees) = 0;
};

// The offset a slide style starts from; zero for any other style.
Offset SlideStartOffset(const std::string& style, const SlideGeometry& g);
// The angle between no rotation and `degrees` at `fraction`, by normalised linear interpolation
// of the two rotations.
float NlerpAngle(float fromDegrees, float toDegrees, float fraction);

class ElementAnimator {
public:
    // The host runs the routines; both must outlive the animator.
    ElementAnimator(engine::Behaviour& host, AnimationTarget& target,
                    std::vector<AnimationParameters> animations);
    ~ElementAnimator();

    // Starts one routine per animation of a known style, unless routines were started since the
    // last hide.
    void StartOwnAnimations();
    // Stops the routines and restores the resting values.
    void OnViewDidHide();
    bool HasRoutines() const { return !_handles.empty(); }

private:
    engine::Routine Run(AnimationParameters animation);

    engine::Behaviour& _host;
    AnimationTarget& _target;
    std::vector<AnimationParameters> _animations;
    std::vector<engine::RoutineHandle> _handles;
    float _restingBorderAlpha = 0;
};

}  // namespace Orvix::Kit::DynamicView
