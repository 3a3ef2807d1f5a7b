#pragma once
// The catalogue screen and bar built from their templates over the recording stand-ins, on the
// manual clock: eight packs in three genres, the new and the all-packs categories.
#include <functional>
#include <string>

#include "catalogue/BannerCarousel.h"
#include "catalogue/CatalogueScreen.h"
#include "catalogue/CatalogueTab.h"
#include "catalogue/tests/CatalogueFakes.h"
#include "engine/render/UiRenderer.h"
#include "engine/render/testing/UiShot.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"
#include "foundation/base/testing/FakeDeviceManager.h"
#include "shell/i18n/LocalizationManager.h"

namespace StompwellScripts::Catalogue::testing {

// The size in window pixels a label is drawn at.
inline float DrawnSize(const engine::ui::Text& text) {
    const auto& rect = engine::ui::RectTransform::Of(text.gameObject());
    return static_cast<float>(text.fontSize()) * rect.worldRect().width / rect.rect().width;
}

// Every shown label under the object reads at least as large as the smallest on a phone, a pack
// card's difficulty (about 11.3 px).
inline void ExpectLabelsReadable(const engine::GameObject& object) {
    if (!object.activeInHierarchy()) return;
    if (const auto* text = object.GetComponent<engine::ui::Text>(); text && !text->text().empty()) {
        EXPECT_GE(DrawnSize(*text), 11.0f) << text->text();
    }
    for (std::size_t i = 0; i < object.childCount(); ++i) ExpectLabelsReadable(*object.GetChild(i));
}

class CatalogueSceneFixture : public engine::testing::EngineTest {
protected:
    CatalogueFakes fakes;
    engine::GameObject* root = nullptr;
    CatalogueScreen* screen = nullptr;
    BottomTabBarView* bar = nullptr;
    int width = 540, height = 960;
    Orvix::Kit::BaseKit::Devices::testing::FakeDeviceManager tablet;

    static inline const std::vector<std::string> kPacks = {"Devevuz", "Lumora",  "Kassiva", "Nordhal",
                                                           "Tessaro", "Mirabel", "Quenvo",  "Zafira"};

    void SetUpCatalogue() {
        i18n::LocalizationManager::LoadLanguageFile(i18n::LocalizationManager::Language::English, false);
        for (const auto& id : kPacks) fakes.samples.Add(id);
        fakes.samples.current = "Devevuz";
        fakes.categories.categories = {
            {"catalog_category_new", {"Zafira", "Quenvo"}},
            {"catalog_category_hip_hop", {"Devevuz", "Tessaro"}},
            {"catalog_category_electro", {"Kassiva", "Quenvo", "Lumora", "Mirabel"}},
            {"catalog_category_chill", {"Lumora", "Mirabel"}},
            {"catalog_category_all", kPacks},
        };
        fakes.displayer.picture = [](const std::string& id) { return Picture(id); };
    }

    void BuildAndShow() {
        engine::ui::Screen::SetSize(width, height);
        root = engine::GameObject::Create("Scene");
        bar = BuildBottomTabBar(root)->GetComponent<BottomTabBarView>();
        fakes.screens.bar = bar;
        bar->SetVisible(true);
        screen = BuildCatalogueScreen(root)->GetComponent<CatalogueScreen>();
        screen->Show(Common::ScreenNavigationEnum::LaunchScreen, Screen::Orientation::NoTransition);
        engine::ui::Canvas::ForceUpdateCanvases();
        Frame();
        engine::ui::Canvas::ForceUpdateCanvases();
        Frame();
        fakes.Take();
    }

    void TearDown() override {
        if (root) engine::GameObject::Destroy(root);
        if (Screen::ScreenDevice::Get() == &tablet) Screen::ScreenDevice::Set(nullptr);
    }

    // What is built next is built for a 4:3 tablet of 768 x 1024, or held in landscape.
    void UseTablet(bool landscape = false) {
        width = landscape ? 1024 : 768;
        height = landscape ? 768 : 1024;
        tablet.ratio = Orvix::Kit::BaseKit::ScreenRatio::ratio_4_3;
        Screen::ScreenDevice::Set(&tablet);
    }
    // Draws the screen and keeps the picture as name_phone.png, name_tablet.png or
    // name_tablet_landscape.png.
    void Shoot(const std::string& name) {
        const bool onTablet = Screen::ScreenDevice::Get() == &tablet;
        const char* suffix = !onTablet        ? "_phone.png"
                             : width > height ? "_tablet_landscape.png"
                                              : "_tablet.png";
        ASSERT_TRUE(engine::render::testing::UiShot::Shoot(width, height, folders.root(), name + suffix,
                                                           "CATALOGUE_PNG_DIR"));
    }

    // The first pack card under the object: its title, artist and difficulty read at least as
    // large as a phone's difficulty (about 11.3 px).
    static void ExpectPackCardReadable(const engine::GameObject& under) {
        const auto* card = under.GetComponentInChildren<SamplePackListItemBehaviour>();
        ASSERT_NE(card, nullptr);
        for (const char* name : {"Title", "Subtitle", "Difficulty"}) {
            const auto* text =
                card->gameObject().Find("Content")->Find(name)->GetComponent<engine::ui::Text>();
            ASSERT_NE(text, nullptr) << name;
            EXPECT_GE(DrawnSize(*text), 11.0f) << name;
        }
    }

    CatalogueTabPresenter& tab() { return *screen->parts().catalogueTabView->presenter(); }
    RecyclerView& list() { return screen->parts().catalogueTabView->recycler()->LetMeTalkToYourManager(); }
    CatalogueHorizontalRowPresenter& row(std::size_t i) { return *tab().rows().at(i); }

    // A picture per file id: a vertical gradient of a colour taken from the id.
    static Sprite Picture(const std::string& id) {
        std::size_t h = std::hash<std::string>{}(id);
        const float r = static_cast<float>(h % 200) / 255.0f + 0.2f;
        const float g = static_cast<float>((h / 200) % 200) / 255.0f + 0.2f;
        const float b = static_cast<float>((h / 40000) % 200) / 255.0f + 0.2f;
        return engine::render::MakeUiSprite(
            engine::render::SpriteFactory::Gradient(64, 64, {r, g, b, 1}, {r * 0.4f, g * 0.4f, b * 0.6f, 1},
                                                    true),
            id);
    }
};

}  // namespace StompwellScripts::Catalogue::testing
