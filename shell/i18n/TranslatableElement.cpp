/*
 * Writes the translation of a key into a text on screen and keeps it current. Enabling an element
 * registers it with LocalizationManager, and disabling or destroying it takes it out again, so the
 * manager holds no pointer to a dead element. Translate does the work for both the first showing
 * and a language change: trim the key, look it up, raise the case if asked, then call the target.
 */
#include "shell/i18n/TranslatableElement.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "shell/i18n/LocalizationManager.h"

namespace StompwellScripts::i18n {

TranslatableElement::TranslatableElement(std::string k, TextTarget target, bool forceAllCaps,
                                         std::function<void()> layoutRebuild)
    : key(std::move(k)),
      ForceAllCaps(forceAllCaps),
      _target(std::move(target)),
      _recalculateAfterChange(std::move(layoutRebuild)) {}

engine::ui::Text* Translated(engine::ui::Text* text, const std::string& key) {
    // The element stores this callback and may run it after the text is destroyed; the weak
    // reference turns that call into a no-op.
    engine::WeakRef<engine::ui::Text> weak(text);
    text->gameObject().AddComponent<TranslatableElement>(key, [weak](const std::string& value) {
        if (engine::ui::Text* t = weak.Get()) t->SetText(value);
    });
    return text;
}

void TranslatableElement::Awake() {
    if (key.empty()) engine::Log::Error("TranslatableElement have no key ! (" + gameObject().name() + ")");
    if (!_target)
        engine::Log::Error("TranslatableElement have no Text component ! (" + gameObject().name() + ")");
}

void TranslatableElement::OnEnable() {
    LocalizationManager::AddElement(this);
}

// The layout is rebuilt here and not in Translate, so a later language change rewrites the text
// without a rebuild.
void TranslatableElement::Start() {
    Translate();
    if (_recalculateAfterChange) _recalculateAfterChange();
}

void TranslatableElement::OnDisable() {
    LocalizationManager::RemoveElement(this);
}

void TranslatableElement::OnDestroy() {
    LocalizationManager::RemoveElement(this);
}

void TranslatableElement::Translate() {
    const auto first = key.find_first_not_of(" \n");
    // A blank key must not reach substr, which throws for a start of npos. For " hello" first is 1
    // and the last letter is at 5, so 5 characters are kept.
    const std::string trimmed = first == std::string::npos
                                    ? std::string()
                                    : key.substr(first, key.find_last_not_of(" \n") - first + 1);
    std::string text = LocalizationManager::GetLocalizedValue(trimmed);
    if (ForceAllCaps) text = ToUpperText(text);
    if (_target) _target(text);
}

std::string ToUpperText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : static_cast<char>(c);
            continue;
        }
        // Two-byte sequences: U+00E0..U+00FE (not U+00F7) and the pairs of U+0100..U+017F.
        if ((c == 0xC3 || c == 0xC4 || c == 0xC5) && i + 1 < text.size()) {
            const auto d = static_cast<unsigned char>(text[i + 1]);
            // "é" is C3 A9: 3 << 6 | 0x29 gives 0xE9, less 0x20 is 0xC9, written back as C3 89.
            unsigned code = ((c & 0x1Fu) << 6) | (d & 0x3Fu);
            if (code >= 0xE0 && code <= 0xFE && code != 0xF7)
                code -= 0x20;
            else if (code >= 0x100 && code <= 0x17F && code != 0x130 && code != 0x131 && code != 0x138 &&
                     code != 0x149 && code != 0x17F) {
                // In the blocks 0100-0137 and 014A-0177 the capital is even; in 0139-0148 and 0179-017E it is
                // odd.
                const bool oddCapitals = (code >= 0x139 && code <= 0x148) || (code >= 0x179 && code <= 0x17E);
                // U+0142 is even among odd capitals and becomes U+0141; U+0153 is odd among even
                // ones and becomes U+0152.
                if (oddCapitals ? (code % 2 == 0) : (code % 2 == 1)) code -= 1;
            }
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
            ++i;
            continue;
        }
        out += static_cast<char>(c);
    }
    return out;
}

}  // namespace StompwellScripts::i18n
