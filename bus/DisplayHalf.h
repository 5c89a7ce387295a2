// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "bus/PinLevels.h"

namespace lcd {

// Which controller a write goes to, held as the select lines that choose it: CS1 the left controller
// (columns 0-63), CS2 the right one (columns 64-127). Both controllers at once serves only the wiring
// check, which tells swapped selects from active-low ones by it.
enum class DisplayHalf : std::uint8_t {
    Left = PinLevels::CS1,
    Right = PinLevels::CS2,
    Both = PinLevels::CS1 | PinLevels::CS2,
};

}  // namespace lcd
