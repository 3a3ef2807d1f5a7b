#pragma once
// The event system: once a frame (the engine's Input hook) it drains the queue of pointer,
// key and text events that the host or a test fed, raycasts each pointer to the top-most
// raycast target under it and sends the element the pointer events, bubbling up to the nearest
// object that handles them. Only enabled components on active objects receive events; an
// exception in a handler is logged and ends only that call.
//
// Pointer ids: -1 is the mouse (it keeps hovering after a release), 0 and up are touches (a
// released touch leaves every element it was over).
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Math.h"

namespace engine::ui {

enum class KeyCode : std::uint16_t { None, Escape, Return, Backspace, Delete, LeftArrow, RightArrow, Tab };

struct PointerEventData {
    int pointerId = -1;
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    Vector2 scrollDelta;
    // The pointer is held down. On the enter sent by a press it is still false, so an element
    // entered while it is true had the pointer slid onto it.
    bool pressing = false;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    engine::WeakRef<engine::GameObject> pointerEnter;     // innermost element entered
    engine::WeakRef<engine::GameObject> pointerPress;     // the element that took the press
    engine::WeakRef<engine::GameObject> rawPointerPress;  // the element under the press
    engine::WeakRef<engine::GameObject> pointerDrag;      // the element that takes drags
    engine::WeakRef<engine::GameObject> pointerCurrentRaycast;
    std::vector<engine::WeakRef<engine::GameObject>> hovered;
};

struct IPointerEnterHandler {
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData&) = 0;
};
struct IPointerExitHandler {
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData&) = 0;
};
struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData&) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData&) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData&) = 0;
};
struct IInitializePotentialDragHandler {
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData&) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData&) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData&) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData&) = 0;
};
struct IScrollHandler {
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData&) = 0;
};
struct ISelectHandler {
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
struct IDeselectHandler {
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};
// Keys and typed text reach the selected object.
struct IKeyHandler {
    virtual ~IKeyHandler() = default;
    virtual void OnKey(KeyCode key) = 0;
};
struct ITextInputHandler {
    virtual ~ITextInputHandler() = default;
    virtual void OnTextInput(const std::string& utf8) = 0;
};

// Sends an event to the components of one object or of the nearest ancestor that handles it.
class ExecuteEvents {
public:
    static bool CanReceive(const engine::Component& c);

    template <class I>
    static bool HasHandler(const engine::GameObject* object) {
        if (!object) return false;
        for (const auto& c : object->components())
            if (dynamic_cast<I*>(c.get()) && CanReceive(*c)) return true;
        return false;
    }

    template <class I>
    static engine::GameObject* GetEventHandler(engine::GameObject* root) {
        for (engine::GameObject* o = root; o; o = o->parent())
            if (HasHandler<I>(o)) return o;
        return nullptr;
    }

    template <class I, class F>
    static bool Execute(engine::GameObject* object, F&& fn) {
        if (!object || object->IsDestroyed()) return false;
        std::vector<engine::WeakRef<engine::Component>> targets;
        for (const auto& c : object->components())
            if (dynamic_cast<I*>(c.get()) && CanReceive(*c)) targets.emplace_back(c.get());
        for (auto& ref : targets) {
            engine::Component* c = ref.Get();
            if (!c || !CanReceive(*c)) continue;
            I* handler = dynamic_cast<I*>(c);
            engine::CallSafely([&] { fn(*handler); }, "UI event handler");
        }
        return !targets.empty();
    }

    template <class I, class F>
    static engine::GameObject* ExecuteHierarchy(engine::GameObject* root, F&& fn) {
        engine::GameObject* handler = GetEventHandler<I>(root);
        if (handler) Execute<I>(handler, fn);
        return handler;
    }
};

class EventSystem final : public engine::Behaviour {
public:
    enum class PointerPhase : std::uint8_t { Down, Move, Up, Cancel, Scroll };

    struct Touch {
        int fingerId = 0;
        Vector2 position;
    };

    ~EventSystem() override;

    // The enabled event system, or nullptr.
    static EventSystem* current();

    // Events are queued by the host or a test and handled at the next Input phase, in order.
    void QueuePointer(PointerPhase phase, int pointerId, Vector2 screenPosition, Vector2 scrollDelta = {});
    void PointerDown(int id, Vector2 p) { QueuePointer(PointerPhase::Down, id, p); }
    void PointerMove(int id, Vector2 p) { QueuePointer(PointerPhase::Move, id, p); }
    void PointerUp(int id, Vector2 p) { QueuePointer(PointerPhase::Up, id, p); }
    void QueueKey(KeyCode key);
    void QueueBackKey() { QueueKey(KeyCode::Escape); }
    void QueueText(std::string utf8);
    // Handles what is queued now, outside the frame (the frame does the same at its Input phase).
    void ProcessQueued();

    // Raised when the back key is handled.
    engine::Event<> backPressed;

    // Squared distance in pixels a press must move before a drag begins.
    int pixelDragThreshold = 10;

    engine::GameObject* currentSelectedGameObject() const { return selected_.Get(); }
    void SetSelectedGameObject(engine::GameObject* object);

    // The top-most raycast target under the screen point, or nullptr.
    engine::GameObject* RaycastTop(Vector2 screenPosition) const;
    std::vector<engine::GameObject*> RaycastAll(Vector2 screenPosition) const;

    // Frame input state.
    bool GetKeyDown(KeyCode key) const;
    bool IsPointerPressing(int pointerId) const;
    const PointerEventData* pointer(int pointerId) const;
    std::vector<Touch> touches() const;
    bool mouseButtonHeld() const;
    Vector2 mousePosition() const { return mousePosition_; }
    bool IsPointerOverGameObject(int pointerId = -1) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Queued {
        enum class Kind : std::uint8_t { Pointer, Key, Text };
        Kind kind = Kind::Pointer;
        PointerPhase phase = PointerPhase::Move;
        int id = 0;
        Vector2 position;
        Vector2 scroll;
        KeyCode key = KeyCode::None;
        std::string text;
    };

    void Frame();
    void Handle(const Queued& q);
    void HandlePointer(const Queued& q);
    void Press(PointerEventData& data, engine::GameObject* hit);
    void Release(PointerEventData& data, engine::GameObject* hit, bool cancelled);
    void Drag(PointerEventData& data);
    void EnterExit(PointerEventData& data, engine::GameObject* newEnter);

    std::deque<Queued> queue_;
    std::map<int, PointerEventData> pointers_;
    std::vector<KeyCode> keysDown_;
    engine::WeakRef<engine::GameObject> selected_;
    Vector2 mousePosition_;
    int hook_ = 0;
    std::uint64_t keysFrame_ = 0;
};

// Frame input read the way scripts read it, from the current event system.
class Input {
public:
    static bool GetKeyDown(KeyCode key);
    // Button 0 is held while the mouse button or the first touch is down.
    static bool GetMouseButton(int button);
    static Vector2 mousePosition();
    static int touchCount();
    static EventSystem::Touch GetTouch(int index);
};

}  // namespace engine::ui
