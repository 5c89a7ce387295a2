// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "SimulatedBoard.h"
#include "port/BridgeChannel.h"

namespace lcd::testing {
namespace {

using namespace std::chrono_literals;

TEST(BridgeBoard, Smoke) {
    SimulatedBoard board(LCD_BRIDGE_FIRMWARE);
    bridge::BridgeChannel channel(board);
    const bridge::Greeting greeting = channel.Connect();
    EXPECT_EQ(greeting.version, 1);
    EXPECT_EQ(greeting.credits, 1023);
    board.ClearChanges();
    bridge::Encoder encoder(greeting.held);
    const std::uint8_t bytes[] = {0x3F, 0x00};
    const bridge::Instruction on[] = {{bridge::LineCS1, 0x3F}};
    channel.Send(bridge::EncodeInstructions(on));
    channel.Finish(100ms);
    for (const auto& change : board.LevelsAfterChanges()) {
        std::printf("%llu data %02x lines %02x\n", (unsigned long long)change.cycle, change.levels.data,
                    change.levels.lines);
    }
    EXPECT_EQ(board.Overruns(), 0u);
}

}  // namespace
}  // namespace lcd::testing
