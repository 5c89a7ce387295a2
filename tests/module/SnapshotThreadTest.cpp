// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

#include "ModuleDriver.h"
#include "module/ModuleModel.h"

namespace lcd::testing {
namespace {

// The writer fills page 0 of the left controller pass after pass, every byte of pass k holding k (mod
// 256; the zeroed RAM is pass 0). A snapshot taken on another thread must show a state between two
// edges: bytes before Y hold the current pass, bytes from Y on the one before, and the change count
// never goes back. The writer keeps writing from before the first snapshot until the reader has taken
// enough snapshots that each saw writes made since the one before, most of them in the middle of a pass,
// so the two threads really overlap however the machine schedules them.
TEST(SnapshotFromAnotherThread, AlwaysShowsAStateBetweenTwoEdges) {
    constexpr int FreshWanted = 40;    // snapshots that each saw writes made since the one before
    constexpr int MidPassWanted = 20;  // of those, taken with Y inside a pass
    ModuleModel model;
    ModuleDriver driver(model);
    driver.ZeroRam(Left);
    std::latch writing(1);
    std::atomic<bool> enough{false};
    std::thread writer([&] {
        for (int pass = 1; !enough; ++pass) {
            for (int y = 0; y < 64; ++y) {
                driver.DataByte(static_cast<std::uint8_t>(pass), Left);
                if (pass == 1 && y == 0) {
                    writing.count_down();
                }
            }
        }
    });

    writing.wait();
    std::uint64_t lastChange = model.Snapshot().changeCount;
    int inconsistent = 0;
    int fresh = 0;
    int midPass = 0;
    while (fresh < FreshWanted || midPass < MidPassWanted) {
        const ModuleSnapshot snapshot = model.Snapshot();
        EXPECT_GE(snapshot.changeCount, lastChange);
        if (snapshot.changeCount == lastChange) {
            continue;
        }
        lastChange = snapshot.changeCount;
        const ControllerState& left = snapshot.controllers[0];
        const int current = left.ram[0];
        const int previous = (current + 255) % 256;
        for (int y = 0; y < 64; ++y) {
            const int expected = left.y == 0 || y < left.y ? current : previous;
            inconsistent += left.ram[static_cast<std::size_t>(y)] == expected ? 0 : 1;
        }
        ++fresh;
        midPass += left.y == 0 ? 0 : 1;
    }
    enough = true;
    writer.join();
    EXPECT_EQ(inconsistent, 0) << "over " << fresh << " snapshots, " << midPass << " in the middle of a pass";
}

}  // namespace
}  // namespace lcd::testing
