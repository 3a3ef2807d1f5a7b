#pragma once
// What the UI frame last drawn was made of, read back cheaply: the generations of the hierarchy
// and of the rectangles, the canvases' order and scale, the canvas groups and masks above the
// graphics, and each graphic's own state as the UI renderer reads it (colour and tint at this
// moment, sprite and picture with its revision and a few of its pixels, material, text and its
// settings, the caret of a focused field). While all of it reads as it did, the draw list and
// every call drawn from it would come out the same, so a frame need not be built nor probed to
// know that it shows nothing new.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/ui/Canvas.h"

namespace engine::ui {
class CanvasGroup;
class Image;
class InputField;
class Mask;
class Text;
}  // namespace engine::ui

namespace engine::render {

class UiFrameWatch {
public:
    // Takes what the draw list's items were drawn from.
    void Take(const std::vector<ui::DrawItem>& items);
    // Whether all of it reads as when taken; false before a Take and after Forget.
    bool Holds() const;
    void Forget() { taken_ = false; }

private:
    struct Drawn {
        const ui::Graphic* graphic = nullptr;
        const ui::Image* image = nullptr;  // the graphic, when it is one
        const ui::Text* text = nullptr;
    };
    void Keep(const Drawn& drawn);
    // Over what the objects taken show; they are all alive while the hierarchy stands.
    std::uint64_t Digest() const;

    bool taken_ = false;
    std::uint64_t hierarchy_ = 0, layout_ = 0;
    int metrics_ = 0;
    std::uint64_t digest_ = 0;
    std::vector<Drawn> graphics_;
    // The sprites, pictures, materials and fonts the graphics showed, kept so that no other takes
    // one of their addresses while the watch compares them.
    std::vector<std::shared_ptr<const void>> kept_;
    std::vector<const ui::Canvas*> canvases_;
    std::vector<const ui::CanvasScaler*> scalers_;  // of the canvases, or null
    std::vector<const ui::CanvasGroup*> groups_;
    std::vector<const ui::Mask*> masks_;
    std::vector<std::pair<const ui::InputField*, const ui::Text*>> fields_;  // fields above texts
};

}  // namespace engine::render
