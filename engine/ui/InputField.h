#pragma once
// A single-line or multi-line text field. It is focused by a press (it becomes the selected
// object) and takes typed text and editing keys from the event system; what it shows goes to
// its text component, masked for passwords, or to the placeholder while empty.
#include <cstdint>
#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine::ui {

class InputField : public Selectable,
                   public IPointerClickHandler,
                   public IKeyHandler,
                   public ITextInputHandler {
public:
    enum class ContentType : std::uint8_t {
        Standard,
        IntegerNumber,
        DecimalNumber,
        Alphanumeric,
        EmailAddress,
        Password,
        Pin
    };
    enum class LineType : std::uint8_t { SingleLine, MultiLineSubmit, MultiLineNewline };

    const std::string& text() const { return text_; }
    // Raises onValueChanged only on a real change; the text is filtered by the content type
    // and cut at the character limit.
    void SetText(const std::string& t) { Set(t, true); }
    void SetTextWithoutNotify(const std::string& t) { Set(t, false); }
    ContentType contentType = ContentType::Standard;
    LineType lineType = LineType::SingleLine;
    int characterLimit = 0;  // 0: none
    char32_t asteriskChar = '*';

    Text* textComponent() const { return textComponent_.Get(); }
    void SetTextComponent(Text* t);
    Graphic* placeholder() const { return placeholder_.Get(); }
    void SetPlaceholder(Graphic* g);

    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    engine::Event<const std::string&> onValueChanged;
    engine::Event<const std::string&> onEndEdit;
    engine::Event<const std::string&> onSubmit;

    void OnPointerClick(PointerEventData& data) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnKey(KeyCode key) override;
    void OnTextInput(const std::string& utf8) override;

    engine::Component* CloneOnto(engine::GameObject& target) const override;
    void RemapReferences(const CloneMap& map) override;

protected:
    void OnEnable() override;

private:
    void Set(const std::string& t, bool notify);
    std::string Filter(const std::string& t) const;
    void UpdateLabel();

    std::string text_;
    bool focused_ = false;
    engine::WeakRef<Text> textComponent_;
    engine::WeakRef<Graphic> placeholder_;
};

}  // namespace engine::ui
