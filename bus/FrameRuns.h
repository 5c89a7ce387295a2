// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "bus/PageBuffer.h"

namespace lcd {

// The bytes a frame changes from the one before, as the runs the delta sender sends them in, so that what a
// play sends and what a compressed C array holds for firmware are the same runs.
//
// An instruction costs five port writes and a data byte four, so a gap of one unchanged byte inside a run is
// sent rather than paying for another Set Y; a longer gap starts a new run. A run never crosses from one
// controller's half into the other's.

inline constexpr int InstructionCost = 5;
inline constexpr int DataByteCost = 4;

// Sending a gap of unchanged bytes is cheaper than a Set Y to jump over them: with these costs, a gap of one.
constexpr bool CheaperToSendThrough(int gap) {
    return gap * DataByteCost < InstructionCost;
}

// A run of bytes: `count` columns from display column `first` (0-127) on one page, within one half.
struct ChangedRun {
    int page = 0;
    int first = 0;
    int count = 0;

    friend bool operator==(const ChangedRun&, const ChangedRun&) = default;
};

// The runs of `now` that differ from `before`, page by page from page 0, the left half before the right,
// each half from its left.
std::vector<ChangedRun> ChangedRuns(const PageBuffer& before, const PageBuffer& now);

}  // namespace lcd
