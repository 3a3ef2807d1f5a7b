#pragma once
// Covers by files-kit id, decoded once and kept for the session: every pack list shows the same
// few dozen covers again and again as its rows and items are rebound, and decoding a picture at
// each binding would stall the frames of a fling. The rest goes to the displayer underneath.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Liveness.h"
#include "foundation/ui/DistantTexture.h"

namespace StompwellScripts::Catalogue {

class CachedTextureDisplayer final : public Orvix::Kit::UIKit::DistantTexture::IDistantTextureDisplayer {
public:
    using FailCallback = Orvix::Kit::UIKit::DistantTexture::FailCallback;
    using SpriteDisplay = Orvix::Kit::UIKit::DistantTexture::DistantSpriteDisplay;
    using Sprite = Orvix::Kit::UIKit::DistantTexture::Sprite;
    static constexpr std::size_t MaxPictures = 96;

    // The inner displayer must outlive this one.
    explicit CachedTextureDisplayer(Orvix::Kit::UIKit::DistantTexture::IDistantTextureDisplayer& inner)
        : _inner(inner) {}

    void DisplayTexture(const std::string& url, engine::ui::Image* image, const Sprite& placeholder,
                        FailCallback onFail) override;
    void DisplayOrvixFileTexture(const std::string& fileId, engine::ui::Image* image,
                                 const Sprite& placeholder, FailCallback onFail) override;
    void DisplayTexture(const std::string& url, SpriteDisplay onSuccess, const Sprite& placeholder,
                        FailCallback onFail) override;
    void DisplayOrvixFileTexture(const std::string& fileId, SpriteDisplay onSuccess,
                                 const Sprite& placeholder, FailCallback onFail) override;
    void CancelDisplay(const std::string& url) override { _inner.CancelDisplay(url); }
    void CancelOrvixFileDisplay(const std::string& fileId) override;

    std::size_t pictures() const { return _pictures.size(); }
    // Drops every kept picture (the next displays read the disk again).
    void Forget() { _pictures.clear(); }

private:
    Orvix::Kit::UIKit::DistantTexture::IDistantTextureDisplayer& _inner;
    std::map<std::string, Sprite> _pictures;
    std::map<const engine::ui::Image*, std::uint64_t> _latest;
    std::uint64_t _next = 0;
    engine::Liveness _liveness;

public:
    ~CachedTextureDisplayer() override { _liveness.End(); }
};

}  // namespace StompwellScripts::Catalogue
