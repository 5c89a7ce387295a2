// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "bus/DisplayHalf.h"
#include "bus/PerformanceCounter.h"
#include "bus/PinLevels.h"
#include "bus/StepPacer.h"

namespace lcd {

class DelaySource;
class PinListener;
class PinReader;
class StopSignal;

// The controllers' write cycles, step by step. Each instruction and each data byte becomes a short run
// of steps, each one change of the pins, and every step is preceded by LCDDelay: the Delay text is asked
// for, converted and waited out anew each time. The steps go to one listener, which hands them to the
// transport that drives the pins and to everything else that follows them.
//
// A stop request ends the command cleanly: the wait in progress is cut short, the rest of the bus
// transaction in progress (an instruction's five steps, a data byte's four, a read's three) goes out with
// 1 us waits so that E ends low and no byte is half written, and then CommandStopped is thrown.
//
// A transport that keeps the Delay itself (a StepPacer that paces) is handed the converted Delay instead:
// the bus then never waits, and stamps each step with the transport's time for it, counted on from the
// step before.
class DisplayBus {
  public:
    // Waits and time stamps come from counter, which must outlive the bus; so must pins.
    DisplayBus(PinListener& pins, const DelaySource& delay, const StopSignal& stop,
               const PerformanceCounter& counter = SystemCounter())
        : pins_(pins), delay_(delay), stop_(stop), counter_(counter) {}

    // The transport that may keep the Delay itself, and what answers reads; null for none. Either must
    // outlive the bus, or be replaced first.
    void PaceWith(StepPacer* pacer) { pacer_ = pacer; }
    void ReadWith(PinReader* reader) { reader_ = reader; }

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

    // Why the module cannot be read back here (the parallel port's R/W is tied low); empty when it can.
    std::string CannotRead() const;
    // The status byte of one controller: three steps, R/W high with the controller's select and D/I low
    // (the bus lets go of D0-D7), E high (the controller drives its byte), E low (the byte taken just
    // before). Throws what the reader throws when the pins cannot be read.
    std::uint8_t ReadLCDStatus(DisplayHalf half);
    // count display data reads from one controller, three steps each as the status read's with D/I high.
    // The controller gives the byte its output register holds and then loads the one at its address and
    // advances Y, so the first read after an address is set gives an earlier byte (a dummy read).
    void ReadLCDData(DisplayHalf half, std::uint8_t* into, std::uint32_t count);

    // Returns once the pins have taken every step so far: a transport that paces itself may hold steps
    // back to send them together. Called before a command waits, and at its end.
    void Finish();

    // The levels the bus drives now (during a read, D0-D7 as the module drove them).
    PinLevels Levels() const { return levels_; }

  private:
    // When the next step reaches the pins: after the Delay (waited out here unless the transport paces
    // the steps), in the bus's time.
    std::int64_t NextStepTime(StepRole role);
    void Step(PinLevels next, LineGroup set, StepRole role);
    void Read(PinLevels reading, std::uint8_t* into, std::uint32_t count);
    // A write's first step: its lines, and D0-D7 back to the bus's own byte after a read.
    PinLevels WriteLines(DisplayHalf half, bool data) const;

    PinListener& pins_;
    const DelaySource& delay_;
    const StopSignal& stop_;
    const PerformanceCounter& counter_;
    StepPacer* pacer_ = nullptr;
    PinReader* reader_ = nullptr;
    PinLevels levels_ = IdleLevels;
    std::uint8_t ownData_ = IdleLevels.data;  // what the bus last drove on D0-D7
    std::int64_t lastNs_ = 0;                 // the last step's time
};

}  // namespace lcd
