// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Replays one run of the kernel check's trace through a fresh module model, as a module wired to the
// guest's port would have seen it.

#include <cstdint>
#include <vector>

#include "QemuTrace.h"
#include "Transactions.h"
#include "module/ModuleSnapshot.h"

namespace lcd {

// Far longer than any of the write cycle's minimum times, so no timing rule fires: the trace carries no
// times, and the guest's timing is the emulator's, not a port's.
inline constexpr std::int64_t ReplayWriteSpacingNs = 5'000;

struct RunReplay {
    std::uint64_t portWrites = 0;  // data and control writes of the run
    std::uint64_t wordHighByteWrites = 0;
    std::vector<Transaction> transactions;
    std::uint64_t unknownInstructions = 0;
    bool enableHighAtEnd = false;
    ModuleSnapshot module;
};

// A fresh module, its pins first brought to the levels the registers held at the marker without an edge
// the real module did not see: the data lines first, then D/I and the selects with E low, then E. The
// model powers up with E low, so this is at most a rising edge, which latches nothing.
RunReplay ReplayRun(const TraceRun& run);

}  // namespace lcd
