/*
 * Walks the text once with a depth counter and two string flags, so it never recurses itself.
 */
#include "engine/core/JsonNesting.h"

namespace engine {

bool NestsDeeperThan(std::string_view text, int levels) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With levels 2, "[[[" returns true at the third bracket.
            if (++depth > levels) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A stray closer at depth 0 is ignored.
            --depth;
        }
    }
    return false;
}

}  // namespace engine
