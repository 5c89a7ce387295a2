// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bus/PinLevels.h"

namespace lcd {

// What answers a read: the bytes the module drives on D0-D7 while E is high with R/W high.
class PinReader {
  public:
    virtual ~PinReader() = default;
    // Why the pins cannot be read now, as a sentence a person can act on; empty when they can.
    virtual std::string CannotRead() const = 0;
    // The bytes of `count` reads made one after another with these levels (R/W high, E low, the selects
    // and D/I of the read), in order. Throws when the pins cannot be read.
    virtual std::vector<std::uint8_t> ReadPins(PinLevels levels, std::uint32_t count) = 0;
};

}  // namespace lcd
