// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "bus/DisplayHalf.h"
#include "bus/PerformanceCounter.h"
#include "bus/PinLevels.h"

namespace lcd {

class DelaySource;
class PinListener;
class StopSignal;

// The controllers' write cycles, step by step. Each instruction and each data byte becomes a short run
// of steps, each one change of the pins, and every step is preceded by LCDDelay: the Delay text is asked
// for, converted and waited out anew each time. The steps go to one listener, which hands them to the
// transport that drives the pins and to everything else that follows them.
//
// A stop request ends the command cleanly: the wait in progress is cut short, the rest of the bus
// transaction in progress (an instruction's five steps, a data byte's four) goes out with 1 us waits so
// that E ends low and no byte is half written, and then CommandStopped is thrown.
class DisplayBus {
  public:
    // Waits and time stamps come from counter, which must outlive the bus; so must pins.
    DisplayBus(PinListener& pins, const DelaySource& delay, const StopSignal& stop,
               const PerformanceCounter& counter = SystemCounter())
        : pins_(pins), delay_(delay), stop_(stop), counter_(counter) {}

    // The one display column tracker behind every data write: 0-63 the left controller, 64-127 the
    // right one, 128 and above past the right edge. Set by SetLCDColumn, advanced by WriteLCDData.
    std::uint8_t CurrentColumn = 0;

    // Reads and converts the Delay text, then busy-waits that many microseconds. Throws ConversionError
    // for a text that is not an integer. Returns the counter reading at the end of the wait.
    std::int64_t LCDDelay();

    // One instruction byte to one controller: five steps. The selects and D/I low are set with E low,
    // the byte put on the data lines, E raised and lowered (the controller takes the byte as E falls),
    // and the data lines cleared.
    void WriteLCDCommand(std::uint8_t value, DisplayHalf half);

    // Up to count bytes to consecutive columns from CurrentColumn, each to the controller that owns its
    // column, four steps a byte (as an instruction's first four, with D/I high; the byte stays on the
    // data lines); stops at the right edge.
    void WriteLCDData(const std::uint8_t* bytes, std::uint32_t count);

    // The levels the bus drives now.
    PinLevels Levels() const { return levels_; }

  private:
    void Step(PinLevels next, LineGroup set);

    PinListener& pins_;
    const DelaySource& delay_;
    const StopSignal& stop_;
    const PerformanceCounter& counter_;
    PinLevels levels_ = IdleLevels;
};

}  // namespace lcd
