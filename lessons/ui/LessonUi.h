#pragma once
// The look the lesson screens share (list, result): colours and the number texts they show.
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "pad/content/CatalogFormats.h"

namespace StompwellScripts::Lessons::Ui {

using engine::ui::Color;
using engine::ui::Vector2;

inline constexpr Color Night{0.06f, 0.05f, 0.12f, 1};
inline constexpr Color Card{0.13f, 0.12f, 0.23f, 1};
inline constexpr Color Violet{0.45f, 0.36f, 1.0f, 1};
inline constexpr Color Lilac{150 / 255.0f, 149 / 255.0f, 1.0f, 1};
inline constexpr Color Gold{1.0f, 0.8f, 0.25f, 1};
inline constexpr Color Dim{0.3f, 0.29f, 0.42f, 1};

// The localised text of the key; the key itself before a language is loaded.
std::string Text(const std::string& key);
// Stars of a score clamped to 0..1: none below 0.51, one below 0.75, two below 0.9, else three.
int StarsOf(float score);
// The pack's cover file id of that size for this screen; "" for a pack without images.
std::string CoverId(const Content::Data::SamplePack& pack, Content::Data::CoverSize size);
// A percentage written without decimals, halves rounded away from zero, then "%".
std::string PercentText(float percent);
// The text with each "{i}" replaced by the i-th argument.
std::string Format(std::string text, const std::vector<std::string>& arguments);

}  // namespace StompwellScripts::Lessons::Ui
