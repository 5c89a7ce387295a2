// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "module/ModuleSnapshot.h"

namespace lcd::testing {

// What a controller's registers should hold after a bus sequence, written out by hand.
struct Registers {
    bool displayOn;
    std::uint8_t page;
    std::uint8_t y;
    std::uint8_t startLine;
};

// A RAM byte the sequence should have written; every other byte keeps its power-up value.
struct RamCell {
    int controller;  // 0 left, 1 right
    int page;
    int y;
    std::uint8_t byte;
};

// Checks both controllers against the hand-written registers and RAM cells, so a write that lands in the
// wrong half, page or column fails as surely as a missing one.
inline void ExpectControllers(const ModuleSnapshot& before, const ModuleSnapshot& after,
                              const Registers& left, const Registers& right,
                              const std::vector<RamCell>& written, std::uint64_t unknownInstructions) {
    const Registers expected[2] = {left, right};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "left" : "right");
        const ControllerState& state = after.controllers[static_cast<std::size_t>(i)];
        EXPECT_EQ(state.displayOn, expected[i].displayOn);
        EXPECT_EQ(state.page, expected[i].page);
        EXPECT_EQ(state.y, expected[i].y);
        EXPECT_EQ(state.startLine, expected[i].startLine);
        auto ram = before.controllers[static_cast<std::size_t>(i)].ram;
        for (const RamCell& cell : written) {
            if (cell.controller == i) {
                ram[static_cast<std::size_t>(cell.page * 64 + cell.y)] = cell.byte;
            }
        }
        EXPECT_EQ(state.ram, ram);
    }
    EXPECT_EQ(after.latched.unknownInstructions, unknownInstructions);
}

}  // namespace lcd::testing
