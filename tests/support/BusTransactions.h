// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The two bus transactions, written out by hand once for every test and benchmark: the five register
// writes of an instruction and the four of a data byte, to the controllers a select chooses.

#include <cstdint>
#include <ostream>
#include <vector>

#include "port/PortRegisters.h"

namespace lcd::testing {

// Control-register bases choosing the controllers: bit 1 = 0 selects the left one, bit 2 = 1 the right.
inline constexpr std::uint8_t Left = 0x00;
inline constexpr std::uint8_t Right = 0x06;
inline constexpr std::uint8_t Both = 0x04;
inline constexpr std::uint8_t Neither = 0x02;

struct PortWrite {
    std::uint16_t address;
    std::uint16_t value;
    bool operator==(const PortWrite&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const PortWrite& write) {
    return out << (write.address == ControlRegister ? "control "
                   : write.address == DataRegister  ? "data "
                                                    : "?? ")
               << std::hex << "0x" << write.value << std::dec;
}

inline PortWrite Control(std::uint16_t value) {
    return {ControlRegister, value};
}
inline PortWrite Data(std::uint16_t value) {
    return {DataRegister, value};
}

// Control bit 0 is inverted at the connector, so 1 holds E low, and so is bit 3, so 1 puts D/I low. An
// instruction: the select and D/I low while E stays low (0x09), the byte on the data lines, E rises, E
// falls (the controllers latch), the data lines clear.
inline std::vector<PortWrite> InstructionWrites(std::uint8_t value, std::uint8_t select) {
    return {Control(select | 0x09), Data(value), Control(select | 0x08), Control(select | 0x09), Data(0x00)};
}
// A data byte: the same with D/I high (0x01), and the data lines left as they are.
inline std::vector<PortWrite> DataWrites(std::uint8_t value, std::uint8_t select) {
    return {Control(select | 0x01), Data(value), Control(select | 0x00), Control(select | 0x01)};
}

inline void Append(std::vector<PortWrite>& to, const std::vector<PortWrite>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

}  // namespace lcd::testing
