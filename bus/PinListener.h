// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "bus/PinLevels.h"

namespace lcd {

// Anything that follows the module's pins step by step: a transport that drives them, the module model,
// the bus recorder, the timing checks, a test's recorder. Called on the one thread that drives the
// pins, in order. A step need not change a level: each of the bus's steps is told, changed or not.
class PinListener {
  public:
    virtual ~PinListener() = default;
    // timestampNs: when the pins took these levels, in nanoseconds of the bus's clock.
    virtual void PinsSet(PinLevels levels, LineGroup set, std::int64_t timestampNs) = 0;
};

}  // namespace lcd
