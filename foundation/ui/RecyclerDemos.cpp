/*
 * Builds three recycler demos, a list, a catalogue and a grid, from UI objects made in code. Each
 * demo's Build function sets up a scroll view with the recycler on it and adds a demo behaviour to
 * the same object. The behaviour's Start then pairs entry types with holder templates, adds the
 * entries and starts the display, in that order. DemoEntry::PrepareView fills a holder by looking
 * up its children by name, so those names must match the ones BuildDemoHolderTemplate gives.
 */
#include "foundation/ui/RecyclerDemos.h"

#include <charconv>

#include "engine/core/GameObject.h"

namespace Orvix::Kit::UIKit::Demo {

using engine::ui::Color;
using engine::ui::CreateUIObject;
using engine::ui::RectTransform;
using engine::ui::Vector2;

namespace {

// The position is the colour's number in the grid as well: cell i goes to group i % 3, so
// RemoveColour(0) takes the red cells.
const Color kColours[3] = {Color::red(), Color::green(), Color::blue()};

// Anchors at opposite corners with no extra size make the rectangle follow the size of its parent.
RectTransform& Stretch(engine::GameObject& o) {
    RectTransform& r = RectTransform::Of(o);
    r.SetAnchors({0, 0}, {1, 1});
    r.SetSizeDelta({0, 0});
    return r;
}

// Anchor and pivot are both the bottom left corner, so x and y place that corner within the
// parent. At a width of 200, buttons at 20, 240 and 460 stand 20 apart. The name doubles as the
// label.
engine::ui::Button* MakeButton(engine::GameObject& parent, const std::string& name, float x, float y) {
    engine::GameObject* o = CreateUIObject(name, &parent);
    RectTransform& r = RectTransform::Of(*o);
    r.SetAnchors({0, 0}, {0, 0});
    r.SetPivot({0, 0});
    r.SetSizeDelta({200, 80});
    r.SetAnchoredPosition({x, y});
    auto* image = o->AddComponent<engine::ui::Image>();
    auto* button = o->AddComponent<engine::ui::Button>();
    button->SetTargetGraphic(image);
    auto* label = CreateUIObject("Text", o);
    Stretch(*label);
    label->AddComponent<engine::ui::Text>()->SetText(name);
    return button;
}

// The root is inactive, so the templates placed under it are not shown themselves.
engine::GameObject* TemplatesRoot() {
    engine::GameObject* root = engine::GameObject::Create("DemoTemplates");
    root->SetActive(false);
    return root;
}

}  // namespace

void DemoEntry::PrepareView(const std::shared_ptr<RecyclableEntryConfig>& data) {
    // A null config or one of another type gives null here, and the holder is then left unchanged.
    const auto* config = dynamic_cast<const DemoEntryConfig*>(data.get());
    engine::GameObject* holder = Holder();
    if (!config || !holder) return;
    // Each child is optional, so the same code serves templates with and without a description and
    // an icon.
    if (engine::GameObject* title = holder->Find("Title"))
        if (auto* text = title->GetComponent<engine::ui::Text>()) {
            text->SetText(config->title);
            text->SetColor(config->color);
        }
    if (engine::GameObject* description = holder->Find("Description"))
        if (auto* text = description->GetComponent<engine::ui::Text>()) text->SetText(config->description);
    // Set both ways, so a holder that last showed an icon loses it for an entry without one.
    if (engine::GameObject* icon = holder->Find("Icon")) icon->SetActive(config->hasIcon);
}

// Takes the settings by value because it fills in the scroll rect and the mask; the caller's copy
// stays as it was.
RecyclerViewBehaviour* BuildRecyclerScrollView(engine::GameObject& parent,
                                               RecyclerViewBehaviour::Settings settings) {
    engine::GameObject* object = CreateUIObject("RecyclerView", &parent);
    RectTransform& view = Stretch(*object);
    object->AddComponent<engine::ui::Image>();
    auto* mask = object->AddComponent<engine::ui::RectMask2D>();
    auto* scroll = object->AddComponent<engine::ui::ScrollRect>();
    RectTransform* content = engine::ui::CreateRect("Content", &view);
    // The content spans the view across the scroll direction and has no length along it yet. A
    // vertical one hangs from the top edge, a horizontal one starts at the left edge.
    if (settings._direction == Axis::Vertical)
        content->SetAnchors({0, 1}, {1, 1});
    else
        content->SetAnchors({0, 0}, {0, 1});
    content->SetPivot({0, 1});
    content->SetSizeDelta({0, 0});
    scroll->SetContent(content);
    settings._scrollRect = scroll;
    settings._mask = mask;
    return object->AddComponent<RecyclerViewBehaviour>(settings);
}

engine::GameObject* BuildDemoHolderTemplate(const std::string& name, Vector2 size, bool withDescription) {
    // One root serves the templates of all demos. The reference is weak, so if the root has been
    // destroyed, the next call makes a new one.
    static engine::WeakRef<engine::GameObject> root;
    if (!root) root = TemplatesRoot();
    engine::GameObject* holder = CreateUIObject(name, root.Get());
    RectTransform::Of(*holder).SetSizeDelta(size);
    holder->AddComponent<engine::ui::Image>();
    engine::GameObject* title = CreateUIObject("Title", holder);
    Stretch(*title);
    title->AddComponent<engine::ui::Text>()->SetFontSize(40);
    if (withDescription) {
        engine::GameObject* description = CreateUIObject("Description", holder);
        // Lowers the top edge by 60, which leaves a strip for the title above the description.
        Stretch(*description).SetOffsetMax({0, -60});
        description->AddComponent<engine::ui::Text>()->SetFontSize(28);
        engine::GameObject* icon = CreateUIObject("Icon", holder);
        RectTransform::Of(*icon).SetSizeDelta({80, 80});
        icon->AddComponent<engine::ui::Image>();
    }
    return holder;
}

// ----- list

void ListDemoBehaviour::Start() {
    RecyclerView& view = recycler_->LetMeTalkToYourManager();
    view.Configure(EntryType::Of<DemoRowEntry>(),
                   HolderTemplate::Of(BuildDemoHolderTemplate("Row", {1080, 240}, true)));
    std::vector<std::shared_ptr<RecyclableEntryConfig>> configs;
    // Runs from 0 to 10, so there are 11 entries with text of growing length. Entry 4 is green, as
    // 4 % 3 is 1, has an icon because 4 is even, and repeats the text five times.
    for (int i = 0; i <= 10; ++i) {
        auto c = std::make_shared<DemoEntryConfig>();
        c->title = "Entry " + std::to_string(i);
        c->color = kColours[i % 3];
        c->hasIcon = i % 2 == 0;
        for (int k = 0; k <= i; ++k) c->description += "Some text. ";
        configs.push_back(std::move(c));
    }
    entries = view.AddMultipleEntries(EntryType::Of<DemoRowEntry>(), configs);
    view.StartDisplay();
}

ListDemoBehaviour* BuildListDemo(engine::GameObject& parent) {
    RecyclerViewBehaviour::Settings s;
    s._direction = Axis::Vertical;
    s._margin = 20;
    RecyclerViewBehaviour* recycler = BuildRecyclerScrollView(parent, s);
    return recycler->gameObject().AddComponent<ListDemoBehaviour>(recycler);
}

// ----- catalogue

void CatalogDemoBehaviour::Start() {
    RecyclerView& view = recycler_->LetMeTalkToYourManager();
    // This template has neither description nor icon, and PrepareView skips both.
    view.Configure(EntryType::Of<DemoRowEntry>(),
                   HolderTemplate::Of(BuildDemoHolderTemplate("CatalogRow", {1080, 500}, false)));
    for (int i = 0; i < 3; ++i) {
        auto c = std::make_shared<DemoEntryConfig>();
        c->title = "Entry " + std::to_string(i);
        // Indexed without a remainder, so the loop must not run past the three colours.
        c->color = kColours[i];
        entries.push_back(view.AddEntry(EntryType::Of<DemoRowEntry>(), c));
    }
    view.StartDisplay();
}

CatalogDemoBehaviour* BuildCatalogDemo(engine::GameObject& parent) {
    RecyclerViewBehaviour::Settings s;
    s._direction = Axis::Vertical;
    s._margin = 40;
    RecyclerViewBehaviour* recycler = BuildRecyclerScrollView(parent, s);
    return recycler->gameObject().AddComponent<CatalogDemoBehaviour>(recycler);
}

// ----- grid

void GridDemoBehaviour::Start() {
    RecyclerView& view = recycler_->LetMeTalkToYourManager();
    const EntryType cell = EntryType::Of<DemoCellEntry>();
    const EntryType title = EntryType::Of<DemoTitleEntry>();
    // Two entry types share one view, each with its own template, so titles and cells can differ
    // in size.
    view.Configure({{cell, HolderTemplate::Of(BuildDemoHolderTemplate("Cell", {300, 300}, false))},
                    {title, HolderTemplate::Of(BuildDemoHolderTemplate("Title", {1040, 100}, false))}});
    for (int i = 0; i < kCells; ++i) {
        // A title goes in ahead of each block of kBlock cells: cell 0 brings "Title 0" and cell
        // kBlock brings "Title 1". Titles are not recorded in cells_, so removing a colour leaves
        // them in place.
        if (i % kBlock == 0) {
            auto t = std::make_shared<DemoEntryConfig>();
            t->title = "Title " + std::to_string(i / kBlock);
            view.AddEntry(title, t);
        }
        auto c = std::make_shared<DemoEntryConfig>();
        c->title = "Entry " + std::to_string(i);
        c->color = kColours[i % 3];
        cells_[i % 3].push_back(view.AddEntry(cell, c));
    }
    view.StartDisplay();
    // A missing button is skipped, so the grid also starts with only some of the controls.
    auto bind = [this](engine::ui::Button* b, std::function<void()> fn) {
        if (b) subscriptions_.push_back(b->onClick.Scoped(std::move(fn)));
    };
    bind(controls_.removeRed, [this] { RemoveColour(0); });
    bind(controls_.removeGreen, [this] { RemoveColour(1); });
    bind(controls_.removeBlue, [this] { RemoveColour(2); });
    bind(controls_.putFirst,
         [this] { recycler_->LetMeTalkToYourManager().PutEntryAsFirst(TypedIndex(), false); });
    bind(controls_.center,
         [this] { recycler_->LetMeTalkToYourManager().CenterOnEntry(TypedIndex(), false); });
}

// The click handlers capture this, so their subscriptions are dropped when the behaviour is
// destroyed.
void GridDemoBehaviour::OnDestroy() {
    subscriptions_.clear();
}

// The group is emptied after the removal, so a second click returns early instead of removing the
// same entries again.
void GridDemoBehaviour::RemoveColour(int colour) {
    if (colour < 0 || colour > 2 || cells_[colour].empty()) return;
    recycler_->LetMeTalkToYourManager().RemoveEntries(cells_[colour]);
    cells_[colour].clear();
}

// The whole text must be a number: "12" gives 12, while "12a", an empty text and a number too
// large for int give -1. A typed "-3" comes back as -3. Without an index field the result is -1
// too.
int GridDemoBehaviour::TypedIndex() const {
    if (!controls_.index) return -1;
    const std::string& t = controls_.index->text();
    int value = -1;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    return ec == std::errc() && end == t.data() + t.size() ? value : -1;
}

GridDemoBehaviour* BuildGridDemo(engine::GameObject& parent) {
    RecyclerViewBehaviour::Settings s;
    s._direction = Axis::Vertical;
    s._margin = 20;
    s._sideMargins = true;
    s._maxElementsPerEntryGroup = 0;
    RecyclerViewBehaviour* recycler = BuildRecyclerScrollView(parent, s);
    // The 200 here must equal the height of the panel below, or the two would overlap or leave a
    // gap.
    RectTransform::Of(recycler->gameObject()).SetOffsetMin({0, 200});  // room for the panel below
    GridDemoBehaviour::Controls c;
    engine::GameObject* panel = CreateUIObject("Panel", &parent);
    RectTransform& pr = RectTransform::Of(*panel);
    // Ties the panel to the bottom edge over the full width. Its two rows, 80 high and placed at
    // 10 and 110, end at 90 and 190, which leaves 10 free at the top of the 200.
    pr.SetAnchors({0, 0}, {1, 0});
    pr.SetPivot({0.5f, 0});
    pr.SetSizeDelta({0, 200});
    c.removeRed = MakeButton(*panel, "Remove red", 20, 110);
    c.removeGreen = MakeButton(*panel, "Remove green", 240, 110);
    c.removeBlue = MakeButton(*panel, "Remove blue", 460, 110);
    engine::GameObject* field = CreateUIObject("Index", panel);
    RectTransform& fr = RectTransform::Of(*field);
    fr.SetAnchors({0, 0}, {0, 0});
    fr.SetPivot({0, 0});
    // The same size as a button, so the field lines up with "Put first" and "Center" in its row.
    fr.SetSizeDelta({200, 80});
    fr.SetAnchoredPosition({20, 10});
    field->AddComponent<engine::ui::Image>();
    c.index = field->AddComponent<engine::ui::InputField>();
    c.index->contentType = engine::ui::InputField::ContentType::IntegerNumber;
    auto* fieldText = CreateUIObject("Text", field);
    Stretch(*fieldText);
    c.index->SetTextComponent(fieldText->AddComponent<engine::ui::Text>());
    c.putFirst = MakeButton(*panel, "Put first", 240, 10);
    c.center = MakeButton(*panel, "Center", 460, 10);
    // Comes last, since c must hold all the controls by the time the behaviour is created from it.
    return recycler->gameObject().AddComponent<GridDemoBehaviour>(recycler, c);
}

}  // namespace Orvix::Kit::UIKit::Demo
