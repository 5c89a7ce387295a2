// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace lcd::Instruction {

// The controller's instruction codes; an address or line number is OR-ed into the low bits.
constexpr std::uint8_t DisplayOff = 0x3E;
constexpr std::uint8_t DisplayOn = 0x3F;
constexpr std::uint8_t SetY = 0x40;          // column 0-63 in the low six bits
constexpr std::uint8_t SetPage = 0xB8;       // page 0-7 in the low three bits
constexpr std::uint8_t SetStartLine = 0xC0;  // display line 0-63 in the low six bits

}  // namespace lcd::Instruction
