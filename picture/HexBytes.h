// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace lcd {

// Bytes as C initialisers ("0x3f,"), sixteen a line, each line after the indent: the C arrays' and the X
// bitmap's data.
inline void AppendHexBytes(std::string& out, const std::uint8_t* bytes, std::size_t count,
                           const std::string& indent = "    ") {
    for (std::size_t i = 0; i < count; ++i) {
        std::array<char, 5> hex{};
        std::snprintf(hex.data(), hex.size(), "0x%02x", bytes[i]);
        out += (i % 16 == 0 ? indent : " ") + std::string(hex.data()) + ",";
        if (i % 16 == 15 || i + 1 == count) {
            out += "\n";
        }
    }
}

}  // namespace lcd
