/*
 * Keeps a list of switches and buttons and draws it as a full-screen overlay that is torn down and
 * built anew after a press or an added option. Update runs the tap noted in _pending, then times a
 * press held in the corner and calls Show. Row taps go through Press, which calls the option's
 * callbacks; Build and RowTexts both take their order from Ordered and their wording from RowText.
 * The panel counts as open while _overlay refers to an object, so Build by itself would open it
 * and its callers check IsVisible first.
 */
#include "platform/os/DebugOptionsPanel.h"

#include <algorithm>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace Orvix::Platform::Os {

using namespace engine::ui;

namespace {

constexpr float kRowHeight = 96;
constexpr float kTitleHeight = 160;
// Close starts 60 above the bottom edge and is 110 high, so it ends at 170 and leaves 30 free
// below the rows.
constexpr float kAboveClose = 200;  // the close button and its margins, under the rows

// The text stretches over its parent with 20 units free at each side, and takes no raycasts so
// that a tap reaches the button under it.
Text* AddText(RectTransform* parent, const std::string& text, int size, TextAnchor alignment, Color color) {
    RectTransform* rect = CreateRect("Text", parent);
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetSizeDelta({-40, 0});
    auto* label = rect->gameObject().AddComponent<Text>();
    label->SetText(text);
    label->SetFontSize(size);
    label->SetAlignment(alignment);
    label->SetColor(color);
    label->SetRaycastTarget(false);
    return label;
}

// Rows hang from the top edge by slot: index 0 starts at -20 and index 3 at -20 - 3 * 96 = -308.
// The height of 88 leaves a gap of 8 before the next slot.
RectTransform* Row(RectTransform* panel, int index) {
    RectTransform* row = CreateRect("Row", panel);
    row->SetAnchors({0, 1}, {1, 1});
    row->SetPivot({0.5f, 1});
    row->SetSizeDelta({-60, kRowHeight - 8});
    row->SetAnchoredPosition({0, -20 - static_cast<float>(index) * kRowHeight});
    return row;
}

Button* RowButton(RectTransform* row, Color color) {
    auto* image = row->gameObject().AddComponent<Image>();
    image->SetColor(color);
    auto* button = row->gameObject().AddComponent<Button>();
    button->SetTargetGraphic(image);
    return button;
}

}  // namespace

DebugOptionsPanel* DebugOptionsPanel::Create(engine::GameObject* holder) {
    return engine::GameObject::Create("DebugOptionsPanel", holder)->AddComponent<DebugOptionsPanel>();
}

void DebugOptionsPanel::AddSwitch(std::string label, std::function<bool()> getter,
                                  std::function<void(bool)> setter, std::string category, int sortOrder) {
    // The empty last member leaves a switch without an action; RowText and Press tell a switch
    // from a button by its getter.
    _options.push_back(
        {std::move(label), std::move(category), sortOrder, std::move(getter), std::move(setter), {}});
    if (IsVisible()) Build();
}

void DebugOptionsPanel::AddButton(std::string label, std::function<void()> action, std::string category,
                                  int sortOrder) {
    _options.push_back({std::move(label), std::move(category), sortOrder, {}, {}, std::move(action)});
    if (IsVisible()) Build();
}

// Categories in the order they first appear, options within one by sort order (then as added).
std::vector<const DebugOptionsPanel::Option*> DebugOptionsPanel::Ordered() const {
    std::vector<std::string> categories;
    for (const Option& o : _options) {
        if (std::find(categories.begin(), categories.end(), o.category) == categories.end())
            categories.push_back(o.category);
    }
    // These pointers lead into _options, so they hold only until that vector grows or is cleared.
    // Callers ask for a fresh list each time.
    std::vector<const Option*> ordered;
    for (const std::string& category : categories) {
        const std::size_t first = ordered.size();
        for (const Option& o : _options) {
            if (o.category == category) ordered.push_back(&o);
        }
        // Sorts just the block appended for this category. Sort orders 5, 1, 5 come out as 1, 5,
        // 5, with the two fives still in the order they were added.
        std::stable_sort(ordered.begin() + static_cast<std::ptrdiff_t>(first), ordered.end(),
                         [](const Option* a, const Option* b) { return a->sortOrder < b->sortOrder; });
    }
    return ordered;
}

std::string DebugOptionsPanel::RowText(const Option& option) const {
    if (!option.getter) return option.label;
    return option.label + (option.getter() ? ": on" : ": off");
}

std::vector<std::string> DebugOptionsPanel::RowTexts() const {
    std::vector<std::string> rows;
    std::string category;
    for (const Option* o : Ordered()) {
        // The test for no rows yet gives the first category its header even when its name is empty
        // and so equals the initial value.
        if (rows.empty() || o->category != category) rows.push_back("[" + (category = o->category) + "]");
        rows.push_back(RowText(*o));
    }
    return rows;
}

void DebugOptionsPanel::Show() {
    if (IsVisible()) return;
    Build();
    VisibilityChanged.Raise(true);
}

void DebugOptionsPanel::Hide() {
    if (!IsVisible()) return;
    engine::GameObject::Destroy(_overlay.Get());
    // Emptied before the event is raised, so a listener that asks IsVisible already gets false.
    _overlay = {};
    VisibilityChanged.Raise(false);
}

bool DebugOptionsPanel::Press(const std::string& label) {
    if (!IsVisible()) return false;
    for (const Option* o : Ordered()) {
        // When several options share a label, the first in display order takes the press.
        if (o->label != label) continue;
        if (o->getter) {
            // A switch stores no state here: the new value is the opposite of what the getter
            // reports now. Without a setter the press still counts as handled.
            if (o->setter) o->setter(!o->getter());
        } else if (o->action) {
            o->action();
        }
        // The callback may have hidden the panel, and building then would open it again.
        if (IsVisible()) Build();
        return true;
    }
    return false;
}

// The rows scroll between the title and the close button, as they outgrow a short screen.
RectTransform* DebugOptionsPanel::ScrollingRows(RectTransform* panel, float scrolled) {
    RectTransform* viewport = CreateRect("Rows", panel);
    viewport->SetAnchors({0, 0}, {1, 1});
    viewport->SetOffsetMin({0, kAboveClose});
    viewport->SetOffsetMax({0, -kTitleHeight});
    viewport->gameObject().AddComponent<RectMask2D>();
    // The image is fully transparent and is there to receive the pointer between the rows as well.
    viewport->gameObject().AddComponent<Image>()->SetColor({0, 0, 0, 0});  // drags start anywhere
    RectTransform* content = CreateRect("Content", viewport);
    content->SetAnchors({0, 1}, {1, 1});
    // With anchors and pivot at the top, the content grows downwards when Build sets its height,
    // and its y position is the scrolled distance.
    content->SetPivot({0.5f, 1});
    content->SetAnchoredPosition({0, scrolled});
    auto* scroll = viewport->gameObject().AddComponent<ScrollRect>();
    scroll->horizontal = false;
    scroll->movementType = ScrollRect::MovementType::Clamped;
    scroll->SetViewport(viewport);
    scroll->SetContent(content);
    _content = content;
    return content;
}

void DebugOptionsPanel::Build() {
    // A rebuild after a press keeps the rows where the user scrolled them.
    const float scrolled = _content ? _content.Get()->anchoredPosition().y : 0;
    // The scroll position has to be read before this, because the old rows go with the old
    // overlay.
    if (engine::GameObject* old = _overlay.Get()) engine::GameObject::Destroy(old);
    engine::GameObject* overlay = CreateUIObject("DebugOptionsOverlay", &gameObject());
    _overlay = engine::WeakRef<engine::GameObject>(overlay);
    auto* canvas = overlay->AddComponent<Canvas>();
    canvas->SetOverrideSorting(true);
    canvas->SetSortingOrder(kSortingOrder);
    auto* scaler = overlay->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->SetReferenceResolution({1242, 2208});
    scaler->matchWidthOrHeight = 0.5f;
    RectTransform* root = &RectTransform::Of(*overlay);
    RectTransform* panel = CreateRect("Panel", root);
    panel->SetAnchors({0, 0}, {1, 1});
    panel->SetSizeDelta({0, 0});
    panel->gameObject().AddComponent<Image>()->SetColor({0.05f, 0.05f, 0.08f, 0.96f});
    RectTransform* title = CreateRect("Title", panel);
    title->SetAnchors({0, 1}, {1, 1});
    title->SetPivot({0.5f, 1});
    title->SetSizeDelta({0, kTitleHeight});
    AddText(title, "Debug options", 64, TextAnchor::MiddleCenter, Color::white())
        ->SetFontStyle(FontStyle::Bold);

    RectTransform* rows = ScrollingRows(panel, scrolled);
    // The handlers hold a weak reference, so a tap that comes after the panel is gone does
    // nothing.
    engine::WeakRef<DebugOptionsPanel> weak(this);
    int index = 0;
    std::string category;
    for (const Option* o : Ordered()) {
        if (index == 0 || o->category != category) {
            category = o->category;
            // Headers and options draw from the same slot counter: a category with two options
            // takes slots 0, 1 and 2, and the next header gets 3.
            AddText(Row(rows, index++), category, 40, TextAnchor::LowerLeft, {1, 1, 1, 0.5f});
        }
        RectTransform* row = Row(rows, index++);
        // A button has no getter, so it is painted like a switch that is off.
        const bool on = o->getter && o->getter();
        Button* button = RowButton(row, on ? Color{1.0f, 0.42f, 0.21f, 0.9f} : Color{1, 1, 1, 0.1f});
        AddText(row, RowText(*o), 44, TextAnchor::MiddleLeft, Color::white());
        // The overlay is rebuilt after a press, so the tap is handled on the next frame, not
        // inside the handler of a button about to go.
        button->onClick.Subscribe([weak, label = o->label] {
            if (DebugOptionsPanel* self = weak.Get()) self->_pending = [self, label] { self->Press(label); };
        });
    }
    // The height is known only after the loop has counted the slots; three of them give 40 + 3 *
    // 96 = 328.
    rows->SetSizeDelta({0, 40 + static_cast<float>(index) * kRowHeight});
    RectTransform* close = CreateRect("Close", panel);
    close->SetAnchors({0.3f, 0}, {0.7f, 0});
    close->SetPivot({0.5f, 0});
    close->SetSizeDelta({0, 110});
    close->SetAnchoredPosition({0, 60});
    RowButton(close, {0.22f, 0.55f, 1.00f, 1})->onClick.Subscribe([weak] {
        if (DebugOptionsPanel* self = weak.Get()) self->_pending = [self] { self->Hide(); };
    });
    AddText(close, "Close", 48, TextAnchor::MiddleCenter, Color::white());
}

void DebugOptionsPanel::Update() {
    // The call is moved out of _pending before it runs, so it runs once and may set _pending again
    // without overwriting itself.
    if (_pending) std::exchange(_pending, nullptr)();
    // On a screen 1000 wide the corner is a square of 120 by 120. The pointer's y grows upwards,
    // so the top edge is at the screen's height.
    const float corner = kCornerFraction * static_cast<float>(Screen::width());
    const Vector2 p = Input::mousePosition();
    const bool inCorner =
        Input::GetMouseButton(0) && p.x <= corner && p.y >= static_cast<float>(Screen::height()) - corner;
    if (!inCorner) {
        // Letting go or sliding out of the corner starts the count again and allows the next
        // opening.
        _held = 0;
        _armed = true;
        return;
    }
    _held += engine::Time::unscaledDeltaTime();
    if (_armed && _held >= kHoldSeconds) {
        // While the press lasts it stays disarmed, so closing the panel with the corner still held
        // does not reopen it.
        _armed = false;  // once per hold
        engine::Log::Info("[DebugOptions] opened by the corner hold");
        Show();
    }
}

void DebugOptionsPanel::OnDestroy() {
    _options.clear();
}

}  // namespace Orvix::Platform::Os
