#pragma once
// How deep JSON text nests, read before parsing: the JSON library parses any depth, but copying,
// comparing and writing its values (and SQLite's JSON functions) recurse once per level.
#include <string_view>

namespace engine {

// True when `text` opens more than `levels` arrays or objects inside one another. Brackets inside
// strings do not count; the text need not be valid JSON. Stops at the first level too deep.
bool NestsDeeperThan(std::string_view text, int levels);

}  // namespace engine
