// SPDX-License-Identifier: GPL-3.0-or-later
#include "WiringCheck.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string_view>

#include "bus/ControllerAddressing.h"
#include "bus/DisplayBus.h"
#include "bus/Instructions.h"
#include "bus/StopSignal.h"
#include "text/TextOutput.h"

namespace lcd {
namespace {

using Instruction::DisplayOn;
using Instruction::SetStartLine;

void DataByte(DisplayBus& bus, std::uint8_t byte) {
    bus.WriteLCDData(&byte, 1);
}

void TextAt(DisplayBus& bus, std::uint8_t column, std::uint8_t page, std::string_view text) {
    SetLCDPage(bus, page);
    SetLCDColumn(bus, column);
    PrintLCDText(bus, text);
}

// Gets the display on through as many faults as can be: a display that stays dark tells nothing apart.
void SwitchOn(DisplayBus& bus) {
    // A data line of d0-d5 swapped with d6 or d7 bends 0x3F into something else, so 0x3F is also sent
    // bent the other way for each such pair. Through the right wires each of these is only a Y address,
    // a page or a byte no controller knows, all undone below.
    for (int low = 0; low <= 5; ++low) {
        for (int high = 6; high <= 7; ++high) {
            const auto bent = static_cast<std::uint8_t>(DisplayOn ^ (1u << low) ^ (1u << high));
            bus.WriteLCDCommand(bent, DisplayHalf::Left);
            bus.WriteLCDCommand(bent, DisplayHalf::Right);
        }
    }
    // With E and D/I swapped, E rises with a data write and falls with the next instruction, which
    // then takes the data byte as an instruction: 0x3F to each half in turn.
    SetLCDColumn(bus, 0);
    DataByte(bus, DisplayOn);
    bus.WriteLCDCommand(DisplayOn, DisplayHalf::Left);
    SetLCDColumn(bus, ControllerColumns);
    DataByte(bus, DisplayOn);
    bus.WriteLCDCommand(DisplayOn, DisplayHalf::Right);

    LCDDisplayOn(bus);
    ClearLCD(bus);
    TextAt(bus, 0, 0, "LEFT");
    TextAt(bus, ControllerColumns, 0, "RIGHT");
}

// Step k, one dot high, lies on row k of every page, 16 columns wide: data line k alone lights it.
void DataLines(DisplayBus& bus) {
    PageBuffer steps{};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::size_t column = i % DisplayColumns;
        steps[i] = static_cast<std::uint8_t>(1u << (column / 16));
    }
    WriteLCDPages(bus, steps);
}

void BothHalves(DisplayBus& bus) {
    ClearLCD(bus);
    TextAt(bus, 0, 0, "TOP");
    TextAt(bus, ControllerColumns, 0, "TOP");
    bus.WriteLCDCommand(SetStartLine | 32, DisplayHalf::Both);
}

constexpr std::array<WiringCheckStep, 3> Steps{{
    {"Halves", "LEFT at the top of the left half, RIGHT at the top of the right half, nothing else lit",
     &SwitchOn},
    {"Data lines",
     "in every page eight steps falling from left to right, each 16 dots wide and one dot high: step N "
     "is data line N. A missing step: that line is stuck low; a line across the whole width: stuck high; "
     "two steps exchanged: those two lines are swapped",
     &DataLines},
    {"Both halves at once",
     "TOP in each half, in the middle of the screen: written on the top page, then moved down by one "
     "instruction that reaches both controllers at once",
     &BothHalves},
}};

}  // namespace

std::span<const WiringCheckStep> WiringCheckSteps() {
    return Steps;
}

void RunWiringCheck(DisplayBus& bus, const std::function<void(std::size_t step)>& shown) {
    for (std::size_t i = 0; i < Steps.size(); ++i) {
        Steps[i].draw(bus);
        shown(i);
    }
}

void NextStep::Allow() {
    {
        std::lock_guard lock(mutex_);
        allowed_ = true;
    }
    wake_.notify_all();
}

void NextStep::Wait(const StopSignal& stop) {
    // The stop signal has a wake-up of its own that this wait cannot share, so the wait looks at it a
    // few times a second: a person does not notice the 20 ms.
    constexpr std::chrono::milliseconds StopPoll{20};
    std::unique_lock lock(mutex_);
    waiting_ = true;
    while (!allowed_) {
        if (stop.IsRequested()) {
            waiting_ = false;
            throw CommandStopped();
        }
        wake_.wait_for(lock, StopPoll);
    }
    allowed_ = false;
    waiting_ = false;
}

bool NextStep::Waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

}  // namespace lcd
