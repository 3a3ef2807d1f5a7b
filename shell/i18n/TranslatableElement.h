#pragma once
// Binds a text on screen to a localisation key: translated when it first becomes active and
// again on every language change while it is enabled.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace StompwellScripts::i18n {

class TranslatableElement : public engine::Behaviour {
public:
    using TextTarget = std::function<void(const std::string& text)>;

    // target writes into the element's text; layoutRebuild, when given, rebuilds the layout that
    // depends on it after the first translation.
    explicit TranslatableElement(std::string key = {}, TextTarget target = {}, bool forceAllCaps = false,
                                 std::function<void()> layoutRebuild = {});

    std::string key;
    bool ForceAllCaps = false;

    // Trims spaces and line feeds from both ends of the key, looks it up and writes the text.
    void Translate();

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    TextTarget _target;
    std::function<void()> _recalculateAfterChange;
};

// Keeps the text in the key's translation, in step with the language; the text is returned.
engine::ui::Text* Translated(engine::ui::Text* text, const std::string& key);

// Upper case for ASCII and the Latin-1 and Latin Extended-A letters of the app's languages.
std::string ToUpperText(const std::string& text);

}  // namespace StompwellScripts::i18n
