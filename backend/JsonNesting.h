#pragma once
// How deep a request body's JSON may nest. The routes' bodies nest a few levels; the JSON writer
// and SQLite's JSON functions recurse once per level, so a body nesting thousands of levels would
// overflow the stack or leave a row that no query can read.
#include <string_view>

#include "engine/core/JsonNesting.h"

namespace backend {

constexpr int kMaxJsonNesting = 32;

inline bool NestsDeeperThan(std::string_view text) {
    return engine::NestsDeeperThan(text, kMaxJsonNesting);
}

}  // namespace backend
