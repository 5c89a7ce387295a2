// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The 128 x 64 module: two KS0108 controllers fed by the parallel port's register writes.
//
// Modelled:
// - pins from the registers: E = not control bit 0, D/I = not bit 3 (low = instruction), CS1 (left) high
//   when bit 1 is 0, CS2 (right) high when bit 2 is 1; both, one or neither controller may be selected;
// - the falling edge of E: the selected controllers take D/I and the data lines as they stand at that
//   edge; the rising edge does nothing;
// - instructions: display on/off (0x3E/0x3F), set Y (0x40-0x7F), set page (0xB8-0xBF), set start line
//   (0xC0-0xFF); any other byte changes nothing and is counted as unknown;
// - data writes: stored at (page, Y), then Y advances and wraps 63 -> 0 within the page;
// - the image: a controller that is off shows nothing, but keeps its RAM and still takes writes; screen
//   row r shows RAM line (start line + r) mod 64;
// - power-up: display off, page, Y and start line 0, RAM a fixed pseudo-random pattern;
// - power-up as a capture starts: what a logic analyser saw began with the module already running, so
//   RAM is taken as blank, each display as on until an on/off instruction reaches it, and the levels of
//   the first control and first data write as standing since before the capture (no edge, no change);
// - the write-cycle timings (TimingChecks.h).
//
// The pins are those of a correctly wired module; a miswired one is this model behind a WiringLayer,
// which changes the register values that reach it.
//
// Not modelled: reads (R/W is tied low), the busy flag (a write during an internal operation is taken
// as if the controller were idle), the reset pin (tied high), control bits 4-7, the status register.
//
// Threads: PortWritten runs on the one writing thread. Only a falling edge of E that reaches a
// controller, or a broken timing rule, takes the lock, so the writer is never held up for more than
// a snapshot's copy of the two RAMs.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "display/PortWriteListener.h"
#include "module/ControllerState.h"
#include "module/ModuleSnapshot.h"
#include "module/PinLevels.h"
#include "module/TimingChecks.h"

namespace lcd {

class ModuleModel : public PortWriteListener {
  public:
    ModuleModel();  // powered up

    void PortWritten(std::uint16_t address, std::uint16_t value, std::int64_t timestampNs) override;

    // Power-up state again; counters and timing results are kept. For the window's thread while no
    // command runs.
    void PowerCycle();
    // Power-up for the replay of a capture, whose first writes give the levels the pins already had.
    // writesAreTimed: false when the writes carry no time (a capture without a sample rate), so no timing
    // rule is checked until ResetTimingChecks. The timing results start afresh, in the capture's time;
    // the latch counts are kept. For the writing thread, before the capture's first write.
    void PowerUpAsCaptureStarts(bool writesAreTimed);
    // The pins are driven again by what drove them before something else took over (the port, after a
    // capture's replay set their levels): the next data write and the next control write give the levels
    // as they stand, with no edge and no change, and the timing checks measure afresh from there, as the
    // last edges they saw lie in another time. RAM, registers, counts and timing results are kept. For
    // the writing thread.
    void TakeNextWritesAsLevels();
    // Clears the timing counts and worst values and checks timing again; the window calls it before each
    // command. The times of the last edges are kept, as the pins themselves do not change.
    void ResetTimingChecks();

    // Any thread, any time.
    ModuleSnapshot Snapshot() const;
    // Advances whenever the snapshot's image, registers, latch counts or timing results
    // change (not for each port write), so a view can skip repainting. Any thread, cheap.
    std::uint64_t ChangeCount() const { return changeCount_.load(std::memory_order_acquire); }

  private:
    void ControlWritten(std::uint8_t control, std::int64_t timestampNs);
    void FallingEdge(std::int64_t timestampNs);
    void RecordViolations(TimingChecker::RuleMask broken, std::int64_t timestampNs);
    void MarkChanged() {
        changeCount_.store(changeCount_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

    // Writer-thread only.
    PinLevels pins_ = PinLevels::FromControl(IdleControlValue);
    std::uint8_t data_ = IdleDataValue;
    // False after a power-up as a capture starts, until the first write of that register.
    bool controlKnown_ = true;
    bool dataKnown_ = true;
    TimingChecker checker_;

    // Written by the writer alone, read by anyone.
    std::atomic<std::uint64_t> writeCount_{0};
    std::atomic<std::uint64_t> changeCount_{0};
    // Set while no command runs or by the writer itself, read by the writer.
    std::atomic<bool> timed_{true};

    // Guarded by mutex_.
    mutable std::mutex mutex_;
    std::array<ControllerState, 2> controllers_{};
    std::array<bool, 2> displayOnAssumed_{};
    LatchCounts latched_;
    TimingReport timing_;
};

}  // namespace lcd
