/*
 * Turns queued pointer, key and text input into handler calls on UI objects. Each frame the Input
 * hook empties the queue; a pointer event updates that pointer's stored state, raycasts the draw
 * list from the top down, and goes through hover, press, drag or release. Press records which
 * objects take the click and the drag, and the later Drag and Release steps rely on those records.
 * Keys and text go to the selected object instead. Input answers its queries from the current
 * system's state.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {
namespace {
// Not owned. The last system enabled takes the slot, and a system clears it only while it still
// holds it.
EventSystem* g_current = nullptr;

// Innermost object that is an ancestor of both, where an object counts as its own ancestor: for a
// panel and a button inside it, the result is the panel. Separate trees give nullptr.
engine::GameObject* FindCommonRoot(engine::GameObject* a, engine::GameObject* b) {
    if (!a || !b) return nullptr;
    for (engine::GameObject* x = a; x; x = x->parent())
        for (engine::GameObject* y = b; y; y = y->parent())
            if (x == y) return x;
    return nullptr;
}
}  // namespace

// A component that is not a Behaviour has no enabled state to check, so an active object is enough
// for it.
bool ExecuteEvents::CanReceive(const engine::Component& c) {
    if (c.IsDestroyed() || !c.gameObject().activeInHierarchy()) return false;
    if (auto* b = dynamic_cast<const engine::Behaviour*>(&c)) return b->isActiveAndEnabled();
    return true;
}

EventSystem::~EventSystem() {
    if (g_current == this) g_current = nullptr;
}

EventSystem* EventSystem::current() {
    return g_current;
}

void EventSystem::OnEnable() {
    g_current = this;
    hook_ = engine::Engine::Current().AddHook(engine::FrameHook::Input, [this] { Frame(); });
}

void EventSystem::OnDisable() {
    // The engine may already be gone during shutdown, in which case there is no hook list to
    // remove from.
    if (hook_ && engine::Engine::HasCurrent()) engine::Engine::Current().RemoveHook(hook_);
    hook_ = 0;
    if (g_current == this) g_current = nullptr;
}

void EventSystem::QueuePointer(PointerPhase phase, int pointerId, Vector2 p, Vector2 scrollDelta) {
    Queued q;
    q.kind = Queued::Kind::Pointer;
    q.phase = phase;
    q.id = pointerId;
    q.position = p;
    q.scroll = scrollDelta;
    queue_.push_back(std::move(q));
}

void EventSystem::QueueKey(KeyCode key) {
    Queued q;
    q.kind = Queued::Kind::Key;
    q.key = key;
    queue_.push_back(std::move(q));
}

void EventSystem::QueueText(std::string utf8) {
    Queued q;
    q.kind = Queued::Kind::Text;
    q.text = std::move(utf8);
    queue_.push_back(std::move(q));
}

void EventSystem::Frame() {
    // Clearing before the queue is handled makes a key count as down until the next frame starts.
    // Keys handled by a direct ProcessQueued call also stay listed until then.
    keysDown_.clear();
    ProcessQueued();
}

void EventSystem::ProcessQueued() {
    // Handlers may queue more; those wait for the next round.
    std::deque<Queued> batch;
    batch.swap(queue_);
    // A handler can destroy this system, so the weak reference is tested before each event. The
    // batch is a local and outlives the members.
    engine::WeakRef<EventSystem> self(this);
    for (const Queued& q : batch) {
        if (!self) return;
        Handle(q);
    }
}

void EventSystem::Handle(const Queued& q) {
    switch (q.kind) {
        case Queued::Kind::Pointer:
            HandlePointer(q);
            break;
        case Queued::Kind::Key:
            keysDown_.push_back(q.key);
            // Escape goes to backPressed alone and never reaches the selected object, though
            // GetKeyDown still reports it.
            if (q.key == KeyCode::Escape) {
                engine::CallSafely([&] { backPressed.Raise(); }, "Back key");
            } else if (engine::GameObject* s = selected_.Get()) {
                ExecuteEvents::Execute<IKeyHandler>(s, [&](IKeyHandler& h) { h.OnKey(q.key); });
            }
            break;
        case Queued::Kind::Text:
            if (engine::GameObject* s = selected_.Get())
                ExecuteEvents::Execute<ITextInputHandler>(
                    s, [&](ITextInputHandler& h) { h.OnTextInput(q.text); });
            break;
    }
}

void EventSystem::SetSelectedGameObject(engine::GameObject* object) {
    if (selected_.Get() == object) return;
    engine::GameObject* old = selected_.Get();
    // Stored before any handler runs, so OnDeselect already sees the new selection.
    selected_ = object;
    if (old) ExecuteEvents::Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    // OnDeselect may itself have changed the selection; the object is told it is selected only if
    // it still is.
    if (object && selected_.Get() == object)
        ExecuteEvents::Execute<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
}

// Hits are listed top-most first, because the draw list is walked from its end.
std::vector<engine::GameObject*> EventSystem::RaycastAll(Vector2 p) const {
    std::vector<engine::GameObject*> hits;
    const auto items = Canvas::BuildDrawList();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (!it->raycastable) continue;
        if (it->clip && !it->clip->Contains(p)) continue;
        if (!it->graphic->Raycast(p)) continue;
        hits.push_back(&it->graphic->gameObject());
    }
    return hits;
}

// Same tests as RaycastAll, but stops at the first hit. The draw list is rebuilt on each call.
engine::GameObject* EventSystem::RaycastTop(Vector2 p) const {
    const auto items = Canvas::BuildDrawList();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (!it->raycastable) continue;
        if (it->clip && !it->clip->Contains(p)) continue;
        if (it->graphic->Raycast(p)) return &it->graphic->gameObject();
    }
    return nullptr;
}

void EventSystem::EnterExit(PointerEventData& data, engine::GameObject* newEnter) {
    engine::GameObject* oldEnter = data.pointerEnter.Get();
    // With no old or no new element there is no shared ancestor to stop at, so everything recorded
    // as hovered gets an exit. The list is emptied first, so exit handlers see no hovered objects.
    if (!newEnter || !oldEnter) {
        auto hovered = data.hovered;
        data.hovered.clear();
        for (auto& h : hovered)
            ExecuteEvents::Execute<IPointerExitHandler>(
                h.Get(), [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
        if (!newEnter) {
            data.pointerEnter.Reset();
            return;
        }
        oldEnter = nullptr;
    }
    if (oldEnter == newEnter) return;
    // Ancestors shared by both elements get neither exit nor enter. Moving from button A to button
    // B in one panel exits A and enters B, and the panel hears nothing.
    engine::GameObject* common = FindCommonRoot(oldEnter, newEnter);
    for (engine::GameObject* t = oldEnter; t && t != common; t = t->parent()) {
        ExecuteEvents::Execute<IPointerExitHandler>(t,
                                                    [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
        std::erase_if(data.hovered,
                      [t](const engine::WeakRef<engine::GameObject>& r) { return r.Get() == t || !r; });
    }
    data.pointerEnter = newEnter;
    // The chain is collected before any enter handler runs, so reparenting in a handler does not
    // change who is entered. Enters go from the innermost object outwards.
    std::vector<engine::GameObject*> entering;
    for (engine::GameObject* t = newEnter; t && t != common; t = t->parent()) entering.push_back(t);
    for (engine::GameObject* t : entering) {
        ExecuteEvents::Execute<IPointerEnterHandler>(
            t, [&](IPointerEnterHandler& x) { x.OnPointerEnter(data); });
        data.hovered.emplace_back(t);
    }
}

void EventSystem::Press(PointerEventData& data, engine::GameObject* hit) {
    data.eligibleForClick = true;
    data.delta = {};
    data.dragging = false;
    data.useDragThreshold = true;
    data.pressPosition = data.position;
    // Pressing inside the selected object keeps the selection; pressing anywhere else clears it.
    // Selecting the pressed object is left to its handlers.
    if (ExecuteEvents::GetEventHandler<ISelectHandler>(hit) != selected_.Get())
        SetSelectedGameObject(nullptr);
    // Must come before pressing is set, since handlers tell a fresh press from a slide by that
    // flag.
    EnterExit(data, hit);
    data.pressing = true;
    engine::GameObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        hit, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    // An object that handles clicks but not downs is still recorded, because Release clicks only
    // the recorded object.
    if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    data.clickCount = 1;
    data.pointerPress = pressed;
    data.rawPointerPress = hit;
    // Looked up separately from the press, so a button can take the press while an ancestor takes
    // the drag.
    engine::GameObject* drag = ExecuteEvents::GetEventHandler<IDragHandler>(hit);
    data.pointerDrag = drag;
    if (drag)
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
}

void EventSystem::Drag(PointerEventData& data) {
    engine::GameObject* drag = data.pointerDrag.Get();
    if (!drag || data.delta.sqrMagnitude() == 0) return;
    if (!data.dragging) {
        const float threshold = static_cast<float>(pixelDragThreshold);
        // Distance is measured from the press point, not from the last move, and both sides are
        // squared. With a threshold of 10, a move of (6, 8) gives 36 + 64 = 100 and starts the
        // drag.
        if (!data.useDragThreshold ||
            (data.pressPosition - data.position).sqrMagnitude() >= threshold * threshold) {
            ExecuteEvents::Execute<IBeginDragHandler>(drag,
                                                      [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
            // Set after OnBeginDrag, so that handler still sees false. The move that starts a drag
            // also delivers its first OnDrag below.
            data.dragging = true;
        }
    }
    if (!data.dragging) return;
    // When another object takes the drag, the pressed one gets its up now and loses the click. If
    // both are the same object, the press is kept and a click can still follow.
    if (engine::GameObject* press = data.pointerPress.Get(); press && press != drag) {
        ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        data.eligibleForClick = false;
        data.pointerPress.Reset();
        data.rawPointerPress.Reset();
    } else if (!press) {
        data.eligibleForClick = false;
    }
    // Read again because the handlers above may have destroyed the target.
    if (engine::GameObject* d = data.pointerDrag.Get())
        ExecuteEvents::Execute<IDragHandler>(d, [&](IDragHandler& h) { h.OnDrag(data); });
}

// Handlers run in the order up, click, end drag. The dragging flag is cleared only after them, so
// up and click handlers can tell that a drag was under way.
void EventSystem::Release(PointerEventData& data, engine::GameObject* hit, bool cancelled) {
    engine::GameObject* press = data.pointerPress.Get();
    data.pressing = false;
    if (press)
        ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    engine::GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    // A click needs the release to resolve to the very object that took the press. Sliding off it,
    // a cancel or a drag taken by another object prevents the click.
    if (!cancelled && press && press == clickHandler && data.eligibleForClick)
        ExecuteEvents::Execute<IPointerClickHandler>(
            press, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    if (engine::GameObject* drag = data.pointerDrag.Get(); drag && data.dragging)
        ExecuteEvents::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    data.eligibleForClick = false;
    data.dragging = false;
    data.pointerPress.Reset();
    data.rawPointerPress.Reset();
    data.pointerDrag.Reset();
}

void EventSystem::HandlePointer(const Queued& q) {
    const bool isNew = !pointers_.contains(q.id);
    PointerEventData& data = pointers_[q.id];
    data.pointerId = q.id;
    // A pointer's first event has no earlier position, so its delta is zero. Afterwards, going
    // from (100, 50) to (103, 54) gives (3, 4).
    data.delta = isNew ? Vector2{} : q.position - data.position;
    data.position = q.position;
    // The mouse always updates the shared position; a touch does so only while at most one touch
    // is held, counted before this event takes effect.
    if (q.id < 0 || touches().size() <= 1) mousePosition_ = q.position;
    engine::GameObject* hit = RaycastTop(q.position);
    data.pointerCurrentRaycast = hit;
    switch (q.phase) {
        case PointerPhase::Down:
            if (data.pressing) Release(data, hit, true);  // a repeated down without its up
            Press(data, hit);
            break;
        case PointerPhase::Move:
            EnterExit(data, hit);
            if (data.pressing) Drag(data);
            break;
        case PointerPhase::Up:
        case PointerPhase::Cancel:
            if (data.pressing) Release(data, hit, q.phase == PointerPhase::Cancel);
            // The exits need the entry that data refers to, so it is erased last. A later touch
            // with the same id then starts from fresh state.
            if (q.id >= 0) {
                EnterExit(data, nullptr);
                pointers_.erase(q.id);
            } else {
                EnterExit(data, hit);
            }
            break;
        case PointerPhase::Scroll:
            data.scrollDelta = q.scroll;
            // The scroll goes to the nearest handler at or above the hit, and hover state is left
            // alone.
            ExecuteEvents::ExecuteHierarchy<IScrollHandler>(hit,
                                                            [&](IScrollHandler& h) { h.OnScroll(data); });
            break;
    }
}

bool EventSystem::GetKeyDown(KeyCode key) const {
    return std::find(keysDown_.begin(), keysDown_.end(), key) != keysDown_.end();
}

bool EventSystem::IsPointerPressing(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.pressing;
}

const PointerEventData* EventSystem::pointer(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : &it->second;
}

// Held touches in ascending id order, which is the order of the map; the mouse is left out.
std::vector<EventSystem::Touch> EventSystem::touches() const {
    std::vector<Touch> out;
    for (const auto& [id, data] : pointers_)
        if (id >= 0 && data.pressing) out.push_back({id, data.position});
    return out;
}

bool EventSystem::mouseButtonHeld() const {
    if (IsPointerPressing(-1)) return true;
    for (const auto& [id, data] : pointers_)
        if (id >= 0 && data.pressing) return true;
    return false;
}

// False for an unknown pointer, and also once the entered object has been destroyed.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    const PointerEventData* p = pointer(pointerId);
    return p && p->pointerEnter;
}

// With no current event system, the Input queries answer false, zero or a default value.
bool Input::GetKeyDown(KeyCode key) {
    auto* es = EventSystem::current();
    return es && es->GetKeyDown(key);
}

bool Input::GetMouseButton(int button) {
    auto* es = EventSystem::current();
    return button == 0 && es && es->mouseButtonHeld();
}

Vector2 Input::mousePosition() {
    auto* es = EventSystem::current();
    return es ? es->mousePosition() : Vector2{};
}

int Input::touchCount() {
    auto* es = EventSystem::current();
    return es ? static_cast<int>(es->touches().size()) : 0;
}

// The index is a position among held touches, not a finger id: with fingers 2 and 5 down, index 1
// is finger 5. An index out of range gives a default Touch whose id is 0, so compare with
// touchCount first.
EventSystem::Touch Input::GetTouch(int index) {
    auto* es = EventSystem::current();
    if (!es) return {};
    const auto t = es->touches();
    if (index < 0 || static_cast<std::size_t>(index) >= t.size()) return {};
    return t[static_cast<std::size_t>(index)];
}

}  // namespace engine::ui
