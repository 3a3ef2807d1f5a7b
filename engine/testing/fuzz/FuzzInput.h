#pragma once
// Takes values off a fuzz input, for targets that build a well-formed input from the fuzzer's
// bytes (libFuzzer's own FuzzedDataProvider is a clang header, and the replays build with gcc).
// Past the end every value is zero or empty.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace engine::testing {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t remaining() const { return size_ - at_; }

    template <class T>
    T Integral() {
        static_assert(std::is_integral_v<T>);
        std::make_unsigned_t<T> bits = 0;
        for (std::size_t i = 0; i < sizeof(T) && at_ < size_; ++i)
            bits = static_cast<std::make_unsigned_t<T>>((bits << 8) | data_[at_++]);
        T value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // A value in [lowest, highest].
    template <class T>
    T InRange(T lowest, T highest) {
        using U = std::make_unsigned_t<T>;
        const U span = static_cast<U>(static_cast<U>(highest) - static_cast<U>(lowest));
        const U raw = static_cast<U>(Integral<T>());
        const U offset = span == static_cast<U>(-1) ? raw : static_cast<U>(raw % static_cast<U>(span + 1));
        return static_cast<T>(static_cast<U>(static_cast<U>(lowest) + offset));
    }

    bool Bool() { return (Integral<std::uint8_t>() & 1) != 0; }

    // Up to maxBytes bytes, ended early by a backslash (two backslashes stand for one).
    std::string Text(std::size_t maxBytes) {
        std::string text;
        while (text.size() < maxBytes && at_ < size_) {
            const char c = static_cast<char>(data_[at_++]);
            if (c == '\\') {
                if (at_ >= size_ || data_[at_] != '\\') break;
                ++at_;
            }
            text.push_back(c);
        }
        return text;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace engine::testing
