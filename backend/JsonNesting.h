#pragma once
// How deep a request body's JSON may nest. The routes' bodies nest a few levels; the JSON writer
// and SQLite's JSON functions recurse once per level, so a body nesting thousands of levels would
// overflow the stack or leave a row that no query can read.
#include <string_view>

namespace backend {

constexpr int kMaxJsonNesting = 32;

// True when `text` opens more than `levels` arrays or objects inside one another. Brackets inside
// strings do not count; the text need not be valid JSON. Stops at the first level too deep.
bool NestsDeeperThan(std::string_view text, int levels = kMaxJsonNesting);

}  // namespace backend
