#pragma once
// What the store's review flow draws over the app when it decides to show: a card with the
// app's name, five stars to tap and "Submit" / "Not now", in the system's language (English or
// French). Submit waits for a star. Main thread only; the card outlives scene changes.
#include <array>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"

namespace platform::sdk {

class ReviewCard {
public:
    // Above the test adverts, under the native alert dialog.
    static constexpr int kSortingOrder = 29500;

    // Replaces any card shown. onClose hears the stars given (1 to 5), or 0 for "Not now".
    void Show(std::function<void(int stars)> onClose);
    void Hide();
    bool IsShowing() const { return static_cast<bool>(root_); }
    int stars() const { return stars_; }

    engine::GameObject* root() const { return root_.Get(); }
    engine::ui::Button* star(int index) const;  // 0 to 4
    engine::ui::Button* submitButton() const { return submit_.Get(); }
    engine::ui::Button* notNowButton() const { return notNow_.Get(); }

private:
    void Rate(int stars);
    void Close(int stars);

    engine::WeakRef<engine::GameObject> root_;
    std::array<engine::WeakRef<engine::ui::Button>, 5> stars_buttons_;
    engine::WeakRef<engine::ui::Button> submit_;
    engine::WeakRef<engine::ui::Button> notNow_;
    std::function<void(int)> onClose_;
    int stars_ = 0;
};

}  // namespace platform::sdk
