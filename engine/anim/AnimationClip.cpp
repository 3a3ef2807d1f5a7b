/*
 * Turns curves into property changes and clip events into handler calls. Sampling walks the
 * bindings: each path is followed down from the root, the property name is resolved to a setter in
 * one registry shared by the program, and the curve's value goes to that setter. Events are kept
 * in time order and sent for a time interval, which FireEventsBetween cuts into laps when the clip
 * loops. Handlers may destroy the animated object, so the event loops hold weak references and
 * check them after each call.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine::anim {
namespace {

using engine::ui::RectTransform;
using engine::ui::Vector2;

std::map<std::string, AnimatedProperties::Setter>& Registry();

// Fills the map it is given instead of calling Registry(), because it runs while Registry's static
// is still being initialized and a call back would re-enter that initialization.
void RegisterBuiltIns(std::map<std::string, AnimatedProperties::Setter>& r) {
    auto rect = [](engine::GameObject& o) -> RectTransform& { return RectTransform::Of(o); };
    // One float field of a vector property, set through the property's getter and setter.
    auto component = [&r, rect](const std::string& name, auto get, auto set, auto field) {
        // Captures by copy, since the setter outlives this function. It reads the whole vector,
        // changes one field and writes it back, so a curve on x leaves y as it was.
        r[name] = [rect, get, set, field](engine::GameObject& o, float v) {
            RectTransform& t = rect(o);
            auto value = (t.*get)();
            value.*field = v;
            (t.*set)(value);
        };
    };
    auto vec2 = [&component](const std::string& base, Vector2 (RectTransform::*get)() const,
                             void (RectTransform::*set)(Vector2)) {
        component(base + ".x", get, set, &Vector2::x);
        component(base + ".y", get, set, &Vector2::y);
    };
    vec2("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition);
    vec2("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta);
    vec2("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin);
    vec2("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax);
    vec2("pivot", &RectTransform::pivot, &RectTransform::SetPivot);
    using engine::ui::Vector3;
    component("localPosition.x", &RectTransform::localPosition, &RectTransform::SetLocalPosition,
              &Vector3::x);
    component("localPosition.y", &RectTransform::localPosition, &RectTransform::SetLocalPosition,
              &Vector3::y);
    component("localScale.x", &RectTransform::localScale, &RectTransform::SetLocalScale, &Vector3::x);
    component("localScale.y", &RectTransform::localScale, &RectTransform::SetLocalScale, &Vector3::y);
    component("localScale.z", &RectTransform::localScale, &RectTransform::SetLocalScale, &Vector3::z);
    r["localRotation.z"] = [rect](engine::GameObject& o, float v) { rect(o).SetLocalRotation(v); };
    r["alpha"] = [](engine::GameObject& o, float v) {
        if (auto* g = o.GetComponent<engine::ui::CanvasGroup>()) g->SetAlpha(v);
    };
    const char* channels[] = {"color.r", "color.g", "color.b", "color.a"};
    // Each setter keeps its own copy of the channel index and rewrites one part of the current
    // colour, so the four channels can be animated apart.
    for (int c = 0; c < 4; ++c)
        r[channels[c]] = [c](engine::GameObject& o, float v) {
            if (auto* g = o.GetComponent<engine::ui::Graphic>()) {
                engine::ui::Color col = g->color();
                float* parts[] = {&col.r, &col.g, &col.b, &col.a};
                *parts[c] = v;
                g->SetColor(col);
            }
        };
    r["fillAmount"] = [](engine::GameObject& o, float v) {
        if (auto* i = o.GetComponent<engine::ui::Image>()) i->SetFillAmount(v);
    };
    // A curve value of exactly 0.5 switches the object off.
    r["active"] = [](engine::GameObject& o, float v) { o.SetActive(v > 0.5f); };
}

// Built with the built-in setters on first use. Entries are replaced but not erased, and map nodes
// do not move, so the setter pointers cached in bindings stay valid and see a property that is
// registered again.
std::map<std::string, AnimatedProperties::Setter>& Registry() {
    static std::map<std::string, AnimatedProperties::Setter> registry = [] {
        std::map<std::string, AnimatedProperties::Setter> r;
        RegisterBuiltIns(r);
        return r;
    }();
    return registry;
}

// Follows one child name per step: "A/B" looks up "A" in the root, then "B" in the result. An
// empty path gives the root itself, and a name that is not found ends the walk with nullptr.
engine::GameObject* FindPath(engine::GameObject& root, const std::string& path) {
    engine::GameObject* at = &root;
    std::size_t start = 0;
    while (at && start < path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        at = at->Find(path.substr(start, slash - start));
        start = slash + 1;
    }
    return at;
}

}  // namespace

void AnimatedProperties::Register(const std::string& property, Setter setter) {
    Registry()[property] = std::move(setter);
}

const AnimatedProperties::Setter* AnimatedProperties::Find(const std::string& property) {
    auto& r = Registry();
    auto it = r.find(property);
    return it == r.end() ? nullptr : &it->second;
}

void AnimationEventReceiver::RegisterAnimationHandler(const std::string& functionName,
                                                      std::function<void(const AnimationEvent&)> handler) {
    handlers_[functionName] = std::move(handler);
}

bool AnimationEventReceiver::ReceiveAnimationEvent(const AnimationEvent& e) {
    auto it = handlers_.find(e.functionName);
    // An empty function counts as no handler, so the sender can still report the event as not
    // received.
    if (it == handlers_.end() || !it->second) return false;
    // The copy keeps the function alive if the handler registers a new one under its own name
    // while it runs.
    auto handler = it->second;
    engine::CallSafely([&] { handler(e); }, "Animation event");
    return true;
}

void SendAnimationEvent(engine::GameObject& object, const AnimationEvent& e, const std::string& clipName) {
    // Receivers are gathered before any is called, because a handler may add or destroy
    // components; those gone by their turn are skipped.
    std::vector<engine::WeakRef<engine::Component>> targets;
    for (const auto& c : object.components())
        if (!c->IsDestroyed() && dynamic_cast<AnimationEventReceiver*>(c.get()))
            targets.emplace_back(c.get());
    bool received = false;
    // The call stands left of the || so that it runs for each receiver even after one has taken
    // the event.
    for (auto& ref : targets)
        if (engine::Component* c = ref.Get())
            received = dynamic_cast<AnimationEventReceiver*>(c)->ReceiveAnimationEvent(e) || received;
    if (!received)
        engine::Log::Error("AnimationEvent '" + e.functionName + "' on animation '" + clipName +
                           "' has no receiver!");
}

void AnimationClip::SetCurve(const std::string& relativePath, const std::string& property,
                             AnimationCurve curve) {
    for (auto& b : bindings_)
        if (b.path == relativePath && b.property == property) {
            b.curve = std::move(curve);
            return;
        }
    bindings_.push_back({relativePath, property, std::move(curve)});
}

void AnimationClip::AddEvent(AnimationEvent e) {
    // upper_bound places an event after those of equal time, so events at one time fire in the
    // order they were added.
    auto it = std::upper_bound(events_.begin(), events_.end(), e.time,
                               [](float t, const AnimationEvent& x) { return t < x.time; });
    events_.insert(it, std::move(e));
}

float AnimationClip::length() const {
    // A negative length_ means none was set. With curves ending at 1.5 and an event at 2, the
    // length is then 2; a length set to 0 is kept as 0.
    if (length_ >= 0) return length_;
    float end = 0;
    for (const auto& b : bindings_)
        if (!b.curve.keys().empty()) end = std::max(end, b.curve.keys().back().time);
    for (const auto& e : events_) end = std::max(end, e.time);
    return end;
}

void AnimationClip::SampleAnimation(engine::GameObject& root, float time) const {
    for (const auto& b : bindings_) {
        engine::GameObject* target = FindPath(root, b.path);
        if (!target) continue;
        // A failed lookup is not cached, so a property registered later is picked up at the next
        // sample.
        if (!b.setter) b.setter = AnimatedProperties::Find(b.property);
        const AnimatedProperties::Setter* setter = b.setter;
        if (!setter) continue;
        const float value = b.curve.Evaluate(time);
        engine::CallSafely([&] { (*setter)(*target, value); }, "Animation curve");
    }
}

void AnimationClip::FireEvents(engine::GameObject& root, float from, float to) const {
    engine::WeakRef<engine::GameObject> alive(&root);
    for (const auto& e : events_) {
        // The start is left out and the end included, so adjoining steps do not fire an event
        // twice: one at 0.2 fires in (0.1, 0.2] and not in (0.2, 0.3].
        if (e.time > from && e.time <= to) {
            SendAnimationEvent(root, e, name);
            if (!alive) return;
        }
    }
}

// With a length of 2, Loop maps 5 to 1 and -0.5 to 1.5, while PingPong maps 3 to 1 on its way
// back. The negative cases are needed because fmod keeps the sign of its argument. A clip without
// length gives 0, which also avoids fmod by zero.
float WrapClipTime(const AnimationClip& clip, float time) {
    const float len = clip.length();
    if (len <= 0) return 0;
    if (clip.wrapMode == WrapMode::Loop) {
        float t = std::fmod(time, len);
        return t < 0 ? t + len : t;
    }
    if (clip.wrapMode == WrapMode::PingPong) {
        float t = std::fmod(time, 2 * len);
        if (t < 0) t += 2 * len;
        return t > len ? 2 * len - t : t;
    }
    return std::clamp(time, 0.0f, len);
}

void FireEventsBetween(const AnimationClip& clip, engine::GameObject& root, float from, float to) {
    if (to <= from) return;
    const float len = clip.length();
    if (!clip.isLooping() || len <= 0) {
        // The end is capped at the clip's length, so a clip that plays once fires nothing after
        // it.
        clip.FireEvents(root, from, std::min(to, std::max(len, 0.0f)));
        return;
    }
    engine::WeakRef<engine::GameObject> alive(&root);
    // Lap by lap; an event at the very start of a lap belongs to that lap.
    float lapStart = from < 0 ? 0.0f : std::floor(from / len) * len;
    int laps = 0;
    // With length 2, going from 1.5 to 4.5 fires (1.5, 2], then the whole second lap, then the
    // third up to 0.5. Later laps start just below 0 so that an event at 0 is included. The cap of
    // 1000 laps bounds the work when a step is huge next to the length; laps beyond it fire no
    // events.
    while (lapStart < to && laps < 1000 && alive) {
        const float a = std::max(from, lapStart) - lapStart;
        const float b = std::min(to, lapStart + len) - lapStart;
        const float lo = (from < lapStart) ? -1e-6f : a;
        clip.FireEvents(root, lo, b);
        lapStart += len;
        ++laps;
    }
}

}  // namespace engine::anim
