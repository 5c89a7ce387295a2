// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace lcd {

// Which controller a write goes to, held as its control-register base value: both chip-select bits
// clear selects the left controller (columns 0-63), both set the right one (columns 64-127). Both
// controllers at once (bit 1 clear, bit 2 set) serves only the wiring check, which tells swapped selects
// from active-low ones by it.
enum class DisplayHalf : std::uint8_t { Left = 0x00, Right = 0x06, Both = 0x04 };

}  // namespace lcd
