/*
 * Keeps the text of an input field, filters what is typed into it and shows the result. Typed text
 * and Backspace build a whole new string and send it through SetText, where Filter, the stored
 * text, the label and onValueChanged follow in that order. Clicks and selection both lead to
 * ActivateInputField, while deselection and a submitting Return lead to DeactivateInputField; the
 * focus flag between them decides whether keys are taken.
 */
#include "engine/ui/InputField.h"

#include <string_view>

namespace engine::ui {
namespace {

// Splits UTF-8 into code points kept as their byte sequences; bad bytes are dropped.
std::vector<std::string> CodePoints(const std::string& s) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length: 0xC3 >> 5 is 6, so two bytes. Zero marks a byte
        // that cannot start a character.
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // The length is checked first, so the loop below does not read past the end of the string.
        if (n == 0 || i + n > s.size()) {
            ++i;
            continue;
        }
        bool ok = true;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) ok = false;
        if (ok) out.push_back(s.substr(i, n));
        // After a broken sequence one byte is skipped, not n, so a good character right behind it
        // survives: 0xC3 followed by 'A' still yields 'A'.
        i += ok ? n : 1;
    }
    return out;
}

bool IsDigit(const std::string& cp) {
    return cp.size() == 1 && cp[0] >= '0' && cp[0] <= '9';
}
bool IsAsciiLetter(const std::string& cp) {
    return cp.size() == 1 && ((cp[0] >= 'a' && cp[0] <= 'z') || (cp[0] >= 'A' && cp[0] <= 'Z'));
}

}  // namespace

void InputField::SetTextComponent(Text* t) {
    textComponent_ = t;
    UpdateLabel();
}

void InputField::SetPlaceholder(Graphic* g) {
    placeholder_ = g;
    UpdateLabel();
}

std::string InputField::Filter(const std::string& t) const {
    std::string out;
    int count = 0;
    bool hasAt = false, hasDot = false;
    constexpr std::string_view emailSymbols = "!#$%&'*+-/=?^_`{|}~.";
    for (const std::string& cp : CodePoints(t)) {
        // The limit counts kept code points, not bytes, and rejected characters use up none of it.
        if (characterLimit > 0 && count >= characterLimit) break;
        const bool newline = cp == "\n" || cp == "\r";
        if (newline && lineType == LineType::SingleLine) continue;
        bool keep = true;
        switch (contentType) {
            case ContentType::Standard:
            case ContentType::Password:
                break;
            case ContentType::Pin:
                keep = IsDigit(cp);
                break;
            case ContentType::IntegerNumber:
                // A minus is accepted while nothing has been kept yet, so "a-5" becomes "-5" and
                // "5-" becomes "5".
                keep = IsDigit(cp) || (cp == "-" && out.empty());
                break;
            case ContentType::DecimalNumber:
                // The first dot wins: "1.2.3" becomes "1.23".
                keep = IsDigit(cp) || (cp == "-" && out.empty()) || (cp == "." && !hasDot);
                if (cp == ".") hasDot = true;
                break;
            case ContentType::Alphanumeric:
                keep = IsDigit(cp) || IsAsciiLetter(cp);
                break;
            case ContentType::EmailAddress:
                keep = IsDigit(cp) || IsAsciiLetter(cp) || (cp == "@" && !hasAt) ||
                       (cp.size() == 1 && emailSymbols.find(cp[0]) != std::string_view::npos);
                if (cp == "@") hasAt = true;
                break;
        }
        if (!keep) continue;
        out += cp;
        ++count;
    }
    return out;
}

void InputField::Set(const std::string& t, bool notify) {
    std::string filtered = Filter(t);
    // Compared after filtering, so typing a rejected character raises no event.
    if (filtered == text_) return;
    text_ = std::move(filtered);
    // Text and label are both up to date before handlers run.
    UpdateLabel();
    if (notify) onValueChanged.Raise(text_);
}

void InputField::UpdateLabel() {
    if (Text* label = textComponent_.Get()) {
        if (contentType == ContentType::Password || contentType == ContentType::Pin) {
            std::string masked;
            const std::size_t n = CodePoints(text_).size();
            // One mask character per code point, whatever its byte length. A mask character
            // outside ASCII would need several bytes, so '*' takes its place.
            for (std::size_t i = 0; i < n; ++i)
                masked += static_cast<char>(asteriskChar < 0x80 ? asteriskChar : '*');
            label->SetText(masked);
        } else {
            label->SetText(text_);
        }
    }
    if (Graphic* p = placeholder_.Get()) p->SetEnabled(text_.empty());
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    UpdateLabel();
}

void InputField::ActivateInputField() {
    if (!IsInteractable() || !isActiveAndEnabled()) return;
    focused_ = true;
    if (auto* es = EventSystem::current(); es && es->currentSelectedGameObject() != &gameObject())
        es->SetSelectedGameObject(&gameObject());
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the event, so a handler that deactivates the field again, or a deselection
    // after Return, does not raise onEndEdit twice.
    focused_ = false;
    onEndEdit.Raise(text_);
}

void InputField::OnPointerClick(PointerEventData&) {
    ActivateInputField();
}

void InputField::OnSelect() {
    Selectable::OnSelect();
    ActivateInputField();
}

void InputField::OnDeselect() {
    DeactivateInputField();
    Selectable::OnDeselect();
}

void InputField::OnKey(KeyCode key) {
    if (!focused_) return;
    if (key == KeyCode::Backspace) {
        // Removes a whole code point, so a multi-byte character is not cut in half.
        auto cps = CodePoints(text_);
        if (cps.empty()) return;
        cps.pop_back();
        std::string t;
        for (const auto& cp : cps) t += cp;
        SetText(t);
    } else if (key == KeyCode::Return) {
        if (lineType == LineType::MultiLineNewline) {
            SetText(text_ + "\n");
        } else {
            // Handlers see onSubmit before onEndEdit, and the field is still focused during the
            // first.
            onSubmit.Raise(text_);
            DeactivateInputField();
        }
    }
}

void InputField::OnTextInput(const std::string& utf8) {
    if (!focused_ || !IsInteractable()) return;
    // The joined string is filtered, not the new part alone, because the limit and the minus, dot
    // and @ rules depend on what is already there.
    SetText(text_ + utf8);
}

// Focus and event handlers are not copied here, and the two references still name the source's
// objects until RemapReferences passes them through the clone map.
engine::Component* InputField::CloneOnto(engine::GameObject& target) const {
    auto* c = target.AddComponent<InputField>();
    c->CopySelectable(*this);
    c->text_ = text_;
    c->contentType = contentType;
    c->lineType = lineType;
    c->characterLimit = characterLimit;
    c->asteriskChar = asteriskChar;
    c->textComponent_ = textComponent_;
    c->placeholder_ = placeholder_;
    return c;
}

void InputField::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    textComponent_ = Remapped(map, textComponent_.Get());
    placeholder_ = Remapped(map, placeholder_.Get());
}

}  // namespace engine::ui
