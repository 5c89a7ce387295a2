#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "commands/Commands.h"

namespace lcd {

// One command with everything it reads, taken when a person asked for it: the window snapshots its
// controls into one, lcdctl its arguments.
struct CommandRequest {
    CommandKind kind = CommandKind::InitializeLCD;
    // Write Text: the lines for the eight pages (UTF-8), and the font.
    std::vector<std::string> lines{};
    bool smallFont = false;
    // Show BMP: the bitmap file.
    std::string file{};
    // Test: the pause after each step. Wiring check: how long each picture stays, unless untilNext.
    std::chrono::milliseconds pause = TestStepPause;
    // Wiring check: each picture stays until the person asks for the next (Session::AllowNextStep).
    bool untilNext = false;

    friend bool operator==(const CommandRequest&, const CommandRequest&) = default;
};

}  // namespace lcd
