// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The module check: each controller's status, then every byte of its RAM written and read back, with
// patterns that tell faults apart. It only reads and writes; what the bytes read mean is for whoever
// compares them with what a module would give through each wiring (the same steps through a virtual
// module), since a data line stuck, two swapped or a dead controller each bend the instructions as well as
// the bytes.
//
// For each controller in turn: Display off and its status, Display on and its status (the on/off bit must
// follow, the bits a status never sets must stay 0); then for each of the patterns 0x00, 0xFF, 0x55 and
// 0xAA every page written with it (Set page, Set Y 0, 64 bytes) and read back (Set page, Set Y 0, a dummy
// read and 64 reads); then every address written its own value, page by page in a scrambled order of Y
// with a Set Y before each byte (so that an address bent or lost puts the byte elsewhere), and read back as
// the patterns. Last, both halves are cleared and left on.
// The steps never depend on what is read, so the same steps can be played to any module.

#include <cstdint>
#include <vector>

#include "bus/DisplayHalf.h"

namespace lcd {

class DisplayBus;

// One byte read in the check, and what was meant.
struct CheckRead {
    enum class Kind : std::uint8_t { StatusOff, StatusOn, Pattern, OwnValue };
    Kind kind;
    DisplayHalf half;
    std::uint8_t page = 0;  // where it should come from (a pattern's or own value's)
    std::uint8_t y = 0;
    std::uint8_t written = 0;  // what a whole module gives
    std::uint8_t byte = 0;     // what came
    // The bits that count: a status's busy bit depends on timing, and a dummy read gives an earlier byte.
    std::uint8_t counts = 0xFF;
};

inline constexpr std::uint8_t CheckPatterns[] = {0x00, 0xFF, 0x55, 0xAA};
// Every address's own value: its Y in bits 0-5 (inverted in pages 4-7) and its page's low two bits above,
// so that no two neighbouring addresses or pages hold the same byte.
std::uint8_t OwnValue(std::uint8_t page, std::uint8_t y);

// Runs the check on the bus and returns every byte read, dummy reads included, in order. Throws what the
// bus throws (a port that cannot read, a stop).
std::vector<CheckRead> RunModuleCheck(DisplayBus& bus);

}  // namespace lcd
