#pragma once
// Ordered key-value lists filled as configuration data.
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Exception.h"

namespace Orvix::Kit::BaseKit {

template <class T>
struct SerializedDictionaryItem {
    std::string Key;
    T Value;
};

template <class T>
struct SerializedDictionary {
    std::vector<SerializedDictionaryItem<T>> List;

    // The value of the first item with this key (ordinal comparison); empty when none has it.
    std::optional<T> GetItem(const std::string& key) const {
        for (const auto& item : List)
            if (item.Key == key) return item.Value;
        return std::nullopt;
    }

    // Fails on a repeated key, like adding to a map twice.
    std::unordered_map<std::string, T> GetDictionary() const {
        std::unordered_map<std::string, T> out;
        for (const auto& item : List)
            if (!out.emplace(item.Key, item.Value).second)
                throw engine::ArgumentException("An item with the same key has already been added. Key: " +
                                                item.Key);
        return out;
    }
};

template <class T, class U>
struct SerializedEnumDictionaryItem {
    T Key;
    U Value;
};

template <class T, class U>
struct SerializedEnumDictionary {
    std::vector<SerializedEnumDictionaryItem<T, U>> List;

    std::optional<U> GetItem(T key) const {
        for (const auto& item : List)
            if (item.Key == key) return item.Value;
        return std::nullopt;
    }

    std::map<T, U> GetDictionary() const {
        std::map<T, U> out;
        for (const auto& item : List)
            if (!out.emplace(item.Key, item.Value).second)
                throw engine::ArgumentException("An item with the same key has already been added. Key: " +
                                                std::to_string(static_cast<long long>(item.Key)));
        return out;
    }
};

}  // namespace Orvix::Kit::BaseKit
