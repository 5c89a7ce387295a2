// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <string_view>
#include "capture/CaptureReplay.h"
#include "session/ModuleVerdict.h"

namespace lcd {

enum class RunOutcome { Done, Stopped, Failed };

// What a play did, stopped or not: the same for the window and lcdctl.
struct PlayReport {
    std::uint64_t framesSent = 0;
    std::uint64_t framesDropped = 0;  // skipped because their time had passed
    double seconds = 0;               // from the first frame to the play's end
    double portWritesPerFrame = 0;    // the play's port writes over the frames sent
    double framesPerSecond = 0;       // the frames sent over the play's time
    double sendingMsPerFrame = 0;     // how long the bus took to send a frame, on average

    friend bool operator==(const PlayReport&, const PlayReport&) = default;
};

// How a command ended and what the virtual module made of it: the same for the window's status line and
// for lcdctl's messages.
struct RunReport {
    std::string_view command;  // the command's name: "Initialize LCD"
    RunOutcome outcome = RunOutcome::Done;
    std::string error;             // why it failed; empty unless it did
    std::uint64_t portWrites = 0;  // made by this command (a capture's replay makes none)
    // The timing limits broken since the recording began; empty when none, and for a capture's replay,
    // whose verdict its summary gives.
    std::string timingVerdict;
    bool traceOverflowed = false;  // the bus recorder reached its memory limit
    // What a capture's replay read and found, when it ran to its end.
    std::optional<CaptureSummary> capture;
    std::optional<PlayReport> play;        // a play's figures
    std::optional<ModuleVerdict> verdict;  // what the module check found, when it ran to its end
};

}  // namespace lcd
