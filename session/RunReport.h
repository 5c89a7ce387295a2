#pragma once

#include <cstdint>
#include <string>

#include "commands/Commands.h"

namespace lcd {

enum class RunOutcome { Done, Stopped, Failed };

// How a command ended and what the virtual module made of it: the same for the window's status line and
// for lcdctl's messages.
struct RunReport {
    CommandKind command = CommandKind::InitializeLCD;
    RunOutcome outcome = RunOutcome::Done;
    std::string error;             // why it failed; empty unless it did
    std::uint64_t portWrites = 0;  // made by this command
    std::string timingVerdict;     // the timing limits broken since the recording began; empty when none
    bool traceOverflowed = false;  // the bus recorder reached its memory limit
};

}  // namespace lcd
