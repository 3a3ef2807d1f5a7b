#pragma once
// Wire names of enumeration members and the conversion both ways.
//
// An enumeration gives its members wire names by specialising EnumCustomStringName next to its
// declaration:
//
//   template <> struct Orvix::Kit::BaseKit::Utils::EnumCustomStringName<Colour> {
//       static constexpr std::string_view fullName = "Game.Colour";
//       static constexpr std::pair<Colour, std::string_view> names[] = {
//           {Colour::Red, "red"}, {Colour::Blue, "blue"}};
//   };
//
// Members missing from the table have no wire name.
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/core/Exception.h"

namespace Orvix::Kit::BaseKit::Utils {

template <class E>
struct EnumCustomStringName;

template <class E>
concept EnumWithCustomNames = std::is_enum_v<E> && requires {
    EnumCustomStringName<E>::names;
    EnumCustomStringName<E>::fullName;
};

class EnumUtils {
public:
    template <EnumWithCustomNames E>
    static std::string GetEnumCustomStringName(E enumValue) {
        for (const auto& [member, name] : EnumCustomStringName<E>::names)
            if (member == enumValue) return std::string(name);
        throw engine::ArgumentException("EnumerationValue as no EnumCustomStringName attribute");
    }

    // The member with the lowest numeric value whose wire name equals the text exactly.
    template <EnumWithCustomNames E>
    static std::optional<E> TryGetEnumFromCustomStringName(std::string_view customString) {
        std::optional<E> best;
        using U = std::underlying_type_t<E>;
        for (const auto& [member, name] : EnumCustomStringName<E>::names)
            if (name == customString && (!best || static_cast<U>(member) < static_cast<U>(*best)))
                best = member;
        return best;
    }

    // Throws for an unknown text: for programming errors only. Text from outside (server
    // data, payloads) goes through TryGetEnumFromCustomStringName.
    template <EnumWithCustomNames E>
    static E GetEnumFromCustomStringName(std::string_view customString) {
        if (auto value = TryGetEnumFromCustomStringName<E>(customString)) return *value;
        throw engine::ArgumentException("EnumCustomStringName not find in " +
                                        std::string(EnumCustomStringName<E>::fullName) + " for value " +
                                        std::string(customString));
    }
};

}  // namespace Orvix::Kit::BaseKit::Utils
