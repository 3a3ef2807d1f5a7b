#pragma once
// Argument guards. Each throws the system's general exception (engine::Exception) with the
// message shown and returns normally otherwise.
//
// The three CheckNotNull forms are told apart by their argument kinds, never by position:
//   CheckNotNull(object)                   "Object is null"
//   CheckNotNull(object, "message")        the message
//   CheckNotNull("origin", a, b, ...)      "object is null, index = N, origin = origin"
// "Objects" are pointers, smart pointers, std::function, std::optional, WeakRef and routines;
// texts are never objects, so a message cannot be taken for an object or the reverse.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Exception.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace Orvix::Kit::BaseKit::Utils {

namespace detail {
inline bool IsNull(std::nullptr_t) {
    return true;
}
template <class T>
bool IsNull(T* p) {
    return p == nullptr;
}
template <class T, class D>
bool IsNull(const std::unique_ptr<T, D>& p) {
    return !p;
}
template <class T>
bool IsNull(const std::shared_ptr<T>& p) {
    return !p;
}
template <class R, class... A>
bool IsNull(const std::function<R(A...)>& f) {
    return !f;
}
template <class T>
bool IsNull(const std::optional<T>& o) {
    return !o.has_value();
}
template <class T>
bool IsNull(const engine::WeakRef<T>& r) {
    return !r;
}
inline bool IsNull(const engine::Routine& r) {
    return !r.Valid();
}

template <class T>
concept Text = std::is_convertible_v<const T&, std::string_view>;
}  // namespace detail

template <class T>
concept NullableObject = !detail::Text<T> && requires(const T& t) {
    detail::IsNull(t);
};

class Precondition {
public:
    template <NullableObject T>
    static void CheckNotNull(const T& o) {
        if (detail::IsNull(o)) throw engine::Exception("Object is null");
    }

    template <NullableObject T>
    static void CheckNotNull(const T& o, std::string_view errorMessage) {
        if (detail::IsNull(o)) throw engine::Exception(std::string(errorMessage));
    }

    // With no objects it checks nothing.
    template <NullableObject... Ts>
    static void CheckNotNull(std::string_view origin, const Ts&... objs) {
        std::size_t index = 0;
        auto check = [&](const auto& o) {
            if (detail::IsNull(o))
                throw engine::Exception("object is null, index = " + std::to_string(index) +
                                        ", origin = " + std::string(origin));
            ++index;
        };
        (check(objs), ...);
        (void)check;
    }

    // Only null and the empty text fail: "  " passes.
    static void CheckNeitherNullOrEmpty(const char* str, std::string_view errorMessage) {
        if (str == nullptr || *str == '\0') throw engine::Exception(std::string(errorMessage));
    }
    static void CheckNeitherNullOrEmpty(std::string_view str, std::string_view errorMessage) {
        if (str.empty()) throw engine::Exception(std::string(errorMessage));
    }
    static void CheckNeitherNullOrEmpty(const std::string& str, std::string_view errorMessage) {
        CheckNeitherNullOrEmpty(std::string_view(str), errorMessage);
    }
    static void CheckNeitherNullOrEmpty(const std::optional<std::string>& str,
                                        std::string_view errorMessage) {
        if (!str || str->empty()) throw engine::Exception(std::string(errorMessage));
    }

    static void CheckIsTrue(bool boolean) {
        if (!boolean) throw engine::Exception("operation should be true");
    }
    static void CheckIsTrue(bool boolean, std::string_view errorMessage) {
        if (!boolean) throw engine::Exception(std::string(errorMessage));
    }
};

}  // namespace Orvix::Kit::BaseKit::Utils
