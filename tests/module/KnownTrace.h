// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A short recording whose file changes are written out by hand, shared by the tests of our VCD writer
// and those that open its file with other programs.

#include <algorithm>
#include <vector>

#include "BusTransactions.h"
#include "VcdReader.h"
#include "module/BusRecorder.h"

namespace lcd::testing {

inline std::vector<VcdChange> Sorted(std::vector<VcdChange> changes) {
    std::sort(changes.begin(), changes.end());
    return changes;
}

// A data byte to the left controller, then a switch to an instruction for the right one with a new
// byte at the same moment. Time 0 of the file lies 1000 ns before the first write.
inline void RecordKnownSequence(RegisterFeed& feed) {
    feed.Write(ControlRegister, 0x01, 1'000'000);
    feed.Write(DataRegister, 0xA5, 1'000'500);
    feed.Write(ControlRegister, 0x00, 1'001'000);
    feed.Write(ControlRegister, 0x01, 1'001'600);
    feed.Write(DataRegister, 0xA5, 1'001'700);  // same level: no change in the file
    feed.Write(ControlRegister, 0x0F, 1'002'000);
    feed.Write(DataRegister, 0x5A, 1'002'000);
}

inline const std::vector<VcdChange> KnownSequenceChanges = {
    // Before the first write: the port's idle state, an instruction to the left controller.
    {0, "D0", 0},    {0, "D1", 0},    {0, "D2", 0},     {0, "D3", 0},     {0, "D4", 0},    {0, "D5", 0},
    {0, "D6", 0},    {0, "D7", 0},    {0, "E", 0},      {0, "DI", 0},     {0, "CS1", 1},   {0, "CS2", 0},
    {1000, "DI", 1}, {1500, "D0", 1}, {1500, "D2", 1},  {1500, "D5", 1},  {1500, "D7", 1}, {2000, "E", 1},
    {2600, "E", 0},  {3000, "DI", 0}, {3000, "CS1", 0}, {3000, "CS2", 1}, {3000, "D0", 0}, {3000, "D1", 1},
    {3000, "D2", 0}, {3000, "D3", 1}, {3000, "D4", 1},  {3000, "D5", 0},  {3000, "D6", 1}, {3000, "D7", 0},
};

}  // namespace lcd::testing
