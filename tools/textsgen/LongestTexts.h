#pragma once
// The longest-texts table: for each key, the longest of its texts over every language, so a
// tester can see at once where a layout is too small for some language.
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tools::textsgen {

// One language file: {"items": [{"key": ..., "value": ...}, ...]}. Throws std::runtime_error
// naming `name` when the file has no items array; items without a string key and value are
// skipped, as the app skips them.
std::vector<std::pair<std::string, std::string>> ReadItems(const nlohmann::json& file,
                                                           const std::string& name);

// Texts are compared by their count of characters (not bytes), the first one seen winning a tie.
std::size_t CharacterCount(const std::string& utf8);

class LongestTexts {
public:
    void Add(const std::vector<std::pair<std::string, std::string>>& items);
    // A flat object of key to text.
    nlohmann::json ToJson() const;

private:
    std::map<std::string, std::string> longest_;
};

}  // namespace tools::textsgen
