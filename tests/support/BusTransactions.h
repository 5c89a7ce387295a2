// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The two bus transactions, written out by hand once for every test and benchmark: the five register
// writes of an instruction and the four of a data byte, to the controllers a select chooses, as the
// parallel port makes them; and the wiring between that port's registers and the module's pins, written
// out again here so that a test's expectation never comes from the code under test.

#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

#include "bus/PinListener.h"

namespace lcd {

// "D=0xa5 E DI CS1", for a failing test's message.
inline std::ostream& operator<<(std::ostream& out, PinLevels levels) {
    out << "D=0x" << std::hex << static_cast<int>(levels.data) << std::dec;
    for (const auto& [line, name] :
         {std::pair{PinLevels::E, " E"}, std::pair{PinLevels::DI, " DI"}, std::pair{PinLevels::CS1, " CS1"},
          std::pair{PinLevels::CS2, " CS2"}, std::pair{PinLevels::RW, " RW"}}) {
        if (levels.High(line)) {
            out << name;
        }
    }
    return out;
}

}  // namespace lcd

namespace lcd::testing {

inline constexpr std::uint16_t DataRegister = 0x378;
inline constexpr std::uint16_t ControlRegister = 0x37A;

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

// The pins a control-register value drives: bits 0 (E), 1 (CS1) and 3 (D/I) are inverted at the
// connector, bit 2 (CS2) is not.
inline constexpr std::uint8_t LinesOf(std::uint8_t control) {
    return static_cast<std::uint8_t>(
        ((control & 0x01) ? 0 : PinLevels::E) | ((control & 0x08) ? 0 : PinLevels::DI) |
        ((control & 0x02) ? 0 : PinLevels::CS1) | ((control & 0x04) ? PinLevels::CS2 : 0));
}

// The control-register value that drives these pins, bits 4-7 clear.
inline constexpr std::uint8_t ControlValue(PinLevels levels) {
    return static_cast<std::uint8_t>(
        (levels.High(PinLevels::E) ? 0 : 0x01) | (levels.High(PinLevels::CS1) ? 0 : 0x02) |
        (levels.High(PinLevels::CS2) ? 0x04 : 0) | (levels.High(PinLevels::DI) ? 0 : 0x08));
}

// The registers as the port holds them, turned into the pins' levels as each write comes.
struct RegisterLevels {
    std::uint8_t control = 0x09;  // E low, an instruction to the left controller
    std::uint8_t data = 0x00;

    // The levels after a write, and which lines it set.
    PinLevels Write(const PortWrite& write, LineGroup& set) {
        const auto byte = static_cast<std::uint8_t>(write.value & 0xFF);
        (write.address == DataRegister ? data : control) = byte;
        set = write.address == DataRegister ? LineGroup::Data : LineGroup::Control;
        return Levels();
    }
    PinLevels Levels() const { return PinLevels{data, LinesOf(control)}; }
};

// Feeds register writes to something that follows the pins, as the parallel port drives them: each write
// one step, from the idle levels on.
class RegisterFeed {
  public:
    explicit RegisterFeed(PinListener& listener) : listener_(listener) {}

    void Write(std::uint16_t address, std::uint16_t value, std::int64_t timestampNs) {
        LineGroup set = LineGroup::Data;
        const PinLevels levels = registers_.Write(PortWrite{address, value}, set);
        listener_.PinsSet(levels, set, timestampNs);
    }
    void Write(const PortWrite& write, std::int64_t timestampNs) {
        Write(write.address, write.value, timestampNs);
    }
    PinLevels Levels() const { return registers_.Levels(); }

  private:
    PinListener& listener_;
    RegisterLevels registers_;
};

inline void Append(std::vector<PortWrite>& to, const std::vector<PortWrite>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

}  // namespace lcd::testing
