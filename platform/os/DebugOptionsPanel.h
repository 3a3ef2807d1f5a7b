#pragma once
// The in-app debug options panel that development builds offer: switches and buttons grouped
// by category, each category's options in their sort order. It opens by holding a finger (or
// the mouse button) on the screen's top-left corner for two seconds, and raises
// VisibilityChanged when it opens and closes.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

namespace Orvix::Platform::Os {

class DebugOptionsPanel final : public engine::Behaviour {
public:
    static constexpr float kHoldSeconds = 2.0f;
    static constexpr float kCornerFraction = 0.12f;  // of the screen's width, both ways
    static constexpr int kSortingOrder = 29000;

    // The panel on its own object under the holder, which keeps it for the process.
    static DebugOptionsPanel* Create(engine::GameObject* holder);

    void AddSwitch(std::string label, std::function<bool()> getter, std::function<void(bool)> setter,
                   std::string category, int sortOrder);
    void AddButton(std::string label, std::function<void()> action, std::string category, int sortOrder);

    engine::Event<bool> VisibilityChanged;
    void Show();
    void Hide();
    bool IsVisible() const { return static_cast<bool>(_overlay); }

    // What a tap on an option's row does; false when no row has that label or the panel is closed.
    bool Press(const std::string& label);
    // The rows as drawn: category headers as "[category]", switches as "label: on" or "off".
    std::vector<std::string> RowTexts() const;

protected:
    void Update() override;
    void OnDestroy() override;

private:
    struct Option {
        std::string label;
        std::string category;
        int sortOrder = 0;
        std::function<bool()> getter;  // switches only
        std::function<void(bool)> setter;
        std::function<void()> action;  // buttons only
    };
    std::vector<const Option*> Ordered() const;
    std::string RowText(const Option& option) const;
    void Build();
    engine::ui::RectTransform* ScrollingRows(engine::ui::RectTransform* panel, float scrolled);

    std::vector<Option> _options;
    engine::WeakRef<engine::GameObject> _overlay;
    engine::WeakRef<engine::ui::RectTransform> _content;  // the scrolled rows
    std::function<void()> _pending;                       // a tap on the overlay, handled on the next frame
    float _held = 0;
    bool _armed = true;
};

}  // namespace Orvix::Platform::Os
