// ui.recycler_scale_ratio: the cost of one frame (a scroll step, the windowing, the canvas
// layout pass and a raycast of the pointer) of a vertical recycler list bound to 100,000
// entries, against the same list bound to 100 entries. Only the entries at the window exist,
// so the ratio stays near 1.
// ui.live_entries_100k: entries holding a view in the larger list.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/BenchReport.h"
#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "foundation/ui/RecyclerViewBehaviour.h"

namespace {

using namespace Orvix::Kit::UIKit;

struct RowConfig : RecyclableEntryConfig {
    std::string title;
};

// The other hooks are empty, so the only work an entry adds to a frame is setting its label.
class RowEntry final : public RecyclableEntry {
protected:
    void HandleDataChange() override {}
    // The static_cast relies on the list holding nothing but RowConfig entries, which the World
    // constructor sees to.
    void PrepareView(const std::shared_ptr<RecyclableEntryConfig>& data) override {
        if (auto* label = Holder()->GetComponentInChildren<engine::ui::Text>(true))
            label->SetText(static_cast<const RowConfig&>(*data).title);
    }
    void AbandonView() override {}
    void HandleVisibilityChange() override {}
};

// One engine with a complete scene. The engine is the first member, so it exists before the
// constructor body creates objects; the pointers are plain references into that scene and must not
// be used after it.
struct World {
    engine::Engine engine;
    engine::ui::EventSystem* events = nullptr;
    engine::ui::RectTransform* content = nullptr;
    RecyclerViewPresenter* presenter = nullptr;
    float position = 0;

    explicit World(int entries) {
        engine::ui::Screen::SetSize(1080, 1920);
        events = engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
        engine::GameObject* canvas = engine::ui::CreateUIObject("Canvas", nullptr);
        canvas->AddComponent<engine::ui::Canvas>();
        auto* rootRect = canvas->GetComponent<engine::ui::RectTransform>();

        engine::GameObject* list = engine::ui::CreateUIObject("List", canvas);
        auto& view = engine::ui::RectTransform::Of(*list);
        view.SetAnchors({0, 0}, {1, 1});
        view.SetSizeDelta({0, 0});
        list->AddComponent<engine::ui::Image>();
        list->AddComponent<engine::ui::RectMask2D>();
        auto* scroll = list->AddComponent<engine::ui::ScrollRect>();
        content = engine::ui::CreateRect("Content", &view);
        // Anchored along the top edge with its pivot at the top left, so a growing y in Frame
        // pushes the content up and brings later rows into the window.
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0, 1});
        content->SetSizeDelta({0, 0});
        scroll->SetContent(content);
        RecyclerViewBehaviour::Settings settings;
        settings._direction = engine::ui::Axis::Vertical;
        settings._margin = 10;
        settings._scrollRect = scroll;
        auto* recycler = list->AddComponent<RecyclerViewBehaviour>(settings);
        (void)rootRect;

        engine::GameObject* templates = engine::GameObject::Create("Templates");
        // The inactive parent keeps the prototype row itself from taking part in the frames.
        templates->SetActive(false);
        engine::GameObject* row = engine::ui::CreateUIObject("Row", templates);
        // At 200 units a row, the 1920-unit window spans 9.6 row heights whatever the number of
        // entries.
        engine::ui::RectTransform::Of(*row).SetSizeDelta({1080, 200});
        row->AddComponent<engine::ui::Image>();
        row->AddComponent<engine::ui::Button>();
        auto* label = engine::ui::CreateUIObject("Label", row);
        auto& labelRect = engine::ui::RectTransform::Of(*label);
        labelRect.SetAnchors({0, 0}, {1, 1});
        // With stretched anchors the size delta is relative to the parent: the label is 40 units
        // smaller each way, 1040 x 160 in a 1080 x 200 row.
        labelRect.SetSizeDelta({-40, -40});
        label->AddComponent<engine::ui::Text>()->SetFontSize(48);

        RecyclerView& rv = recycler->LetMeTalkToYourManager();
        rv.Configure(EntryType::Of<RowEntry>(), HolderTemplate::Of(row));
        std::vector<std::shared_ptr<RecyclableEntryConfig>> configs;
        configs.reserve(static_cast<std::size_t>(entries));
        for (int i = 0; i < entries; ++i) {
            auto c = std::make_shared<RowConfig>();
            c->title = "Entry " + std::to_string(i);
            configs.push_back(std::move(c));
        }
        rv.AddMultipleEntries(EntryType::Of<RowEntry>(), configs);
        rv.StartDisplay();
        presenter = recycler->presenter();
        // Runs the first frames here, so that the initial build of the list stays out of the
        // measured loop.
        engine.StepFrames(3);
    }

    // One frame: the list moves on (back to the start every 4,000 units), the pointer moves
    // over it and the frame runs.
    void Frame() {
        // 108 steps reach 3996 and the next one, 4033, returns to 0, so the cycle lasts 109
        // frames. Even 100 rows of 200 units are longer than 4000 plus the window, so both lists
        // scroll over the same range without meeting their end.
        position += 37;
        if (position > 4000) position = 0;
        content->SetAnchoredPosition({0, position});
        events->PointerMove(-1, {540, 300 + position * 0.1f});
        engine.Step();
    }
};

// The world is built before the timed loop, so its setup, which does grow with the entry count, is
// not measured.
void BM_Recycler(benchmark::State& state) {
    World w(static_cast<int>(state.range(0)));
    for (auto _ : state) w.Frame();
    state.counters["live"] = static_cast<double>(w.presenter->LiveEntryCount());
}
// The arguments become part of the result names, "BM_Recycler/100" and "BM_Recycler/100000", which
// main uses as keys; change them together.
BENCHMARK(BM_Recycler)->Arg(100)->Arg(100'000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    auto t = bench::RunAll(argc, argv);
    bench::Figure("ui.recycler_scale_ratio", t["BM_Recycler/100000"] / t["BM_Recycler/100"], "x");
    std::size_t live = 0;
    {
        // A fresh world makes this count independent of how many iterations the benchmark ran.
        // Fifty frames scroll to 1850 units, short of the jump back to the start, and the world is
        // gone before the figure is printed.
        World w(100'000);
        for (int i = 0; i < 50; ++i) w.Frame();
        live = w.presenter->LiveEntryCount();
    }
    std::printf("ui.live_entries_100k: %zu entries\n", live);
    return 0;
}
