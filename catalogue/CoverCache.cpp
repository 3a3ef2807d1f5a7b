/*
 * Answers a cover request by file id from memory when it can, and otherwise asks the inner
 * displayer and keeps what comes back. The image overload is built on the callback overload, so
 * both share the same kept pictures. Requests by URL pass straight through and are not kept.
 */
#include "catalogue/CoverCache.h"

#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"

namespace StompwellScripts::Catalogue {

void CachedTextureDisplayer::DisplayTexture(const std::string& url, engine::ui::Image* image,
                                            const Sprite& placeholder, FailCallback onFail) {
    _inner.DisplayTexture(url, image, placeholder, std::move(onFail));
}

void CachedTextureDisplayer::DisplayTexture(const std::string& url, SpriteDisplay onSuccess,
                                            const Sprite& placeholder, FailCallback onFail) {
    _inner.DisplayTexture(url, std::move(onSuccess), placeholder, std::move(onFail));
}

void CachedTextureDisplayer::DisplayOrvixFileTexture(const std::string& fileId, engine::ui::Image* image,
                                                     const Sprite& placeholder, FailCallback onFail) {
    // The image shows only the picture of the latest request made for it, as underneath.
    const std::uint64_t request = ++_next;
    // Recorded before the display call, because a kept picture calls back within it.
    _latest[image] = request;
    engine::WeakRef<engine::ui::Image> target(image);
    engine::LivenessObserver liveness = _liveness.Observe();
    DisplayOrvixFileTexture(
        fileId,
        [this, liveness, target, image, request](const Sprite& sprite) {
            // Liveness comes first, since _latest belongs to this object. If an image asks for A
            // as request 1 and then B as request 2, a late A finds 2 here and is dropped.
            if (!liveness.alive()) return;
            auto it = _latest.find(image);
            if (!target || it == _latest.end() || it->second != request) return;
            target->SetSprite(sprite);
        },
        placeholder, std::move(onFail));
}

void CachedTextureDisplayer::DisplayOrvixFileTexture(const std::string& fileId, SpriteDisplay onSuccess,
                                                     const Sprite& placeholder, FailCallback onFail) {
    if (auto it = _pictures.find(fileId); it != _pictures.end()) {
        onSuccess(it->second);
        return;
    }
    engine::LivenessObserver liveness = _liveness.Observe();
    _inner.DisplayOrvixFileTexture(
        fileId,
        [this, liveness, fileId, placeholder, onSuccess](const Sprite& sprite) {
            // A placeholder is not kept, or it would stand in for the cover on later requests.
            if (liveness.alive() && sprite && sprite != placeholder) {
                // At 96 pictures the whole map is emptied, so the next one starts again at a size
                // of 1.
                if (_pictures.size() >= MaxPictures) _pictures.clear();
                _pictures[fileId] = sprite;
            }
            // Runs even when this cache is gone: the caller still gets its sprite.
            onSuccess(sprite);
        },
        placeholder, std::move(onFail));
}

void CachedTextureDisplayer::CancelOrvixFileDisplay(const std::string& fileId) {
    // A picture already kept was shown at once: nothing is pending for it underneath.
    if (_pictures.count(fileId)) return;
    _inner.CancelOrvixFileDisplay(fileId);
}

}  // namespace StompwellScripts::Catalogue
