// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "BusTransactions.h"
#include "bus/PinListener.h"

namespace lcd::testing {

// Drives a listener's pins as the parallel port would, written as register writes (each one step), with
// a synthetic clock that advances a relaxed 5 us per write so that no timing rule is broken unless a test
// means to.
class ModuleDriver {
  public:
    explicit ModuleDriver(PinListener& listener) : listener_(listener) {}

    std::int64_t now = 0;
    std::int64_t step = 5000;

    void Control(std::uint16_t value) { Write({ControlRegister, value}); }
    void Data(std::uint16_t value) { Write({DataRegister, value}); }

    void Instruction(std::uint8_t byte, std::uint8_t select) { Send(InstructionWrites(byte, select)); }
    void DataByte(std::uint8_t byte, std::uint8_t select) { Send(DataWrites(byte, select)); }

    // Every page of the selected controllers written with zeros, Y and page left at 0.
    void ZeroRam(std::uint8_t select) {
        for (std::uint8_t page = 0; page < 8; ++page) {
            Instruction(static_cast<std::uint8_t>(0xB8 | page), select);
            Instruction(0x40, select);
            for (int y = 0; y < 64; ++y) {
                DataByte(0x00, select);
            }
        }
        Instruction(0xB8, select);
    }

    // The levels the registers give now.
    PinLevels Levels() const { return registers_.Levels(); }

  private:
    void Send(const std::vector<PortWrite>& transaction) {
        for (const PortWrite& write : transaction) {
            Write(write);
        }
    }

    void Write(const PortWrite& write) {
        LineGroup set = LineGroup::Data;
        const PinLevels levels = registers_.Write(write, set);
        listener_.PinsSet(levels, set, now);
        now += step;
    }

    PinListener& listener_;
    RegisterLevels registers_;
};

}  // namespace lcd::testing
