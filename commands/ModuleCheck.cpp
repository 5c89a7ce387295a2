// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleCheck.h"

#include "bus/ControllerAddressing.h"
#include "bus/DisplayBus.h"
#include "bus/Instructions.h"

namespace lcd {
namespace {

using Instruction::DisplayOff;
using Instruction::DisplayOn;
using Instruction::SetPage;
using Instruction::SetY;
constexpr std::uint8_t Columns = 64;
// Own values go to the addresses in an order of this stride (odd, so every address once): a Set Y that does
// not arrive leaves the byte where the last one ended, seldom its own place.
constexpr int ScrambleStep = 29;
// Bits 6, 3-0: never set in a status byte. Bit 7, busy, depends on when it is read.
constexpr std::uint8_t StatusCounts = 0x7F;

std::uint8_t FirstColumn(DisplayHalf half) {
    return half == DisplayHalf::Left ? 0 : Columns;
}

CheckRead Status(DisplayBus& bus, DisplayHalf half, bool on) {
    CheckRead read{on ? CheckRead::Kind::StatusOn : CheckRead::Kind::StatusOff, half};
    read.written = on ? 0x00 : 0x20;
    read.byte = bus.ReadLCDStatus(half);
    read.counts = StatusCounts;
    return read;
}

// Every page of the half read back from Y 0, with the values a whole module gives.
template <typename Expected>
void ReadBack(DisplayBus& bus, DisplayHalf half, CheckRead::Kind kind, Expected expected,
              std::vector<CheckRead>& reads) {
    for (std::uint8_t page = 0; page < DisplayPages; ++page) {
        bus.WriteLCDCommand(SetPage | page, half);
        bus.WriteLCDCommand(SetY, half);
        std::uint8_t bytes[Columns + 1] = {};
        bus.ReadLCDData(half, bytes, Columns + 1);
        reads.push_back(CheckRead{kind, half, page, 0, 0, bytes[0], 0});  // the dummy read
        for (std::uint8_t y = 0; y < Columns; ++y) {
            reads.push_back(CheckRead{kind, half, page, y, expected(page, y), bytes[y + 1]});
        }
    }
}

void CheckHalf(DisplayBus& bus, DisplayHalf half, std::vector<CheckRead>& reads) {
    bus.WriteLCDCommand(DisplayOff, half);
    reads.push_back(Status(bus, half, false));
    bus.WriteLCDCommand(DisplayOn, half);
    reads.push_back(Status(bus, half, true));
    for (const std::uint8_t pattern : CheckPatterns) {
        for (std::uint8_t page = 0; page < DisplayPages; ++page) {
            bus.WriteLCDCommand(SetPage | page, half);
            bus.WriteLCDCommand(SetY, half);
            bus.CurrentColumn = FirstColumn(half);
            const std::vector<std::uint8_t> bytes(Columns, pattern);
            bus.WriteLCDData(bytes.data(), Columns);
        }
        ReadBack(
            bus, half, CheckRead::Kind::Pattern, [pattern](std::uint8_t, std::uint8_t) { return pattern; },
            reads);
    }
    for (std::uint8_t page = 0; page < DisplayPages; ++page) {
        bus.WriteLCDCommand(SetPage | page, half);
        for (std::uint8_t k = 0; k < Columns; ++k) {
            const auto y = static_cast<std::uint8_t>((k * ScrambleStep + 7) % Columns);
            bus.WriteLCDCommand(SetY | y, half);
            bus.CurrentColumn = static_cast<std::uint8_t>(FirstColumn(half) + y);
            const std::uint8_t byte = OwnValue(page, y);
            bus.WriteLCDData(&byte, 1);
        }
    }
    ReadBack(bus, half, CheckRead::Kind::OwnValue, OwnValue, reads);
}

}  // namespace

std::uint8_t OwnValue(std::uint8_t page, std::uint8_t y) {
    const std::uint8_t column = (page & 0x04) != 0 ? static_cast<std::uint8_t>(~y) : y;
    return static_cast<std::uint8_t>((column & 0x3F) | (page & 0x03) << 6);
}

std::vector<CheckRead> RunModuleCheck(DisplayBus& bus) {
    std::vector<CheckRead> reads;
    CheckHalf(bus, DisplayHalf::Left, reads);
    CheckHalf(bus, DisplayHalf::Right, reads);
    ClearLCD(bus);
    LCDDisplayOn(bus);
    return reads;
}

}  // namespace lcd
