#pragma once
// Canvases, their scaler, canvas groups and rectangular masks, and the draw list: the model the
// renderer draws and the event system raycasts against.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/Layout.h"
#include "engine/ui/UIBehaviour.h"

namespace engine::ui {

class Graphic;

// One graphic to draw, in drawing order (later items are on top).
struct DrawItem {
    Graphic* graphic = nullptr;
    std::array<Vector2, 4> corners{};  // world: bottom-left, top-left, top-right, bottom-right
    Color color;                       // colour x tint x canvas-group alpha
    float groupAlpha = 1.0f;
    std::optional<Rect> clip;  // world rectangle of the enclosing masks
    bool visible = true;       // false for a mask that hides its own graphic
    bool raycastable = false;  // a raycast target whose groups let raycasts through
    int sortingOrder = 0;      // of the canvas it is drawn with
};

class Canvas : public UIBehaviour {
public:
    enum class RenderMode : std::uint8_t { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

    RenderMode renderMode() const { return renderMode_; }
    void SetRenderMode(RenderMode m) { renderMode_ = m; }
    bool overrideSorting() const { return overrideSorting_; }
    void SetOverrideSorting(bool v) { overrideSorting_ = v; }
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int v) { sortingOrder_ = v; }
    // Set by code for a canvas without a scaler; a scaler decides it otherwise.
    float scaleFactor() const;
    void SetScaleFactor(float v) { scaleFactor_ = v > 0 ? v : 1.0f; }

    bool isRootCanvas() const;
    Canvas* rootCanvas();

    // Scales and sizes every root canvas to the screen and runs the layout pass.
    static void ForceUpdateCanvases();
    // Every graphic of every enabled canvas in drawing order: root canvases and canvases that
    // override sorting by sorting order (ties in the order they were enabled), each in
    // hierarchy order.
    static std::vector<DrawItem> BuildDrawList();
    static const std::vector<Canvas*>& All();

    engine::Component* CloneOnto(engine::GameObject& target) const override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class CanvasScaler;
    void UpdateRoot();

    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    bool overrideSorting_ = false;
    int sortingOrder_ = 0;
    float scaleFactor_ = 1.0f;
    int hook_ = 0;
    LayoutPlan layout_;
    mutable std::uint64_t rootStamp_ = ~std::uint64_t{0};  // the hierarchy root_ was found in
    mutable bool root_ = false;
};

class CanvasScaler : public UIBehaviour {
public:
    enum class ScaleMode : std::uint8_t { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
    enum class ScreenMatchMode : std::uint8_t { MatchWidthOrHeight, Expand, Shrink };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.0f;
    float scaleFactor = 1.0f;
    float referencePixelsPerUnit = 100.0f;

    Vector2 referenceResolution() const { return referenceResolution_; }
    // Applies at once to the canvas.
    void SetReferenceResolution(Vector2 v);

    float ComputeScaleFactor() const;
    engine::Component* CloneOnto(engine::GameObject& target) const override;

private:
    Vector2 referenceResolution_{800, 600};
};

class CanvasGroup : public UIBehaviour {
public:
    float alpha() const { return alpha_; }
    void SetAlpha(float v) { alpha_ = Clamp01(v); }
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // What the enabled groups on the object and above allow.
    static float EffectiveAlpha(const engine::GameObject& object);
    static bool AllowsInteraction(const engine::GameObject& object);
    static bool AllowsRaycasts(const engine::GameObject& object);

    engine::Component* CloneOnto(engine::GameObject& target) const override;

private:
    float alpha_ = 1.0f;
};

// Clips the drawing and the raycasts of its descendants to its rectangle while enabled.
class RectMask2D : public UIBehaviour {
public:
    engine::Component* CloneOnto(engine::GameObject& target) const override;
};

// A rectangular mask that is also drawn by the graphic on its object, unless told not to.
class Mask : public RectMask2D {
public:
    bool showMaskGraphic = true;
    engine::Component* CloneOnto(engine::GameObject& target) const override;
};

// A new object over the whole of its parent (or of the window) carrying a canvas drawn at
// `sortingOrder` whatever canvases it sits in, scaled from a screen of `reference` size: the root
// of an overlay such as a dialog.
engine::GameObject* CreateOverlayCanvas(const std::string& name, engine::GameObject* parent, int sortingOrder,
                                        Vector2 reference);

}  // namespace engine::ui
