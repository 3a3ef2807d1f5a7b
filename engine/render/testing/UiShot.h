#pragma once
// Tests' off-screen picture of every canvas: drawn, saved as PNG, read back by UI position.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/render/Renderer.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Canvas.h"

namespace engine::render::testing {

class UiShot {
public:
    UiShot(int width, int height) : renderer_(Renderer::CreateOffscreen(width, height)), height_(height) {
        if (renderer_) ui_.emplace(*renderer_);
    }
    bool ok() const { return renderer_ != nullptr; }

    // Lays out and draws every canvas over black.
    void Draw() {
        ui::Canvas::ForceUpdateCanvases();
        ui_->RenderFrame(Color::Black());
    }
    // Writes the last drawing; a copy goes where the environment variable points, when it is set.
    bool Save(const std::string& path, const char* keepVariable = nullptr) const {
        if (!renderer_->SavePng(path)) return false;
        if (const char* keep = keepVariable ? std::getenv(keepVariable) : nullptr)
            std::filesystem::copy_file(path, keep, std::filesystem::copy_options::overwrite_existing);
        return true;
    }
    // The pixel under a UI position (origin bottom left).
    Rgba8 Pixel(ui::Vector2 p) const {
        return renderer_->ReadPixel(static_cast<int>(p.x), height_ - 1 - static_cast<int>(p.y));
    }

private:
    std::unique_ptr<Renderer> renderer_;
    std::optional<UiRenderer> ui_;
    int height_;
};

}  // namespace engine::render::testing
