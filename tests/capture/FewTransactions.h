// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "HandCapture.h"
#include "module/ModuleSnapshot.h"

namespace lcd::testing {

// Eight transactions, each a relaxed write cycle 1000 ns after the one before.
inline HandCapture FewTransactions(WireNames names = ModuleWireNames) {
    HandCapture capture({}, std::move(names));
    capture
        .Cycle(1000, false, true, false, 0x3F)   // display on, left
        .Cycle(2000, false, true, false, 0xBA)   // page 2, left
        .Cycle(3000, false, true, false, 0x45)   // Y 5, left
        .Cycle(4000, true, true, false, 0xA5)    // data, left: page 2, Y 5
        .Cycle(5000, true, false, true, 0x81)    // data, right: page 0, Y 0
        .Cycle(6000, false, false, true, 0xC8)   // start line 8, right
        .Cycle(7000, true, true, true, 0x18)     // data to both: left page 2 Y 6, right page 0 Y 1
        .Cycle(8000, true, false, false, 0xFF);  // data to neither
    return capture;
}

// What FewTransactions leaves in the module, worked out by hand.
inline void ExpectFewTransactionsLatched(const ModuleSnapshot& module) {
    std::array<std::uint8_t, 512> leftRam{};
    leftRam[2 * 64 + 5] = 0xA5;
    leftRam[2 * 64 + 6] = 0x18;
    std::array<std::uint8_t, 512> rightRam{};
    rightRam[0] = 0x81;
    rightRam[1] = 0x18;
    EXPECT_EQ(module.controllers[0], (ControllerState{true, 2, 7, 0, leftRam}));
    EXPECT_EQ(module.controllers[1], (ControllerState{true, 0, 2, 8, rightRam}));
    EXPECT_EQ(module.displayOnAssumed, (std::array<bool, 2>{false, true}));
}

inline constexpr LatchCounts FewTransactionsCounts{1, 1, 1, 1, 0, 3};

}  // namespace lcd::testing
