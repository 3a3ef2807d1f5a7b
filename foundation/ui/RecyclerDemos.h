#pragma once
// The kit's recycler demo screens, which nothing in the application opens: a list of eleven
// rows, a catalogue of three coloured rows and a grid of 2,000 coloured cells in blocks of
// eight under titles, with buttons that remove every cell of one colour and an index field that
// puts an entry first or centres on it.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "foundation/ui/RecyclerViewBehaviour.h"

namespace Orvix::Kit::UIKit::Demo {

struct DemoEntryConfig : RecyclableEntryConfig {
    std::string title;
    engine::ui::Color color = engine::ui::Color::white();
    std::string description;
    bool hasIcon = false;
};

// Shows its title (and description, icon) on the holder's texts and images.
class DemoEntry : public RecyclableEntry {
protected:
    void HandleDataChange() override {}
    void PrepareView(const std::shared_ptr<RecyclableEntryConfig>& data) override;
    void AbandonView() override {}
    void HandleVisibilityChange() override {}
};
class DemoCellEntry final : public DemoEntry {};
class DemoTitleEntry final : public DemoEntry {};
class DemoRowEntry final : public DemoEntry {};

// A scroll view with content and mask under the parent, filling it, and its recycler.
RecyclerViewBehaviour* BuildRecyclerScrollView(engine::GameObject& parent,
                                               RecyclerViewBehaviour::Settings settings);
// A template object (inactive, under its own root) with an image, a title text and optionally a
// description text and an icon.
engine::GameObject* BuildDemoHolderTemplate(const std::string& name, engine::ui::Vector2 size,
                                            bool withDescription);

class ListDemoBehaviour final : public engine::Behaviour {
public:
    explicit ListDemoBehaviour(RecyclerViewBehaviour* recycler) : recycler_(recycler) {}
    std::vector<RecyclerEntryPtr> entries;

protected:
    void Start() override;

private:
    RecyclerViewBehaviour* recycler_;
};

class CatalogDemoBehaviour final : public engine::Behaviour {
public:
    explicit CatalogDemoBehaviour(RecyclerViewBehaviour* recycler) : recycler_(recycler) {}
    std::vector<RecyclerEntryPtr> entries;

protected:
    void Start() override;

private:
    RecyclerViewBehaviour* recycler_;
};

class GridDemoBehaviour final : public engine::Behaviour {
public:
    static constexpr int kCells = 2000;
    static constexpr int kBlock = 8;

    struct Controls {
        engine::ui::Button* removeRed = nullptr;
        engine::ui::Button* removeGreen = nullptr;
        engine::ui::Button* removeBlue = nullptr;
        engine::ui::InputField* index = nullptr;
        engine::ui::Button* putFirst = nullptr;
        engine::ui::Button* center = nullptr;
    };
    GridDemoBehaviour(RecyclerViewBehaviour* recycler, Controls controls)
        : recycler_(recycler), controls_(controls) {}

    // The cells of one colour (0 red, 1 green, 2 blue) still in the grid.
    std::vector<RecyclerEntryPtr>& cellsOf(int colour) { return cells_[colour]; }
    void RemoveColour(int colour);
    // The index typed in the field, or -1 when it is not a number.
    int TypedIndex() const;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    RecyclerViewBehaviour* recycler_;
    Controls controls_;
    std::vector<RecyclerEntryPtr> cells_[3];
    std::vector<engine::Subscription> subscriptions_;
};

// Builds each demo screen under the parent (a canvas); the behaviour fills its list at Start.
ListDemoBehaviour* BuildListDemo(engine::GameObject& parent);
CatalogDemoBehaviour* BuildCatalogDemo(engine::GameObject& parent);
GridDemoBehaviour* BuildGridDemo(engine::GameObject& parent);

}  // namespace Orvix::Kit::UIKit::Demo
