// SPDX-License-Identifier: GPL-3.0-or-later
// The display bus through the parallel port, as the kernel sees it: every step one register write, the
// registers and their values exactly those the wiring asks for.

#include <linux/parport.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BusSequences.h"
#include "FakeKernel.h"
#include "SteppingCounter.h"
#include "bus/ControllerAddressing.h"
#include "bus/DelaySource.h"
#include "bus/DisplayBus.h"
#include "bus/StopSignal.h"
#include "port/TDLPortIO.h"

namespace lcd::testing {
namespace {

class ParallelPortTest : public ::testing::Test {
  protected:
    ParallelPortTest() {
        port.OpenDriver();
        // What the kernel logged up to the first step: the device's opening and the port's idle state.
        opening = calls.log.size();
    }

    // The register writes the kernel took since the port opened, as the hand-written sequences spell them.
    std::vector<PortWrite> Written() const {
        std::vector<PortWrite> writes;
        for (std::size_t i = opening; i < calls.log.size(); ++i) {
            const std::string& entry = calls.log[i];
            const bool data = entry.starts_with("data ");
            const auto value = static_cast<std::uint16_t>(std::stoi(entry.substr(entry.find(' ') + 1)));
            writes.push_back(data ? Data(value) : Control(value));
        }
        return writes;
    }

    FakeKernel calls;
    TDLPortIO port{calls};
    std::size_t opening = 0;
    FixedDelayText delay{"0"};
    StopSignal stop;
    SteppingCounter counter{250};
    DisplayBus bus{port, delay, stop, counter};
};

TEST_F(ParallelPortTest, OpensOnTheKernelsDevice) {
    ASSERT_TRUE(port.ActiveHW());
    EXPECT_EQ(calls.log, (std::vector<std::string>{"open /dev/parport0", "claim 3",
                                                   "mode " + std::to_string(IEEE1284_MODE_COMPAT), "data 0",
                                                   "control 10", "control 11", "control 9"}));
}

TEST_F(ParallelPortTest, AnInstructionIsFiveRegisterWritesEndingWithDataZero) {
    bus.WriteLCDCommand(0xB8, DisplayHalf::Right);
    bus.WriteLCDCommand(0xB8, DisplayHalf::Left);
    EXPECT_EQ(Written(),
              (std::vector<PortWrite>{Control(0x0F), Data(0xB8), Control(0x0E), Control(0x0F), Data(0x00),
                                      Control(0x09), Data(0xB8), Control(0x08), Control(0x09), Data(0x00)}));
}

TEST_F(ParallelPortTest, ADataByteIsFourRegisterWritesToTheControllerOwningTheColumn) {
    const std::uint8_t byte = 0x55;
    bus.CurrentColumn = 70;
    bus.WriteLCDData(&byte, 1);
    bus.CurrentColumn = 5;
    bus.WriteLCDData(&byte, 1);
    EXPECT_EQ(Written(), (std::vector<PortWrite>{Control(0x07), Data(0x55), Control(0x06), Control(0x07),
                                                 Control(0x01), Data(0x55), Control(0x00), Control(0x01)}));
}

TEST_F(ParallelPortTest, AWholeCommandWritesEveryRegisterWriteInOrderEvenThoseThatChangeNoLevel) {
    // Clear writes control 0x09 before each instruction to the left controller, and the data register
    // with the 0x00 it already holds: each is a write of its own all the same.
    ClearLCD(bus);
    EXPECT_EQ(Written(), Flatten(WholeScreen(PageBuffer{}, true)));
}

TEST_F(ParallelPortTest, BothControllersAtOnceSelectBoth) {
    bus.WriteLCDCommand(0xC0 | 32, DisplayHalf::Both);
    EXPECT_EQ(Written(), InstructionWrites(0xC0 | 32, Both));
}

}  // namespace
}  // namespace lcd::testing
