#pragma once
// Hand-laid MS-NRBF bytes for the tests: little-endian integers and length-prefixed strings,
// appended record by record as the format describes them.
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/nrbf/Nrbf.h"

namespace platform::nrbf::testing {

struct ByteBuilder {
    Bytes bytes;

    ByteBuilder& u8(std::initializer_list<std::uint8_t> values) {
        bytes.insert(bytes.end(), values);
        return *this;
    }
    ByteBuilder& i32(std::int32_t v) {
        auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
        return *this;
    }
    // 7 bits of the UTF-8 byte count per byte, low group first, high bit set when more follow.
    ByteBuilder& str(std::string_view s) {
        auto n = static_cast<std::uint32_t>(s.size());
        while (n >= 0x80) {
            bytes.push_back(static_cast<std::uint8_t>(n | 0x80));
            n >>= 7;
        }
        bytes.push_back(static_cast<std::uint8_t>(n));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    // SerializedStreamHeader: root id, header id -1, version 1.0.
    ByteBuilder& header(std::int32_t rootId = 1) { return u8({0x00}).i32(rootId).i32(-1).i32(1).i32(0); }
    ByteBuilder& end() { return u8({0x0B}); }
};

}  // namespace platform::nrbf::testing
