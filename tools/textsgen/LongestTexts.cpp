/*
 * Turns parsed language files into key and text pairs, then folds one list after another into a
 * map that holds the longest text so far for each key. Add can be called once per file, and ToJson
 * copies out whatever has been gathered by then.
 */
#include "tools/textsgen/LongestTexts.h"

#include <stdexcept>

namespace tools::textsgen {

std::vector<std::pair<std::string, std::string>> ReadItems(const nlohmann::json& file,
                                                           const std::string& name) {
    // contains has to come before the lookups, because operator[] on a const json must not be
    // given a missing key.
    if (!file.is_object() || !file.contains("items") || !file["items"].is_array())
        throw std::runtime_error(name + " has no \"items\" array");
    std::vector<std::pair<std::string, std::string>> items;
    for (const nlohmann::json& item : file["items"]) {
        if (!item.is_object()) continue;
        const auto key = item.find("key");
        const auto value = item.find("value");
        if (key == item.end() || value == item.end() || !key->is_string() || !value->is_string()) continue;
        items.emplace_back(key->get<std::string>(), value->get<std::string>());
    }
    return items;
}

std::size_t CharacterCount(const std::string& utf8) {
    std::size_t count = 0;
    for (const char c : utf8) {
        // Continuation bytes (10xxxxxx) belong to the character before them.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

void LongestTexts::Add(const std::vector<std::pair<std::string, std::string>>& items) {
    for (const auto& [key, value] : items) {
        auto [it, added] = longest_.try_emplace(key, value);
        // try_emplace leaves an existing entry alone, so "Save" (4) gives way to "Enregistrer"
        // (11) only here.
        if (!added && CharacterCount(value) > CharacterCount(it->second)) it->second = value;
    }
}

nlohmann::json LongestTexts::ToJson() const {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, value] : longest_) out[key] = value;
    return out;
}

}  // namespace tools::textsgen
