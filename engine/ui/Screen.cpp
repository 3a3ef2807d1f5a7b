/*
 * Keeps one process-wide record of screen size, density and optional safe area, which the static
 * setters write and the getters read. Without a safe area of its own, the getter builds one from
 * the current size, so it follows later resizes.
 */
#include "engine/ui/Screen.h"

#include <optional>

namespace engine::ui {
namespace {
struct State {
    int width = 1080;
    int height = 1920;
    float dpi = 420.0f;
    std::optional<Rect> safe;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

int Screen::width() {
    return S().width;
}
int Screen::height() {
    return S().height;
}
float Screen::dpi() {
    return S().dpi;
}
Rect Screen::safeArea() {
    if (S().safe) return *S().safe;
    return {0, 0, static_cast<float>(S().width), static_cast<float>(S().height)};
}
void Screen::SetSize(int w, int h) {
    // Zero or negative sizes become 1, so a width of 0 cannot reach code that divides by it.
    S().width = w > 0 ? w : 1;
    S().height = h > 0 ? h : 1;
}
void Screen::SetDpi(float d) {
    S().dpi = d;
}
void Screen::SetSafeArea(const Rect& area) {
    S().safe = area;
}
void Screen::ClearSafeArea() {
    S().safe.reset();
}
void Screen::Reset() {
    S() = State{};
}

}  // namespace engine::ui
