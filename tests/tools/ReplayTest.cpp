// SPDX-License-Identifier: GPL-3.0-or-later
#include "replay/Replay.h"

#include <gtest/gtest.h>

namespace lcd {
namespace {

using List = std::vector<Transaction>;

// What the kernel's parallel-port driver leaves after claiming: data 0x04, control 0x0c (E high, both
// halves selected, an instruction).
constexpr std::uint8_t ClaimedData = 0x04;
constexpr std::uint8_t ClaimedControl = 0x0c;

TEST(Replay, AFirstControlWriteWithELowLatchesWhatTheDriverLeftOnTheDataLines) {
    const TraceRun run{1, ClaimedData, ClaimedControl, {{ControlOffset, 0x0d}}};
    const RunReplay replay = ReplayRun(run);
    EXPECT_EQ(replay.portWrites, 1u);
    EXPECT_EQ(replay.transactions, (List{{true, true, false, 0x04}}));
    EXPECT_EQ(replay.unknownInstructions, 1u);
    EXPECT_FALSE(replay.enableHighAtEnd);
}

TEST(Replay, ASettledOpeningLatchesNothingAndTheCommandReachesTheRam) {
    const TraceRun run{2,
                       ClaimedData,
                       ClaimedControl,
                       {
                           {ControlOffset, 0x0a},  // nothing selected, E still high
                           {ControlOffset, 0x0b},  // E falls with nothing selected
                           {DataOffset, 0x3f},     // display on
                           {ControlOffset, 0x0d},  // both halves, instruction, E low
                           {ControlOffset, 0x0c},
                           {ControlOffset, 0x0d},
                           {DataOffset, 0xff},     // one column byte
                           {ControlOffset, 0x01},  // left, data
                           {ControlOffset, 0x00},
                           {ControlOffset, 0x01},
                       }};
    const RunReplay replay = ReplayRun(run);
    EXPECT_EQ(replay.portWrites, 10u);
    EXPECT_EQ(replay.transactions, (List{{true, true, false, 0x3f}, {true, false, true, 0xff}}));
    EXPECT_EQ(replay.unknownInstructions, 0u);
    EXPECT_FALSE(replay.enableHighAtEnd);
    // Page 0, Y 0 of the left half (the model powers up with page, Y and start line 0).
    EXPECT_EQ(replay.module.controllers[0].ram[0], 0xff);
    EXPECT_EQ(replay.module.controllers[0].y, 1);
    EXPECT_TRUE(replay.module.controllers[0].displayOn);
    EXPECT_TRUE(replay.module.controllers[1].displayOn);
    for (int y = 0; y < 8; ++y) {
        EXPECT_TRUE(replay.module.PixelOn(0, y)) << y;
    }
}

TEST(Replay, BringingThePinsToTheMarkerLevelsMakesNoEdge) {
    // E low, both halves, an instruction byte on the lines: the model's own power-up levels differ, but
    // reaching these must not latch anything.
    const std::uint8_t controls[] = {0x0d, 0x0c, 0x01, 0x00, 0x0b};
    for (const std::uint8_t control : controls) {
        const RunReplay replay = ReplayRun(TraceRun{1, 0x3f, control, {}});
        EXPECT_TRUE(replay.transactions.empty()) << int{control};
        EXPECT_EQ(replay.portWrites, 0u);
        EXPECT_EQ(replay.module.timing.AnyViolation(), false);
        EXPECT_FALSE(replay.module.controllers[0].displayOn) << int{control};
        EXPECT_EQ(replay.enableHighAtEnd, (control & 0x01) == 0) << int{control};
    }
}

TEST(Replay, ReportsEHighWhenARunStopsMidTransaction) {
    const RunReplay replay = ReplayRun(TraceRun{1, 0x00, 0x0b, {{DataOffset, 0x40}, {ControlOffset, 0x0c}}});
    EXPECT_TRUE(replay.enableHighAtEnd);
    EXPECT_TRUE(replay.transactions.empty());
}

}  // namespace
}  // namespace lcd
