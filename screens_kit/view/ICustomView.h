#pragma once
// A page element that the host app fills with its own content.
#include <string>

namespace engine::ui {
class RectTransform;
}

namespace Orvix::Kit::DynamicView {

class ICustomView {
public:
    virtual ~ICustomView() = default;
    virtual const std::string& GetId() const = 0;
    // The rectangle the host puts its content into.
    virtual engine::ui::RectTransform& GetRoot() const = 0;
    // Moves the page on from this element to the next slide of the flow.
    virtual void GoToNextView() = 0;
};

}  // namespace Orvix::Kit::DynamicView
