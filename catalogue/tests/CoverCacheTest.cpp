// The session's cover pictures: decoded once, shown at once afterwards, and an image only ever
// shows the picture of its latest request.
#include <gtest/gtest.h>

#include "catalogue/CoverCache.h"
#include "engine/render/UiRenderer.h"
#include "engine/testing/EngineTest.h"

namespace StompwellScripts::Catalogue {
namespace {

using Sprite = CachedTextureDisplayer::Sprite;
using Orvix::Kit::UIKit::DistantTexture::DistantSpriteDisplay;
using Orvix::Kit::UIKit::DistantTexture::FailCallback;

// Holds every request until the test answers it.
class PendingDisplayer final : public Orvix::Kit::UIKit::DistantTexture::IDistantTextureDisplayer {
public:
    // Requests in the order they arrived. A callback stays here after it has been called, so a
    // test can answer the same request twice, first with the placeholder and then with the
    // picture.
    std::vector<std::pair<std::string, DistantSpriteDisplay>> pending;
    std::vector<std::string> cancelled;
    void DisplayTexture(const std::string&, engine::ui::Image*, const Sprite&, FailCallback) override {}
    void DisplayOrvixFileTexture(const std::string&, engine::ui::Image*, const Sprite&,
                                 FailCallback) override {}
    void DisplayTexture(const std::string&, DistantSpriteDisplay, const Sprite&, FailCallback) override {}
    void DisplayOrvixFileTexture(const std::string& id, DistantSpriteDisplay done, const Sprite&,
                                 FailCallback) override {
        // Only this overload records a request. One passed on through any of the other three would
        // leave pending as it was, and the size checks would fail.
        pending.emplace_back(id, std::move(done));
    }
    void CancelDisplay(const std::string& id) override { cancelled.push_back(id); }
    // Both kinds of cancel go into one list, so a test sees which id was cancelled but not through
    // which method.
    void CancelOrvixFileDisplay(const std::string& id) override { cancelled.push_back(id); }
};

Sprite Picture(const std::string& name) {
    return engine::render::MakeUiSprite(engine::render::SpriteFactory::Circle(8), name);
}

class CoverCacheTest : public engine::testing::EngineTest {
protected:
    PendingDisplayer inner;
    // Declared after inner, because members are built in order and destroyed in reverse: the
    // displayer it wraps outlives it.
    CachedTextureDisplayer cache{inner};
    Sprite placeholder = Picture("placeholder");
    // Must stay above the two images, whose initialisers use it as their parent.
    engine::GameObject* object = engine::ui::CreateUIObject("Images", nullptr);
    engine::ui::Image* a = engine::ui::CreateUIObject("A", object)->AddComponent<engine::ui::Image>();
    engine::ui::Image* b = engine::ui::CreateUIObject("B", object)->AddComponent<engine::ui::Image>();
};

TEST_F(CoverCacheTest, APictureIsFetchedOnceAndShownAtOnceAfterwards) {
    cache.DisplayOrvixFileTexture("cover-1", a, placeholder, nullptr);
    ASSERT_EQ(inner.pending.size(), 1u);
    inner.pending[0].second(placeholder);  // shown while it loads: not kept
    EXPECT_EQ(cache.pictures(), 0u);
    const Sprite picture = Picture("cover-1");
    inner.pending[0].second(picture);
    EXPECT_EQ(a->sprite(), picture);

    // The second image has its picture by the time the call returns: pending stays at 1 and the
    // test runs no callback for it.
    cache.DisplayOrvixFileTexture("cover-1", b, placeholder, nullptr);
    EXPECT_EQ(inner.pending.size(), 1u);
    EXPECT_EQ(b->sprite(), picture);
    cache.CancelOrvixFileDisplay("cover-1");  // nothing pending underneath for a kept picture
    // This id was never requested, so no picture is kept for it and the cancel is passed on.
    cache.CancelOrvixFileDisplay("cover-2");
    EXPECT_EQ(inner.cancelled, (std::vector<std::string>{"cover-2"}));

    cache.Forget();
    // With the kept pictures dropped, the same id has to be fetched again and pending goes from 1
    // to 2.
    cache.DisplayOrvixFileTexture("cover-1", b, placeholder, nullptr);
    EXPECT_EQ(inner.pending.size(), 2u);
}

TEST_F(CoverCacheTest, AnImageRequestedAgainShowsOnlyItsLatestPicture) {
    cache.DisplayOrvixFileTexture("old", a, placeholder, nullptr);
    cache.DisplayOrvixFileTexture("new", a, placeholder, nullptr);
    const Sprite fresh = Picture("new");
    // Answers come in reverse: index 1 is the later request, so the earlier one arrives when the
    // image already shows its newer picture.
    inner.pending[1].second(fresh);
    inner.pending[0].second(Picture("old"));  // late answer of the earlier request
    EXPECT_EQ(a->sprite(), fresh);
    EXPECT_EQ(cache.pictures(), 2u);  // both kept for later displays
    engine::GameObject::Destroy(object);
}

}  // namespace
}  // namespace StompwellScripts::Catalogue
