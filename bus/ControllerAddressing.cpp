// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControllerAddressing.h"

#include "DisplayBus.h"
#include "Instructions.h"

namespace lcd {
namespace {

using Instruction::DisplayOn;
using Instruction::SetPage;
using Instruction::SetStartLine;
using Instruction::SetY;

// Left controller first, then right.
void ToBoth(DisplayBus& bus, std::uint8_t instruction) {
    bus.WriteLCDCommand(instruction, DisplayHalf::Left);
    bus.WriteLCDCommand(instruction, DisplayHalf::Right);
}

// Each page is addressed, then the column is reset to 0, then one single-byte data write is made
// per column. WriteLCDData advances CurrentColumn and switches halves by itself. byteAt receives
// page * DisplayColumns + column.
template <typename ByteAt>
void WriteEveryPage(DisplayBus& bus, ByteAt byteAt) {
    for (std::uint8_t page = 0; page < DisplayPages; ++page) {
        SetLCDPage(bus, page);
        SetLCDColumn(bus, 0);
        for (int column = 0; column < DisplayColumns; ++column) {
            const std::uint8_t byte = byteAt(page * DisplayColumns + column);
            bus.WriteLCDData(&byte, 1);
        }
    }
}

}  // namespace

void LCDDisplayOn(DisplayBus& bus) {
    ToBoth(bus, DisplayOn);
}

void SetLCDColumn(DisplayBus& bus, std::uint8_t x) {
    bus.CurrentColumn = x;
    // In the right half the left controller is parked at its last column, 0x3F. Example: x = 70
    // gives left 63 and right 6.
    if (x < ControllerColumns) {
        bus.WriteLCDCommand(SetY | (x & 0x3F), DisplayHalf::Left);
        bus.WriteLCDCommand(SetY, DisplayHalf::Right);
    } else {
        bus.WriteLCDCommand(SetY | 0x3F, DisplayHalf::Left);
        bus.WriteLCDCommand(SetY | ((x - ControllerColumns) & 0x3F), DisplayHalf::Right);
    }
}

void SetLCDPage(DisplayBus& bus, std::uint8_t page) {
    // The page is not masked, so a value above 7 sets other bits of the instruction.
    ToBoth(bus, SetPage | page);
}

void SetLCDStartLine(DisplayBus& bus, std::uint8_t line) {
    ToBoth(bus, SetStartLine | (line & 0x3F));
}

void ClearLCD(DisplayBus& bus) {
    SetLCDStartLine(bus, 0);
    WriteEveryPage(bus, [](int) { return std::uint8_t{0}; });
}

void WriteLCDPages(DisplayBus& bus, const PageBuffer& buffer) {
    WriteEveryPage(bus, [&buffer](int index) { return buffer[static_cast<std::size_t>(index)]; });
}

}  // namespace lcd
