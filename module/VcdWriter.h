// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>

#include "module/BusRecorder.h"

namespace lcd {

struct VcdRecording {
    std::span<const RecordedStep> steps;
    PinLevels start;  // the levels before the first step
    bool overflowed;
};

// Time 0 of the dump lies this long before the first step, so the levels before it can be seen.
inline constexpr std::int64_t VcdLeadInNs = 1000;
// The dump ends with a time mark this long after its last change, so that a reader which makes the
// samples of a time step only when the next mark comes (sigrok's, PulseView's) keeps the last levels,
// even at one sample per microsecond.
inline constexpr std::int64_t VcdTailNs = 1000;

// Writes an IEEE 1364 value change dump of the module's pins: the data lines D0-D7, then E, DI, CS1 and
// CS2, and RW when a step drove it high (a read), one-bit wires only, because sigrok's VCD reader
// (PulseView's) drops a whole file that holds a vector; GTKWave combines the data lines into a bus on
// request. Times are in nanoseconds from VcdLeadInNs before the first step, up to VcdTailNs after the last
// change. Only level changes are written; a timestamp earlier than the one before it is taken as that one,
// because the format cannot go back in time.
void WriteVcd(std::ostream& out, const VcdRecording& recording);

}  // namespace lcd
