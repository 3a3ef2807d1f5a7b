#pragma once
// The performance screens' look and the few builders and behaviours they share: buttons with a
// label or an icon, the name field, the invalid-name message's shake, the pack cover.
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "foundation/ui/DistantTexture.h"
#include "pad/content/CatalogFormats.h"

namespace StompwellScripts::Performances::Ui {

using engine::ui::Color;
using engine::ui::Vector2;

inline constexpr Color Backdrop{0, 0, 0, 0.72f};
inline constexpr Color Panel{0.11f, 0.1f, 0.2f, 1};
inline constexpr Color Field{0.18f, 0.16f, 0.3f, 1};
inline constexpr Color Accent{0.45f, 0.36f, 1.0f, 1};
inline constexpr Color Secondary{183 / 255.0f, 182 / 255.0f, 1.0f, 1};
inline constexpr Color Danger{1.0f, 0.36f, 0.42f, 1};

// A rounded button with a centred label; clicks call the action.
engine::ui::Button* TextButton(const std::string& name, engine::GameObject* parent, Vector2 anchor,
                               Vector2 size, Vector2 position, const std::string& text, Color color,
                               std::function<void()> action);
// A round button showing one picture; the picture is returned through `icon`.
engine::ui::Button* IconButton(const std::string& name, engine::GameObject* parent, Vector2 anchor,
                               float size, Vector2 position, const std::string& sprite,
                               std::function<void()> action, engine::ui::Image** icon = nullptr);
// A one-line name field with its placeholder.
engine::ui::InputField* NameField(engine::GameObject* parent, Vector2 anchor, Vector2 size, Vector2 position);

// The pack's small cover id for this screen; "" for a pack without images.
std::string SmallCoverId(const Content::Data::SamplePack& pack);
// The files-kit picture of that id in the image, the "cover" placeholder until it is there.
void ShowCover(Orvix::Kit::UIKit::DistantTexture::IDistantTextureDisplayer* displayer,
               const std::string& coverId, engine::ui::Image* image);

// Shakes its object sideways for half a second, the jitter decaying to nothing, then puts it
// back where it was.
class ShakeBehaviour final : public engine::Behaviour {
public:
    static constexpr float Duration = 0.5f;
    // World units are reference pixels here: the jitter of ±0.2 units a scene camera would show.
    static constexpr float PixelsPerUnit = 100.0f;
    // A uniform draw in [-0.2, 0.2]; tests give their own.
    void SetRandom(std::function<float()> random) { _random = std::move(random); }
    void Shake();
    bool IsShaking() const { return _shake.IsRunning(); }

private:
    engine::Routine Run();
    std::function<float()> _random;
    std::mt19937 _engine{std::random_device{}()};
    engine::RoutineHandle _shake;
    Vector2 _origin{0, 0};
};

// The localised text of a key.
std::string Text(const std::string& key);

}  // namespace StompwellScripts::Performances::Ui
