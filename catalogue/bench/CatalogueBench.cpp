// catalogue.scroll_frame_ratio: the 99th-percentile main-thread cost of a frame (the engine's
// frame and its off-screen drawing) while the catalogue tab is flung down through every genre
// row and back, covers loading from the disk cache and decoded as they come into view, against
// the median frame of the idle pad screen in the same run.
// catalogue.open_ratio: from the click that opens the catalogue over the pad screen to the end of
// the first frame in which every cover in view shows its picture, against that same idle frame.
// The generated catalogue and its pictures are the ones the local back end serves.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bench/BenchReport.h"
#include "catalogue/CatalogueScreen.h"
#include "catalogue/CatalogueTab.h"
#include "catalogue/CatalogueTemplates.h"
#include "catalogue/CoverCache.h"
#include "catalogue/tests/CatalogueFakes.h"
#include "engine/core/Engine.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Screen.h"
#include "pad/screen/PadScreen.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/screens/ScreenScene.h"

namespace {

using namespace StompwellScripts;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kWidth = 1080, kHeight = 1920;

// Files by id from the back end's data folder, as the files kit finds them stored locally.
class DiskFiles final : public Orvix::Kit::UIKit::DistantTexture::IOrvixFileHandler {
public:
    explicit DiskFiles(fs::path folder) : _folder(std::move(folder)) {}
    void RequestFilePath(const std::string& id, std::function<void(const std::string&)> onSuccess,
                         Orvix::Kit::UIKit::DistantTexture::FailCallback) override {
        onSuccess((_folder / id).string());
    }
    bool IsFileStoredLocally(const std::string& id) const override { return fs::exists(_folder / id); }

private:
    fs::path _folder;
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Scene {
    engine::Engine engine;
    std::unique_ptr<engine::render::Renderer> renderer =
        engine::render::Renderer::CreateOffscreen(kWidth, kHeight);
    std::optional<engine::render::UiRenderer> ui;
    Catalogue::testing::CatalogueFakes fakes;
    Orvix::Kit::UIKit::DistantTexture::DistantTextureDisplayer displayer;
    Catalogue::CachedTextureDisplayer cached{displayer};
    Content::Data::Raw::CatalogConfigRaw catalogue;
    engine::GameObject* root = nullptr;
    Screen::ScreenScene screens;
    Pad::PadScreen* pad = nullptr;

    explicit Scene(const fs::path& files)
        : displayer(nullptr, nullptr, std::make_shared<DiskFiles>(files),
                    Orvix::Kit::BaseKit::LogLevel::Production) {
        ui.emplace(*renderer);
        engine::ui::Screen::SetSize(kWidth, kHeight);
        catalogue = *Content::Data::Raw::CatalogConfigRaw::Parse(ReadText(files / "catalog-1"));
        for (const auto& raw : catalogue.SamplePacks) {
            fakes.samples.packs[raw.Id] = raw.ToSamplePack();
            fakes.samples.order.push_back(raw.Id);
        }
        fakes.samples.current = fakes.samples.order.front();
        Content::CategoryManager categories(catalogue);
        for (const auto& id : categories.GetCategories())
            fakes.categories.categories.emplace_back(id, categories.GetSamplePackIds(id));
        fakes.services.textureDisplayer = &cached;
        fakes.services.crossPromotion.imagePhoneId = "crosspromo-banner-phone-1";
        fakes.services.crossPromotion.imageTabletId = "crosspromo-banner-tablet-1";

        Catalogue::RegisterTemplates();
        root = engine::GameObject::Create("PadScene");
        auto* canvas = engine::ui::CreateUIObject("Canvas", root);
        canvas->AddComponent<engine::ui::Canvas>();
        pad = Pad::PadScreen::Build(canvas);
        screens = Screen::ScreenScene::Build(root, pad);
        fakes.services.screenManager = screens.screenManager;
        fakes.services.globalInputManager = screens.globalInput;
        static_cast<Screen::ScreenBehaviour*>(pad)->Show(Common::ScreenNavigationEnum::LaunchScreen,
                                                         Screen::Orientation::NoTransition);
        for (int i = 0; i < 10; ++i) Frame();
    }
    ~Scene() {
        // Screens the manager made sit at the scene's root, beside the pad scene's object.
        if (auto* screen = catalogueScreen()) engine::GameObject::Destroy(&screen->gameObject());
        screens.Destroy();
        engine::GameObject::Destroy(root);
        engine.Step();  // frees the destroyed objects while the services they used are still here
    }

    Clock::duration Frame() {
        const auto start = Clock::now();
        engine.Step();
        ui->RenderFrame(engine::render::Color::Black());
        return Clock::now() - start;
    }

    Catalogue::CatalogueScreen* catalogueScreen() const {
        return dynamic_cast<Catalogue::CatalogueScreen*>(
            screens.screenManager->GetCreated(Screen::ScreenManagerBehavior::Slot::Catalogue));
    }

    // Every item of a genre row in view shows its own picture.
    bool CoversDrawn() const {
        Catalogue::CatalogueScreen* screen = catalogueScreen();
        if (!screen || !screen->parts().catalogueTabView->presenter()) return false;
        int covers = 0;
        for (const auto& row : screen->parts().catalogueTabView->presenter()->rows()) {
            if (!row->prepared() || !row->Holder()->activeInHierarchy()) continue;
            for (const auto& id : row->samplePackIds()) {
                Catalogue::SamplePackListItemPresenter* item = row->ItemFor(id);
                if (!item || !item->view() || !item->view()->gameObject().activeInHierarchy()) continue;
                if (item->view()->parts().cover->sprite() == fakes.services.coverPlaceholder) return false;
                ++covers;
            }
        }
        return covers > 0;
    }
};

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// The decoding of one small cover from the disk cache, which every item pays as it comes into view.
void BM_CoverDecode(benchmark::State& state) {
    const fs::path files(ORVIX_GENERATED_FILES);
    const auto catalogue = *Content::Data::Raw::CatalogConfigRaw::Parse(ReadText(files / "catalog-1"));
    const std::string path = (files / catalogue.SamplePacks.front().ImagesRaw->Small2x).string();
    for (auto _ : state)
        benchmark::DoNotOptimize(Orvix::Kit::UIKit::Utils::SpriteUtils::LoadSpriteFromFile(path));
}
BENCHMARK(BM_CoverDecode)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    i18n::LocalizationManager::LoadLanguageFile(i18n::LocalizationManager::Language::English, false);
    bench::RunAll(argc, argv);

    std::vector<double> idle, open, fling;
    Scene scene(ORVIX_GENERATED_FILES);
    for (int run = 0; run < 5; ++run) {
        // Each run opens a catalogue screen made anew, as the first open of a session does, with
        // every cover to be read from the disk cache again.
        scene.cached.Forget();
        if (auto* old = scene.catalogueScreen()) {
            scene.screens.screenManager->HideCatalogueScreen(Common::ScreenNavigationEnum::FreePad,
                                                             Screen::Orientation::NoTransition);
            engine::GameObject::Destroy(&old->gameObject());
        }
        static_cast<Screen::ScreenBehaviour*>(scene.pad)->Show(Common::ScreenNavigationEnum::CatalogueScreen,
                                                               Screen::Orientation::NoTransition);
        scene.screens.bottomBar->SetVisible(false);
        for (int i = 0; i < 30; ++i) scene.Frame();
        for (int i = 0; i < 120; ++i) idle.push_back(Ms(scene.Frame()));

        // The click that opens the catalogue from the pad screen, then frames until every cover
        // in view is drawn.
        const auto click = Clock::now();
        scene.screens.screenManager->ShowCatalogueScreen(Common::ScreenNavigationEnum::FreePad,
                                                         Screen::Orientation::NoTransition);
        scene.screens.screenManager->ShowNavigationBottomBar();
        int frames = 0;
        do {
            scene.Frame();
        } while (!scene.CoversDrawn() && ++frames < 600);
        open.push_back(Ms(Clock::now() - click));

        // A fling down through every row and back up, 90 units a frame.
        auto* recycler = scene.catalogueScreen()->parts().catalogueTabView->recycler();
        engine::ui::RectTransform* content = recycler->settings()._scrollRect->content();
        const float end =
            content->rect().height - engine::ui::RectTransform::Of(recycler->gameObject()).rect().height;
        for (float y = 0; y <= end; y += 90) {
            content->SetAnchoredPosition({0, y});
            fling.push_back(Ms(scene.Frame()));
        }
        for (float y = end; y >= 0; y -= 90) {
            content->SetAnchoredPosition({0, y});
            fling.push_back(Ms(scene.Frame()));
        }
    }
    const double idleMedian = Percentile(idle, 0.5);
    const double flingP99 = Percentile(fling, 0.99);
    const double openMedian = Percentile(open, 0.5);
    std::fprintf(
        stderr,
        "idle pad-screen frame median %.3f ms; fling frames %zu, p99 %.3f ms, median %.3f ms; open median "
        "%.3f ms (min %.3f, max %.3f)\n",
        idleMedian, fling.size(), flingP99, Percentile(fling, 0.5), openMedian, Percentile(open, 0.0),
        Percentile(open, 1.0));
    bench::Figure("catalogue.scroll_frame_ratio", flingP99 / idleMedian, "x");
    bench::Figure("catalogue.open_ratio", openMedian / idleMedian, "x");
    return 0;
}
