// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

#include "bus/PageBuffer.h"
#include "module/ControllerState.h"
#include "module/TimingChecks.h"

namespace lcd {

// The bus transactions the controllers took since program start, by what they were. A transaction that
// reaches both controllers counts once; one that reaches neither is no transaction.
struct LatchCounts {
    std::uint64_t displayOnOff = 0;
    std::uint64_t setY = 0;
    std::uint64_t setPage = 0;
    std::uint64_t startLine = 0;
    std::uint64_t unknownInstructions = 0;
    std::uint64_t dataBytes = 0;
    std::uint64_t reads = 0;  // of the status or of display data

    std::uint64_t& Instructions(InstructionKind kind);
    friend bool operator==(const LatchCounts&, const LatchCounts&) = default;
};

// A consistent copy of the module, taken at one moment, for a view on another thread.
struct ModuleSnapshot {
    std::array<ControllerState, 2> controllers{};  // [0] left (CS1), [1] right (CS2)
    // True for a controller powered up as a capture starts that no display on/off instruction has reached
    // since: its display is taken as on, as a capture usually begins after the display was switched on.
    std::array<bool, 2> displayOnAssumed{};
    std::uint64_t stepCount = 0;  // the pins' steps seen since program start
    LatchCounts latched;
    std::uint64_t changeCount = 0;
    TimingReport timing;

    // The visible image, x 0-127, y 0-63: a controller that is off shows nothing, and screen row y of a
    // half shows RAM line (start line + y) mod 64. Outside the screen nothing is lit.
    bool PixelOn(int x, int y) const;
    // The same visible image in the display's page layout, as a picture to save or send again.
    PageBuffer VisiblePages() const;
    // Both controllers switched off: the display shows nothing, whatever their RAM holds.
    bool DisplayOff() const { return !controllers[0].displayOn && !controllers[1].displayOn; }
};

}  // namespace lcd
