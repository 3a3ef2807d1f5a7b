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
    // Writes the last drawing as `file` in the folder, and a copy in the folder the environment
    // variable names, when it is set.
    bool SaveIn(const std::filesystem::path& folder, const std::string& file,
                const char* keepFolderVariable) const {
        if (!renderer_->SavePng((folder / file).string())) return false;
        const char* keep = std::getenv(keepFolderVariable);
        return keep == nullptr || renderer_->SavePng((std::filesystem::path(keep) / file).string());
    }
    // Draws every canvas at that size and saves the picture as SaveIn does.
    static bool Shoot(int width, int height, const std::filesystem::path& folder, const std::string& file,
                      const char* keepFolderVariable) {
        UiShot shot(width, height);
        if (!shot.ok()) return false;
        shot.Draw();
        return shot.SaveIn(folder, file, keepFolderVariable);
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
