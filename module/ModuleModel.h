// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The 128 x 64 module: two KS0108 controllers fed by the levels of their pins, step by step.
//
// Modelled:
// - the pins: D0-D7, E, D/I (low = instruction), CS1 (the left controller) and CS2 (the right one), each
//   select active high; both, one or neither controller may be selected;
// - the falling edge of E: the selected controllers take D/I and the data lines as they stood while E was
//   still high (a step in which E falls and another line changes latches the line's level before it);
//   the rising edge does nothing;
// - instructions: display on/off (0x3E/0x3F), set Y (0x40-0x7F), set page (0xB8-0xBF), set start line
//   (0xC0-0xFF); any other byte changes nothing and is counted as unknown;
// - data writes: stored at (page, Y), then Y advances and wraps 63 -> 0 within the page;
// - the image: a controller that is off shows nothing, but keeps its RAM and still takes writes; screen
//   row r shows RAM line (start line + r) mod 64;
// - power-up: display off, page, Y and start line 0, RAM a fixed pseudo-random pattern;
// - a module met already running (a logic analyser's capture begins in the middle of a run): RAM is taken
//   as blank, each display as on until an on/off instruction reaches it;
// - the write-cycle timings (TimingChecks.h);
// - reads, with R/W high: while E is high the selected controllers drive D0-D7 (Answers), with D/I low
//   the status byte (bit 7 busy, for BusyNs after the controller took a write; bit 5 display off; bit 4
//   reset, never set, as RST is held high), with D/I high their output register; as E falls a data read
//   loads the output register with the byte at (page, Y) and advances Y, so the first read after an
//   address is set gives the register's earlier byte (the dummy read); a read writes no RAM; when both
//   controllers drive, a low wins.
//
// The pins are those of a correctly wired module; a miswired one is this model behind a WiringLayer,
// which changes the levels that reach it.
//
// Not modelled: a write during the busy time is taken as if the controller were idle; the reset pin (held
// high).
//
// Threads: PinsSet runs on the one thread that drives the pins. Only a falling edge of E that reaches a
// controller, or a broken timing rule, takes the lock, so the driver is never held up for more than a
// snapshot's copy of the two RAMs.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "bus/PinListener.h"
#include "module/ControllerState.h"
#include "module/ModuleSnapshot.h"
#include "module/TimingChecks.h"

namespace lcd {

class ModuleModel : public PinListener {
  public:
    // How long a controller stays busy after it took a write: the longest the controller's data sheet gives,
    // three periods of its clock at 250 kHz.
    static constexpr std::int64_t BusyNs = 12'000;
    static constexpr std::uint8_t StatusBusy = 0x80;
    static constexpr std::uint8_t StatusOff = 0x20;
    static constexpr std::uint8_t StatusReset = 0x10;

    ModuleModel();  // powered up

    void PinsSet(PinLevels levels, LineGroup set, std::int64_t timestampNs) override;

    // The pins stand at these levels from now on, as though they always had: no edge, no change, and the
    // timing checks measure afresh from the next step, as the last edges they saw lie in another time (the
    // levels a capture begins with; the port's again after a capture's replay). RAM, registers, counts and
    // timing results are kept. For the driving thread.
    void TakeLevels(PinLevels levels);

    // Power-up state again; counters and timing results are kept. For the window's thread while no
    // command runs.
    void PowerCycle();
    // A module met already running: RAM blank, page, Y and start line 0, each display taken as on until
    // an on/off instruction reaches it; the timing results start afresh. times: how the steps to come
    // were timed, a capture's samples (StepTimes::OfSamples); with no time at all (a capture without a
    // sample rate) no timing rule is checked until ResetTimingChecks. For the driving thread.
    void AssumeRunning(StepTimes times);
    // Clears the timing counts and worst values and checks timing again, the steps timed exactly again as
    // the bus's own are; the window calls it before each command, while no command runs. The times of the
    // last edges are kept, as the pins themselves do not change.
    void ResetTimingChecks();

    // What the module drives on D0-D7 in each of `count` reads in a row with its pins at `pins` (R/W and E
    // high), from its state now (busy as of the last step); nothing in a read no controller answers (R/W or
    // E low, or no controller selected). Changes nothing. For the driving thread.
    std::vector<std::optional<std::uint8_t>> Answers(PinLevels pins, std::uint32_t count) const;
    // A module in a state nobody knows, for a check that must not count on it: every RAM byte and output
    // register `fill`, each display on or off, addresses and start line 0. For the driving thread.
    void PowerUpAs(std::uint8_t fill, bool displayOn);

    // Any thread, any time.
    ModuleSnapshot Snapshot() const;
    // Advances whenever the snapshot's image, registers, latch counts or timing results
    // change (not for each step), so a view can skip repainting. Any thread, cheap.
    std::uint64_t ChangeCount() const { return changeCount_.load(std::memory_order_acquire); }

  private:
    // What the selected controllers take as E falls; under mutex_.
    void FallingEdge(PinLevels latched, std::int64_t timestampNs);
    void RecordViolations(TimingChecker::Findings found, std::int64_t timestampNs);
    void ReadEnds(PinLevels latched);
    void MarkChanged() {
        changeCount_.store(changeCount_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

    // Driving thread only.
    PinLevels pins_ = IdleLevels;
    TimingChecker checker_;
    std::int64_t lastStepNs_ = 0;
    std::array<std::int64_t, 2> busyUntilNs_{};

    // Written by the driver alone, read by anyone.
    std::atomic<std::uint64_t> stepCount_{0};
    std::atomic<std::uint64_t> changeCount_{0};
    // Set while no command runs or by the driver itself, read by the driver.
    std::atomic<bool> timed_{true};

    // Guarded by mutex_.
    mutable std::mutex mutex_;
    std::array<ControllerState, 2> controllers_{};
    std::array<bool, 2> displayOnAssumed_{};
    std::array<std::uint8_t, 2> output_{};  // each controller's output register
    LatchCounts latched_;
    TimingReport timing_;
};

}  // namespace lcd
