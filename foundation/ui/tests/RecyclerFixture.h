/*
 * Provides the scene, the counters and the checks for recycler tests. SetUp installs the hook log
 * and an inactive parent for templates; a test then calls Build, which must come before any use of
 * the recycler, the presenter or View. Entries report their hooks through a global pointer to the
 * fixture's log, and ExpectWindowInvariant compares the state of the entries with the groups the
 * presenter reports.
 */
#pragma once
// A recycler view on a 1080 x 1920 screen at canvas scale 1: a scroll view of the given window
// size centred on the screen, with a mask and a content rectangle anchored at the start edge,
// and two entry types whose hooks are counted.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/ui/tests/UiFixture.h"
#include "foundation/ui/RecyclerViewBehaviour.h"

namespace Orvix::Kit::UIKit::testing {

// Totals of the hook calls, plus counts by entry ID. An ID without calls has no key in the maps,
// so reading it with [] gives 0 and adds it.
struct HookLog {
    int dataChanges = 0;
    int prepares = 0;
    int abandons = 0;
    int visibilityChanges = 0;
    std::map<int, int> preparesById;
    std::map<int, int> abandonsById;
};
// Entries have no member leading to the fixture, so they reach its log through this pointer. The
// hooks use it unchecked, so they may run only between SetUp and TearDown.
inline HookLog* g_hooks = nullptr;

struct CellConfig : RecyclableEntryConfig {
    explicit CellConfig(std::string t = {}) : title(std::move(t)) {}
    std::string title;
};

class CountedEntry : public RecyclableEntry {
protected:
    void HandleDataChange() override { ++g_hooks->dataChanges; }
    void PrepareView(const std::shared_ptr<RecyclableEntryConfig>& data) override {
        ++g_hooks->prepares;
        ++g_hooks->preparesById[ID()];
        // Other kinds of config, or an entry without a holder, are counted but not named. The name
        // lets a test see which entry a holder currently shows.
        if (auto* c = dynamic_cast<const CellConfig*>(data.get()); c && Holder()) Holder()->SetName(c->title);
    }
    void AbandonView() override {
        ++g_hooks->abandons;
        ++g_hooks->abandonsById[ID()];
    }
    void HandleVisibilityChange() override { ++g_hooks->visibilityChanges; }
};

// Two types with the same behaviour, so a test can tell whether entries are kept apart by type.
class CellEntry final : public CountedEntry {};
class TitleEntry final : public CountedEntry {};

inline std::shared_ptr<RecyclableEntryConfig> Cell(const std::string& title = {}) {
    return std::make_shared<CellConfig>(title);
}

class RecyclerFixture : public engine::ui::testing::UiFixture {
protected:
    HookLog hooks;
    engine::GameObject* templates = nullptr;
    engine::ui::ScrollRect* scroll = nullptr;
    engine::ui::RectTransform* view = nullptr;
    engine::ui::RectTransform* content = nullptr;
    engine::ui::RectMask2D* mask = nullptr;
    RecyclerViewBehaviour* recycler = nullptr;
    RecyclerViewPresenter* presenter = nullptr;
    // Grows only with holders made from a counted Template, so a reused holder leaves it
    // unchanged.
    int instantiations = 0;

    void SetUp() override {
        UiFixture::SetUp();
        g_hooks = &hooks;
        templates = engine::GameObject::Create("Templates");
        templates->SetActive(false);
    }
    void TearDown() override {
        // The base goes first while the log is still installed, so hooks that run during its
        // teardown find a valid pointer.
        UiFixture::TearDown();
        g_hooks = nullptr;
    }

    // Builds the scroll view and its recycler with the settings (scroll view and mask filled in).
    void Build(Vector2 window, RecyclerViewBehaviour::Settings settings, bool withMask = true) {
        engine::GameObject* object = engine::ui::CreateUIObject("Recycler", &root->gameObject());
        view = &engine::ui::RectTransform::Of(*object);
        view->SetSizeDelta(window);
        object->AddComponent<engine::ui::Image>();
        // Without a mask the member keeps its value, null on a first Build, and that is what the
        // settings receive below.
        if (withMask) mask = object->AddComponent<engine::ui::RectMask2D>();
        scroll = object->AddComponent<engine::ui::ScrollRect>();
        content = engine::ui::CreateRect("Content", view);
        // A vertical list stretches the content over the width and hangs it from the top edge; a
        // horizontal one stretches it over the height from the left edge.
        if (settings._direction == Axis::Vertical)
            content->SetAnchors({0, 1}, {1, 1});
        else
            content->SetAnchors({0, 0}, {0, 1});
        content->SetPivot({0, 1});
        content->SetSizeDelta({0, 0});
        content->SetAnchoredPosition({0, 0});
        scroll->SetContent(content);
        scroll->inertia = true;
        settings._scrollRect = scroll;
        settings._mask = mask;
        recycler = object->AddComponent<RecyclerViewBehaviour>(settings);
        // Read straight after AddComponent, so the presenter has to exist as soon as the component
        // is added.
        presenter = recycler->presenter();
    }

    // A template of the given size; zero sizes leave it to be measured from a stretched
    // instance whose height is that of its parent.
    HolderTemplate Template(Vector2 size, bool counted = true) {
        engine::GameObject* proto = engine::ui::CreateUIObject("Holder", templates);
        auto& r = engine::ui::RectTransform::Of(*proto);
        r.SetSizeDelta(size);
        proto->AddComponent<engine::ui::Image>();
        // An uncounted template hands over the prototype itself. The counted one instantiates it
        // in a callback that holds this fixture, so it must not be used after the fixture is gone.
        if (!counted) return HolderTemplate::Of(proto);
        return HolderTemplate::Built([this, proto](engine::GameObject* parent) {
            ++instantiations;
            return engine::ui::Instantiate(*proto, parent, false);
        });
    }

    RecyclerView& View() { return recycler->LetMeTalkToYourManager(); }

    std::vector<std::shared_ptr<RecyclableEntryConfig>> Cells(int n) {
        std::vector<std::shared_ptr<RecyclableEntryConfig>> out;
        for (int i = 0; i < n; ++i) out.push_back(Cell("Entry " + std::to_string(i)));
        return out;
    }

    using State = RecyclableEntry::RecyclingState;
    State StateOf(const RecyclerEntryPtr& e) const {
        // The entry must be a RecyclableEntry; the result of the cast is not checked.
        return std::dynamic_pointer_cast<RecyclableEntry>(e)->State();
    }
    // Group indices around the visible range; a negative one means there is no such group.
    struct Window {
        int pre, first, last, post;
        bool operator==(const Window&) const = default;
    };
    Window CurrentWindow() const {
        return {presenter->PreFocusGroup(), presenter->FirstVisibleGroup(), presenter->LastVisibleGroup(),
                presenter->PostFocusGroup()};
    }
    // Every entry's state agrees with the window: visible from first to last, hidden at the two
    // neighbours, unloaded elsewhere.
    void ExpectWindowInvariant() const {
        const Window w = CurrentWindow();
        const int groups = static_cast<int>(presenter->GroupCount());
        // Without a last visible group the range runs up to the group before post, or to the final
        // group if there is no post either. With 10 groups, last -1 and post 7 give 6; both at -1
        // give 9.
        const int lastShown = w.last >= 0 ? w.last : (w.post >= 0 ? w.post - 1 : groups - 1);
        for (int g = 0; g < groups; ++g) {
            State want = State::Unloaded;
            if (w.first >= 0 && g >= w.first && g <= lastShown) want = State::Visible;
            // Checked after the visible range, so Hidden wins where the two overlap. Negative
            // neighbours match nothing, since g starts at 0.
            if (g == w.pre || g == w.post) want = State::Hidden;
            for (const auto& e : presenter->Group(g)->AllEntries()) {
                EXPECT_EQ(e->State(), want) << "group " << g;
                // An unloaded entry must also have given up its holder; the state alone would not
                // show a view that was kept.
                if (want == State::Unloaded) {
                    EXPECT_EQ(e->Holder(), nullptr);
                }
            }
        }
    }
};

}  // namespace Orvix::Kit::UIKit::testing
