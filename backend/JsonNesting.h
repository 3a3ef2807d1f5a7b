#pragma once
// How deep a request body's JSON may nest. The routes' bodies nest a few levels; the JSON writer
// and SQLite's JSON functions recurse once per level, so a body nesting thousands of levels would
// overflow the stack or leave a row that no query can read.
#include <cstddef>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/JsonNesting.h"

namespace backend {

constexpr int kMaxJsonNesting = 32;

inline bool NestsDeeperThan(std::string_view text) {
    return engine::NestsDeeperThan(text, kMaxJsonNesting);
}

// True when an object of the JSON `text` names a member twice. The routes check a body with the
// JSON library, where the last one counts, and the store's views read it with SQLite's, where the
// first does: such a body would be checked as one thing and kept as another. Text that is not
// JSON names nothing twice.
inline bool NamesAMemberTwice(std::string_view text) {
    using Event = nlohmann::json::parse_event_t;
    std::vector<std::size_t> names;  // per object being read, the names met so far
    bool twice = false;
    auto count = [&](int, Event event, nlohmann::json& parsed) {
        if (event == Event::object_start) {
            names.push_back(0);
        } else if (event == Event::key) {
            ++names.back();
        } else if (event == Event::object_end) {
            twice = twice || parsed.size() != names.back();
            names.pop_back();
        }
        return true;
    };
    (void)nlohmann::json::parse(text, count, false);
    return twice;
}

}  // namespace backend
