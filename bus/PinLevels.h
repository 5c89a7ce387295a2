// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace lcd {

// What the module's pins carry at one moment: the data lines and the control lines, as levels at the
// module (high is 1), whatever drives them.
struct PinLevels {
    // The control lines, as bits of `lines`.
    static constexpr std::uint8_t E = 0x01;    // enable: the controllers latch on its falling edge
    static constexpr std::uint8_t DI = 0x02;   // D/I (RS): high for data, low for an instruction
    static constexpr std::uint8_t CS1 = 0x04;  // selects the left controller, columns 0-63
    static constexpr std::uint8_t CS2 = 0x08;  // selects the right controller, columns 64-127
    static constexpr std::uint8_t RW = 0x10;   // high: the module drives D0-D7 (a read); low: a write
    static constexpr std::uint8_t Selects = CS1 | CS2;

    std::uint8_t data = 0;   // D0-D7, bit n on Dn
    std::uint8_t lines = 0;  // the control lines above

    constexpr bool High(std::uint8_t line) const { return (lines & line) != 0; }
    constexpr PinLevels With(std::uint8_t line, bool high) const {
        return {data, static_cast<std::uint8_t>(high ? lines | line : lines & ~line)};
    }
    constexpr PinLevels WithData(std::uint8_t byte) const { return {byte, lines}; }
    friend constexpr bool operator==(PinLevels, PinLevels) = default;
};

// Which lines a step sets, to new levels or to those they had: the data lines (D0-D7), the control lines
// (E, D/I, the selects, R/W), or both at once (a logic analyser's sample in which both changed).
enum class LineGroup : std::uint8_t { Data = 1, Control = 2, Both = 3 };

// The levels the bus leaves behind after an instruction, and what the pins are taken to carry before
// anything drove them: E low, an instruction to the left controller, the data lines low.
inline constexpr PinLevels IdleLevels{0x00, PinLevels::CS1};

}  // namespace lcd
