// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The wires between the port and the module, correct or with one fault, as the module's pins see them.
//
// Each fault is modelled at the pins, not on the picture: the register values pass through the faulty
// wiring and the controllers then do with the resulting levels whatever they always do. So a stuck data
// line also bends the instructions, swapped selects also send the Y address to the other half, and
// swapped E and D/I latch at another moment altogether.
//
// An open input of the module's CMOS controllers floats; it may settle at either level, so an open line
// is one of the two stuck faults. An open chip select or E reads as inactive (low).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bus/PinLevels.h"

namespace lcd {

enum class FaultKind : std::uint8_t {
    None,
    DataLow,      // data line `line` held low
    DataHigh,     // data line `line` held high
    DataSwapped,  // data lines `line` and `other` exchanged, line < other
    CsSwapped,    // port pin 14 reaches CS2, pin 16 reaches CS1
    CsActiveLow,  // the module's selects are CS1B / CS2B: low selects
    Cs1Open,      // the left controller is never selected
    Cs2Open,      // the right controller is never selected
    EOpen,        // E never rises: nothing latches
    DiStuckLow,   // every write is an instruction
    DiStuckHigh,  // every write is data
    EDiSwapped,   // port pin 1 reaches D/I, pin 17 reaches E
};

struct WiringFault {
    FaultKind kind = FaultKind::None;
    std::uint8_t line = 0;
    std::uint8_t other = 0;

    friend bool operator==(const WiringFault&, const WiringFault&) = default;
};

inline constexpr WiringFault CorrectWiring{};

// The levels the module's pins take through the wiring when the port side drives `sent`.
PinLevels Wired(WiringFault fault, PinLevels sent);

// Every single fault, once each, data lines first: d0-low, d0-high, ... d7-high, the swapped pairs d0-d1
// ... d6-d7, then the control lines. The correct wiring is not among them.
const std::vector<WiringFault>& AllFaults();

// "none", "d3-low", "d2-d5", "cs-swapped", ...
std::string FaultName(WiringFault fault);
// Accepts every name FaultName gives, and a swapped pair in either order ("d5-d2"); nullopt otherwise.
std::optional<WiringFault> ParseFault(std::string_view name);
// One line naming the wire and what to check: "data line 3 (pin 5 of the port, DB3 of the module) is
// open or shorted to ground".
std::string FaultAdvice(WiringFault fault);

}  // namespace lcd
